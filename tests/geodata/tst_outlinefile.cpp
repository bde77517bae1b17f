// The compact outline form: its bytes as the resource tool writes them, round trips of every
// shape the model holds, refusal of damaged files, and the loader's choice between the
// compact file and the GeoJSON beside it.
#include "support/ScratchResources.h"

#include "datafiles/OfflineDataStore.h"
#include "geodata/GeoJson.h"
#include "geodata/OutlineFile.h"
#include "support/OutlineFeatures.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A little-endian writer for hand-made files.
struct Bytes
{
    QByteArray data{"VOL4"};

    template <typename T>
    Bytes &put(T value)
    {
        data.append(reinterpret_cast<const char *>(&value), sizeof value);
        return *this;
    }
    Bytes &text(const QByteArray &utf8)
    {
        put(std::uint32_t(utf8.size()));
        data.append(utf8);
        return *this;
    }
};

// One Polygon feature {"sigla": "RM"} with one ring of two positions.
QByteArray oneRing()
{
    return Bytes()
        .put(std::uint32_t(1))
        .put(std::uint32_t(1))
        .text("sigla")
        .text("RM")
        .text("Polygon")
        .put(std::uint32_t(1)) // polygons
        .put(std::uint32_t(1)) // rings
        .put(std::uint32_t(2)) // positions
        .put(std::uint32_t(1)) // rings of the polygon, at offset 50
        .put(std::uint32_t(2)) // positions of the ring, at offset 54
        .put(std::uint32_t(0)) // padding to offset 64, at offset 58
        .put(std::uint16_t(0))
        .put(12.5)
        .put(41.9)
        .put(-0.05)
        .put(0.0)
        .data;
}

GeoMapData oneRingModel()
{
    return GeoMapData{
        {feature({{u"sigla"_qs, {u"RM"_qs}}}, u"Polygon"_qs, {{{{12.5, 41.9}, {-0.05, 0.0}}}})}};
}

QByteArray withByte(QByteArray bytes, qsizetype offset, char value)
{
    bytes[offset] = value;
    return bytes;
}

} // namespace

class TestOutlineFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // The bytes of the format as tools/build_resources.py writes them.
    void readsTheWrittenForm()
    {
        QString error;
        QCOMPARE(OutlineFile::decode(oneRing(), &error), std::optional(oneRingModel()));
        QCOMPARE(error, QString());
        QCOMPARE(OutlineFile::encode(oneRingModel()), oneRing());
    }

    // The model keeps its positions in the bytes it read; bytes it does not own, or at an
    // address where the doubles would be misaligned, are copied first.
    void readsBytesAtAnyAddress_data()
    {
        QTest::addColumn<int>("shift");
        for (int shift = 0; shift < 8; ++shift)
            QTest::addRow("%d", shift) << shift;
    }

    void readsBytesAtAnyAddress()
    {
        QFETCH(int, shift);
        const QByteArray buffer = QByteArray(shift, 'x') + oneRing();
        std::optional<GeoMapData> decoded = OutlineFile::decode(
            QByteArray::fromRawData(buffer.constData() + shift, buffer.size() - shift));
        QCOMPARE(decoded, std::optional(oneRingModel()));
        // Still the same once the caller's bytes are gone.
        const QByteArray owned = buffer.sliced(shift);
        decoded = OutlineFile::decode(owned);
        QCOMPARE(decoded, std::optional(oneRingModel()));
    }

    void roundTrip_data()
    {
        QTest::addColumn<GeoMapData>("data");
        QTest::newRow("no features") << GeoMapData{};
        QTest::newRow("texts beyond ASCII, no properties") << GeoMapData{
            {feature({{u"provincia"_qs, {u"Forlì-Cesena"_qs}}, {u"x"_qs, {}}}, u"MultiPolygon"_qs),
             feature({}, u"Point"_qs)}};
        QTest::newRow("polygons, holes, several features")
            << GeoMapData{{feature({}, u"MultiPolygon"_qs,
                                   {{{{1.5, 2.0}, {3.0, 4.0}}, {{5.0, 6.0}}}, {{{7.0, 8.25}}}}),
                           feature({}, u"Polygon"_qs, {{{{-12.5, 40.0}}}})}};
        // Doubles as they are: a negative zero, the smallest and largest magnitudes.
        QTest::newRow("any double")
            << GeoMapData{{feature({}, u"Polygon"_qs,
                                   {{{{0.1 + 0.2, -0.0}, {3e10, 2.0}}},
                                    {{{4.9e-324, std::numeric_limits<double>::max()}}}})}};
    }

    void roundTrip()
    {
        QFETCH(GeoMapData, data);
        QString error;
        const std::optional<GeoMapData> decoded =
            OutlineFile::decode(OutlineFile::encode(data), &error);
        QVERIFY2(decoded, qPrintable(error));
        QCOMPARE(*decoded, data);
        // Equal doubles, bit for bit: a negative zero stays negative.
        const QByteArray again = OutlineFile::encode(*decoded);
        QCOMPARE(again, OutlineFile::encode(data));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray valid = oneRing();
        QTest::newRow("empty") << QByteArray() << u"the file ends early"_qs;
        QTest::newRow("another format")
            << QByteArray("{\"features\":[]}") << u"not a compact outline file"_qs;
        QTest::newRow("cut inside the positions")
            << valid.first(valid.size() - 3) << u"the file ends early"_qs;
        QTest::newRow("bytes after the end") << valid + '\0' << u"bytes after the last feature"_qs;
        QTest::newRow("a count larger than the file")
            << Bytes().put(std::uint32_t(0xFFFFFFFF)).data
            << u"a count of 4294967295 is larger than the rest of the file"_qs;
        QTest::newRow("more positions than the file holds")
            << withByte(valid, 46, char(0xFF))
            << u"a count of 255 is larger than the rest of the file"_qs;
        QTest::newRow("ring sizes beyond the positions")
            << withByte(valid, 54, 3) << u"ring sizes that do not add up"_qs;
        QTest::newRow("polygon sizes beyond the rings")
            << withByte(valid, 50, 2) << u"polygon sizes that do not add up"_qs;
        QTest::newRow("an empty ring") << withByte(valid, 54, 0) << u"an empty ring"_qs;
        QTest::newRow("padding that is not zero")
            << withByte(valid, 60, 1) << u"padding that is not zero"_qs;
        QTest::newRow("an empty polygon") << withByte(valid, 50, 0) << u"an empty polygon"_qs;
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QString description;
        QCOMPARE(OutlineFile::decode(bytes, &description), std::nullopt);
        QCOMPARE(description, error);
        // Every shorter piece of a valid file is refused as well.
        const QByteArray valid = oneRing();
        for (qsizetype size = 0; size < valid.size(); ++size)
            QVERIFY(!OutlineFile::decode(valid.first(size)));
    }

    // The loader reads the compact file where there is one, and the GeoJSON where there is
    // none or where it is damaged (reported).
    void loaderPrefersTheCompactFile_data()
    {
        QTest::addColumn<QByteArray>("compact");
        QTest::addColumn<int>("features");
        QTest::addColumn<QString>("printed");
        QTest::newRow("compact file") << oneRing() << 1 << QString();
        QTest::newRow("no compact file") << QByteArray() << 2 << QString();
        QTest::newRow("damaged compact file")
            << oneRing().first(6) << 2
            << u"Error reading outlines province.outlines: the file ends early\n"_qs;
    }

    void loaderPrefersTheCompactFile()
    {
        QFETCH(QByteArray, compact);
        QFETCH(int, features);
        QFETCH(QString, printed);
        ScratchResources resources;
        QVERIFY(resources.copy(testData(u"geojson/province.json"_qs), u"province.json"_qs));
        if (!compact.isEmpty())
            QVERIFY(resources.write(u"province.outlines"_qs, compact));
        LogCapture capture;
        const std::optional<GeoMapData> loaded =
            OfflineDataStore(resources.root()).loadGeoJSON(u"province.json"_qs);
        QCOMPARE(capture.finishText(), printed);
        QVERIFY(loaded);
        QCOMPARE(loaded->features.size(), features);
    }
};

QTEST_GUILESS_MAIN(TestOutlineFile)
#include "tst_outlinefile.moc"
