#include "support/ScratchResources.h"

#include "datafiles/OfflineDataStore.h"
#include "datafiles/ResourceRoot.h"
#include "datafiles/SafeFileRead.h"
#include "geodata/GeoJson.h"
#include "support/OutlineFeatures.h"
#include "support/PeakMemory.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A feature collection of one feature with these properties and geometry, in JSON.
QByteArray oneFeature(const char *geometry)
{
    return j("{'features': [{'properties': {}, 'geometry': ") + j(geometry) + "}]}";
}

QByteArray readFixture(const QString &relative)
{
    QFile file(testData(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    return file.readAll();
}

} // namespace

class TestGeoJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void decodes_data();
    void decodes();
    void decodeFailures_data();
    void decodeFailures();
    void propertyValues_data();
    void propertyValues();
    void encodesTheSameShape();
    void encodeRoundTrip();
    void encodesEveryText_data();
    void encodesEveryText();
    void loadByName_data();
    void loadByName();
    void loadFailures_data();
    void loadFailures();
};

void TestGeoJson::decodes_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<GeoMapData>("expected");

    QTest::newRow("no features") << j("{'type': 'FeatureCollection', 'features': []}")
                                 << GeoMapData{};
    QTest::newRow("point: no outlines")
        << oneFeature("{'type': 'Point', 'coordinates': [12.5, 41]}")
        << GeoMapData{{feature({}, u"Point"_qs)}};
    QTest::newRow("polygon with a hole")
        << oneFeature("{'type': 'Polygon', 'coordinates': [[[1, 2], [3.5, 4], [1, 2]], [[2, 2], "
                      "[3, 3]]]}")
        << GeoMapData{
               {feature({}, u"Polygon"_qs,
                        {{{{1.0, 2.0}, {3.5, 4.0}, {1.0, 2.0}}, {{2.0, 2.0}, {3.0, 3.0}}}})}};
    QTest::newRow("multipolygon, four levels deep")
        << j("{'features': [{'properties': {'a': 'b'}, 'geometry': {'type': 'MultiPolygon', "
             "'coordinates': [[[[1, 2], [3.5, 4], [1, 2]]], [[[5, 6], [7, 8]]]]}}]}")
        << GeoMapData{
               {feature({{u"a"_qs, {u"b"_qs}}}, u"MultiPolygon"_qs,
                        {{{{1.0, 2.0}, {3.5, 4.0}, {1.0, 2.0}}}, {{{5.0, 6.0}, {7.0, 8.0}}}})}};
    QTest::newRow("other members ignored at every level")
        << j("{'type': 'FeatureCollection', 'bbox': [0, 0, 1, 1], 'crs': {'x': 1}, 'features': "
             "[{'type': 'Feature', 'id': 7, 'bbox': '?', 'properties': {}, 'geometry': {'type': "
             "'Polygon', 'bbox': null, 'coordinates': [[[1, 2]]]}}], 'extra': [true]}")
        << GeoMapData{{feature({}, u"Polygon"_qs, {{{{1.0, 2.0}}}})}};
    QTest::newRow("member order is free, array order kept")
        << j("{'features': [{'geometry': {'coordinates': [[[3, 4], [1, 2]]], 'type': 'Polygon'}, "
             "'properties': {}}, {'properties': {}, 'geometry': {'coordinates': [], 'type': "
             "'Point'}}]}")
        << GeoMapData{{feature({}, u"Polygon"_qs, {{{{3.0, 4.0}, {1.0, 2.0}}}}),
                       feature({}, u"Point"_qs)}};
    QTest::newRow("rings by shape, type not consulted")
        << oneFeature("{'type': 'Nonsense', 'coordinates': [[], 1e2, -0.5, [[1, 2], [3, 4]]]}")
        << GeoMapData{{feature({}, u"Nonsense"_qs, {{{{1.0, 2.0}, {3.0, 4.0}}}})}};
    QTest::newRow("lines: each line string a ring, a single one none")
        << j("{'features': [{'properties': {}, 'geometry': {'type': 'MultiLineString', "
             "'coordinates': [[[1, 2], [3, 4]], [[5, 6], [7, 8]]]}}, {'properties': {}, "
             "'geometry': {'type': 'LineString', 'coordinates': [[1, 2], [3, 4]]}}]}")
        << GeoMapData{{feature({}, u"MultiLineString"_qs,
                               {{{{1.0, 2.0}, {3.0, 4.0}}, {{5.0, 6.0}, {7.0, 8.0}}}}),
                       feature({}, u"LineString"_qs)}};
    QTest::newRow("rings at any depth; a run of rings is one polygon")
        << oneFeature("{'type': 'Polygon', 'coordinates': [[[], [[[[1, 2]]]]], [[3, 4]], [[5, "
                      "6]], [[[7, 8]]], [[9, 10]]]}")
        << GeoMapData{{feature(
               {}, u"Polygon"_qs,
               {{{{1.0, 2.0}}}, {{{3.0, 4.0}}, {{5.0, 6.0}}}, {{{7.0, 8.0}}}, {{{9.0, 10.0}}}})}};
    QTest::newRow("positions: altitude dropped, other elements skipped")
        << oneFeature("{'type': 'Polygon', 'coordinates': [[[1, 2, 100], [5], [], [[6, 7]], 9, "
                      "[3, 4]]]}")
        << GeoMapData{{feature({}, u"Polygon"_qs, {{{{1.0, 2.0}, {3.0, 4.0}}}})}};
    QTest::newRow("a ring without positions is left out")
        << oneFeature("{'type': 'Polygon', 'coordinates': [[[5]], [[1, 2]]]}")
        << GeoMapData{{feature({}, u"Polygon"_qs, {{{{1.0, 2.0}}}})}};
}

void TestGeoJson::decodes()
{
    QFETCH(QByteArray, json);
    QFETCH(GeoMapData, expected);
    QString error;
    const std::optional<GeoMapData> decoded = GeoMapData::decode(json, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(*decoded, expected);
}

void TestGeoJson::decodeFailures_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expectedError");

    const QString anyError;
    const QString invalidElement = u"Invalid geometry element"_qs;
    QTest::newRow("malformed JSON") << j("{'features': [") << anyError;
    QTest::newRow("not an object") << j("[]") << anyError;
    QTest::newRow("no features") << j("{'type': 'FeatureCollection'}") << anyError;
    QTest::newRow("features not an array") << j("{'features': {}}") << anyError;
    QTest::newRow("feature not an object") << j("{'features': [1]}") << anyError;
    QTest::newRow("null properties") << j("{'features': [{'properties': null, 'geometry': {'type': "
                                          "'Point', 'coordinates': [1, 2]}}]}")
                                     << anyError;
    QTest::newRow("no properties")
        << j("{'features': [{'geometry': {'type': 'Point', 'coordinates': [1, 2]}}]}") << anyError;
    QTest::newRow("no geometry") << j("{'features': [{'properties': {}}]}") << anyError;
    QTest::newRow("null geometry")
        << j("{'features': [{'properties': {}, 'geometry': null}]}") << anyError;
    QTest::newRow("no geometry type")
        << j("{'features': [{'properties': {}, 'geometry': {'coordinates': []}}]}") << anyError;
    QTest::newRow("geometry type not a string")
        << j("{'features': [{'properties': {}, 'geometry': {'type': 1, 'coordinates': []}}]}")
        << anyError;
    QTest::newRow("geometry collection has no coordinates")
        << j("{'features': [{'properties': {}, 'geometry': {'type': 'GeometryCollection', "
             "'geometries': []}}]}")
        << anyError;
    QTest::newRow("coordinates not an array")
        << j("{'features': [{'properties': {}, 'geometry': {'type': 'Point', 'coordinates': 5}}]}")
        << anyError;
    QTest::newRow("string coordinate") << j("{'features': [{'properties': {}, 'geometry': {'type': "
                                            "'Point', 'coordinates': ['12.5', 41]}}]}")
                                       << invalidElement;
    QTest::newRow("boolean deep in a ring")
        << j("{'features': [{'properties': {}, 'geometry': {'type': 'Polygon', 'coordinates': "
             "[[[1, 2], [3, true]]]}}]}")
        << invalidElement;
    QTest::newRow("null coordinate") << j("{'features': [{'properties': {}, 'geometry': {'type': "
                                          "'Point', 'coordinates': [null, 1]}}]}")
                                     << invalidElement;
    QTest::newRow("object coordinate") << j("{'features': [{'properties': {}, 'geometry': {'type': "
                                            "'Point', 'coordinates': [{'x': 1}]}}]}")
                                       << invalidElement;
    QTest::newRow("one bad feature after good ones")
        << j("{'features': [{'properties': {}, 'geometry': {'type': 'Point', 'coordinates': [1, "
             "2]}}, {'properties': {}}]}")
        << anyError;
}

void TestGeoJson::decodeFailures()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expectedError);
    QString error;
    QCOMPARE(GeoMapData::decode(json, &error), std::nullopt);
    if (expectedError.isEmpty())
        QVERIFY(!error.isEmpty());
    else
        QCOMPARE(error, expectedError);
    QCOMPARE(GeoMapData::decode(json), std::nullopt);
}

void TestGeoJson::propertyValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("string") << j("'Roma'") << u"Roma"_qs;
    QTest::newRow("escaped string")
        << j("'Vall\\u00e9e \\'d\\u0027Aoste\\''") << u"Vallée \"d'Aoste\""_qs;
    QTest::newRow("string holding a number") << j("'15'") << u"15"_qs;
    QTest::newRow("empty string") << j("''") << QString();
    QTest::newRow("integer") << QByteArray("15") << u"15.0"_qs;
    QTest::newRow("integer written with a point") << QByteArray("45.0") << u"45.0"_qs;
    QTest::newRow("zero") << QByteArray("0") << u"0.0"_qs;
    QTest::newRow("fraction") << QByteArray("1.5") << u"1.5"_qs;
    QTest::newRow("negative fraction") << QByteArray("-0.25") << u"-0.25"_qs;
    QTest::newRow("shortest round trip") << QByteArray("0.1") << u"0.1"_qs;
    QTest::newRow("not exactly representable")
        << QByteArray("0.30000000000000004") << u"0.30000000000000004"_qs;
    QTest::newRow("exponent form in JSON") << QByteArray("1e2") << u"100.0"_qs;
    QTest::newRow("large integer") << QByteArray("123456789012") << u"123456789012.0"_qs;
    QTest::newRow("very large") << QByteArray("1e20") << u"1.0e+20"_qs;
    QTest::newRow("very small") << QByteArray("2.5e-7") << u"2.5e-07"_qs;
    QTest::newRow("true") << QByteArray("true") << QString();
    QTest::newRow("false") << QByteArray("false") << QString();
    QTest::newRow("null") << QByteArray("null") << QString();
    QTest::newRow("array") << QByteArray("[1]") << QString();
    QTest::newRow("object") << j("{'a': 'b'}") << QString();
}

void TestGeoJson::propertyValues()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    const QByteArray json = j("{'features': [{'properties': {'p': ") + value +
                            j("}, 'geometry': {'type': 'Point', 'coordinates': []}}]}");
    const std::optional<GeoMapData> decoded = GeoMapData::decode(json);
    QVERIFY(decoded);
    QCOMPARE(decoded->features.size(), 1);
    QCOMPARE(decoded->features[0].properties.value(u"p"_qs).value, expected);
    const bool isNumber = value.front() != '"' && !expected.isEmpty();
    if (isNumber)
        QCOMPARE(expected.toDouble(), value.toDouble());
}

void TestGeoJson::encodesTheSameShape()
{
    const GeoMapData data{
        {feature({{u"name"_qs, {u"\"Vallée\"\\\n"_qs}}, {u"code"_qs, {u"15.0"_qs}}}, u"Polygon"_qs,
                 {{{{12.5, 41.0}, {-0.25, 1e20}}}}),
         feature({}, u"MultiPolygon"_qs, {{{{1.0, 2.0}}, {{3.0, 4.0}}}, {{{5.0, 6.0}}}}),
         feature({}, u"Point"_qs)}};
    QCOMPARE(data.encode(),
             j("{'features':[{'properties':{'code':'15.0','name':'\\'Vallée\\'\\\\\\u000a'},"
               "'geometry':{'type':'Polygon','coordinates':[[[12.5,41],[-0.25,1e+20]]]}},"
               "{'properties':{},'geometry':{'type':'MultiPolygon','coordinates':"
               "[[[[1,2]],[[3,4]]],[[[5,6]]]]}},"
               "{'properties':{},'geometry':{'type':'Point','coordinates':[]}}]}"));
    QCOMPARE(GeoMapData::decode(data.encode()), std::optional(data));
    QCOMPARE(GeoMapData{}.encode(), j("{'features':[]}"));
}

void TestGeoJson::encodeRoundTrip()
{
    const std::optional<GeoMapData> decoded =
        GeoMapData::decode(readFixture(u"geojson/province.json"_qs));
    QVERIFY(decoded);
    const QByteArray encoded = decoded->encode();
    QCOMPARE(GeoMapData::decode(encoded), decoded);

    // Property values come out as JSON strings, whatever they were read from.
    const QJsonDocument document = QJsonDocument::fromJson(encoded);
    for (const QJsonValue f : document.object().value(u"features"_qs).toArray()) {
        for (const QJsonValue property : f.toObject().value(u"properties"_qs).toObject())
            QVERIFY(property.isString());
    }
}

// Texts a document may hold, each read back as it was: the fuzzer found the lone surrogate,
// which JSON holds as an escape and has no UTF-8.
void TestGeoJson::encodesEveryText_data()
{
    QTest::addColumn<QByteArray>("text"); // as written in the JSON document
    QTest::newRow("lone high surrogate") << QByteArray("\\ud800");
    QTest::newRow("lone low surrogate") << QByteArray("a\\udc00b");
    QTest::newRow("pair escaped") << QByteArray("\\ud83d\\ude00");
    QTest::newRow("pair as UTF-8") << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("high surrogate before a letter") << QByteArray("\\ud800x");
    QTest::newRow("two high surrogates") << QByteArray("\\ud800\\ud800\\udc00");
    QTest::newRow("controls and quotes") << QByteArray("\\u0000\\t\\\"\\\\");
}

void TestGeoJson::encodesEveryText()
{
    QFETCH(QByteArray, text);
    const QByteArray document = "{\"features\":[{\"properties\":{\"" + text + "\":\"" + text +
                                "\"},\"geometry\":{\"type\":\"" + text +
                                "\",\"coordinates\":[[[1,2]]]}}]}";
    QString error;
    const std::optional<GeoMapData> decoded = GeoMapData::decode(document, &error);
    QVERIFY2(decoded, qPrintable(error));
    QCOMPARE(GeoMapData::decode(decoded->encode()), decoded);
}

void TestGeoJson::loadByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("with the ending") << u"province.json"_qs;
    QTest::newRow("without the ending") << u"province"_qs;
    QTest::newRow("every occurrence of the ending removed") << u"pro.jsonvince.json"_qs;
}

void TestGeoJson::loadByName()
{
    QFETCH(QString, name);
    LogCapture capture;
    const std::optional<GeoMapData> loaded =
        OfflineDataStore(ResourceRoot(testData(u"geojson"_qs))).loadGeoJSON(name);
    QCOMPARE(capture.finishText(), QString());
    QVERIFY(loaded);

    QCOMPARE(loaded->features.size(), 2);
    const GeoFeature &roma = loaded->features[0];
    QCOMPARE(roma.properties.value(u"prov_acr"_qs).value, u"RM"_qs);
    QCOMPARE(roma.properties.value(u"prov_istat_code_num"_qs).value, u"58.0"_qs);
    QCOMPARE(roma.properties.value(u"capoluogo"_qs).value, QString());
    QVERIFY(roma.properties.contains(u"note"_qs));
    QCOMPARE(roma.geometry.type, u"Polygon"_qs);
    QCOMPARE(loaded->features[1].properties.value(u"prov_istat_code_num"_qs).value, u"15.5"_qs);
    QCOMPARE(loaded->features[1].geometry.type, u"MultiPolygon"_qs);
}

void TestGeoJson::loadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedStart");
    QTest::newRow("no such resource") << u"regioni.json"_qs << QString();
    QTest::newRow("truncated document")
        << u"broken.json"_qs << u"Error parsing GeoJSON broken.json: "_qs;
    QTest::newRow("name quoted as given") << u"broken"_qs << u"Error parsing GeoJSON broken: "_qs;
    QTest::newRow("geometry collection")
        << u"collection.json"_qs << u"Error parsing GeoJSON collection.json: "_qs;
    QTest::newRow("a folder, not a file")
        << u"folder.json"_qs << u"Error parsing GeoJSON folder.json: "_qs;
    QTest::newRow("a link to /dev/zero")
        << u"zero.json"_qs << u"Error parsing GeoJSON zero.json: not a regular"_qs;
    QTest::newRow("a FIFO nobody writes to")
        << u"fifo.json"_qs << u"Error parsing GeoJSON fifo.json: not a regular"_qs;
    QTest::newRow("larger than any outline file")
        << u"huge.json"_qs << u"Error parsing GeoJSON huge.json: the file is larger than"_qs;
}

void TestGeoJson::loadFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, expectedStart);
    ScratchResources resources;
    for (const QString &file : {u"broken.json"_qs, u"collection.json"_qs})
        QVERIFY(resources.copy(testData(u"geojson/"_qs + file), file));
    QVERIFY(QDir().mkdir(resources.path(u"folder.json"_qs)));
    QVERIFY(resources.linkToZeroDevice(u"zero.json"_qs));
    QVERIFY(resources.makeFifo(u"fifo.json"_qs));
    QVERIFY(resources.makeSparse(u"huge.json"_qs, DataFileLimits::geoJson + 1));

    const PeakMemory memory;
    LogCapture capture;
    const std::optional<GeoMapData> loaded = OfflineDataStore(resources.root()).loadGeoJSON(name);
    const QString printed = capture.finishText();
    QVERIFY2(memory.riseMiB() < 200, qPrintable(u"memory rose by %1 MiB"_qs.arg(memory.riseMiB())));
    QCOMPARE(loaded, std::nullopt);
    if (expectedStart.isEmpty()) {
        QCOMPARE(printed, QString());
        return;
    }
    QVERIFY2(printed.startsWith(expectedStart), qPrintable(printed));
    QVERIFY(printed.size() > expectedStart.size() + 1);
    QCOMPARE(printed.count(u'\n'), 1);
    QVERIFY(printed.endsWith(u'\n'));
}

QTEST_GUILESS_MAIN(TestGeoJson)
#include "tst_geojson.moc"
