#include "engine/Location.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"

#include <QSet>
#include <QTest>

#include <functional>
#include <numeric>

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windRangeTables();
    void monthTables();
    void locationEqualityCoversEveryField();
    void locationHashAgreesWithEquality();
};

void TestRecords::windRangeTables()
{
    const QList<QString> labels{u"< 2 km/h"_qs,   u"2-5 km/h"_qs,   u"5-10 km/h"_qs,
                                u"10-20 km/h"_qs, u"20-30 km/h"_qs, u"30-40 km/h"_qs,
                                u"40-50 km/h"_qs};
    QCOMPARE(WindRange::labels(), labels);
}

void TestRecords::monthTables()
{
    const QList<QString> months{u"Gen"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs, u"Mag"_qs, u"Giu"_qs,
                                u"Lug"_qs, u"Ago"_qs, u"Set"_qs, u"Ott"_qs, u"Nov"_qs, u"Dic"_qs};
    QCOMPARE(RuleEstimate::months(), months);
    const QList<int> &days = RuleEstimate::daysInMonth();
    QCOMPARE(days.size(), 12);
    QCOMPARE(days[1], 28);
    QCOMPARE(std::accumulate(days.begin(), days.end(), 0), 365);
}

namespace {

Location sampleLocation()
{
    return Location(u"Roma (RM)"_qs, u"Roma"_qs, u"Roma"_qs, u"Lazio"_qs, 1500.0, 3000.0, 4500.0,
                    41.9, 12.5, u"Urbe"_qs, u"ENAV"_qs, u"comuni_italia.csv"_qs);
}

struct FieldChange
{
    const char *field;
    std::function<void(Location &)> change;
};

const QList<FieldChange> &fieldChanges()
{
    static const QList<FieldChange> changes{
        {"label", [](Location &l) { l.label = u"Roma"_qs; }},
        {"city", [](Location &l) { l.city = u"Rome"_qs; }},
        {"province", [](Location &l) { l.province = u"RM"_qs; }},
        {"region", [](Location &l) { l.region = u"lazio"_qs; }},
        {"kwh1kw", [](Location &l) { l.kwh1kw.reset(); }},
        {"kwh2kw", [](Location &l) { l.kwh2kw = 3000.5; }},
        {"kwh3kw", [](Location &l) { l.kwh3kw.reset(); }},
        {"latitude absent", [](Location &l) { l.latitude.reset(); }},
        {"longitude", [](Location &l) { l.longitude = 12.6; }},
        {"station", [](Location &l) { l.station.clear(); }},
        {"stationOwner", [](Location &l) { l.stationOwner = u"enav"_qs; }},
        {"source", [](Location &l) { l.source = u"Meteoblue"_qs; }},
        {"country", [](Location &l) { l.country = u"Italy"_qs; }},
        {"countryCode", [](Location &l) { l.countryCode = u"IT"_qs; }},
    };
    return changes;
}

} // namespace

void TestRecords::locationEqualityCoversEveryField()
{
    const Location base = sampleLocation();
    QCOMPARE(base, sampleLocation());
    QCOMPARE(base.id(), u"Roma (RM)"_qs);
    for (const FieldChange &fieldChange : fieldChanges()) {
        Location other = base;
        fieldChange.change(other);
        QVERIFY2(!(other == base), fieldChange.field);
        QVERIFY2(qHash(other) != qHash(base), fieldChange.field);
    }

    Location atZero = base;
    atZero.latitude = 0.0;
    Location absent = base;
    absent.latitude.reset();
    QVERIFY(!(atZero == absent));
    QVERIFY(qHash(atZero) != qHash(absent));
}

void TestRecords::locationHashAgreesWithEquality()
{
    Location positiveZero = sampleLocation();
    positiveZero.longitude = 0.0;
    Location negativeZero = sampleLocation();
    negativeZero.longitude = -0.0;
    QCOMPARE(positiveZero, negativeZero);
    QCOMPARE(qHash(positiveZero, 7), qHash(negativeZero, 7));
    QCOMPARE(std::hash<Location>{}(sampleLocation()), std::hash<Location>{}(sampleLocation()));

    QSet<Location> set{sampleLocation(), sampleLocation(), positiveZero, negativeZero};
    QCOMPARE(set.size(), 2);
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
