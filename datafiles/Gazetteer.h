#pragma once

#include "datafiles/ResourceFile.h"
#include "datafiles/ResourceRoot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

// The world's populated places for naming points and finding places without a network:
// GeoNames' places of at least 1,000 inhabitants and the seats of divisions (gazetteer.bin,
// which tools/build_resources.py writes and describes).
namespace GazetteerFile {

// What GeoNames says a place is.
enum class PlaceKind : std::uint8_t { Capital, FirstOrderSeat, SecondOrderSeat, Place, Section };

enum class Language { Italian, English };

struct Place
{
    QString name;
    // The first-order division's name, empty when GeoNames names none.
    QString division;
    QString countryCode;
    // In the language the place was asked for.
    QString country;
    double latitude = 0.0;
    double longitude = 0.0;
    qint64 population = 0;
    std::optional<double> elevationM;
    PlaceKind kind = PlaceKind::Place;

    // "Name, Division, Country" (without the division when there is none).
    QString label() const;
    friend bool operator==(const Place &, const Place &) = default;
};

struct SearchOptions
{
    // Only places of this ISO 3166-1 alpha-2 country; any when empty.
    QString countryCode;
    int limit = 20;
    Language language = Language::Italian;
};

// The text as the search compares it: decomposed, lower case, without marks, a few letters
// folded (ß to ss, ø to o, ...) and every run of anything but a-z and 0-9 one space; nothing
// when it holds a letter of another script. The resource builder folds names the same way.
std::optional<QByteArray> searchForm(QStringView text);

// A parsed file: its bytes (shared, read where they lie when embedded) and queries on them.
// Every count and offset was checked when parsing, so no query can read outside the bytes.
class Index
{
public:
    Index() = default;

    std::size_t size() const;
    bool empty() const { return size() == 0; }

    Place place(std::size_t index, Language language = Language::Italian) const;
    // The place's latitude and longitude alone, without decoding its texts.
    std::pair<double, double> position(std::size_t index) const;

    // The places whose names match every word of `text`: whole words, the last also as the
    // beginning of a word, on the name, the ASCII name and the Latin-script alternate names.
    // Ranked: exact names first, then capitals and seats of first-order divisions, then by
    // population (sections of cities last among equals).
    QList<Place> search(QStringView text, const SearchOptions &options = {}) const;

    // The nearest place within `withinKm`, a place before a section of a city.
    std::optional<Place> nearest(double lat, double lon, double withinKm = 25.0,
                                 Language language = Language::Italian) const;
    // The terrain elevation of the nearest place within `withinKm` that has one.
    std::optional<double> elevationNear(double lat, double lon, double withinKm = 10.0) const;

    // What a search over all places must touch at least: each place's name bytes, compared
    // with the start of `nameStart` (for the benchmark's floor).
    std::size_t countNamesStartingWith(QByteArrayView nameStart) const;

private:
    struct Data;
    friend std::optional<Index> parse(QByteArray bytes, QString *error);
    explicit Index(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}
    std::shared_ptr<const Data> m_data;
};

// The places of a whole file; nothing, with the reason in `error`, for any fault.
std::optional<Index> parse(QByteArray bytes, QString *error);

// gazetteer.bin under `root`, read now; an empty index after a diagnostic when it cannot be
// read.
Index load(const ResourceRoot &root);

} // namespace GazetteerFile

// The gazetteer as a service: the file is read from `root` on first use, by whichever thread
// asks first, and kept. The application, the estimator and tests each make their own and pass
// it on.
class Gazetteer
{
public:
    explicit Gazetteer(ResourceRoot root = {})
        : m_index([root = std::move(root)] { return GazetteerFile::load(root); })
    {
    }
    Gazetteer(const Gazetteer &) = delete;
    Gazetteer &operator=(const Gazetteer &) = delete;

    const GazetteerFile::Index &index() { return m_index.get(); }
    bool isLoaded() const { return m_index.isLoaded(); }

private:
    LazyResource<GazetteerFile::Index> m_index;
};
