#include "GeodataTestSupport.h"

#include "geodata/LocationParser.h"

#include <QFile>
#include <QTest>

// The loaders against the files embedded in the application, as the application reads them.
class TestShippedResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ResourceLocator::setDirectory(QString()); }

    void municipalityTableLoadsEveryRow();
    void outlineDocumentsDecode_data();
    void outlineDocumentsDecode();
    void worldRings();
};

void TestShippedResources::municipalityTableLoadsEveryRow()
{
    QFile file(u":/comuni_italia.csv"_qs);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    qsizetype rows = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows += lines[i].trimmed().isEmpty() ? 0 : 1;

    StdoutCapture capture;
    const QMap<QString, Location> locations = LocationParser::shared().loadLocations();
    QCOMPARE(capture.finish(), QString());
    // Every row has its own label, and every value of every row reads as a number.
    QCOMPARE(locations.size(), rows);
    for (const Location &location : locations) {
        QVERIFY2(location.kwh1kw && location.kwh2kw && location.kwh3kw, qPrintable(location.label));
        QVERIFY2(location.latitude && location.longitude, qPrintable(location.label));
    }
    QVERIFY(locations.contains(u"Roma (RM)"_qs));
}

void TestShippedResources::outlineDocumentsDecode_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"regioni.json", "province.json", "san_marino_regioni.json", "san_marino_province.json",
          "vatican_regioni.json", "vatican_province.json", "world_countries.json"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestShippedResources::outlineDocumentsDecode()
{
    QFETCH(QString, name);
    StdoutCapture capture;
    const std::optional<GeoMapData> data = LocationParser::shared().loadGeoJSON(name);
    QCOMPARE(capture.finish(), QString());
    QVERIFY(data);
    QVERIFY(!data->features.isEmpty());
}

void TestShippedResources::worldRings()
{
    LocationParser::shared().resetWorldRingCacheForTesting();
    const QList<GeoRing> rings = LocationParser::shared().loadWorldCountryRings();
    QVERIFY(rings.size() > 100);
    for (const GeoRing &ring : rings) {
        QVERIFY(ring.size() >= 3 && ring.size() <= 79);
        for (const GeoPoint &point : ring)
            QVERIFY(qAbs(point.lat) <= 90.0 && qAbs(point.lon) <= 180.0);
    }
}

QTEST_GUILESS_MAIN(TestShippedResources)
#include "tst_shippedresources.moc"
