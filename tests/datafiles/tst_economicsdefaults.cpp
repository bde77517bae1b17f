// The money figures' shipped defaults and what their reader refuses.
#include "datafiles/EconomicsDefaults.h"
#include "datafiles/ResourceRoot.h"

#include <QFile>
#include <QTest>

namespace {

const QString kResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");

QByteArray shippedText()
{
    QFile file(kResources + u"/economics_it.json"_qs);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestEconomicsDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The values the README and the window cite, each with a source and a date.
    void shippedDefaults()
    {
        const std::optional<Economics::Defaults> defaults =
            EconomicsDefaults::load(ResourceRoot(kResources));
        QVERIFY(defaults);
        const Economics::Inputs &inputs = defaults->inputs;
        QCOMPARE(inputs.priceEURPerKWh, 0.30);
        QCOMPARE(inputs.selfUseShare, 0.30);
        QCOMPARE(inputs.discountRate, 0.03);
        QCOMPARE(inputs.wind, (Economics::Technology{6000.0, 0.02, 0.0582, 0.0, 20}));
        QCOMPARE(inputs.pv, (Economics::Technology{1800.0, 0.01, 0.0464, 0.5, 25}));
        QCOMPARE(defaults->sources.size(), 13);
        for (const Economics::Source &source : defaults->sources) {
            QVERIFY2(!source.text.isEmpty() && !source.date.isEmpty(), qPrintable(source.key));
        }
        QCOMPARE(defaults->sources.front().key, u"priceEURPerKWh"_qs);
        QVERIFY(defaults->sources.front().text.startsWith(u"ARERA"_qs));
        QCOMPARE(defaults->sourcesDate, u"2026-12-19"_qs);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("problem");
        QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[") << u"not a JSON object"_qs;
        QTest::newRow("no date") << QByteArray("\"sourcesDate\"") << QByteArray("\"asOf\"")
                                 << u"no sourcesDate"_qs;
        QTest::newRow("price as text")
            << QByteArray("\"value\": 0.30,\n    \"source\": \"ARERA")
            << QByteArray("\"value\": \"0.30\",\n    \"source\": \"ARERA")
            << u"no usable priceEURPerKWh"_qs;
        QTest::newRow("no source")
            << QByteArray("\"source\": \"GSE, Ritiro Dedicato, prezzi minimi garantiti 2024 "
                          "(fotovoltaico)\"")
            << QByteArray("\"source\": \"\"") << u"no usable pv.feedInEURPerKWh"_qs;
        QTest::newRow("years not whole")
            << QByteArray("\"value\": 25,") << QByteArray("\"value\": 25.5,")
            << u"no usable pv.years"_qs;
        QTest::newRow("years beyond any int")
            << QByteArray("\"value\": 25,") << QByteArray("\"value\": 8.9e55,")
            << u"no usable pv.years"_qs;
        QTest::newRow("share above one")
            << QByteArray("\"value\": 0.5,") << QByteArray("\"value\": 50,")
            << u"out of range: pv.deductionShare"_qs;
        QTest::newRow("negative cost")
            << QByteArray("\"value\": 6000,") << QByteArray("\"value\": -6000,")
            << u"out of range: wind.costEURPerKW"_qs;
    }

    void refused()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, problem);
        QByteArray text = shippedText();
        QVERIFY(text.contains(from));
        text.replace(text.indexOf(from), from.size(), to);
        const auto parsed = EconomicsDefaults::parse(text);
        const QString *said = std::get_if<QString>(&parsed);
        QVERIFY(said);
        QVERIFY2(said->startsWith(problem), qPrintable(*said));
    }
};

QTEST_GUILESS_MAIN(TestEconomicsDefaults)
#include "tst_economicsdefaults.moc"
