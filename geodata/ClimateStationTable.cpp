#include "geodata/ClimateStationTable.h"

#include "geodata/GeodataLog.h"
#include "geodata/ResourceFile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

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

bool withinRange(const MonthlyClimate &values, float low, float high)
{
    for (const float value : values) {
        if (value < low || value > high)
            return false;
    }
    return true;
}

} // namespace

ClimateStations load()
{
    const std::optional<QByteArray> bytes = ResourceFile::read(u"climate_stations"_qs, u"bin"_qs);
    if (!bytes)
        return {};
    QString error;
    std::optional<ClimateStations> stations = parse(*bytes, &error);
    if (!stations) {
        logGeodataProblem(u"Error loading climate_stations.bin: "_qs + error);
        return {};
    }
    return std::move(*stations);
}

std::optional<ClimateStations> parse(QByteArrayView bytes, QString *error)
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
    std::vector<ClimateStation> stations;
    // Each station takes at least 74 bytes, which bounds what a damaged count can reserve.
    stations.reserve(std::min<std::size_t>(count, std::size_t(bytes.size() / 74)));
    for (quint32 i = 0; i < count && !reader.failed(); ++i) {
        ClimateStation station;
        const QByteArrayView id = reader.shortText();
        const QByteArrayView name = reader.shortText();
        const qint32 latitude = reader.value<qint32>();
        const qint32 longitude = reader.value<qint32>();
        const qint32 elevation = reader.value<qint32>();
        station.windMs = tenths<quint8>(reader);
        station.sunshinePercent = tenths<quint16>(reader);
        station.temperatureC = tenths<qint16>(reader);
        if (reader.failed())
            break;
        if (id.isEmpty() || !name.isValidUtf8() || latitude < -90000 || latitude > 90000 ||
            longitude < -180000 || longitude > 180000 ||
            !withinRange(station.sunshinePercent, 0.0f, 100.0f)) {
            *error = u"station %1 is damaged"_qs.arg(i + 1);
            return std::nullopt;
        }
        station.id = QString::fromLatin1(id);
        station.name = QString::fromUtf8(name);
        station.latitude = latitude / 1000.0;
        station.longitude = longitude / 1000.0;
        if (elevation != unknownElevation)
            station.elevationM = elevation / 10.0;
        stations.push_back(std::move(station));
    }
    if (reader.failed()) {
        *error = u"the file ends inside a station"_qs;
        return std::nullopt;
    }
    if (!reader.atEnd()) {
        *error = u"bytes after the last station"_qs;
        return std::nullopt;
    }
    return ClimateStations(std::move(stations));
}

} // namespace ClimateStationTable
