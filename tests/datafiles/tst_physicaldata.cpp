// The loaders of the physical estimate's data: the turbine library, the station climatology,
// the table places' reference stations, and the estimate of a selectable place on them.
#include "support/ScratchResources.h"

#include "datafiles/ClimateStationTable.h"
#include "datafiles/LandOutline.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/PlaceClimateTable.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/ResourceRoot.h"
#include "datafiles/SafeFileRead.h"
#include "datafiles/TurbineLibrary.h"

#include "support/PeakMemory.h"

#include <QResource>
#include <QTest>
#include <QtEndian>

#include <thread>

namespace {

const QString kResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");

// SAM's three header rows, then rows as SAM writes them: a trailing empty column, names with
// trailing blanks, one name with an unquoted comma (and so no trailing column), a repeated
// name, a standby draw, a broken row and a curve beyond the Betz limit.
const QByteArray samText =
    "Name,kW Rating,Rotor Diameter,IEC Wind Speed Class,Wind Speed Array,Power Curve Array,\n"
    "Units,kW,m,,m/s,kW,\n"
    "[0],wind_turbine_kw_rating_from_lib,wind_turbine_rotor_diameter_from_lib,x,y,z,\n"
    "Ampair 600-230 1.7m ,0.27,1.7,unknown,3|6|12,0|-0.01|0.2,\n"
    "Fortis Passaat 3.12m 1,4kW ,1.4,3.12,unknown,3|6|9|12,0|0.1|0.5|1.4\n"
    "Future Energy FE1048U 1.8m 1kW,1.5,1.8,unknown,10|20,0|1,\r\n"
    "Broken,1,2,unknown,1|2|3,0|1,\n"
    "Future Energy FE1048U 1.8m 1kW,1.6,1.9,unknown,10|20,0|2,\n"
    "Descending,1,2,unknown,2|1,0|1,\n"
    "Impossible 1m,1,1,unknown,3|5,0|1,\n"
    "\n";

// climate_stations.bin as the resource builder writes it.
class ClimateWriter
{
public:
    explicit ClimateWriter(quint32 count, quint32 version = 1)
    {
        m_bytes.append("OVCS", 4);
        put(version);
        put(count);
    }

    template <typename T>
    ClimateWriter &put(T value)
    {
        char raw[sizeof(T)];
        qToLittleEndian(value, raw);
        m_bytes.append(raw, sizeof(T));
        return *this;
    }

    ClimateWriter &text(const QByteArray &text)
    {
        put(quint8(text.size()));
        m_bytes.append(text);
        return *this;
    }

    ClimateWriter &station(const QByteArray &id, const QByteArray &name, qint32 latitude,
                           qint32 longitude, qint32 elevation, quint8 wind = 31,
                           quint16 sunshine = 455, qint16 temperature = -25)
    {
        text(id).text(name).put(latitude).put(longitude).put(elevation);
        for (int m = 0; m < 12; ++m)
            put(quint8(wind + m));
        for (int m = 0; m < 12; ++m)
            put(sunshine);
        for (int m = 0; m < 12; ++m)
            put(temperature);
        return *this;
    }

    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

constexpr qint32 unknownElevation = std::numeric_limits<qint32>::min();

// Each data file the estimate and the maps read, and what reading it gives.
enum class DataFile { Stations, Turbines, PlaceTable, Outlines };
enum class Entry { LinkToZeroDevice, Fifo, Oversized };

struct DataFileCase
{
    QString fileName;
    qint64 limit;
};

DataFileCase dataFileCase(DataFile file)
{
    switch (file) {
    case DataFile::Stations:
        return {u"climate_stations.bin"_qs, DataFileLimits::climateStations};
    case DataFile::Turbines:
        return {u"sam_wind_turbines.csv"_qs, DataFileLimits::turbineLibrary};
    case DataFile::PlaceTable:
        return {u"comuni_italia.csv"_qs, DataFileLimits::table};
    case DataFile::Outlines:
        return {u"province.outlines"_qs, DataFileLimits::outlines};
    }
    return {};
}

// Whether the loader of `file` found nothing in it.
bool loadsNothing(DataFile file, const ResourceRoot &root)
{
    PhysicalData data(root);
    switch (file) {
    case DataFile::Stations:
        return data.stations().size() == 0;
    case DataFile::Turbines:
        return data.turbines().empty();
    case DataFile::PlaceTable:
        return data.placeReferences().isEmpty();
    case DataFile::Outlines:
        return !OfflineDataStore(root).loadGeoJSON(u"province"_qs);
    }
    return false;
}

Location onlinePlace(double latitude, double longitude)
{
    return onlineLocation(u"Sestriere, Piemonte, Italia"_qs, latitude, longitude);
}

} // namespace

class TestPhysicalData : public QObject
{
    Q_OBJECT

    // The shipped files, each read once for the whole test.
    PhysicalData m_data{ResourceRoot(kResources)};

private Q_SLOTS:

    // Nothing loads until asked; then eight threads asking at once share one load.
    void loadOnFirstUseFromAnyThread()
    {
        PhysicalData data{ResourceRoot(kResources)};
        QVERIFY(!data.stationsLoaded());
        QVERIFY(!data.turbinesLoaded());
        QVERIFY(!data.placeReferencesLoaded());
        std::vector<const void *> seen(24);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < 8; ++i) {
            threads.emplace_back([&seen, &data, i] {
                seen[3 * i] = &data.stations();
                seen[3 * i + 1] = &data.turbines();
                seen[3 * i + 2] = &data.placeReferences();
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (std::size_t i = 3; i < seen.size(); ++i)
            QCOMPARE(seen[i], seen[i % 3]);
        QVERIFY(data.stationsLoaded());
        QVERIFY(data.turbinesLoaded());
        QVERIFY(data.placeReferencesLoaded());
    }

    void turbineRows()
    {
        const TurbineLibrary::ParseResult result = TurbineLibrary::parse(samText);
        QCOMPARE(result.turbines.size(), std::size_t(3));
        const Turbine &ampair = result.turbines[0];
        QCOMPARE(ampair.name, u"Ampair 600-230 1.7m"_qs);
        QCOMPARE(ampair.ratedKW, 0.27);
        QCOMPARE(ampair.rotorM, 1.7);
        QCOMPARE(ampair.curve.speedsMs, (std::vector<double>{3, 6, 12}));
        QCOMPARE(ampair.curve.powerKW, (std::vector<double>{0, 0, 0.2}));
        const Turbine &fortis = result.turbines[1];
        QCOMPARE(fortis.name, u"Fortis Passaat 3.12m 1,4kW"_qs);
        QCOMPARE(fortis.ratedKW, 1.4);
        QCOMPARE(fortis.rotorM, 3.12);
        QCOMPARE(fortis.curve.powerKW, (std::vector<double>{0, 0.1, 0.5, 1.4}));
        // The first of the repeated name stands.
        QCOMPARE(result.turbines[2].name, u"Future Energy FE1048U 1.8m 1kW"_qs);
        QCOMPARE(result.turbines[2].ratedKW, 1.5);
        // 1 kW from a 1 m rotor peaks at 4.5 m/s: 750 / (0.5 x 1.225 x pi / 4 x 4.5^3).
        QCOMPARE(result.problems,
                 QStringList({u"row 7 left out: speeds and powers do not pair up"_qs,
                              u"row 9 left out: speeds do not ascend"_qs,
                              u"Impossible 1m left out: power coefficient 17.109 at 4.50 m/s, "
                              "above the Betz limit 0.593"_qs}));
        QCOMPARE(result.notes,
                 QStringList({u"Ampair 600-230 1.7m: the curve ends at 12 m/s, before 20 m/s; no "
                              "output is counted above it"_qs,
                              u"Fortis Passaat 3.12m 1,4kW: the curve ends at 12 m/s, before "
                              "20 m/s; no output is counted above it"_qs}));
    }

    void turbineRowsThatDoNotRead_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("problem");
        QTest::newRow("too few fields") << QByteArray("Short,1,2,1|2,0|1") << u"too few fields"_qs;
        QTest::newRow("rating not a number")
            << QByteArray("Odd,one,2,unknown,1|2,0|1,") << u"a field is not a number"_qs;
        QTest::newRow("blank power")
            << QByteArray("Odd,1,2,unknown,1|2,0| 1,") << u"a field is not a number"_qs;
        QTest::newRow("empty speed")
            << QByteArray("Odd,1,2,unknown,1||2,0|1|1,") << u"a field is not a number"_qs;
        QTest::newRow("no name") << QByteArray(" ,1,2,unknown,1|2,0|1,") << u"no name"_qs;
        QTest::newRow("one point")
            << QByteArray("Odd,1,2,unknown,1,0,") << u"speeds and powers do not pair up"_qs;
        QTest::newRow("rating not finite")
            << QByteArray("Odd,nan,2,unknown,1|2,0|1,") << u"a field is not a number"_qs;
        QTest::newRow("rotor infinite")
            << QByteArray("Odd,1,inf,unknown,1|2,0|1,") << u"a field is not a number"_qs;
        QTest::newRow("power infinite")
            << QByteArray("Odd,1,2,unknown,1|2,0|-inf,") << u"a field is not a number"_qs;
        QTest::newRow("negative rating") << QByteArray("Odd,-1,2,unknown,1|2,0|1,")
                                         << u"the rating and the rotor must be positive"_qs;
        QTest::newRow("no rotor") << QByteArray("Odd,1,0,unknown,1|2,0|1,")
                                  << u"the rating and the rotor must be positive"_qs;
        QTest::newRow("TAB in the name") << QByteArray("Odd\tOne,1,2,unknown,1|2,0|1,")
                                         << u"the name holds a control character"_qs;
    }

    // What spreadsheets and other systems save: a byte-order mark, CR LF or a lone CR.
    void turbineLineEnds_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Curves a rotor could give (below the Betz limit), reaching 20 m/s.
        const QByteArray rows[] = {"Name,kW Rating,Rotor Diameter,x,y,z,", "A,1,2,u,10|20,0|1,",
                                   "B,2,3,u,10|20,0|2,"};
        for (const char *end : {"\n", "\r\n", "\r"}) {
            const QByteArray text = rows[0] + end + rows[1] + end + rows[2] + end;
            QTest::newRow(QByteArray(end).toPercentEncoding().constData()) << text;
            QTest::newRow(QByteArray("BOM " + QByteArray(end).toPercentEncoding()).constData())
                << "\xef\xbb\xbf" + text;
        }
    }
    void turbineLineEnds()
    {
        QFETCH(QByteArray, text);
        const TurbineLibrary::ParseResult result = TurbineLibrary::parse(text);
        QCOMPARE(result.problems, QStringList());
        QCOMPARE(result.turbines.size(), std::size_t(2));
        QCOMPARE(result.turbines[1].name, u"B"_qs);
        QCOMPARE(result.turbines[1].curve.powerKW, (std::vector<double>{0, 2}));
    }
    void turbineRowsThatDoNotRead()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, problem);
        const TurbineLibrary::ParseResult result = TurbineLibrary::parse(row);
        QVERIFY(result.turbines.empty());
        QCOMPARE(result.problems, QStringList(u"row 1 left out: "_qs + problem));
    }

    void shippedTurbineLibrary_data()
    {
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("preset");
        QTest::newRow("1 kW") << 1.0 << u"Bergey BWC XL.1"_qs;
        QTest::newRow("2 kW") << 2.0 << u"Hummer 3.1m 1kW"_qs;
        QTest::newRow("3 kW") << 3.0 << u"Whisper 500 (H175) (WPT 3000)"_qs;
    }
    void shippedTurbineLibrary()
    {
        QFETCH(double, rating);
        QFETCH(QString, preset);
        // 63 rows of which 5 repeat a name; 3 claim more than the Betz limit (NREL's 2.5 kW
        // reference, ReDriven 3.8m 3kW, Evance R-9000 5.5m 5kW).
        QCOMPARE(m_data.turbines().size(), std::size_t(55));
        QVERIFY(!m_data.turbine(u"ReDriven 3.8m 3kW"_qs));
        const Turbine *turbine = m_data.presetTurbine(rating);
        QVERIFY(turbine);
        QCOMPARE(turbine->name, preset);
        QCOMPARE(m_data.turbine(preset), turbine);
        const Turbine *fortis = m_data.turbine(u"Fortis Passaat 3.12m 1,4kW"_qs);
        QVERIFY(fortis);
        QCOMPARE(fortis->ratedKW, 1.4);
        QCOMPARE(fortis->curve.speedsMs.size(), std::size_t(30));
    }

    void climateStationsRead()
    {
        const QByteArray bytes =
            ClimateWriter(2)
                .station("A00002-53928", "Utqia\xc4\xa0vik", 71290, -156766, unknownElevation)
                .station("008268-99999", "WXPOD8278", 32950, 65567, 11567, 24, 583, 32)
                .bytes();
        QString error;
        const std::optional<ClimateStations> stations = ClimateStationTable::parse(bytes, &error);
        QVERIFY2(stations, qPrintable(error));
        QCOMPARE(stations->size(), std::size_t(2));
        // In id order: digits before letters.
        const ClimateStation first = stations->station(0);
        QCOMPARE(first.id, u"008268-99999"_qs);
        QCOMPARE(first.latitude, 32.95);
        QCOMPARE(first.longitude, 65.567);
        QCOMPARE(first.elevationM, std::optional(1156.7));
        QCOMPARE(first.windMs[0], 2.4f);
        QCOMPARE(first.windMs[11], 3.5f);
        QCOMPARE(first.sunshinePercent[6], 58.3f);
        QCOMPARE(first.temperatureC[3], 3.2f);
        const ClimateStation second = stations->station(1);
        QCOMPARE(second.name, u"Utqia\u0120vik"_qs);
        QCOMPARE(second.elevationM, std::nullopt);
        QCOMPARE(second.temperatureC[0], -2.5f);
    }

    void damagedClimateFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray good = ClimateWriter(1).station("X", "Y", 0, 0, 0).bytes();
        QTest::newRow("empty") << QByteArray() << u"not a station climate file"_qs;
        QTest::newRow("other magic")
            << QByteArray("OVCX") + good.mid(4) << u"not a station climate file"_qs;
        QTest::newRow("other version") << ClimateWriter(1, 2).station("X", "Y", 0, 0, 0).bytes()
                                       << u"unknown format version"_qs;
        QTest::newRow("cut short") << good.chopped(1) << u"the file ends inside a station"_qs;
        QTest::newRow("count too high") << ClimateWriter(2).station("X", "Y", 0, 0, 0).bytes()
                                        << u"the file ends inside a station"_qs;
        QTest::newRow("bytes after") << good + '\0' << u"bytes after the last station"_qs;
        QTest::newRow("latitude beyond the pole")
            << ClimateWriter(1).station("X", "Y", 90001, 0, 0).bytes()
            << u"station 1 is damaged"_qs;
        QTest::newRow("smallest latitude")
            << ClimateWriter(1).station("X", "Y", std::numeric_limits<qint32>::min(), 0, 0).bytes()
            << u"station 1 is damaged"_qs;
        QTest::newRow("longitude beyond 180")
            << ClimateWriter(1).station("X", "Y", 0, -180001, 0).bytes()
            << u"station 1 is damaged"_qs;
        QTest::newRow("no id") << ClimateWriter(1).station("", "Y", 0, 0, 0).bytes()
                               << u"station 1 is damaged"_qs;
        QTest::newRow("name not UTF-8")
            << ClimateWriter(1).station("X", "\xff", 0, 0, 0).bytes() << u"station 1 is damaged"_qs;
    }
    void damagedClimateFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString reported;
        QVERIFY(!ClimateStationTable::parse(bytes, &reported));
        QCOMPARE(reported, error);
    }

    void implausibleStationsAreLeftOut_data()
    {
        QTest::addColumn<qint32>("elevation");
        QTest::addColumn<quint16>("sunshine");
        QTest::addColumn<qint16>("temperature");
        QTest::addColumn<QString>("line");
        QTest::newRow("elevation of 50 km")
            << qint32(500000) << quint16(455) << qint16(100)
            << u"station B left out: elevation 50000 m out of range"_qs;
        QTest::newRow("below the Dead Sea")
            << qint32(-5001) << quint16(455) << qint16(100)
            << u"station B left out: elevation -500.1 m out of range"_qs;
        QTest::newRow("absolute zero")
            << qint32(0) << quint16(455) << qint16(-2732)
            << u"station B left out: temperature -273.2 °C out of range"_qs;
        QTest::newRow("hottest tenths")
            << qint32(0) << quint16(455) << qint16(32767)
            << u"station B left out: temperature 3276.7 °C out of range"_qs;
        QTest::newRow("sunshine above 100 %")
            << qint32(0) << quint16(1001) << qint16(100)
            << u"station B left out: sunshine 100.1 % out of range"_qs;
    }
    void implausibleStationsAreLeftOut()
    {
        QFETCH(qint32, elevation);
        QFETCH(quint16, sunshine);
        QFETCH(qint16, temperature);
        QFETCH(QString, line);
        const QByteArray bytes =
            ClimateWriter(3)
                .station("A", "Kept", 0, 0, 88480, 30, 1000, -900)
                .station("B", "Odd", 0, 0, elevation, 30, sunshine, temperature)
                .station("C", "Kept", 0, 0, -4300, 30, 0, 500)
                .bytes();
        QString error;
        QStringList leftOut;
        const std::optional<ClimateStations> stations =
            ClimateStationTable::parse(bytes, &error, &leftOut);
        QVERIFY2(stations, qPrintable(error));
        QCOMPARE(leftOut, QStringList(line));
        QCOMPARE(stations->size(), std::size_t(2));
        QCOMPARE(stations->station(0).id, u"A"_qs);
        QCOMPARE(stations->station(1).id, u"C"_qs);
    }

    // Every data file is read only when it is a regular file within its own limit: a link to an
    // endless device, a FIFO nobody writes to or a huge file gives one line at once.
    void dataFilesThatAreNoFiles_data()
    {
        QTest::addColumn<DataFile>("file");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("reason");
        const std::pair<DataFile, const char *> files[] = {
            {DataFile::Stations, "stations"},
            {DataFile::Turbines, "turbines"},
            {DataFile::PlaceTable, "place table"},
            {DataFile::Outlines, "outlines"},
        };
        for (const auto &[file, name] : files) {
            const QString tooLarge =
                u"the file is larger than %1 bytes"_qs.arg(dataFileCase(file).limit);
            QTest::addRow("%s: link to /dev/zero", name)
                << file << Entry::LinkToZeroDevice << u"not a regular file"_qs;
            QTest::addRow("%s: FIFO", name) << file << Entry::Fifo << u"not a regular file"_qs;
            QTest::addRow("%s: oversized", name) << file << Entry::Oversized << tooLarge;
        }
    }
    void dataFilesThatAreNoFiles()
    {
        QFETCH(DataFile, file);
        QFETCH(Entry, entry);
        QFETCH(QString, reason);
        const DataFileCase data = dataFileCase(file);
        ScratchResources resources;
        switch (entry) {
        case Entry::LinkToZeroDevice:
            QVERIFY(resources.linkToZeroDevice(data.fileName));
            break;
        case Entry::Fifo:
            QVERIFY(resources.makeFifo(data.fileName));
            break;
        case Entry::Oversized:
            QVERIFY(resources.makeSparse(data.fileName, data.limit + 1));
            break;
        }
        const PeakMemory memory;
        LogCapture log;
        QVERIFY(loadsNothing(file, resources.root()));
        const QStringList lines = log.finishLines();
        QVERIFY2(memory.riseMiB() < 64, qPrintable(u"%1 MiB"_qs.arg(memory.riseMiB())));
        const QString prefix =
            file == DataFile::Outlines ? u"Error reading outlines "_qs : u"Error loading "_qs;
        QCOMPARE(lines, QStringList(prefix + data.fileName + u": "_qs + reason));
    }

    // Values of cru_cl2_stations_world.csv, unchanged by the fixed-point form.
    // The embedded file is read where it lies, not copied, and gives the stations of the file.
    void embeddedClimatologyIsNotCopied()
    {
        const std::optional<QByteArray> inPlace = ResourceFile::readInPlace(
            ResourceRoot(), u"climate_stations"_qs, u"bin"_qs, DataFileLimits::climateStations);
        const ClimateStations embedded = ClimateStationTable::load(ResourceRoot());
        QVERIFY(inPlace);
        QCOMPARE(inPlace->constData(),
                 reinterpret_cast<const char *>(QResource(u":/climate_stations.bin"_qs).data()));
        QCOMPARE(*inPlace, ResourceFile::read(ResourceRoot(), u"climate_stations"_qs, u"bin"_qs,
                                              DataFileLimits::climateStations)
                               .value_or(QByteArray()));
        QCOMPARE(embedded.size(), m_data.stations().size());
        const std::size_t rome = *embedded.indexOf(u"162400-99999"_qs);
        QCOMPARE(embedded.station(rome), m_data.stations().station(rome));
    }

    // Pages given back after a read come back with the file's bytes; the same call on bytes
    // that are not the program's own (here a heap copy) must leave them untouched.
    void releasedPagesKeepTheirBytes_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("embedded in the program") << true;
        QTest::newRow("copied to the heap") << false;
    }

    void releasedPagesKeepTheirBytes()
    {
        QFETCH(bool, embedded);
        const std::optional<QByteArray> bytes =
            embedded ? ResourceFile::readInPlace(ResourceRoot(), u"climate_stations"_qs, u"bin"_qs,
                                                 DataFileLimits::climateStations)
                     : ResourceFile::read(ResourceRoot(), u"climate_stations"_qs, u"bin"_qs,
                                          DataFileLimits::climateStations);
        QVERIFY(bytes);
        QCOMPARE(bytes->isDetached(), !embedded);
        const QByteArray before(bytes->constData(), bytes->size());
        ResourceFile::releasePages(*bytes);
        QVERIFY(*bytes == before);
    }

    void shippedClimateStations()
    {
        const ClimateStations &stations = m_data.stations();
        QCOMPARE(stations.size(), std::size_t(22026));
        const ClimateStation rome = stations.station(*stations.indexOf(u"162400-99999"_qs));
        QCOMPARE(rome.name, u"ROME"_qs);
        QCOMPARE(rome.latitude, 41.9);
        QCOMPARE(rome.longitude, 12.483);
        QCOMPARE(rome.elevationM, std::optional(95.0));
        QCOMPARE(rome.windMs[0], 2.4f);
        QCOMPARE(rome.sunshinePercent[6], 72.6f);
        QCOMPARE(rome.temperatureC[0], 7.5f);
        QCOMPARE(stations.station(*stations.indexOf(u"074965-99999"_qs)).elevationM, std::nullopt);
    }

    void stationIdOfReference_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << u"TORINO CASELLE (160590-99999)"_qs << u"160590-99999"_qs;
        QTest::newRow("parentheses in the name")
            << u"SYDNEY (OBSERVATORY HILL) (947680-99999)"_qs << u"947680-99999"_qs;
        QTest::newRow("blanks") << u" ROME ( 162400-99999 ) "_qs << u"162400-99999"_qs;
        QTest::newRow("no id") << u"ROME"_qs << QString();
        QTest::newRow("text after") << u"ROME (162400-99999) x"_qs << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void stationIdOfReference()
    {
        QFETCH(QString, reference);
        QFETCH(QString, id);
        QCOMPARE(PlaceClimateTable::stationIdOf(reference), id);
    }

    void placeReferencesByLabel()
    {
        const QString table = u"luogo;provincia;altitudine_m;centralina;stazione_riferimento\r\n"
                              "Roma;RM;20;;ROME (162400-99999)\r\n"
                              "Città del Vaticano ; SCV;;;ROME (162400-99999)\n"
                              "Stazione;TO;300;Monte;BRIC (160610-99999)\n"
                              "Vuota;TO;x; ;\n"
                              "\n"_qs;
        const QHash<QString, PlaceClimateReference> references = PlaceClimateTable::parse(table);
        QCOMPARE(references.size(), 4);
        QCOMPARE(references.value(u"Roma (RM)"_qs),
                 (PlaceClimateReference{u"162400-99999"_qs, 20.0}));
        QCOMPARE(references.value(u"Città del Vaticano (SCV)"_qs),
                 (PlaceClimateReference{u"162400-99999"_qs, std::nullopt}));
        QCOMPARE(references.value(u"Stazione (TO) - Monte"_qs),
                 (PlaceClimateReference{u"160610-99999"_qs, 300.0}));
        QCOMPARE(references.value(u"Vuota (TO) - "_qs), (PlaceClimateReference{}));
        QVERIFY(PlaceClimateTable::parse(u"city;province\nRoma;RM\n"_qs).isEmpty());
    }

    // Every place the table loader gives has its reference under the same label.
    void shippedReferencesCoverEveryPlace()
    {
        LogCapture capture;
        OfflineDataStore table{ResourceRoot(kResources)};
        const QMap<QString, Location> places = table.loadLocations();
        QCOMPARE(capture.finishText(), QString());
        const QHash<QString, PlaceClimateReference> &references = m_data.placeReferences();
        // The table's own pass reads the same references as the file read on its own.
        QCOMPARE(table.placeReferences(), references);
        QCOMPARE(places.size(), qsizetype(7909));
        QCOMPARE(references.size(), places.size());
        for (const Location &place : places) {
            const auto reference = references.constFind(place.label);
            QVERIFY2(reference != references.constEnd() && !reference->stationId.isEmpty(),
                     qPrintable(place.label));
            QVERIFY2(m_data.stations().indexOf(reference->stationId), qPrintable(place.label));
        }
        QCOMPARE(references.value(u"Roma (RM)"_qs),
                 (PlaceClimateReference{u"162400-99999"_qs, 20.0}));
    }

    // Valtournenche (1528 m) passes over the mountain-top station 5.7 km away (PIAN ROSA,
    // 3488 m) for Zermatt (16.4 km, 1624 m); Sestriere (2035 m) has no station within 500 m of
    // its height in 50 km and takes the nearest (FRAITEVE MOUNTAIN, 3.6 km, 2680 m), as a
    // point at its position does, which has no altitude.
    void tablePlaceTakesAStationOfItsHeight()
    {
        LogCapture capture;
        const QMap<QString, Location> table =
            OfflineDataStore(ResourceRoot(kResources)).loadLocations();
        capture.finishText();
        PhysicalEstimate::Options options;
        options.turbine = *m_data.presetTurbine(2.0);
        const Location valtournenche = table.value(u"Valtournenche (AO)"_qs);
        QCOMPARE(m_data.placeOf(valtournenche)->altitudeM, std::optional(1528.0));
        const auto zermatt = m_data.estimate(valtournenche, options);
        QVERIFY(zermatt);
        QCOMPARE(zermatt->station.id, u"067480-99999"_qs);
        QVERIFY(std::abs(zermatt->station.distanceKm - 16.4) < 0.05);
        QVERIFY(zermatt->warnings.empty() ||
                zermatt->warnings.front() != PhysicalEstimate::Warning::UnknownAltitude);

        const Location sestriere = table.value(u"Sestriere (TO)"_qs);
        QCOMPARE(m_data.placeOf(sestriere)->altitudeM, std::optional(2035.0));
        const Location online = onlinePlace(*sestriere.latitude, *sestriere.longitude);
        QCOMPARE(m_data.placeOf(online)->altitudeM, std::nullopt);
        for (const Location &place : {sestriere, online}) {
            const auto nearest = m_data.estimate(place, options);
            QVERIFY(nearest);
            QCOMPARE(nearest->station.id, u"161120-99999"_qs);
            QVERIFY(std::abs(nearest->station.distanceKm - 3.6) < 0.05);
        }

        Location nowhere = online;
        nowhere.latitude.reset();
        QVERIFY(!m_data.placeOf(nowhere));
        QVERIFY(!m_data.estimate(nowhere, options));
    }

    // The edges of what a station may hold, and a place's altitude far off them, still give
    // energies that are numbers and not negative.
    void extremeClimatesGiveRealEnergies_data()
    {
        QTest::addColumn<qint32>("elevation"); // tenths of a metre
        QTest::addColumn<qint16>("temperature");
        QTest::addColumn<quint16>("sunshine");
        QTest::addColumn<std::optional<double>>("placeAltitudeM");
        QTest::newRow("Everest in the polar night")
            << qint32(90000) << qint16(-900) << quint16(0) << std::optional<double>();
        QTest::newRow("Dead Sea at noon")
            << qint32(-5000) << qint16(500) << quint16(1000) << std::optional<double>();
        QTest::newRow("place 50 km up")
            << qint32(0) << qint16(150) << quint16(500) << std::optional<double>(50000.0);
        QTest::newRow("place deep below the sea")
            << qint32(0) << qint16(150) << quint16(500) << std::optional<double>(-20000.0);
    }
    void extremeClimatesGiveRealEnergies()
    {
        QFETCH(qint32, elevation);
        QFETCH(qint16, temperature);
        QFETCH(quint16, sunshine);
        QFETCH(std::optional<double>, placeAltitudeM);
        // The place's altitude as the table gives it.
        const QString table = u"luogo;provincia;stazione_riferimento;altitudine_m\nA;AA;X (X);"_qs +
                              (placeAltitudeM ? QString::number(*placeAltitudeM) : QString());
        const PlaceClimateReference reference = PlaceClimateTable::parse(table).value(u"A (AA)"_qs);
        QCOMPARE(reference.stationId, u"X"_qs);
        QString error;
        const std::optional<ClimateStations> stations = ClimateStationTable::parse(
            ClimateWriter(1)
                .station("X", "Y", 45000, 9000, elevation, 200, sunshine, temperature)
                .bytes(),
            &error);
        QVERIFY2(stations && stations->size() == 1, qPrintable(error));
        PhysicalEstimate::Options options;
        options.turbine = *m_data.presetTurbine(3.0);
        PhysicalEstimate::Place place;
        place.latitude = 45.0;
        place.longitude = 9.0;
        place.altitudeM = reference.altitudeM;
        const std::optional<PhysicalEstimate::Estimate> estimate =
            PhysicalEstimate::estimate(*stations, place, options);
        QVERIFY(estimate);
        for (int month = 0; month < 12; ++month) {
            for (const double kWh :
                 {estimate->wind.monthlyKWh[month], estimate->pv.monthlyKWh[month]}) {
                QVERIFY2(std::isfinite(kWh) && kWh >= 0.0, qPrintable(QString::number(kWh)));
            }
        }
        QVERIFY(std::isfinite(estimate->wind.annualKWh) && estimate->wind.annualKWh >= 0.0);
        QVERIFY(std::isfinite(estimate->pv.annualKWh) && estimate->pv.annualKWh >= 0.0);
    }

    // Points farther than 5 km from Natural Earth's 1:50m land get no estimate; table places
    // are on land by definition.
    void pointsMustBeOnLand_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<bool>("atSea");
        QTest::newRow("inland, Roma") << 41.9 << 12.5 << false;
        QTest::newRow("mid-Atlantic") << 40.0 << -30.0 << true;
        QTest::newRow("Tyrrhenian Sea") << 40.0 << 12.0 << true;
        // The 1:50m coast lies 2.5 km and 10.5 km away.
        QTest::newRow("2.5 km off Trapani") << 38.02 << 12.50 << false;
        QTest::newRow("10 km off Trapani") << 38.02 << 12.40 << true;
        QTest::newRow("Caspian Sea") << 42.0 << 50.5 << true;
        // Antarctica's ring circles the pole: the file closes it along the pole.
        QTest::newRow("Antarctic plateau") << -80.0 << 30.0 << false;
        QTest::newRow("by the South Pole") << -88.0 << 0.0 << false;
        // Rings that cross the antimeridian come split there, never joined by an edge around
        // the globe at their latitude (Chukotka at 65-69 N, Fiji at 16.5 S).
        QTest::newRow("Norwegian Sea at Chukotka's latitude") << 69.0 << 5.0 << true;
        QTest::newRow("South Atlantic at Fiji's latitude") << -16.5 << 0.0 << true;
        QTest::newRow("Chukotka by the antimeridian") << 66.0 << 179.99 << false;
        QTest::newRow("3.4 km off Fiji, by the antimeridian") << -16.8 << 179.95 << false;
        QTest::newRow("across the antimeridian, Fiji") << -16.8 << -179.99 << false;
        QTest::newRow("southern Pacific") << -40.0 << -130.0 << true;
    }
    void pointsMustBeOnLand()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(bool, atSea);
        QCOMPARE(m_data.isAtSea(onlinePlace(lat, lon)), atSea);
        PhysicalEstimate::Options options;
        options.turbine = *m_data.presetTurbine(2.0);
        if (atSea)
            QVERIFY(!m_data.estimate(onlinePlace(lat, lon), options));
    }

    void damagedLandFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const auto header = [](quint32 version, quint32 rings) {
            QByteArray b("OVLD");
            const auto put = [&b](const auto &value) {
                b.append(reinterpret_cast<const char *>(&value), sizeof value);
            };
            put(version);
            for (const double v : {0.001, 0.001, -180.0, -90.0})
                put(v);
            put(rings);
            return b;
        };
        const auto ring = [](std::initializer_list<qint32> values) {
            QByteArray b;
            const quint32 count = quint32(values.size() / 2);
            b.append(reinterpret_cast<const char *>(&count), sizeof count);
            for (const qint32 v : values)
                b.append(reinterpret_cast<const char *>(&v), sizeof v);
            return b;
        };
        const QByteArray triangle = ring({0, 0, 1000, 0, 0, 1000});
        QTest::newRow("empty") << QByteArray() << u"not a land outline file"_qs;
        QTest::newRow("other version")
            << header(2, 1) + triangle << u"unknown land outline version"_qs;
        QTest::newRow("cut short")
            << QByteArray(header(1, 1) + triangle).chopped(1) << u"the file ends inside a ring"_qs;
        QTest::newRow("count too high")
            << header(1, 2) + triangle << u"the file ends inside a ring"_qs;
        QTest::newRow("two points")
            << header(1, 1) + ring({0, 0, 5, 5}) << u"a ring of fewer than three points"_qs;
        QTest::newRow("beyond the globe")
            << header(1, 1) + ring({0, 0, 400000, 0, 0, 1000}) << u"a position beyond the globe"_qs;
        QTest::newRow("bytes after")
            << header(1, 1) + triangle + '\0' << u"bytes after the last ring"_qs;
    }
    void damagedLandFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString found;
        QVERIFY(!LandOutline::parse(bytes, &found));
        QCOMPARE(found, error);
    }

    // A triangle from 90 W to 89 W and 0 to 1 N: inside, 5 km outside and beyond.
    void landTriangle()
    {
        QByteArray bytes("OVLD");
        const auto put = [&bytes](const auto &value) {
            bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
        };
        put(quint32(1));
        for (const double v : {0.001, 0.001, -90.0, 0.0})
            put(v);
        put(quint32(1));
        put(quint32(3));
        for (const qint32 v : {0, 0, 1000, 0, 0, 1000})
            put(v);
        QString error;
        const std::optional<LandOutline> land = LandOutline::parse(bytes, &error);
        QVERIFY2(land, qPrintable(error));
        QVERIFY(land->isWithinKm(0.2, -89.8, 0.0));
        // 4 km and 6 km south of the edge along the equator (a degree is 111.19 km).
        QVERIFY(land->isWithinKm(-4.0 / 111.19, -89.5, 5.0));
        QVERIFY(!land->isWithinKm(-6.0 / 111.19, -89.5, 5.0));
        QVERIFY(!land->isWithinKm(0.9, -89.05, 5.0));
        QVERIFY(!land->isWithinKm(std::numeric_limits<double>::quiet_NaN(), -89.5, 5.0));
    }
};

QTEST_GUILESS_MAIN(TestPhysicalData)
#include "tst_physicaldata.moc"
