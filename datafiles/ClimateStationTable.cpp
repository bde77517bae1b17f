#include "datafiles/ClimateStationTable.h"

#include "datafiles/DataFilesLog.h"
#include "datafiles/PlaceClimateTable.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/SafeFileRead.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace ClimateStationTable {

namespace {

constexpr char magic[4] = {'O', 'V', 'C', 'S'};
constexpr quint32 formatVersion = 1;
constexpr qint32 unknownElevation = std::numeric_limits<qint32>::min();

// Reads little-endian values in order; any read past the end leaves it failed.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_position == m_bytes.size(); }
    qsizetype remaining() const { return m_bytes.size() - m_position; }

    QByteArrayView bytes(qsizetype count)
    {
        if (m_failed || count > m_bytes.size() - m_position) {
            m_failed = true;
            return {};
        }
        const QByteArrayView result = m_bytes.sliced(m_position, count);
        m_position += count;
        return result;
    }

    template <typename T>
    T value()
    {
        const QByteArrayView raw = bytes(sizeof(T));
        return m_failed ? T{} : qFromLittleEndian<T>(raw.data());
    }

    QByteArrayView shortText() { return bytes(value<quint8>()); }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
    bool m_failed = false;
};

template <typename T>
MonthlyClimate tenths(Reader &reader)
{
    MonthlyClimate values{};
    for (float &value : values)
        value = float(reader.value<T>()) / 10.0f;
    return values;
}

// The fixed part of a station after its id and name: position, elevation and the months.
constexpr qsizetype fixedBytes = 3 * 4 + 12 * (1 + 2 + 2);

// What no station on Earth measures, in the file's tenths: an elevation below the Dead Sea
// shore or above Everest, a monthly mean temperature beyond the coldest and hottest places'
// (Vostok's July is -67.6 °C, Dallol's year 34.4 °C), sunshine above 100 %. Winds are stored in
// one byte of tenths, so every value (0 to 25.5 m/s) is possible.
constexpr qint32 lowestElevation = qint32(PlaceClimateTable::lowestAltitudeM * 10);
constexpr qint32 highestElevation = qint32(PlaceClimateTable::highestAltitudeM * 10);
constexpr qint16 coldestMonth = -900;
constexpr qint16 hottestMonth = 500;
constexpr quint16 mostSunshine = 1000;

// Offsets in the fixed part of a record.
constexpr qsizetype elevationAt = 8;
constexpr qsizetype sunshineAt = 12 + 12;
constexpr qsizetype temperatureAt = sunshineAt + qsizetype{12} * 2;

// Why a station's values cannot be true, or nothing.
std::optional<QString> valueFault(QByteArrayView fixed)
{
    const qint32 elevation = qFromLittleEndian<qint32>(fixed.data() + elevationAt);
    if (elevation != unknownElevation &&
        (elevation < lowestElevation || elevation > highestElevation))
        return u"elevation %1 m out of range"_qs.arg(elevation / 10.0);
    for (int month = 0; month < 12; ++month) {
        const quint16 sunshine =
            qFromLittleEndian<quint16>(fixed.data() + sunshineAt + 2 * qsizetype(month));
        if (sunshine > mostSunshine)
            return u"sunshine %1 % out of range"_qs.arg(sunshine / 10.0);
        const qint16 temperature =
            qFromLittleEndian<qint16>(fixed.data() + temperatureAt + 2 * qsizetype(month));
        if (temperature < coldestMonth || temperature > hottestMonth)
            return u"temperature %1 °C out of range"_qs.arg(temperature / 10.0);
    }
    return std::nullopt;
}

// The file's bytes, checked whole once, and where each station's record starts, in id order:
// a record is decoded when it is asked for.
class FileSource final : public ClimateStationSource
{
public:
    FileSource(QByteArray bytes, std::vector<quint32> starts)
        : m_bytes(std::move(bytes)), m_starts(std::move(starts))
    {
    }

    std::size_t size() const override { return m_starts.size(); }

    ClimateStation station(std::size_t index) const override
    {
        Reader reader = at(index);
        ClimateStation station;
        station.id = QString::fromLatin1(reader.shortText());
        station.name = QString::fromUtf8(reader.shortText());
        station.latitude = reader.value<qint32>() / 1000.0;
        station.longitude = reader.value<qint32>() / 1000.0;
        if (const qint32 elevation = reader.value<qint32>(); elevation != unknownElevation)
            station.elevationM = elevation / 10.0;
        station.windMs = tenths<quint8>(reader);
        station.sunshinePercent = tenths<quint16>(reader);
        station.temperatureC = tenths<qint16>(reader);
        return station;
    }

    QString id(std::size_t index) const override
    {
        return QString::fromLatin1(at(index).shortText());
    }

    double latitude(std::size_t index) const override { return position(index) / 1000.0; }
    double longitude(std::size_t index) const override { return position(index, 4) / 1000.0; }

private:
    Reader at(std::size_t index) const
    {
        return Reader(QByteArrayView(m_bytes).sliced(m_starts[index]));
    }

    qint32 position(std::size_t index, qsizetype offset = 0) const
    {
        Reader reader = at(index);
        reader.shortText();
        reader.shortText();
        reader.bytes(offset);
        return reader.value<qint32>();
    }

    QByteArray m_bytes;
    std::vector<quint32> m_starts;
};

} // namespace

ClimateStations load(const ResourceRoot &root)
{
    // The embedded file is used where it lies: 2.2 MB neither copied nor held on the heap.
    const std::optional<QByteArray> bytes = ResourceFile::readInPlace(
        root, u"climate_stations"_qs, u"bin"_qs, DataFileLimits::climateStations);
    if (!bytes)
        return {};
    QString error;
    QStringList leftOut;
    std::optional<ClimateStations> stations = parse(*bytes, &error, &leftOut);
    for (const QString &line : std::as_const(leftOut))
        logDataFileProblem(u"climate_stations.bin: "_qs + line);
    // Checking every record touched every page; a look-up later reads back only its own.
    ResourceFile::releasePages(*bytes);
    if (!stations) {
        logDataFileProblem(u"Error loading climate_stations.bin: "_qs + error);
        return {};
    }
    return std::move(*stations);
}

std::optional<ClimateStations> parse(QByteArray bytes, QString *error, QStringList *leftOut)
{
    Reader reader(bytes);
    const QByteArrayView header = reader.bytes(sizeof magic);
    if (reader.failed() || std::memcmp(header.data(), magic, sizeof magic) != 0) {
        *error = u"not a station climate file"_qs;
        return std::nullopt;
    }
    if (reader.value<quint32>() != formatVersion) {
        *error = u"unknown format version"_qs;
        return std::nullopt;
    }
    const quint32 count = reader.value<quint32>();
    // Offsets are 32-bit; no station file comes near 4 GB.
    if (bytes.size() > std::numeric_limits<quint32>::max()) {
        *error = u"the file is too large"_qs;
        return std::nullopt;
    }
    std::vector<quint32> starts;
    // Each station takes at least 74 bytes, which bounds what a damaged count can reserve.
    starts.reserve(std::min<std::size_t>(count, std::size_t(bytes.size() / 74)));
    // Every record is checked now, so that decoding one later cannot fail.
    for (quint32 i = 0; i < count && !reader.failed(); ++i) {
        const quint32 start = quint32(bytes.size() - reader.remaining());
        const QByteArrayView id = reader.shortText();
        const QByteArrayView name = reader.shortText();
        const QByteArrayView fixed = reader.bytes(fixedBytes);
        if (reader.failed())
            break;
        const qint32 latitude = qFromLittleEndian<qint32>(fixed.data());
        const qint32 longitude = qFromLittleEndian<qint32>(fixed.data() + 4);
        if (id.isEmpty() || !name.isValidUtf8() || latitude < -90000 || latitude > 90000 ||
            longitude < -180000 || longitude > 180000) {
            *error = u"station %1 is damaged"_qs.arg(i + 1);
            return std::nullopt;
        }
        if (const std::optional<QString> fault = valueFault(fixed)) {
            if (leftOut)
                leftOut->append(u"station %1 left out: %2"_qs.arg(QString::fromLatin1(id), *fault));
            continue;
        }
        starts.push_back(start);
    }
    if (reader.failed()) {
        *error = u"the file ends inside a station"_qs;
        return std::nullopt;
    }
    if (!reader.atEnd()) {
        *error = u"bytes after the last station"_qs;
        return std::nullopt;
    }
    // Byte order is the order of the ids as text: they are Latin-1.
    const auto idAt = [&bytes](quint32 start) {
        return std::string_view(bytes.constData() + start + 1, quint8(bytes.at(start)));
    };
    const auto byId = [&idAt](quint32 a, quint32 b) { return idAt(a) < idAt(b); };
    // The shipped file is in id order already; checking costs a tenth of sorting.
    if (!std::is_sorted(starts.begin(), starts.end(), byId))
        std::stable_sort(starts.begin(), starts.end(), byId);
    // Kept for as long as the stations are: without the spare room reading may have left.
    bytes.squeeze();
    return ClimateStations(std::make_shared<FileSource>(std::move(bytes), std::move(starts)));
}

} // namespace ClimateStationTable
