#pragma once

#include "controller/CountryCatalogue.h"
#include "engine/Location.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

using LocationMap = QMap<QString, Location>;
using ProvinceWindMap = QMap<QString, double>;

// What the place list needs of the offline table, derived once per loaded table: every
// keystroke lists and filters the whole table and every change of country redraws the wind
// map, so neither may go back to the rows.
class PlaceIndex
{
public:
    PlaceIndex() = default;
    explicit PlaceIndex(const LocationMap &table);

    // The labels of a country's rows, in label order. Those of every country in the
    // catalogue are listed once with the index, so choosing a country costs no pass over
    // the table.
    QStringList labels(const Country &country) const;

    // The same, keeping those whose search form contains the query's (every label for a
    // query that is blank).
    QStringList matching(const Country &country, const QString &query) const;

    // The largest 1 kW yield of each province, keyed by the upper-cased province code.
    const ProvinceWindMap &provinceWindMap() const { return m_provinceWindMap; }

private:
    struct Entry
    {
        QString label;
        qsizetype region = 0; // index into m_regions
        QString searchForm;
    };

    QList<Entry> m_entries;
    // Each region once: a country's filter is asked per region, not per row.
    QStringList m_regions;
    QList<std::pair<CountryId, QStringList>> m_countryLabels;
    ProvinceWindMap m_provinceWindMap;
};
