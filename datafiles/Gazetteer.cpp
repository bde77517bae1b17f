#include "datafiles/Gazetteer.h"

#include "datafiles/DataFilesLog.h"
#include "datafiles/SafeFileRead.h"
#include "engine/ClimateStation.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace GazetteerFile {

namespace {

constexpr char magic[4] = {'O', 'V', 'G', 'Z'};
constexpr quint32 formatVersion = 1;
constexpr qsizetype headerBytes = 4 + 10 * 4;
constexpr qsizetype placeBytes = 22;
constexpr qsizetype blockBytes = 8;
constexpr qsizetype postingBytes = 3;
constexpr qsizetype cellBytes = 8;
constexpr int wordsPerBlock = 16;
constexpr quint32 placeMask = 0x3FFFF;
constexpr int nameLengthShift = 18;
constexpr quint16 noDivision = 0xFFFF;
constexpr qint16 unknownElevation = std::numeric_limits<qint16>::min();
constexpr double kmPerDegree = 6371.0 * 3.141592653589793 / 180.0;
// A query's words beyond this many are not compared (no place name has so many).
constexpr int maxQueryWords = 7;

qsizetype padded(qsizetype size)
{
    return (size + 3) / 4 * 4;
}

template <typename T>
T at(const char *data)
{
    return qFromLittleEndian<T>(data);
}

quint32 postingAt(const char *p)
{
    return quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16;
}

struct Fold
{
    char16_t letter;
    const char *ascii;
};

// Letters that decomposition does not take to a Latin base letter (as the resource builder).
constexpr std::array<Fold, 12> foldedLetters{{{u'ß', "ss"},
                                              {u'ø', "o"},
                                              {u'æ', "ae"},
                                              {u'œ', "oe"},
                                              {u'ł', "l"},
                                              {u'đ', "d"},
                                              {u'þ', "th"},
                                              {u'ð', "d"},
                                              {u'ı', "i"},
                                              {u'ħ', "h"},
                                              {u'ŧ', "t"},
                                              {u'ŋ', "n"}}};

} // namespace

QString Place::label() const
{
    QStringList parts{name};
    if (!division.isEmpty())
        parts.append(division);
    if (!country.isEmpty())
        parts.append(country);
    return parts.join(u", "_qs);
}

std::optional<QByteArray> searchForm(QStringView text)
{
    const QString decomposed = text.toString()
                                   .normalized(QString::NormalizationForm_KD)
                                   .toLower()
                                   .normalized(QString::NormalizationForm_KD);
    QByteArray form;
    form.reserve(decomposed.size());
    bool space = true; // no space at the start
    const auto append = [&](const char *ascii) {
        form.append(ascii);
        space = false;
    };
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar ch = decomposed.at(i);
        const QChar::Category category = ch.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            continue;
        const char16_t unit = ch.unicode();
        if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9')) {
            form.append(char(unit));
            space = false;
            continue;
        }
        const auto fold = std::find_if(foldedLetters.begin(), foldedLetters.end(),
                                       [unit](const Fold &f) { return f.letter == unit; });
        if (fold != foldedLetters.end()) {
            append(fold->ascii);
            continue;
        }
        if (ch.isHighSurrogate() && i + 1 < decomposed.size()) {
            if (QChar::isLetter(QChar::surrogateToUcs4(ch, decomposed.at(i + 1))))
                return std::nullopt;
            ++i;
        } else if (ch.isLetter()) {
            return std::nullopt;
        }
        if (!space) {
            form.append(' ');
            space = true;
        }
    }
    if (form.endsWith(' '))
        form.chop(1);
    return form;
}

struct Index::Data
{
    QByteArray bytes;
    quint32 placeCount = 0;
    quint32 wordCount = 0;
    quint32 blockCount = 0;
    quint32 postingCount = 0;
    quint32 cellCount = 0;
    qsizetype places = 0;
    qsizetype names = 0;
    qsizetype blocks = 0;
    qsizetype words = 0;
    qsizetype wordBytes = 0;
    qsizetype postings = 0;
    qsizetype cells = 0;
    // Code, Italian and English name of each country; the divisions' names.
    std::vector<std::array<QString, 3>> countries;
    QStringList divisions;

    const char *record(std::size_t index) const
    {
        return bytes.constData() + places + qsizetype(index) * placeBytes;
    }
    quint32 posting(quint32 index) const
    {
        return postingAt(bytes.constData() + postings + qsizetype(index) * postingBytes);
    }
    std::string_view name(std::size_t index) const
    {
        const char *p = bytes.constData() + names + at<quint32>(record(index) + 12);
        return {p + 1, std::size_t(quint8(*p))};
    }
    std::string_view blockFirstWord(quint32 block) const
    {
        const char *p = bytes.constData() + words +
                        at<quint32>(bytes.constData() + blocks + qsizetype(block) * blockBytes);
        return {p + 2, std::size_t(quint8(p[1]))};
    }
    quint32 blockFirstPosting(quint32 block) const
    {
        return block == blockCount
                   ? postingCount
                   : at<quint32>(bytes.constData() + blocks + qsizetype(block) * blockBytes + 4);
    }
    double latitude(std::size_t index) const { return at<qint32>(record(index)) / 1e5; }
    double longitude(std::size_t index) const { return at<qint32>(record(index) + 4) / 1e5; }
    PlaceKind kind(std::size_t index) const { return PlaceKind(quint8(record(index)[21])); }
    quint32 population(std::size_t index) const { return at<quint32>(record(index) + 8); }
    quint8 country(std::size_t index) const { return quint8(record(index)[20]); }

    // The index of the first posting of the first word at or after `key` (or after it, when
    // `after`), and whether that word is `key` itself.
    std::pair<quint32, bool> postingBound(std::string_view key, bool after) const;
    // Cell [first, last) of places.
    std::pair<quint32, quint32> cellPlaces(quint32 cell) const;
    template <typename Visit>
    void forPlacesNear(double lat, double lon, double withinKm, Visit visit) const;
};

// Every block begins with a whole word, so a binary search over the blocks and a walk through
// one block of at most sixteen words find any bound.
std::pair<quint32, bool> Index::Data::postingBound(std::string_view key, bool after) const
{
    const auto beyond = [&](std::string_view word) { return after ? word > key : word >= key; };
    quint32 low = 0;
    quint32 high = blockCount;
    // The first block whose first word lies beyond the key; the answer is in the one before.
    while (low < high) {
        const quint32 middle = low + (high - low) / 2;
        if (beyond(blockFirstWord(middle)))
            high = middle;
        else
            low = middle + 1;
    }
    if (low == 0)
        return {0, !after && blockCount > 0 && blockFirstWord(0) == key};
    const quint32 block = low - 1;
    quint32 posting = blockFirstPosting(block);
    const char *p = bytes.constData() + words +
                    at<quint32>(bytes.constData() + blocks + qsizetype(block) * blockBytes);
    const quint32 wordsInBlock =
        std::min<quint32>(wordsPerBlock, wordCount - block * quint32(wordsPerBlock));
    char word[256];
    std::size_t length = 0;
    for (quint32 i = 0; i < wordsInBlock; ++i) {
        const quint8 shared = quint8(p[0]);
        const quint8 rest = quint8(p[1]);
        std::memcpy(word + shared, p + 2, rest);
        length = shared + rest;
        p += 2 + rest;
        quint32 count = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 byte = quint8(*p++);
            count |= quint32(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        const std::string_view current(word, length);
        if (beyond(current))
            return {posting, current == key};
        posting += count;
    }
    // Every word of the block lies before the key: the answer is the next block's first word.
    return {blockFirstPosting(block + 1),
            !after && block + 1 < blockCount && blockFirstWord(block + 1) == key};
}

std::pair<quint32, quint32> Index::Data::cellPlaces(quint32 cell) const
{
    quint32 low = 0;
    quint32 high = cellCount;
    while (low < high) {
        const quint32 middle = low + (high - low) / 2;
        if (at<quint32>(bytes.constData() + cells + qsizetype(middle) * cellBytes) < cell)
            low = middle + 1;
        else
            high = middle;
    }
    const char *entry = bytes.constData() + cells + qsizetype(low) * cellBytes;
    if (low == cellCount || at<quint32>(entry) != cell)
        return {0, 0};
    const quint32 last = low + 1 == cellCount ? placeCount : at<quint32>(entry + cellBytes + 4);
    return {at<quint32>(entry + 4), last};
}

// Calls visit(index, km) for every place within `withinKm` of the point, looking only into the
// one-degree cells the circle reaches.
template <typename Visit>
void Index::Data::forPlacesNear(double lat, double lon, double withinKm, Visit visit) const
{
    const double spanLat = withinKm / kmPerDegree;
    const int firstRow = std::max(0, int(std::floor(lat - spanLat + 90.0)));
    const int lastRow = std::min(179, int(std::floor(lat + spanLat + 90.0)));
    const double farthestLat = std::min(90.0, std::abs(lat) + spanLat);
    const double cosine = std::cos(farthestLat * 3.141592653589793 / 180.0);
    const double spanLon = cosine > 1e-9 ? spanLat / cosine : 360.0;
    int firstColumn = int(std::floor(lon - spanLon + 180.0));
    int lastColumn = int(std::floor(lon + spanLon + 180.0));
    if (lastColumn - firstColumn >= 359) {
        firstColumn = 0;
        lastColumn = 359;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int wrapped = (column % 360 + 360) % 360;
            const auto [first, last] = cellPlaces(quint32(row * 360 + wrapped));
            for (quint32 i = first; i < last; ++i) {
                // The same bounds that chose the cells leave out most of their places before
                // the trigonometry of the distance.
                const double placeLat = latitude(i);
                const double placeLon = longitude(i);
                double lonGap = std::abs(placeLon - lon);
                lonGap = std::min(lonGap, 360.0 - lonGap);
                if (std::abs(placeLat - lat) > spanLat || lonGap > spanLon)
                    continue;
                const double km = greatCircleKm(lat, lon, placeLat, placeLon);
                if (km <= withinKm)
                    visit(i, km);
            }
        }
    }
}

std::size_t Index::size() const
{
    return m_data ? m_data->placeCount : 0;
}

std::pair<double, double> Index::position(std::size_t index) const
{
    return {m_data->latitude(index), m_data->longitude(index)};
}

Place Index::place(std::size_t index, Language language) const
{
    const Data &data = *m_data;
    const char *record = data.record(index);
    Place place;
    const std::string_view name = data.name(index);
    place.name = QString::fromUtf8(name.data(), qsizetype(name.size()));
    place.latitude = data.latitude(index);
    place.longitude = data.longitude(index);
    place.population = data.population(index);
    if (const qint16 elevation = at<qint16>(record + 16); elevation != unknownElevation)
        place.elevationM = elevation;
    if (const quint16 division = at<quint16>(record + 18); division != noDivision)
        place.division = data.divisions.at(division);
    const auto &country = data.countries.at(data.country(index));
    place.countryCode = country[0];
    place.country = country[language == Language::English ? 2 : 1];
    place.kind = data.kind(index);
    return place;
}

QList<Place> Index::search(QStringView text, const SearchOptions &options) const
{
    if (!m_data || options.limit <= 0)
        return {};
    const Data &data = *m_data;
    const std::optional<QByteArray> form = searchForm(text);
    if (!form || form->isEmpty())
        return {};
    QList<QByteArray> words = form->split(' ');
    if (words.size() > maxQueryWords)
        words.remove(maxQueryWords - 1, words.size() - maxQueryWords);
    int countryFilter = -1;
    if (!options.countryCode.isEmpty()) {
        const auto found =
            std::find_if(data.countries.begin(), data.countries.end(), [&](const auto &country) {
                return country[0].compare(options.countryCode, Qt::CaseInsensitive) == 0;
            });
        if (found == data.countries.end())
            return {};
        countryFilter = int(found - data.countries.begin());
    }

    // Per place, one bit per query word it has, and one per query word that is whole in a
    // name of as many words as the query: a place with every word of both is an exact match.
    thread_local std::vector<quint8> marks;
    thread_local std::vector<quint8> wholeMarks;
    thread_local std::vector<quint32> touched;
    marks.resize(data.placeCount);
    wholeMarks.resize(data.placeCount);
    touched.clear();
    const quint8 allWords = quint8((1u << words.size()) - 1);
    const quint32 lengthBit = 1u << (nameLengthShift + std::min<int>(int(words.size()), 5) - 1);
    for (qsizetype w = 0; w < words.size(); ++w) {
        const std::string_view word(words[w].data(), std::size_t(words[w].size()));
        const auto [first, isWord] = data.postingBound(word, false);
        const quint32 wordEnd = isWord ? data.postingBound(word, true).first : first;
        quint32 end = wordEnd;
        if (w + 1 == words.size()) {
            // Every word that begins with the last one: up to the next possible text (the
            // words are of [a-z0-9], so raising the last letter gives it).
            std::string successor(word);
            successor.back() = char(successor.back() + 1);
            end = data.postingBound(successor, false).first;
        }
        const quint8 bit = quint8(1u << w);
        for (quint32 i = first; i < end; ++i) {
            const quint32 posting = data.posting(i);
            const quint32 place = posting & placeMask;
            quint8 &mark = marks[place];
            if (mark == 0) {
                // A place without the words before this one can no longer match.
                if (w > 0)
                    continue;
                touched.push_back(place);
            }
            mark |= bit;
            if (i < wordEnd && (posting & lengthBit))
                wholeMarks[place] |= bit;
        }
    }

    struct Match
    {
        quint32 place;
        bool exact;
        PlaceKind kind;
        quint32 population;
    };
    std::vector<Match> matches;
    for (const quint32 place : touched) {
        const quint8 mark = std::exchange(marks[place], 0);
        const bool exact = std::exchange(wholeMarks[place], 0) == allWords;
        if (mark != allWords || (countryFilter >= 0 && data.country(place) != countryFilter))
            continue;
        matches.push_back({place, exact, data.kind(place), data.population(place)});
    }
    // Capitals and the seats of first-order divisions stand out; a second-order seat does not,
    // as in many countries (the United States' counties, Italy's provinces) it is any town.
    const auto tier = [](PlaceKind kind) {
        return kind == PlaceKind::Capital || kind == PlaceKind::FirstOrderSeat ? 0
               : kind == PlaceKind::Section                                    ? 2
                                                                               : 1;
    };
    const auto better = [&tier](const Match &a, const Match &b) {
        if (a.exact != b.exact)
            return a.exact;
        if (tier(a.kind) != tier(b.kind))
            return tier(a.kind) < tier(b.kind);
        if (a.population != b.population)
            return a.population > b.population;
        return a.place < b.place;
    };
    const std::size_t kept = std::min<std::size_t>(matches.size(), std::size_t(options.limit));
    std::partial_sort(matches.begin(), matches.begin() + qsizetype(kept), matches.end(), better);
    QList<Place> hits;
    hits.reserve(qsizetype(kept));
    for (std::size_t i = 0; i < kept; ++i)
        hits.append(place(matches[i].place, options.language));
    return hits;
}

std::optional<Place> Index::nearest(double lat, double lon, double withinKm,
                                    Language language) const
{
    if (!m_data || !std::isfinite(lat) || !std::isfinite(lon))
        return std::nullopt;
    const Data &data = *m_data;
    // The nearest place, and the nearest section of a city for when no place is near.
    std::optional<std::pair<double, quint32>> bestPlace;
    std::optional<std::pair<double, quint32>> bestSection;
    data.forPlacesNear(lat, lon, withinKm, [&](quint32 index, double km) {
        auto &best = data.kind(index) == PlaceKind::Section ? bestSection : bestPlace;
        if (!best || std::make_pair(km, index) < *best)
            best = std::make_pair(km, index);
    });
    if (const auto &best = bestPlace ? bestPlace : bestSection)
        return place(best->second, language);
    return std::nullopt;
}

std::optional<double> Index::elevationNear(double lat, double lon, double withinKm) const
{
    if (!m_data || !std::isfinite(lat) || !std::isfinite(lon))
        return std::nullopt;
    const Data &data = *m_data;
    std::optional<std::pair<double, quint32>> best;
    data.forPlacesNear(lat, lon, withinKm, [&](quint32 index, double km) {
        if (at<qint16>(data.record(index) + 16) != unknownElevation &&
            (!best || std::make_pair(km, index) < *best))
            best = std::make_pair(km, index);
    });
    if (!best)
        return std::nullopt;
    return double(at<qint16>(data.record(best->second) + 16));
}

std::size_t Index::countNamesStartingWith(QByteArrayView nameStart) const
{
    if (!m_data)
        return 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < m_data->placeCount; ++i) {
        const std::string_view name = m_data->name(i);
        if (name.size() >= std::size_t(nameStart.size()) &&
            qstrnicmp(name.data(), nameStart.data(), nameStart.size()) == 0)
            ++count;
    }
    return count;
}

namespace {

// Reads length-prefixed texts one after the other inside [begin, end).
class TextReader
{
public:
    TextReader(const QByteArray &bytes, qsizetype begin, qsizetype end)
        : m_bytes(bytes), m_position(begin), m_end(end)
    {
    }
    std::optional<QString> text(bool allowEmpty = false)
    {
        if (m_position >= m_end)
            return std::nullopt;
        const qsizetype length = quint8(m_bytes.at(m_position));
        if (length > m_end - m_position - 1 || (length == 0 && !allowEmpty))
            return std::nullopt;
        const QByteArrayView raw(m_bytes.constData() + m_position + 1, length);
        m_position += 1 + length;
        if (!raw.isValidUtf8())
            return std::nullopt;
        return QString::fromUtf8(raw);
    }
    std::optional<QString> code()
    {
        if (m_end - m_position < 2)
            return std::nullopt;
        const QByteArrayView raw(m_bytes.constData() + m_position, 2);
        m_position += 2;
        if (!std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            return std::nullopt;
        return QString::fromLatin1(raw);
    }
    qsizetype position() const { return m_position; }

private:
    const QByteArray &m_bytes;
    qsizetype m_position;
    qsizetype m_end;
};

} // namespace

std::optional<Index> parse(QByteArray bytes, QString *error)
{
    const auto fail = [error](const QString &reason) {
        *error = reason;
        return std::nullopt;
    };
    if (bytes.size() < headerBytes || std::memcmp(bytes.constData(), magic, sizeof magic) != 0)
        return fail(u"not a gazetteer file"_qs);
    const char *header = bytes.constData() + 4;
    if (at<quint32>(header) != formatVersion)
        return fail(u"unknown format version"_qs);
    auto data = std::make_shared<Index::Data>();
    quint32 counts[9];
    for (int i = 0; i < 9; ++i)
        counts[i] = at<quint32>(header + 4 + qsizetype(4) * i);
    const auto [places, countries, divisions, nameBytes, words, blocks, wordBytes, postings,
                cells] = counts;
    if (places > placeMask || countries > 255 || divisions > noDivision)
        return fail(u"implausible counts"_qs);
    // Every section's size in 64 bits, so that no count can overflow.
    qint64 position = headerBytes;
    const auto take = [&](qint64 size) -> std::optional<qsizetype> {
        if (size < 0 || size > bytes.size() - position)
            return std::nullopt;
        const qsizetype start = qsizetype(position);
        position = padded(qsizetype(position + size));
        if (position > bytes.size())
            return std::nullopt;
        return start;
    };
    const std::optional<qsizetype> placeStart = take(qint64(places) * placeBytes);
    if (!placeStart)
        return fail(u"the file ends inside the places"_qs);
    {
        TextReader reader(bytes, qsizetype(position), bytes.size());
        for (quint32 i = 0; i < countries; ++i) {
            const std::optional<QString> code = reader.code();
            const std::optional<QString> italian = reader.text();
            const std::optional<QString> english = code ? reader.text() : std::nullopt;
            if (!code || !italian || !english)
                return fail(u"country %1 is damaged"_qs.arg(i + 1));
            data->countries.push_back({*code, *italian, *english});
        }
        position = padded(reader.position());
    }
    {
        TextReader reader(bytes, qsizetype(position), bytes.size());
        for (quint32 i = 0; i < divisions; ++i) {
            const std::optional<QString> name = reader.text();
            if (!name)
                return fail(u"division %1 is damaged"_qs.arg(i + 1));
            data->divisions.append(*name);
        }
        position = padded(reader.position());
    }
    const std::optional<qsizetype> nameStart = take(qint64(nameBytes));
    const std::optional<qsizetype> blockStart =
        nameStart ? take(qint64(blocks) * blockBytes) : std::nullopt;
    const std::optional<qsizetype> wordStart = blockStart ? take(qint64(wordBytes)) : std::nullopt;
    const std::optional<qsizetype> postingStart =
        wordStart ? take(qint64(postings) * postingBytes) : std::nullopt;
    const std::optional<qsizetype> cellStart =
        postingStart ? take(qint64(cells) * cellBytes) : std::nullopt;
    if (!cellStart)
        return fail(u"the file ends inside a section"_qs);
    if (position != bytes.size())
        return fail(u"bytes after the last section"_qs);
    if (blocks != (words + wordsPerBlock - 1) / wordsPerBlock)
        return fail(u"the word blocks do not match the words"_qs);

    // The places: positions on the globe, names inside the name bytes, known references, in
    // the order of their cells, which the cell list gives one by one.
    const auto cellOf = [](qint32 lat, qint32 lon) {
        const auto row = quint32(std::min(179, int(std::floor(lat / 1e5 + 90.0))));
        const auto column = quint32(std::min(359, int(std::floor(lon / 1e5 + 180.0))));
        return row * 360 + column;
    };
    quint32 cellsSeen = 0;
    quint32 lastCell = 0;
    for (quint32 i = 0; i < places; ++i) {
        const char *record = bytes.constData() + *placeStart + qsizetype(i) * placeBytes;
        const qint32 lat = at<qint32>(record);
        const qint32 lon = at<qint32>(record + 4);
        const quint32 nameOffset = at<quint32>(record + 12);
        const quint16 division = at<quint16>(record + 18);
        const quint8 nameLength =
            nameOffset < nameBytes ? quint8(bytes.at(*nameStart + nameOffset)) : 0;
        if (lat < -9000000 || lat > 9000000 || lon < -18000000 || lon > 18000000 ||
            nameLength == 0 || nameLength > nameBytes - nameOffset - 1 ||
            (division != noDivision && division >= divisions) || quint8(record[20]) >= countries ||
            quint8(record[21]) > quint8(PlaceKind::Section) ||
            !QByteArrayView(bytes.constData() + *nameStart + nameOffset + 1, nameLength)
                 .isValidUtf8())
            return fail(u"place %1 is damaged"_qs.arg(i + 1));
        const quint32 cell = cellOf(lat, lon);
        if (cellsSeen > 0 && cell == lastCell)
            continue;
        const char *entry = bytes.constData() + *cellStart + qsizetype(cellsSeen) * cellBytes;
        if (cellsSeen == cells || (cellsSeen > 0 && cell < lastCell) ||
            at<quint32>(entry) != cell || at<quint32>(entry + 4) != i)
            return fail(u"the places are not in the order of their cells"_qs);
        ++cellsSeen;
        lastCell = cell;
    }
    if (cellsSeen != cells)
        return fail(u"the cells do not match the places"_qs);

    // The words: each block within the word bytes, its words in strictly rising byte order of
    // [a-z0-9], their posting counts adding up to the next block's first posting.
    quint32 postingTotal = 0;
    qint64 offset = 0;
    std::string previous;
    for (quint32 block = 0; block < blocks; ++block) {
        const char *entry = bytes.constData() + *blockStart + qsizetype(block) * blockBytes;
        if (at<quint32>(entry) != offset || at<quint32>(entry + 4) != postingTotal)
            return fail(u"word block %1 is damaged"_qs.arg(block + 1));
        const quint32 inBlock = std::min<quint32>(wordsPerBlock, words - block * wordsPerBlock);
        for (quint32 i = 0; i < inBlock; ++i) {
            if (offset + 2 > wordBytes)
                return fail(u"word block %1 is damaged"_qs.arg(block + 1));
            const char *p = bytes.constData() + *wordStart + offset;
            const quint8 shared = quint8(p[0]);
            const quint8 rest = quint8(p[1]);
            if ((i == 0 && shared != 0) || shared > previous.size() || rest == 0 ||
                offset + 2 + rest > wordBytes || shared + rest > 255)
                return fail(u"word block %1 is damaged"_qs.arg(block + 1));
            std::string word = previous.substr(0, shared);
            word.append(p + 2, rest);
            if (!std::all_of(
                    word.begin() + shared, word.end(),
                    [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }) ||
                word <= previous)
                return fail(u"word block %1 is damaged"_qs.arg(block + 1));
            offset += 2 + rest;
            quint64 count = 0;
            for (int shift = 0;; shift += 7) {
                if (offset >= wordBytes || shift > 28)
                    return fail(u"word block %1 is damaged"_qs.arg(block + 1));
                const quint8 byte = quint8(bytes.at(*wordStart + offset++));
                count |= quint64(byte & 0x7F) << shift;
                if (!(byte & 0x80))
                    break;
            }
            if (count == 0 || count > postings - postingTotal)
                return fail(u"word block %1 is damaged"_qs.arg(block + 1));
            // A word's postings: places in rising order.
            const char *first = bytes.constData() + *postingStart + qsizetype(postingTotal) * 3;
            for (quint32 k = 0; k < count; ++k) {
                const quint32 value = postingAt(first + qsizetype(3) * k);
                const quint32 place = value & placeMask;
                const quint32 lengths = value >> nameLengthShift;
                if (place >= places || lengths == 0 || lengths > 0x1F ||
                    (k > 0 && place <= (postingAt(first + qsizetype(3) * (k - 1)) & placeMask)))
                    return fail(u"the postings of word block %1 are damaged"_qs.arg(block + 1));
            }
            postingTotal += quint32(count);
            previous = std::move(word);
        }
    }
    if (postingTotal != postings || offset != wordBytes)
        return fail(u"the word index does not match its counts"_qs);

    data->placeCount = places;
    data->wordCount = words;
    data->blockCount = blocks;
    data->postingCount = postings;
    data->cellCount = cells;
    data->places = *placeStart;
    data->names = *nameStart;
    data->blocks = *blockStart;
    data->words = *wordStart;
    data->wordBytes = wordBytes;
    data->postings = *postingStart;
    data->cells = *cellStart;
    data->bytes = std::move(bytes);
    return Index(std::move(data));
}

Index load(const ResourceRoot &root)
{
    // The embedded file is used where it lies: 7.5 MB neither copied nor held on the heap.
    const std::optional<QByteArray> bytes =
        ResourceFile::readInPlace(root, u"gazetteer"_qs, u"bin"_qs, DataFileLimits::gazetteer);
    if (!bytes)
        return {};
    QString error;
    std::optional<Index> index = parse(*bytes, &error);
    // Checking every record touched every page; a query later reads back only its own.
    ResourceFile::releasePages(*bytes);
    if (!index) {
        logDataFileProblem(u"Error loading gazetteer.bin: "_qs + error);
        return {};
    }
    return std::move(*index);
}

} // namespace GazetteerFile
