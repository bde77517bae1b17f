#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "report/ReportCsv.h"
#include "report/ReportFiles.h"
#include "report/ReportModel.h"
#include "support/EstimatorRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString estimator = QStringLiteral(VENTORIA_ESTIMATE_PATH);
const QString shippedResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");
// A municipality table and nothing else: no outlines, no climate stations, no turbines.
const QString tableOnly = QStringLiteral(VENTORIA_SOURCE_DIR "/tests/cli/data");

using Run = EstimatorRun;

// Runs the estimator; `setUp` runs in the child before it starts (limits, streams).
Run estimate(const QStringList &arguments, const std::function<void()> &setUp = {})
{
    return EstimatorRun::of(estimator, arguments, setUp);
}

// The output of one of poppler's tools, or a null array when it is not installed.
QByteArray poppler(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray("");
    return process.readAllStandardOutput();
}

// Numbers as the report writes them, stated independently of its code: the decimal comma,
// no grouping, trailing zeros dropped.
QString italian(double value, int decimals)
{
    QLocale locale(QLocale::Italian);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    if (decimals > 0) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    return text;
}

QString degrees(double lat, double lon)
{
    QLocale locale(QLocale::Italian);
    return locale.toString(std::abs(lat), 'f', 4) + (lat < 0 ? u"° S, "_qs : u"° N, "_qs) +
           locale.toString(std::abs(lon), 'f', 4) + (lon < 0 ? u"° O"_qs : u"° E"_qs);
}

QStringList numbers(const QJsonArray &array, const std::function<QString(double)> &format)
{
    QStringList texts;
    for (const QJsonValue value : array)
        texts.append(format(value.toDouble()));
    return texts;
}

QString whole(double value)
{
    return QString::number(qRound64(value));
}

// Whether a line of the laid-out text starts with `first` followed by exactly `cells`.
bool hasRow(const QStringList &lines, const QString &first, const QStringList &cells)
{
    const QString wanted = (QStringList{first} + cells).join(u' ');
    for (const QString &line : lines) {
        if (line.simplified() == wanted)
            return true;
    }
    return false;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// The report and the CSV written by the estimator, read back as a user's programs read them
// and compared with the estimator's JSON of the same run.
class TestReport : public QObject
{
    Q_OBJECT

    // The shipped table and turbines without the station climatology: no station is near.
    QTemporaryDir m_noStations;

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"comuni_italia.csv", "sam_wind_turbines.csv"}) {
            QVERIFY(QFile::copy(shippedResources + u'/' + QLatin1String(name),
                                m_noStations.filePath(QLatin1String(name))));
        }
    }

    void filesHoldTheEstimate_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("area");
        QTest::newRow("Roma, 3 kW x 2")
            << QStringList{u"--resources"_qs, shippedResources, u"--place"_qs,    u"Roma (RM)"_qs,
                           u"--kw"_qs,        u"3"_qs,          u"--quantity"_qs, u"2"_qs}
            << u"Lazio, provincia RM, Italia"_qs;
        QTest::newRow("Trapani, own settings")
            << QStringList{u"--resources"_qs, shippedResources, u"--place"_qs, u"Trapani (TP)"_qs,
                           u"--pv-kwp"_qs,    u"4.5"_qs,        u"--tilt"_qs,  u"20"_qs,
                           u"--azimuth"_qs,   u"-45"_qs,        u"--hub"_qs,   u"22.5"_qs,
                           u"--site"_qs,      u"open"_qs}
            << u"Sicilia, provincia TP, Italia"_qs;
        QTest::newRow("San Marino")
            << QStringList{u"--resources"_qs, shippedResources, u"--country"_qs,
                           u"San Marino"_qs,  u"--place"_qs,    u"Borgo Maggiore (RSM)"_qs}
            << QString();
        QTest::newRow("Sydney, on the globe")
            << QStringList{u"--resources"_qs, shippedResources, u"--point"_qs, u"-33.87"_qs,
                           u"151.21"_qs}
            << QString();
        QTest::newRow("no climate station")
            << QStringList{u"--resources"_qs, m_noStations.path(), u"--place"_qs, u"Roma (RM)"_qs}
            << u"Lazio, provincia RM, Italia"_qs;
    }

    void filesHoldTheEstimate()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, area);
        if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty() ||
            QStandardPaths::findExecutable(u"pdfinfo"_qs).isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfinfo) are not installed");
        QTemporaryDir folder;
        const QString pdf = folder.filePath(u"rapporto.pdf"_qs);
        const QString csv = folder.filePath(u"dati.csv"_qs);
        const Run run = estimate(arguments + QStringList{u"--pdf"_qs, pdf, u"--csv"_qs, csv});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QJsonObject json = QJsonDocument::fromJson(run.out).object();
        QVERIFY(!json.isEmpty());
        // Only the two files, nothing left beside them.
        QCOMPARE(filesIn(folder.path()), (QStringList{u"dati.csv"_qs, u"rapporto.pdf"_qs}));

        const QString info = QString::fromUtf8(poppler(u"pdfinfo"_qs, {pdf}));
        QVERIFY2(info.contains(QRegularExpression(u"Pages:\\s+3\\n"_qs)), qPrintable(info));
        QVERIFY2(info.contains(u"595 x 842 pts (A4)"_qs), qPrintable(info));

        // Running text read in reading order, tables in their layout.
        const QString text =
            QString::fromUtf8(poppler(u"pdftotext"_qs, {pdf, u"-"_qs})).simplified();
        const QStringList lines =
            QString::fromUtf8(poppler(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs})).split(u'\n');
        auto shows = [&text](const QString &expected) {
            if (!text.contains(expected.simplified()))
                qWarning("missing from the report: %s", qPrintable(expected));
            return text.contains(expected.simplified());
        };

        const QJsonObject place = json.value(u"place"_qs).toObject();
        QVERIFY(shows(place.value(u"label"_qs).toString()));
        if (!area.isEmpty())
            QVERIFY(shows(area));
        QVERIFY(shows(degrees(place.value(u"latitude"_qs).toDouble(),
                              place.value(u"longitude"_qs).toDouble())));
        for (const char *size : {"1", "2", "3"}) {
            const QString key = u"kwh"_qs + QLatin1String(size) + u"kw"_qs;
            QVERIFY(shows(QLatin1String(size) + u" kW: "_qs +
                          RuleEstimate::formatKWh(place.value(key).toDouble()) + u" kWh"_qs));
        }
        for (const char *key : {"resultText", "detailsText", "pvResultText", "pvDetailsText"})
            QVERIFY(shows(json.value(QLatin1String(key)).toString()));
        QVERIFY(shows(QDate::currentDate().toString(u"dd/MM/yyyy"_qs)));

        // The distribution grid and the monthly table.
        const QJsonObject distribution = json.value(u"distribution"_qs).toObject();
        const QJsonObject solar = json.value(u"solar"_qs).toObject();
        const QJsonValue physical = json.value(u"physical"_qs);
        const QList<QString> &months = RuleEstimate::months();
        for (int k = 0; k < WindRange::classCount; ++k) {
            QStringList cells;
            for (const QString &month : months)
                cells.append(whole(distribution.value(month).toArray().at(k).toDouble()));
            QVERIFY2(hasRow(lines, WindRange::labels().at(k), cells),
                     qPrintable(WindRange::labels().at(k)));
        }
        for (int m = 0; m < months.size(); ++m) {
            QStringList cells = numbers(distribution.value(months[m]).toArray(), whole);
            for (const char *kind : {"sunny", "partlyCloudy", "overcast", "precip"})
                cells.append(
                    italian(solar.value(QLatin1String(kind)).toArray().at(m).toDouble(), 1));
            for (const char *half : {"wind", "pv"}) {
                cells.append(
                    physical.isNull()
                        ? u"–"_qs
                        : RuleEstimate::formatKWh(
                              physical[QLatin1String(half)][u"monthlyKWh"_qs][m].toDouble()));
            }
            QVERIFY2(hasRow(lines, months[m], cells), qPrintable(months[m]));
        }
        // The rose as a table: one row per speed class, one column per sector.
        const QJsonObject rose = json.value(u"rose"_qs).toObject();
        for (int k = 0; k < WindRange::classCount; ++k) {
            QStringList cells;
            for (int sector = 0; sector < 16; ++sector)
                cells.append(whole(rose.value(QString::number(sector)).toArray().at(k).toDouble()));
            QVERIFY2(hasRow(lines, WindRange::labels().at(k), cells),
                     qPrintable(WindRange::labels().at(k)));
        }

        // The rule's climate: the table's yields, or the default ones of a place without them.
        QVERIFY(shows(place.value(u"label"_qs).toString() == u"Località Globale"_qs
                          ? u"offline (valori predefiniti, nessun dato locale)"_qs
                          : u"offline (stimati dalla tabella)"_qs));

        // The money: the results of both halves, the turbines making the most, the sources.
        QVERIFY(shows(u"Convenienza"_qs));
        QVERIFY(
            shows(u"La stima a regole dà a ogni località una resa dalla tabella dei comuni"_qs));
        const QJsonValue economics = json.value(u"economics"_qs);
        QCOMPARE(economics.isNull(), physical.isNull());
        if (!economics.isNull()) {
            for (const char *half : {"wind", "pv"}) {
                const QJsonObject result = economics[QLatin1String(half)].toObject();
                for (const char *key : {"investmentEUR", "npvEUR"})
                    QVERIFY(shows(
                        RuleEstimate::formatKWh(result.value(QLatin1String(key)).toDouble())));
            }
            QVERIFY(shows(u"aggiornate al "_qs +
                          economics[u"inputs"_qs][u"sourcesDate"_qs].toString()));
            QVERIFY(shows(u"Confronto delle turbine: le prime dieci"_qs));
        }

        if (physical.isNull()) {
            QVERIFY(shows(u"Nessuna stazione climatica entro 300 km"_qs));
        } else {
            const QJsonObject station = physical[u"station"_qs].toObject();
            const QJsonObject wind = physical[u"wind"_qs].toObject();
            const QJsonObject pv = physical[u"pv"_qs].toObject();
            auto number = [](const QJsonObject &o, const char *key) {
                return o.value(QLatin1String(key)).toDouble();
            };
            QVERIFY(shows(station.value(u"name"_qs).toString() + u" ("_qs +
                          station.value(u"id"_qs).toString() + u"), a "_qs +
                          italian(number(station, "distanceKm"), 1) + u" km, "_qs +
                          italian(number(station, "elevationM"), 1) + u" m s.l.m., "_qs +
                          degrees(number(station, "latitude"), number(station, "longitude"))));
            QVERIFY(shows(wind.value(u"turbine"_qs).toString() + u": "_qs +
                          italian(number(wind, "ratedKW"), 2) + u" kW nominali, rotore "_qs +
                          italian(number(wind, "rotorM"), 2) + u" m, × "_qs +
                          whole(number(wind, "quantity"))));
            QVERIFY(shows(u"mozzo a "_qs + italian(number(wind, "hubHeightM"), 2) +
                          u" m, terreno "_qs));
            QVERIFY(shows(u"(rugosità "_qs + italian(number(wind, "roughnessM"), 3) +
                          u" m), forma di Weibull "_qs + italian(number(wind, "weibullK"), 1) +
                          u", fattore di perdita "_qs + italian(number(wind, "lossFactor"), 2)));
            const double share = number(wind, "capacityFactor") * 100.0;
            const QJsonArray windRange = wind.value(u"rangeKWh"_qs).toArray();
            QVERIFY(shows(
                RuleEstimate::formatKWh(number(wind, "annualKWh")) + u" kWh/anno (tra "_qs +
                RuleEstimate::formatKWh(windRange.at(0).toDouble()) + u" e "_qs +
                RuleEstimate::formatKWh(windRange.at(1).toDouble()) +
                u"), fattore di capacità "_qs +
                QLocale(QLocale::Italian).toString(share, 'f', share < 1.0 ? 2 : 1) + u" %"_qs));
            for (const QJsonValue code : physical[u"warnings"_qs].toArray()) {
                if (code.toString() == u"roughSite"_qs)
                    QVERIFY(shows(u"in città gli edifici vicini riducono ancora il vento"_qs));
                if (code.toString() == u"lowWind"_qs)
                    QVERIFY(shows(u"vento scarso: fattore di capacità sotto il 2 %"_qs));
            }
            QVERIFY(shows(italian(number(pv, "kWp"), 2) + u" kWp, inclinazione "_qs +
                          italian(number(pv, "tiltDeg"), 2) + u"°"_qs));
            QVERIFY(shows(u"azimut "_qs + italian(number(pv, "azimuthDeg"), 2) + u"°"_qs));
            const QJsonArray range = pv.value(u"rangeKWh"_qs).toArray();
            QVERIFY(shows(RuleEstimate::formatKWh(number(pv, "annualKWh")) + u" kWh/anno (tra "_qs +
                          RuleEstimate::formatKWh(range.at(0).toDouble()) + u" e "_qs +
                          RuleEstimate::formatKWh(range.at(1).toDouble()) + u"), "_qs +
                          RuleEstimate::formatKWh(number(pv, "specificYield")) + u" kWh/kWp"_qs));
        }

        // The CSV: byte-order mark, a header and the twelve months, the JSON's values.
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QStringList rows = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_qs);
        QCOMPARE(rows.size(), economics.isNull() ? 14 : 24);
        QCOMPARE(rows.takeLast(), QString());
        QCOMPARE(rows.takeFirst().split(u';'), ReportCsv::header());
        for (int m = 0; m < months.size(); ++m) {
            const QStringList cells = rows.at(m).split(u';');
            QCOMPARE(cells.size(), 14);
            QCOMPARE(cells.at(0), months[m]);
            QCOMPARE(cells.mid(1, 7), numbers(distribution.value(months[m]).toArray(), whole));
            int column = 8;
            for (const char *kind : {"sunny", "partlyCloudy", "overcast", "precip"}) {
                const double days = solar.value(QLatin1String(kind)).toArray().at(m).toDouble();
                QCOMPARE(cells.at(column++), italian(days, 1));
            }
            for (const char *half : {"wind", "pv"}) {
                const QString &cell = cells.at(column++);
                if (physical.isNull()) {
                    QCOMPARE(cell, QString());
                    continue;
                }
                QVERIFY2(cell.contains(u',') && !cell.contains(u'.'), qPrintable(cell));
                const double kWh = physical[QLatin1String(half)][u"monthlyKWh"_qs][m].toDouble();
                QCOMPARE(cell, QLocale(QLocale::Italian).toString(kWh, 'f', 1).remove(u'.'));
            }
        }
        // Then the money, one row per figure, a figure never reached left empty.
        if (economics.isNull())
            return;
        QCOMPARE(rows.at(12), QString());
        QCOMPARE(rows.at(13), u"Convenienza;Eolico;Fotovoltaico"_qs);
        const QStringList labels = ReportCsv::economicsLabels();
        const std::pair<const char *, int> figures[] = {{"investmentEUR", 2},
                                                        {"yearlyValueEUR", 2},
                                                        {"yearlyOmEUR", 2},
                                                        {"paybackYears", 2},
                                                        {"", 2},
                                                        {"", 2},
                                                        {"npvEUR", 2},
                                                        {"lcoeEURPerKWh", 4}};
        for (int i = 0; i < labels.size(); ++i) {
            const QStringList cells = rows.at(14 + i).split(u';');
            QCOMPARE(cells.size(), 3);
            QCOMPARE(cells.at(0), labels.at(i));
            for (int half = 0; half < 2; ++half) {
                const QJsonObject result = economics[half == 0 ? u"wind"_qs : u"pv"_qs].toObject();
                const auto &[key, decimals] = figures[i];
                // The rows after the payback: its range, fast then slow.
                const QJsonValue value = *key ? result.value(QLatin1String(key))
                                              : result.value(u"paybackRangeYears"_qs)[i - 4];
                QCOMPARE(cells.at(1 + half), value.isNull()
                                                 ? QString()
                                                 : QLocale(QLocale::Italian)
                                                       .toString(value.toDouble(), 'f', decimals)
                                                       .remove(u'.'));
            }
        }
    }

    // A path that cannot be written: exit code 7, a message, no JSON and no file at all.
    // The report speaks the language of the run: headings, labels, months, the result texts and
    // the number formats, while the JSON keeps the original Italian texts.
    void reportFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        const QStringList roma{u"--place"_qs, u"Roma (RM)"_qs, u"--quantity"_qs, u"2"_qs};
        const QStringList italianWords{u"Rapporto"_qs,  u"Produzione"_qs, u"kWh/anno"_qs,
                                       u"provincia"_qs, u"Stima"_qs,      u"Dati "_qs,
                                       u"Gen "_qs,      u"Mese"_qs,       u"Pagina"_qs};
        QTest::newRow("English") << u"en"_qs << roma
                                 << QStringList{u"Estimate report"_qs,
                                                u"Lazio, province RM, Italy"_qs,
                                                u"Gross Production: 7,014 kWh/year"_qs,
                                                u"capacity factor 1.0 %"_qs,
                                                u"41.8857° N, 12.4609° E"_qs,
                                                u"0.300 €/kWh"_qs,
                                                u"cost 6,000 €/kW"_qs,
                                                u"Jan"_qs,
                                                u"Page 1 of 3"_qs}
                                 << italianWords;
        QTest::newRow("English, point on the globe")
            << u"en"_qs << QStringList{u"--point"_qs, u"-33.87"_qs, u"151.21"_qs}
            << QStringList{u"Estimate report"_qs, u"Gross Production: "_qs} << italianWords;
        QTest::newRow("Italian") << u"it"_qs << roma
                                 << QStringList{u"Rapporto di stima"_qs,
                                                u"Lazio, provincia RM, Italia"_qs,
                                                u"Produzione Lorda: 7.014 kWh/anno"_qs,
                                                u"fattore di capacità 1,0 %"_qs,
                                                u"0,300 €/kWh"_qs,
                                                u"costo 6.000 €/kW"_qs,
                                                u"Gen"_qs}
                                 << QStringList{u"Estimate report"_qs, u"kWh/year"_qs};
    }

    void reportFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
            QSKIP("poppler-utils (pdftotext) are not installed");
        QTemporaryDir folder;
        const QString pdf = folder.filePath(u"report.pdf"_qs);
        const Run run =
            estimate(QStringList{u"--lang"_qs, language, u"--resources"_qs, shippedResources} +
                     arguments + QStringList{u"--pdf"_qs, pdf});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        const QJsonObject json = QJsonDocument::fromJson(run.out).object();
        QVERIFY(json.value(u"resultText"_qs).toString().startsWith(u"Produzione Lorda: "_qs));
        const QString text =
            QString::fromUtf8(poppler(u"pdftotext"_qs, {pdf, u"-"_qs})).simplified();
        for (const QString &expected : shown)
            QVERIFY2(text.contains(expected), qPrintable(expected + u" | "_qs + text));
        // The money's sources are quoted as the defaults file writes them, in Italian.
        const QString translated = text.left(text.indexOf(u"Sources of the default values"_qs));
        for (const QString &unexpected : absent)
            QVERIFY2(!translated.contains(unexpected),
                     qPrintable(unexpected + u" | "_qs + translated));
    }

    void unwritablePathFailsCleanly_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("relativePath");
        for (const char *option : {"--pdf", "--csv"}) {
            const QString name = QLatin1String(option).mid(2);
            QTest::addRow("%s in a missing folder", option)
                << QString::fromLatin1(option) << u"missing/report."_qs + name;
            QTest::addRow("%s under a file", option)
                << QString::fromLatin1(option) << u"file.txt/report."_qs + name;
            QTest::addRow("%s onto a folder", option)
                << QString::fromLatin1(option) << u"folder"_qs;
        }
    }

    void unwritablePathFailsCleanly()
    {
        QFETCH(QString, option);
        QFETCH(QString, relativePath);
        QTemporaryDir folder;
        QFile plain(folder.filePath(u"file.txt"_qs));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(folder.path()).mkdir(u"folder"_qs));
        const QString path = folder.filePath(relativePath);

        const Run run =
            estimate({u"--resources"_qs, tableOnly, u"--place"_qs, u"Roma (RM)"_qs, option, path});
        QCOMPARE(run.code, 7);
        QVERIFY2(run.err.contains(u"Impossibile scrivere il file «"_qs +
                                  QDir::toNativeSeparators(path) + u"»"_qs),
                 qPrintable(run.err));
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(filesIn(folder.path()), QStringList{u"file.txt"_qs});
        QCOMPARE(filesIn(folder.filePath(u"folder"_qs)), QStringList());
    }

    // A write that fails half-way leaves the old file as it was and no temporary file.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"Roma.csv"_qs);
        QVERIFY(!ReportFiles::writeBytes(path, "old"));
        const std::optional<QString> problem =
            ReportFiles::writeAtomically(path, [](QIODevice &device) {
                device.write("half of the new");
                return false;
            });
        QVERIFY(problem);
        QVERIFY(problem->contains(QDir::toNativeSeparators(path)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
        QCOMPARE(filesIn(folder.path()), QStringList{u"Roma.csv"_qs});
    }

    // A disk that fills up while a file is written: exit code 7 and every old file as it was,
    // also the PDF beside a CSV that would fit. The disk is full for the estimator alone, by the
    // largest file size it may write (the PDF is some 50 KB, the CSV under 1 KB).
    void fullDiskKeepsTheOldFiles_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<qint64>("room");
        QTest::newRow("PDF") << QStringList{u"--pdf"_qs, u"old.pdf"_qs} << qint64(4096);
        QTest::newRow("CSV") << QStringList{u"--csv"_qs, u"old.csv"_qs} << qint64(100);
        QTest::newRow("PDF beside a CSV that fits")
            << QStringList{u"--pdf"_qs, u"old.pdf"_qs, u"--csv"_qs, u"old.csv"_qs} << qint64(4096);
    }
    void fullDiskKeepsTheOldFiles()
    {
        QFETCH(QStringList, options);
        QFETCH(qint64, room);
        QTemporaryDir folder;
        QStringList arguments{u"--resources"_qs, tableOnly, u"--place"_qs, u"Roma (RM)"_qs};
        for (qsizetype i = 0; i < options.size(); i += 2) {
            const QString path = folder.filePath(options[i + 1]);
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
            arguments << options[i] << path;
        }
        const Run run = estimate(arguments, [room] {
            // A write beyond the limit fails with EFBIG instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(room), rlim_t(room)};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        QCOMPARE(run.code, 7);
        QVERIFY2(run.err.contains(u"Impossibile scrivere il file"_qs), qPrintable(run.err));
        QCOMPARE(run.out, QByteArray());
        QStringList expected;
        for (qsizetype i = 1; i < options.size(); i += 2) {
            expected.append(options[i]);
            QFile file(folder.filePath(options[i]));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("old"));
        }
        expected.sort();
        QCOMPARE(filesIn(folder.path()), expected);
    }

    // The same on a real file system that fills up (a 64 KiB tmpfs in a mount namespace of
    // the run's own), where the machine lets the test make one.
    void fullFileSystemKeepsTheOldFile()
    {
        const QString unshare = QStandardPaths::findExecutable(u"unshare"_qs);
        if (unshare.isEmpty() || geteuid() != 0)
            QSKIP("needs unshare and root to mount a small file system");
        QTemporaryDir folder;
        const QString script =
            u"mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; printf old > \"$1/r.pdf\"; "
            "shift; \"$@\"; code=$?; printf '%s ' \"$code\"; cat \"$(dirname \"$0\")/r.pdf\"; "
            "ls -A \"$(dirname \"$0\")\" | wc -l"_qs;
        QProcess process;
        process.start(unshare,
                      {u"-m"_qs, u"sh"_qs, u"-c"_qs, script, folder.filePath(u"x"_qs),
                       folder.path(), estimator, u"--resources"_qs, shippedResources, u"--place"_qs,
                       u"Roma (RM)"_qs, u"--pdf"_qs, folder.filePath(u"r.pdf"_qs)});
        QVERIFY(process.waitForFinished(60000));
        if (process.exitCode() == 99)
            QSKIP("the machine does not allow mounting a tmpfs");
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // The exit code, the old file's content and the folder's entry count.
        QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray("7 old1"));
        QVERIFY2(err.contains(u"Impossibile scrivere il file"_qs), qPrintable(err));
    }

    // An existing entry that is no regular file: a device or a FIFO is written as it is (and
    // stays what it was), anything else is refused.
    void targetsThatAreNoFiles_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        for (const char *option : {"--pdf", "--csv"}) {
            const QString name = QString::fromLatin1(option);
            QTest::addRow("%s to /dev/null", option) << name << u"/dev/null"_qs << 0 << QString();
            QTest::addRow("%s to /dev/full", option)
                << name << u"/dev/full"_qs << 7 << qt_error_string(ENOSPC);
            QTest::addRow("%s to a FIFO nobody reads", option)
                << name << u"fifo"_qs << 7 << qt_error_string(ENXIO);
            QTest::addRow("%s to a read FIFO", option) << name << u"read fifo"_qs << 0 << QString();
            QTest::addRow("%s to a socket", option)
                << name << u"socket"_qs << 7 << u"non è un file regolare né un dispositivo"_qs;
        }
    }
    void targetsThatAreNoFiles()
    {
        QFETCH(QString, option);
        QFETCH(QString, target);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir folder;
        QString path = target;
        int reader = -1;
        int socketFd = -1;
        if (target.endsWith(u"fifo"_qs)) {
            path = folder.filePath(u"fifo"_qs);
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            // Opened without waiting for a writer; the pipe's buffer holds either file.
            if (target == u"read fifo"_qs)
                reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        } else if (target == u"socket"_qs) {
            path = folder.filePath(u"socket"_qs);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, QFile::encodeName(path).constData(),
                     sizeof address.sun_path);
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        }
        struct stat before = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);

        const Run run =
            estimate({u"--resources"_qs, tableOnly, u"--place"_qs, u"Roma (RM)"_qs, option, path});
        QByteArray received(1 << 20, '\0');
        const qint64 got = reader >= 0 ? ::read(reader, received.data(), received.size()) : 0;
        if (reader >= 0)
            ::close(reader);
        if (socketFd >= 0)
            ::close(socketFd);

        QCOMPARE(run.code, code);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (code != 0)
            QCOMPARE(run.out, QByteArray());
        struct stat after = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        QCOMPARE(after.st_ino, before.st_ino);
        if (reader >= 0) {
            QVERIFY(got > 0);
            QVERIFY(received.startsWith(option == u"--pdf"_qs ? "%PDF-" : "\xef\xbb\xbf"));
        }
        QCOMPARE(filesIn(folder.path()).size(), 0);
    }

    void suggestedFileName_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("municipality") << u"Roma"_qs << u"Roma (RM)"_qs << u"Roma 2025-03-14.pdf"_qs;
        QTest::newRow("accents") << u"Agliè"_qs << u"Agliè (TO)"_qs << u"Agliè 2025-03-14.pdf"_qs;
        QTest::newRow("refused characters")
            << u"A/B: C?"_qs << QString() << u"A_B_ C_ 2025-03-14.pdf"_qs;
        QTest::newRow("no city") << QString() << u"Località Globale"_qs
                                 << u"Località Globale 2025-03-14.pdf"_qs;
        QTest::newRow("hidden file") << u".."_qs << QString() << u"Rapporto.. 2025-03-14.pdf"_qs;
    }

    void suggestedFileName()
    {
        QFETCH(QString, city);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        ReportModel model;
        model.date = QDate(2025, 3, 14);
        model.place.city = city;
        model.place.label = label;
        QCOMPARE(model.suggestedFileName(u"pdf"_qs), expected);
    }
};

QTEST_GUILESS_MAIN(TestReport)
#include "tst_report.moc"
