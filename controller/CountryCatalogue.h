#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The countries the window offers. `Online` stands for every place found through the
// online services; the others list the places of the offline table.
enum class CountryId { Online, Italy, SanMarino, Vatican };

// Which rows of the offline table belong to a country, by their region.
struct RegionFilter
{
    enum class Kind { NoRows, OnlyRegions, AllButRegions };
    Kind kind = Kind::NoRows;
    QStringList regions;

    bool includes(const QString &region) const;
};

struct Country
{
    CountryId id;
    // The Italian name, as the estimator's --country option and the state's old callers
    // know it; never translated.
    const char *sourceName;
    QString regionOutlines;   // resource name of the region outlines; empty for none
    QString provinceOutlines; // resource name of the province outlines; empty for none
    QString flag;             // resource name of the flag; empty for none
    RegionFilter rows;

    // The name shown to the user.
    QString displayName() const;
};

// One table of every country, in the order the window lists them.
class CountryCatalogue
{
    Q_DECLARE_TR_FUNCTIONS(CountryCatalogue)

public:
    static const QList<Country> &all();
    static const Country &country(CountryId id);
    // The country whose source name is `name`, if any.
    static std::optional<CountryId> idNamed(const QString &name);

    // The text the place picker shows while no online place has been found.
    static QString onlinePlaceholder();
};
