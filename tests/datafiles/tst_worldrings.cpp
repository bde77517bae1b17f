#include "support/ScratchResources.h"

#include "datafiles/OfflineDataStore.h"

#include <QTest>

Q_DECLARE_METATYPE(GeoPoint)

inline char *toString(const GeoPoint &point)
{
    return qstrdup(QByteArray("(lat " + QByteArray::number(point.lat) + ", lon " +
                              QByteArray::number(point.lon) + ')')
                       .constData());
}

inline char *toString(const GeoRing &ring)
{
    QByteArray text = "ring of " + QByteArray::number(ring.size()) + ':';
    for (const GeoPoint &p : ring)
        text += " (" + QByteArray::number(p.lat) + ", " + QByteArray::number(p.lon) + ')';
    return qstrdup(text.constData());
}

namespace {

const QString kWorldFile = u"world_countries.json"_qs;

// Position i of a generated ring, as GeoJSON writes it (longitude first) and as the loader
// returns it.
double lonOf(int i)
{
    return 10.0 + i * 0.5;
}
double latOf(int i)
{
    return -20.0 + i * 0.25;
}
GeoPoint pointOf(int i)
{
    return GeoPoint{latOf(i), lonOf(i)};
}

QByteArray positionJson(int i)
{
    return '[' + QByteArray::number(lonOf(i)) + ',' + QByteArray::number(latOf(i)) + ']';
}

// A ring of the positions `indices`.
QByteArray ringJson(const QList<int> &indices)
{
    QByteArray json = "[";
    for (qsizetype k = 0; k < indices.size(); ++k)
        json += (k ? "," : "") + positionJson(indices[k]);
    return json + ']';
}

QList<int> range(int count)
{
    QList<int> indices;
    for (int i = 0; i < count; ++i)
        indices.append(i);
    return indices;
}

GeoRing ringOf(const QList<int> &indices)
{
    GeoRing ring;
    for (int i : indices)
        ring.append(pointOf(i));
    return ring;
}

QByteArray featureJson(const QByteArray &type, const QByteArray &coordinates)
{
    return j("{'type':'Feature','properties':{'name':'x'},'geometry':{'type':'") + type +
           j("','coordinates':") + coordinates + "}}";
}

QByteArray documentJson(const QList<QByteArray> &features)
{
    QByteArray json = j("{'type':'FeatureCollection','features':[");
    for (qsizetype k = 0; k < features.size(); ++k)
        json += (k ? "," : "") + features[k];
    return json + "]}";
}

QByteArray polygonDocument(const QList<int> &ring)
{
    return documentJson({featureJson("Polygon", '[' + ringJson(ring) + ']')});
}

// The rings `loader` gives, with what it logged.
QList<GeoRing> loadRings(OfflineDataStore &loader, QString *printed = nullptr)
{
    LogCapture capture;
    QList<GeoRing> rings = loader.loadWorldCountryRings();
    const QString text = capture.finishText();
    if (printed)
        *printed = text;
    return rings;
}

} // namespace

class TestWorldRings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rings_data();
    void rings();
    void successfulLoadIsCached();
    void emptyResultIsCached();
    void missingFileIsRetried();
    void brokenFileIsRetried();
};

void TestWorldRings::rings_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QList<GeoRing>>("expected");

    QTest::newRow("closed ring of 5")
        << polygonDocument({0, 1, 2, 3, 0}) << QList<GeoRing>{ringOf({0, 1, 2, 3, 0})};
    QTest::newRow("open ring of 3 stays open")
        << polygonDocument({0, 1, 2}) << QList<GeoRing>{ringOf({0, 1, 2})};

    QList<int> every2nd, every3rd;
    for (int i = 0; i < 100; i += 2)
        every2nd.append(i);
    for (int i = 0; i < 120; i += 3)
        every3rd.append(i);
    QTest::newRow("ring of 79 keeps every point")
        << polygonDocument(range(79)) << QList<GeoRing>{ringOf(range(79))};
    QTest::newRow("ring of 80: even positions, then the last")
        << polygonDocument(range(80)) << QList<GeoRing>{ringOf(every2nd.mid(0, 40) << 79)};
    QTest::newRow("ring of 81: the last is kept once")
        << polygonDocument(range(81)) << QList<GeoRing>{ringOf(every2nd.mid(0, 40) << 80)};
    QTest::newRow("ring of 100: 51 points")
        << polygonDocument(range(100)) << QList<GeoRing>{ringOf(every2nd << 99)};
    QList<int> closed120 = range(119) << 0;
    QTest::newRow("closed ring of 120 is closed again after thinning")
        << polygonDocument(closed120) << QList<GeoRing>{ringOf(every3rd << 0)};

    QTest::newRow("two valid points among invalid elements: dropped")
        << documentJson({featureJson("Polygon", "[[[1,2],[5],[],[[6,7],[8,9]],9,[3,4]]]")})
        << QList<GeoRing>{};
    QTest::newRow("invalid elements skipped")
        << documentJson({featureJson("Polygon", "[[[1,2],[5],[3,4],[],[[0,0]],[5,6]]]")})
        << QList<GeoRing>{{{2, 1}, {4, 3}, {6, 5}}};
    QTest::newRow("altitude ignored")
        << documentJson({featureJson("Polygon", "[[[1,2,100],[3,4,200],[5,6,300],[1,2,400]]]")})
        << QList<GeoRing>{{{2, 1}, {4, 3}, {6, 5}, {2, 1}}};
    QTest::newRow("points and lines give nothing")
        << documentJson({featureJson("Point", "[1,2]"),
                         featureJson("MultiPoint", "[[1,2],[3,4],[5,6]]"),
                         featureJson("LineString", "[[1,2],[3,4],[5,6]]")})
        << QList<GeoRing>{};
    QTest::newRow("multipolygon: outer rings and holes, in order")
        << documentJson({featureJson("MultiPolygon", "[[" + ringJson({0, 1, 2, 0}) + ',' +
                                                         ringJson({3, 4, 5, 3}) + "],[" +
                                                         ringJson({6, 7, 8, 6}) + "]]")})
        << QList<GeoRing>{ringOf({0, 1, 2, 0}), ringOf({3, 4, 5, 3}), ringOf({6, 7, 8, 6})};
    QTest::newRow("multilinestring: each line as a ring")
        << documentJson({featureJson("MultiLineString",
                                     '[' + ringJson({0, 1, 2}) + ',' + ringJson({3, 4, 5}) + ']')})
        << QList<GeoRing>{ringOf({0, 1, 2}), ringOf({3, 4, 5})};
    QTest::newRow("features in document order, type not consulted")
        << documentJson({featureJson("Polygon", '[' + ringJson({3, 4, 5}) + ']'),
                         featureJson("Point", '[' + ringJson({0, 1, 2}) + ']')})
        << QList<GeoRing>{ringOf({3, 4, 5}), ringOf({0, 1, 2})};
    QTest::newRow("deeper nesting and an empty first element")
        << documentJson({featureJson("Polygon", "[[[], [[" + ringJson({0, 1, 2}) + "]]]]")})
        << QList<GeoRing>{ringOf({0, 1, 2})};
}

void TestWorldRings::rings()
{
    QFETCH(QByteArray, document);
    QFETCH(QList<GeoRing>, expected);
    ScratchResources resources;
    QVERIFY(resources.write(kWorldFile, document));
    QString printed;
    OfflineDataStore loader(resources.root());
    const QList<GeoRing> rings = loadRings(loader, &printed);
    QCOMPARE(printed, QString());
    QCOMPARE(rings, expected);
    for (const GeoRing &ring : rings)
        QVERIFY(ring.size() <= 79);
}

void TestWorldRings::successfulLoadIsCached()
{
    ScratchResources resources;
    OfflineDataStore loader(resources.root());
    QVERIFY(resources.write(kWorldFile, polygonDocument({0, 1, 2})));
    const QList<GeoRing> first = loadRings(loader);
    QCOMPARE(first, QList<GeoRing>{ringOf({0, 1, 2})});

    QVERIFY(resources.write(kWorldFile, polygonDocument({3, 4, 5})));
    QCOMPARE(loadRings(loader), first);
    resources.remove(kWorldFile);
    QCOMPARE(loadRings(loader), first);
}

void TestWorldRings::emptyResultIsCached()
{
    ScratchResources resources;
    OfflineDataStore loader(resources.root());
    QVERIFY(resources.write(kWorldFile, documentJson({featureJson("Point", "[1,2]")})));
    QCOMPARE(loadRings(loader), QList<GeoRing>{});
    QVERIFY(resources.write(kWorldFile, polygonDocument({0, 1, 2})));
    QCOMPARE(loadRings(loader), QList<GeoRing>{});
}

void TestWorldRings::missingFileIsRetried()
{
    ScratchResources resources;
    OfflineDataStore loader(resources.root());
    for (int call = 0; call < 2; ++call) {
        QString printed;
        QCOMPARE(loadRings(loader, &printed), QList<GeoRing>{});
        QCOMPARE(printed, QString());
    }
    QVERIFY(resources.write(kWorldFile, polygonDocument({0, 1, 2})));
    QCOMPARE(loadRings(loader), QList<GeoRing>{ringOf({0, 1, 2})});
}

void TestWorldRings::brokenFileIsRetried()
{
    ScratchResources resources;
    OfflineDataStore loader(resources.root());
    QVERIFY(resources.copy(testData(u"geojson/collection.json"_qs), kWorldFile));
    for (int call = 0; call < 2; ++call) {
        QString printed;
        QCOMPARE(loadRings(loader, &printed), QList<GeoRing>{});
        QVERIFY2(printed.startsWith(u"Error parsing GeoJSON world_countries.json: "_qs),
                 qPrintable(printed));
        QCOMPARE(printed.count(u'\n'), 1);
    }
    QVERIFY(resources.write(kWorldFile, polygonDocument({0, 1, 2})));
    QCOMPARE(loadRings(loader), QList<GeoRing>{ringOf({0, 1, 2})});
}

QTEST_GUILESS_MAIN(TestWorldRings)
#include "tst_worldrings.moc"
