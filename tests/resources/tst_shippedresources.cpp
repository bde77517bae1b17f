// The shipped resources read through the project's own loaders: every GeoJSON file decodes
// (and its compact form to the same model), the municipality table loads completely, and the
// embedded copies are the committed files.

#include "datafiles/OfflineDataStore.h"
#include "datafiles/ResourceRoot.h"
#include "geodata/GeoJson.h"
#include "geodata/OutlineFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

namespace {

const QString kResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int tableRowCount()
{
    const QList<QByteArray> lines = readFile(kResources + u"/comuni_italia.csv"_qs).split('\n');
    int rows = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows += lines[i].isEmpty() ? 0 : 1;
    return rows;
}

} // namespace

class TestShippedResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void outlinesDecode_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("keys");
        const QStringList region{u"regione"_qs};
        const QStringList province{u"provincia"_qs, u"sigla"_qs};
        QTest::newRow("regioni") << u"regioni.json"_qs << region;
        QTest::newRow("province") << u"province.json"_qs << province;
        QTest::newRow("san_marino_regioni") << u"san_marino_regioni.json"_qs << region;
        QTest::newRow("san_marino_province") << u"san_marino_province.json"_qs << province;
        QTest::newRow("vatican_regioni") << u"vatican_regioni.json"_qs << region;
        QTest::newRow("vatican_province") << u"vatican_province.json"_qs << province;
        QTest::newRow("world_countries") << u"world_countries.json"_qs << QStringList{};
    }

    void outlinesDecode()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, keys);
        QString error;
        const std::optional<GeoMapData> direct =
            GeoMapData::decode(readFile(kResources + u'/' + file), &error);
        QVERIFY2(direct, qPrintable(error));
        QVERIFY(!direct->features.isEmpty());
        for (const GeoFeature &feature : direct->features) {
            for (const QString &key : keys)
                QVERIFY2(!feature.properties.value(key).value.isEmpty(), qPrintable(key));
            QVERIFY(!feature.geometry.outlines.isEmpty());
        }
        // The compact form beside it, which the loader reads, holds the very same model.
        QString base = file;
        base.chop(5);
        const std::optional<GeoMapData> compact =
            OutlineFile::decode(readFile(kResources + u'/' + base + u".outlines"_qs), &error);
        QVERIFY2(compact, qPrintable(error));
        QCOMPARE(*compact, *direct);
        const std::optional<GeoMapData> loaded =
            OfflineDataStore(ResourceRoot(kResources)).loadGeoJSON(file);
        QVERIFY(loaded);
        QCOMPARE(*loaded, *direct);
    }

    void tableLoadsEveryRow()
    {
        const QMap<QString, Location> locations =
            OfflineDataStore(ResourceRoot(kResources)).loadLocations();
        // Every label is unique, so every row of the file is an entry of the map.
        QCOMPARE(locations.size(), tableRowCount());
        int italian = 0;
        for (const Location &location : locations) {
            QVERIFY2(location.kwh1kw && location.kwh2kw && location.kwh3kw,
                     qPrintable(location.label));
            QVERIFY2(location.latitude && location.longitude, qPrintable(location.label));
            QVERIFY(location.station.isEmpty());
            if (location.region != u"San Marino"_qs && location.region != u"Vaticano"_qs)
                ++italian;
        }
        QVERIFY(italian >= 7890);

        const Location roma = locations.value(u"Roma (RM)"_qs);
        QCOMPARE(roma.region, u"Lazio"_qs);
        QVERIFY(qAbs(*roma.latitude - 41.8857) < 0.001 && qAbs(*roma.longitude - 12.4609) < 0.001);
        QCOMPARE(locations.value(u"Città del Vaticano (SCV)"_qs).region, u"Vaticano"_qs);
        QCOMPARE(locations.value(u"San Marino (RSM)"_qs).region, u"San Marino"_qs);
        QVERIFY(locations.contains(u"Duino Aurisina-Devin Nabrežina (TS)"_qs));
        QCOMPARE(*locations.value(u"Roma (RM)"_qs).kwh2kw, 2 * *roma.kwh1kw);
    }

    // The wind map looks each outline's "sigla" up among the table's provinces in upper case.
    void everyTableProvinceHasAnOutline()
    {
        QSet<QString> siglas;
        for (const QString &file :
             {u"province.json"_qs, u"san_marino_province.json"_qs, u"vatican_province.json"_qs}) {
            const std::optional<GeoMapData> document =
                OfflineDataStore(ResourceRoot(kResources)).loadGeoJSON(file);
            QVERIFY(document);
            for (const GeoFeature &feature : document->features)
                siglas.insert(feature.properties.value(u"sigla"_qs).value.toUpper());
        }
        for (const Location &location : OfflineDataStore(ResourceRoot(kResources)).loadLocations())
            QVERIFY2(siglas.contains(location.province.toUpper()), qPrintable(location.label));
    }

    void worldRingsAreThinned()
    {
        const QList<GeoRing> rings =
            OfflineDataStore(ResourceRoot(kResources)).loadWorldCountryRings();
        QVERIFY(rings.size() > 150);
        for (const GeoRing &ring : rings)
            QVERIFY(ring.size() >= 3 && ring.size() <= 79);
    }

    // What the application reads from its embedded resources is the committed files.
    void embeddedCopiesMatchTheFiles()
    {
        const QStringList files =
            QDir(kResources)
                .entryList({u"*.bin"_qs, u"*.csv"_qs, u"*.json"_qs, u"*.png"_qs}, QDir::Files,
                           QDir::Name);
        QVERIFY(files.contains(u"comuni_italia.csv"_qs));
        for (const QString &file : files) {
            const QByteArray embedded = readFile(u":/"_qs + file);
            QVERIFY2(!embedded.isEmpty(), qPrintable(file));
            QVERIFY2(embedded == readFile(kResources + u'/' + file), qPrintable(file));
        }
    }
};

QTEST_GUILESS_MAIN(TestShippedResources)
#include "tst_shippedresources.moc"
