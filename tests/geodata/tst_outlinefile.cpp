// The compact outline form: its bytes as the resource tool writes them, round trips of every
// shape the model holds, refusal of damaged files, and the loader's choice between the
// compact file and the GeoJSON beside it.
#include "GeodataTestSupport.h"

#include "geodata/GeoJson.h"
#include "geodata/LocationParser.h"
#include "geodata/OutlineFile.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>

Q_DECLARE_METATYPE(GeoMapData)

inline char *toString(const GeoMapData &data)
{
    return qstrdup(data.encode().constData());
}

namespace {

using Nodes = AnyCodable::Array;

GeoFeature feature(QMap<QString, StringAnyDecodable> properties, const QString &type,
                   QList<AnyCodable> coordinates)
{
    return GeoFeature{std::move(properties), GeoGeometry{type, std::move(coordinates)}};
}

// A little-endian writer for hand-made files.
struct Bytes
{
    QByteArray data{"VOL1"};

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

// One Polygon feature {"sigla": "RM"} with one ring of two positions at two decimals.
QByteArray oneRing()
{
    return Bytes()
        .put(std::uint32_t(1))
        .put(std::uint32_t(1))
        .text("sigla")
        .text("RM")
        .text("Polygon")
        .put(std::uint32_t(1))
        .put(std::uint8_t(2))
        .put(std::uint8_t(2))
        .put(std::uint32_t(2))
        .put(std::int32_t(1250))
        .put(std::int32_t(4190))
        .put(std::int32_t(-5))
        .put(std::int32_t(0))
        .data;
}

GeoMapData oneRingModel()
{
    return GeoMapData{{feature({{u"sigla"_qs, {u"RM"_qs}}}, u"Polygon"_qs,
                               {Nodes{Nodes{12.5, 41.9}, Nodes{-0.05, 0.0}}})}};
}

} // namespace

class TestOutlineFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ResourceLocator::setDirectory(QString()); }

    // The bytes of the format as tools/build_resources.py writes them.
    void readsTheWrittenForm()
    {
        QString error;
        QCOMPARE(OutlineFile::decode(oneRing(), &error), std::optional(oneRingModel()));
        QCOMPARE(error, QString());
        QCOMPARE(OutlineFile::encode(oneRingModel()), oneRing());
    }

    void roundTrip_data()
    {
        QTest::addColumn<GeoMapData>("data");
        QTest::newRow("no features") << GeoMapData{};
        QTest::newRow("texts beyond ASCII, no properties")
            << GeoMapData{{feature({{u"provincia"_qs, {u"Forlì-Cesena"_qs}}, {u"x"_qs, {}}},
                                   u"MultiPolygon"_qs, {}),
                           feature({}, u"Point"_qs, {12.5, 41.0})}};
        // Positions that no fixed-point run holds: too many decimals, too large, a
        // negative zero, three numbers; and the shapes around them.
        QTest::newRow("numbers as doubles")
            << GeoMapData{{feature({}, u"LineString"_qs,
                                   {Nodes{Nodes{0.1 + 0.2, 1.0}, Nodes{3e10, 2.0}},
                                    Nodes{Nodes{-0.0, 1.0}}, Nodes{Nodes{8.0, 44.0, 120.0}},
                                    Nodes{Nodes{1e-300, std::numeric_limits<double>::max()}}})}};
        QTest::newRow("odd nesting")
            << GeoMapData{{feature({}, u"Nonsense"_qs,
                                   {Nodes{}, 100.0, -0.5, Nodes{Nodes{Nodes{Nodes{1.0, 2.0}}}},
                                    Nodes{Nodes{1.0, 2.0}, 3.0}})}};
        QTest::newRow("nine decimals")
            << GeoMapData{{feature({}, u"Polygon"_qs, {Nodes{Nodes{1.000000001, -2.147483647}}})}};
        QTest::newRow("the largest whole values") << GeoMapData{
            {feature({}, u"Polygon"_qs, {Nodes{Nodes{2147483647.0, -2147483647.0}}})}};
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
        QTest::newRow("cut inside the run")
            << valid.first(valid.size() - 3)
            << u"a count of 2 is larger than the rest of the file"_qs;
        QTest::newRow("bytes after the end") << valid + '\0' << u"bytes after the last feature"_qs;
        QTest::newRow("a count larger than the file")
            << Bytes().put(std::uint32_t(0xFFFFFFFF)).data
            << u"a count of 4294967295 is larger than the rest of the file"_qs;
        QByteArray unknown = valid;
        unknown[42] = 7;
        QTest::newRow("unknown node kind") << unknown << u"unknown node kind"_qs;
        QByteArray digits = valid;
        digits[43] = 10;
        QTest::newRow("ten digits") << digits << u"10 decimal digits in a position run"_qs;
        Bytes deep;
        deep.put(std::uint32_t(1)).put(std::uint32_t(0)).text("X");
        for (int i = 0; i < 40; ++i)
            deep.put(std::uint32_t(1)).put(std::uint8_t(1));
        deep.put(std::uint32_t(0));
        QTest::newRow("lists nested 40 deep") << deep.data << u"lists nested deeper than 32"_qs;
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
            LocationParser::shared().loadGeoJSON(u"province.json"_qs);
        QCOMPARE(capture.finishText(), printed);
        QVERIFY(loaded);
        QCOMPARE(loaded->features.size(), features);
    }
};

QTEST_GUILESS_MAIN(TestOutlineFile)
#include "tst_outlinefile.moc"
