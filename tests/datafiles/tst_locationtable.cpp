#include "LocationPrinting.h"
#include "support/ScratchResources.h"

#include "datafiles/OfflineDataStore.h"
#include "datafiles/ResourceRoot.h"
#include "datafiles/SafeFileRead.h"
#include "support/PeakMemory.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

const QString kTableFile = u"comuni_italia.csv"_qs;
const QString kSource = u"comuni_italia.csv"_qs;
const QString kYieldHeader =
    u"luogo;provincia;regione;kwh_1kw_annui;kwh_2kw_annui;kwh_3kw_annui"_qs;
const QString kSkippedYield =
    u"comuni_italia.csv: skipped the row of \"%1\": a yield is negative or not a finite number"_qs;
const QString kSkippedPosition = u"comuni_italia.csv: skipped the row of \"%1\": its position "
                                 "lies outside ±90° latitude or ±180° longitude"_qs;

// What a loaded table's failed read may add to memory at most, whatever the file is.
constexpr qint64 kMaxMemoryRiseMiB = 200;

enum class Entry { Copy, Folder, LinkToZeroDevice, Fifo, Oversized };

Location place(const QString &label, const QString &city, const QString &province,
               const QString &region, std::optional<double> kwh1, std::optional<double> kwh2,
               std::optional<double> kwh3, std::optional<double> lat = std::nullopt,
               std::optional<double> lon = std::nullopt, const QString &station = QString())
{
    return Location(label, city, province, region, kwh1, kwh2, kwh3, lat, lon, station, QString(),
                    kSource);
}

struct Loaded
{
    QMap<QString, Location> locations;
    QString printed;
};

Loaded loadCaptured(const ResourceRoot &root)
{
    LogCapture capture;
    Loaded loaded;
    loaded.locations = OfflineDataStore(root).loadLocations();
    loaded.printed = capture.finishText();
    return loaded;
}

Loaded loadText(const QByteArray &content)
{
    ScratchResources resources;
    if (!resources.write(kTableFile, content))
        qFatal("cannot write the scratch table");
    return loadCaptured(resources.root());
}

// Switches the C library to a locale whose decimal separator is a comma, building one in a
// scratch folder when the machine has none installed. Restores the previous locale on exit.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        for (const char *name : {"it_IT.UTF-8", "de_DE.UTF-8", "it_IT.utf8", "de_DE.utf8"}) {
            if (std::setlocale(LC_ALL, name)) {
                m_active = true;
                return;
            }
        }
        if (!m_built.isValid())
            return;
        const QString target = m_built.filePath(u"it_IT.UTF-8"_qs);
        QProcess localedef;
        localedef.start(u"localedef"_qs, {u"-i"_qs, u"it_IT"_qs, u"-f"_qs, u"UTF-8"_qs, target});
        if (!localedef.waitForFinished(60000) || !QDir(target).exists())
            return;
        qputenv("LOCPATH", QFile::encodeName(m_built.path()));
        m_active = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr;
    }
    ~CommaDecimalLocale()
    {
        qunsetenv("LOCPATH");
        std::setlocale(LC_ALL, m_previous.constData());
    }

    bool isActive() const
    {
        return m_active && std::localeconv()->decimal_point == QByteArray(",");
    }

private:
    QByteArray m_previous;
    QTemporaryDir m_built;
    bool m_active = false;
};

} // namespace

class TestLocationTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void workedExample();
    void lineBreaks_data();
    void lineBreaks();
    void crlfFileMatchesLfFile();
    void header_data();
    void header();
    void missingRequiredColumn_data();
    void missingRequiredColumn();
    void numberRule_data();
    void numberRule();
    void numberRuleIgnoresProcessLocale();
    void stationsAndDuplicates();
    void oneRowByLabel_data();
    void oneRowByLabel();
    void skippedRows_data();
    void skippedRows();
    void blankStationField();
    void shortRows();
    void emptyTables_data();
    void emptyTables();
    void failures_data();
    void failures();
    void embeddedResources();
};

void TestLocationTable::workedExample()
{
    const Loaded loaded =
        loadText((kYieldHeader + u"\nRoma;RM;Lazio;1200,5;2300;3400\n"_qs).toUtf8());
    QCOMPARE(loaded.printed, QString());
    QCOMPARE(loaded.locations.size(), 1);
    QCOMPARE(loaded.locations.value(u"Roma (RM)"_qs),
             place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1200.5, 2300, 3400));
}

void TestLocationTable::lineBreaks_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("line feed") << u"\n"_qs;
    QTest::newRow("carriage return + line feed") << u"\r\n"_qs;
    QTest::newRow("carriage return") << u"\r"_qs;
    QTest::newRow("line tabulation") << u"\v"_qs;
    QTest::newRow("form feed") << u"\f"_qs;
    QTest::newRow("next line") << u"\u0085"_qs;
    QTest::newRow("line separator") << u"\u2028"_qs;
    QTest::newRow("paragraph separator") << u"\u2029"_qs;
    QTest::newRow("blank lines between rows") << u"\n \t\u00a0\n\n"_qs;
}

void TestLocationTable::lineBreaks()
{
    QFETCH(QString, lineEnd);
    const QString text = kYieldHeader + lineEnd + u"Roma;RM;Lazio;1;2;3"_qs + lineEnd +
                         u"Pisa;PI;Toscana;4;5;6"_qs + lineEnd;
    const Loaded loaded = loadText(text.toUtf8());
    QCOMPARE(loaded.locations.keys(), QStringList({u"Pisa (PI)"_qs, u"Roma (RM)"_qs}));
    QCOMPARE(loaded.locations.value(u"Roma (RM)"_qs),
             place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1, 2, 3));
    QCOMPARE(loaded.locations.value(u"Pisa (PI)"_qs),
             place(u"Pisa (PI)"_qs, u"Pisa"_qs, u"PI"_qs, u"Toscana"_qs, 4, 5, 6));
}

void TestLocationTable::crlfFileMatchesLfFile()
{
    ScratchResources resources;
    QVERIFY(resources.copy(testData(u"table_lf.csv"_qs), kTableFile));
    const Loaded lf = loadCaptured(resources.root());
    QVERIFY(resources.copy(testData(u"table_crlf.csv"_qs), kTableFile));
    const Loaded crlf = loadCaptured(resources.root());

    QCOMPARE(lf.locations.size(), 2);
    QCOMPARE(crlf.locations, lf.locations);
    // The last field of each line must not keep the carriage return.
    QCOMPARE(crlf.locations.value(u"Milano (MI)"_qs).longitude, 9.19);
    QCOMPARE(crlf.locations.value(u"Roma (RM)"_qs),
             place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1200.5, 2300, 3400, 41.8933,
                   12.4829));
}

void TestLocationTable::header_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("row");
    QTest::addColumn<Location>("expected");

    const Location roma123 = place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1, 2, 3);
    QTest::newRow("upper case and padded names")
        << u"  LUOGO \t;Provincia;REGIONE; KWH_1KW_ANNUI;kwh_2kw_annui ;kwh_3kw_annui"_qs
        << u"Roma;RM;Lazio;1;2;3"_qs << roma123;
    QTest::newRow("padded with Unicode spaces")
        << u"\u00a0luogo\u3000;\u2003provincia;regione\u202f;a;b;c"_qs << u"Roma;RM;Lazio;1;2;3"_qs
        << roma123;
    QTest::newRow("byte order mark before the header")
        << u"\ufeffluogo;provincia;regione;a;b;c"_qs << u"Roma;RM;Lazio;1;2;3"_qs << roma123;
    QTest::newRow("yields from positions 3, 4 and 5 when unnamed")
        << u"luogo;provincia;regione;uno;due;tre;quattro"_qs << u"Roma;RM;Lazio;1;2;3;4"_qs
        << roma123;
    QTest::newRow("named columns anywhere")
        << u"kwh_3kw_annui;luogo;kwh_1kw_annui;provincia;longitude;regione;kwh_2kw_annui;latitude"_qs
        << u"3;Roma;1;RM;12,5;Lazio;2;41,9"_qs
        << place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1, 2, 3, 41.9, 12.5);
    QTest::newRow("later duplicate name wins")
        << u"luogo;provincia;regione;x;kwh_1kw_annui;y;kwh_1kw_annui;luogo"_qs
        << u"Napoli;RM;Lazio;9;8;7;1;Roma"_qs
        << place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1, 8, 7);
    QTest::newRow("one named yield, the others by default position")
        << u"luogo;provincia;regione;kwh_2kw_annui;x;y"_qs << u"Roma;RM;Lazio;2;9;3"_qs
        << place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 2, 2, 3);
    QTest::newRow("text fields trimmed of blanks")
        << kYieldHeader << u"Roma \t;\u00a0RM; Lazio ;1;2;3"_qs << roma123;
    QTest::newRow("quotes are ordinary characters")
        << kYieldHeader << u"\"Roma\";RM;Lazio;1;2;3"_qs
        << place(u"\"Roma\" (RM)"_qs, u"\"Roma\""_qs, u"RM"_qs, u"Lazio"_qs, 1, 2, 3);
}

void TestLocationTable::header()
{
    QFETCH(QString, header);
    QFETCH(QString, row);
    QFETCH(Location, expected);
    const Loaded loaded = loadText((header + u'\n' + row + u'\n').toUtf8());
    QCOMPARE(loaded.locations.size(), 1);
    QCOMPARE(loaded.locations.first(), expected);
}

void TestLocationTable::missingRequiredColumn_data()
{
    QTest::addColumn<QString>("header");
    QTest::newRow("no luogo") << u"comune;provincia;regione;a;b;c"_qs;
    QTest::newRow("no provincia") << u"luogo;prov;regione;a;b;c"_qs;
    QTest::newRow("no regione") << u"luogo;provincia;a;b;c;d"_qs;
    QTest::newRow("names only in a data row") << u"x;y;z"_qs;
}

void TestLocationTable::missingRequiredColumn()
{
    QFETCH(QString, header);
    const Loaded loaded =
        loadText((header + u"\nRoma;RM;Lazio;1;2;3\nluogo;provincia;regione;1;2;3\n"_qs).toUtf8());
    QVERIFY(loaded.locations.isEmpty());
    QCOMPARE(loaded.printed, QString());
}

void TestLocationTable::numberRule_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("present");
    QTest::addColumn<double>("value");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("decimal comma") << u"1200,5"_qs << true << 1200.5;
    QTest::newRow("decimal point") << u"1200.5"_qs << true << 1200.5;
    QTest::newRow("whole number") << u"2300"_qs << true << 2300.0;
    QTest::newRow("exponent") << u"1e3"_qs << true << 1000.0;
    QTest::newRow("exponent after a comma") << u"1,5E-2"_qs << true << 0.015;
    QTest::newRow("minus sign") << u"-3,5"_qs << true << -3.5;
    QTest::newRow("plus sign") << u"+2"_qs << true << 2.0;
    QTest::newRow("no integer part") << u",5"_qs << true << 0.5;
    QTest::newRow("no fractional digits") << u"5."_qs << true << 5.0;
    QTest::newRow("hexadecimal") << u"0x1p3"_qs << true << 8.0;
    QTest::newRow("hexadecimal with comma") << u"0x1,8p1"_qs << true << 3.0;
    QTest::newRow("infinity") << u"inf"_qs << true << inf;
    QTest::newRow("negative infinity spelt out") << u"-Infinity"_qs << true << -inf;
    QTest::newRow("overflow") << u"1e999"_qs << true << inf;
    QTest::newRow("not a number") << u"nan"_qs << true << std::nan("");
    QTest::newRow("grouping separator") << u"1.234,5"_qs << false << 0.0;
    QTest::newRow("two commas") << u"1,2,3"_qs << false << 0.0;
    QTest::newRow("letters") << u"abc"_qs << false << 0.0;
    QTest::newRow("unit after the number") << u"12kWh"_qs << false << 0.0;
    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("blank before") << u" 12"_qs << false << 0.0;
    QTest::newRow("blank after") << u"12 "_qs << false << 0.0;
    QTest::newRow("tab before") << u"\t12"_qs << false << 0.0;
    QTest::newRow("no-break space before") << u"\u00a012"_qs << false << 0.0;
    QTest::newRow("only blanks") << u"  "_qs << false << 0.0;
    QTest::newRow("incomplete exponent") << u"1e"_qs << false << 0.0;
    QTest::newRow("sign alone") << u"-"_qs << false << 0.0;
    QTest::newRow("point alone") << u"."_qs << false << 0.0;
    QTest::newRow("hexadecimal prefix alone") << u"0x"_qs << false << 0.0;
    QTest::newRow("quoted") << u"\"12\""_qs << false << 0.0;
    QTest::newRow("full-width digits") << u"\uff11\uff12"_qs << false << 0.0;
    QTest::newRow("embedded NUL") << QString(u"12"_qs + QChar(0) + u"5"_qs) << false << 0.0;
}

void TestLocationTable::numberRule()
{
    QFETCH(QString, field);
    QFETCH(bool, present);
    QFETCH(double, value);

    // The field sits in the middle of the row, so trimming the row does not touch it.
    const Loaded loaded =
        loadText((kYieldHeader + u"\nRoma;RM;Lazio;1;"_qs + field + u";3\n"_qs).toUtf8());
    // A number that is no yield shows that it was read as one: the row is left out.
    if (present && !(std::isfinite(value) && value >= 0)) {
        QVERIFY(loaded.locations.isEmpty());
        QCOMPARE(loaded.printed, kSkippedYield.arg(u"Roma (RM)"_qs) + u'\n');
        return;
    }
    QCOMPARE(loaded.printed, QString());
    QCOMPARE(loaded.locations.size(), 1);
    const Location location = loaded.locations.first();
    QCOMPARE(location.kwh1kw, 1.0);
    QCOMPARE(location.kwh3kw, 3.0);
    QCOMPARE(location.kwh2kw.has_value(), present);
    if (!present)
        return;
    if (std::isnan(value))
        QVERIFY(std::isnan(*location.kwh2kw));
    else
        QCOMPARE(*location.kwh2kw, value);
}

void TestLocationTable::numberRuleIgnoresProcessLocale()
{
    CommaDecimalLocale locale;
    if (!locale.isActive())
        QSKIP("no locale with a decimal comma can be set up on this machine");
    // In this locale the C library itself stops at the point.
    QCOMPARE(std::strtod("1.5", nullptr), 1.0);

    ScratchResources resources;
    QVERIFY(resources.copy(testData(u"table_lf.csv"_qs), kTableFile));
    const Loaded loaded = loadCaptured(resources.root());
    QCOMPARE(loaded.locations.value(u"Roma (RM)"_qs),
             place(u"Roma (RM)"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1200.5, 2300, 3400, 41.8933,
                   12.4829));
    QCOMPARE(loaded.locations.value(u"Milano (MI)"_qs).latitude, 45.4642);
}

void TestLocationTable::stationsAndDuplicates()
{
    ScratchResources resources;
    QVERIFY(resources.copy(testData(u"table_stations.csv"_qs), kTableFile));
    const Loaded loaded = loadCaptured(resources.root());
    const QMap<QString, Location> &locations = loaded.locations;

    QCOMPARE(locations.keys(),
             QStringList({u"Pisa (PI) - Coltano"_qs, u"Roma (RM)"_qs, u"Roma (RM) - Colle Alto"_qs,
                          u"Roma (RM) - Monte Mario"_qs}));
    QCOMPARE(locations.value(u"Roma (RM) - Colle Alto"_qs),
             place(u"Roma (RM) - Colle Alto"_qs, u"Roma"_qs, u"RM"_qs, u"Lazio"_qs, 1200.5, 2300,
                   3400, std::nullopt, std::nullopt, u"Colle Alto"_qs));
    QCOMPARE(locations.value(u"Roma (RM)"_qs).station, QString());
    QCOMPARE(locations.value(u"Roma (RM)"_qs).kwh1kw, 1000.0);
    // The first of two rows with the same label is kept, and the console says so.
    QCOMPARE(locations.value(u"Pisa (PI) - Coltano"_qs).kwh1kw, 1.0);
    QCOMPARE(loaded.printed, u"comuni_italia.csv: \"Pisa (PI) - Coltano\" appears more than "
                             "once; its first row is kept\n"_qs);
}

// A run that asks for one place reads only its row: the same record and reference as the whole
// table keeps under that label, and nothing where the whole table has nothing.
void TestLocationTable::oneRowByLabel_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("absent");
    QFile stations(testData(u"table_stations.csv"_qs));
    QVERIFY(stations.open(QIODevice::ReadOnly));
    QTest::newRow("stations and a repeated label") << stations.readAll() << u"Roma (PI)"_qs;
    const QByteArray header = "luogo;provincia;regione;kwh_1kw_annui;kwh_2kw_annui;kwh_3kw_annui;"
                              "latitude;longitude;stazione_riferimento;altitudine_m\n";
    QTest::newRow("a skipped row before the kept one")
        << header + "Pisa;PI;Toscana;nan;2;3;43.7;10.4;A (111-1);4\n"
                    "Pisa;PI;Toscana;1;2;3;43.7;10.4;B (222-2);5\n"
        << u"Pisa (PI) - B"_qs;
    QTest::newRow("not UTF-8") << header + "Roma;RM;Lazio;1;2;3;41.9;12.5;;\n\xff\n"
                               << u"Roma (RM)"_qs;
    QTest::newRow("line breaks of every kind")
        << "\xef\xbb\xbf" + header +
               "Roma;RM;Lazio;1;2;3;41.9;12.5;;\r\nRoma;RM;Lazio;4;5;6;41.9;12.5;;\xe2\x80\xa8"
               "Roma;RM;Lazio;7;8;9;41.9;12.5;E (555-5);30\xc2\x85Roma\xe2\x80\xa9"
               "Roma;RM;Lazio;1;2;3;41.9;12.5;;\v\xef\xbb\xbfRoma;RM;Lazio;1;2;3;41.9;12.5;;\f"
        << u"Roma (RM) - E"_qs;
    QTest::newRow("cities that begin alike")
        << header + "Romano;BG;Lombardia;5;6;7;45.5;9.7;C (333-3);120\n"
                    " Roma ;RM;Lazio;1;2;3;41.9;12.5;D (444-4);20\n"
                    "Rom;RM;Lazio;1;2;3;41.9;12.5;;\n"
        << u"Roma"_qs;
}

void TestLocationTable::oneRowByLabel()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, absent);
    ScratchResources resources;
    QVERIFY(resources.write(kTableFile, table));
    OfflineDataStore whole(resources.root());
    LogCapture wholeLog;
    const QMap<QString, Location> locations = whole.loadLocations();
    const QString wholePrinted = wholeLog.finishText();
    for (auto it = locations.cbegin(); it != locations.cend(); ++it) {
        OfflineDataStore one(resources.root());
        QCOMPARE(one.loadLocation(it.key()), std::optional(it.value()));
        QCOMPARE(one.placeReferences().value(it.key()), whole.placeReferences().value(it.key()));
    }
    OfflineDataStore one(resources.root());
    LogCapture oneLog;
    QCOMPARE(one.loadLocation(absent), std::nullopt);
    // A file refused whole is refused for one row alike.
    if (locations.isEmpty())
        QCOMPARE(oneLog.finishText(), wholePrinted);
}

void TestLocationTable::skippedRows_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("printed");

    const QString pisa = u"Pisa;PI;Toscana;1;2;3;43.7;10.4\n"_qs;
    const QStringList pisaOnly{u"Pisa (PI)"_qs};
    const auto yield = [&](const char *field) -> QString {
        return u"Roma;RM;Lazio;1;"_qs + QString::fromLatin1(field) + u";3;41.9;12.5\n"_qs + pisa;
    };
    const auto position = [&](const char *lat, const char *lon) -> QString {
        return u"Roma;RM;Lazio;1;2;3;"_qs + QString::fromLatin1(lat) + u';' +
               QString::fromLatin1(lon) + u'\n' + pisa;
    };
    const QStringList romaYield{kSkippedYield.arg(u"Roma (RM)"_qs)};
    const QStringList romaPosition{kSkippedPosition.arg(u"Roma (RM)"_qs)};
    QTest::newRow("yield not a number") << yield("nan") << pisaOnly << romaYield;
    QTest::newRow("infinite yield") << yield("inf") << pisaOnly << romaYield;
    QTest::newRow("yield overflowing to infinity") << yield("1e999") << pisaOnly << romaYield;
    QTest::newRow("negative yield") << yield("-10000") << pisaOnly << romaYield;
    QTest::newRow("zero yield kept")
        << yield("0") << QStringList{u"Pisa (PI)"_qs, u"Roma (RM)"_qs} << QStringList();
    QTest::newRow("latitude past the pole") << position("91.5", "12.5") << pisaOnly << romaPosition;
    QTest::newRow("huge latitude") << position("1e308", "12.5") << pisaOnly << romaPosition;
    QTest::newRow("longitude past the antimeridian")
        << position("41.9", "-180.5") << pisaOnly << romaPosition;
    QTest::newRow("longitude not a number") << position("41.9", "nan") << pisaOnly << romaPosition;
    QTest::newRow("poles and antimeridian kept")
        << position("-90", "180") + u"Nord;NO;Artico;1;2;3;90;-180\n"_qs
        << QStringList{u"Nord (NO)"_qs, u"Pisa (PI)"_qs, u"Roma (RM)"_qs} << QStringList();
    QTest::newRow("one line for a label however often repeated")
        << pisa + pisa + pisa << pisaOnly
        << QStringList{u"comuni_italia.csv: \"Pisa (PI)\" appears more than once; its first "
                       "row is kept"_qs};
    QTest::newRow("a skipped row leaves its label free")
        << u"Pisa;PI;Toscana;nan;2;3;43.7;10.4\n"_qs + pisa << pisaOnly
        << QStringList{kSkippedYield.arg(u"Pisa (PI)"_qs)};
    QTest::newRow("one line for each skipped row")
        << yield("-1") + u"Roma;RM;Lazio;1;2;3;95;12\n"_qs << pisaOnly
        << QStringList{romaYield.first(), romaPosition.first()};
}

void TestLocationTable::skippedRows()
{
    QFETCH(QString, rows);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, printed);
    const Loaded loaded = loadText((kYieldHeader + u";latitude;longitude\n"_qs + rows).toUtf8());
    QCOMPARE(loaded.locations.keys(), kept);
    QCOMPARE(loaded.printed.split(u'\n', Qt::SkipEmptyParts), printed);
    if (kept.contains(u"Pisa (PI)"_qs))
        QCOMPARE(loaded.locations.value(u"Pisa (PI)"_qs).kwh1kw, 1.0);
}

void TestLocationTable::blankStationField()
{
    // Only an empty station field means "no station"; blanks count as a station whose name
    // trims to nothing.
    const Loaded loaded =
        loadText(u"luogo;provincia;regione;centralina;latitude\nRoma;RM;Lazio; ;41\n"_qs.toUtf8());
    QCOMPARE(loaded.locations.keys(), QStringList({u"Roma (RM) - "_qs}));
    QCOMPARE(loaded.locations.first().station, QString());
    QCOMPARE(loaded.locations.first().latitude, 41.0);
}

void TestLocationTable::shortRows()
{
    ScratchResources resources;
    QVERIFY(resources.copy(testData(u"table_short_rows.csv"_qs), kTableFile));
    const Loaded loaded = loadCaptured(resources.root());
    QCOMPARE(loaded.printed, QString());

    // "Trani" stops before its region and is dropped.
    QCOMPARE(loaded.locations.keys(), QStringList({u" ()"_qs, u"Bari (BA)"_qs, u"Lecce (LE)"_qs}));
    QCOMPARE(loaded.locations.value(u"Bari (BA)"_qs),
             place(u"Bari (BA)"_qs, u"Bari"_qs, u"BA"_qs, u"Puglia"_qs, 1, 2, 3, 41.1));
    QCOMPARE(loaded.locations.value(u"Lecce (LE)"_qs),
             place(u"Lecce (LE)"_qs, u"Lecce"_qs, u"LE"_qs, u"Puglia"_qs, std::nullopt,
                   std::nullopt, std::nullopt));
    QCOMPARE(loaded.locations.value(u" ()"_qs), place(u" ()"_qs, QString(), QString(), QString(),
                                                      std::nullopt, std::nullopt, std::nullopt));
}

void TestLocationTable::emptyTables_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("header only") << kYieldHeader.toUtf8();
    QTest::newRow("header and blank lines") << (kYieldHeader + u"\r\n \r\n\t\n"_qs).toUtf8();
}

void TestLocationTable::emptyTables()
{
    QFETCH(QByteArray, content);
    const Loaded loaded = loadText(content);
    QVERIFY(loaded.locations.isEmpty());
    QCOMPARE(loaded.printed, QString());
}

void TestLocationTable::failures_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QString>("expectedStart");
    const QString error = u"Error loading comuni_italia.csv: "_qs;
    QTest::newRow("missing") << QString() << Entry::Copy
                             << u"comuni_italia.csv not found in bundle!\n"_qs;
    QTest::newRow("not UTF-8") << u"table_invalid_utf8.csv"_qs << Entry::Copy << error;
    QTest::newRow("ends inside a UTF-8 sequence")
        << u"table_truncated_utf8.csv"_qs << Entry::Copy << error;
    QTest::newRow("a folder, not a file") << QString() << Entry::Folder << error;
    QTest::newRow("a link to /dev/zero")
        << QString() << Entry::LinkToZeroDevice << error + u"not a regular file"_qs;
    QTest::newRow("a FIFO nobody writes to")
        << QString() << Entry::Fifo << error + u"not a regular file"_qs;
    QTest::newRow("larger than any table")
        << QString() << Entry::Oversized << error + u"the file is larger than"_qs;
}

void TestLocationTable::failures()
{
    QFETCH(QString, fixture);
    QFETCH(Entry, entry);
    QFETCH(QString, expectedStart);
    ScratchResources resources;
    switch (entry) {
    case Entry::Copy:
        if (!fixture.isEmpty())
            QVERIFY(resources.copy(testData(fixture), kTableFile));
        break;
    case Entry::Folder:
        QVERIFY(QDir().mkdir(resources.path(kTableFile)));
        break;
    case Entry::LinkToZeroDevice:
        QVERIFY(resources.linkToZeroDevice(kTableFile));
        break;
    case Entry::Fifo:
        QVERIFY(resources.makeFifo(kTableFile));
        break;
    case Entry::Oversized:
        QVERIFY(resources.makeSparse(kTableFile, DataFileLimits::table + 1));
        break;
    }

    const PeakMemory memory;
    const Loaded loaded = loadCaptured(resources.root());
    QVERIFY2(memory.riseMiB() < kMaxMemoryRiseMiB,
             qPrintable(u"memory rose by %1 MiB"_qs.arg(memory.riseMiB())));
    QVERIFY(loaded.locations.isEmpty());
    QVERIFY2(loaded.printed.startsWith(expectedStart), qPrintable(loaded.printed));
    QCOMPARE(loaded.printed.count(u'\n'), 1);
    QVERIFY(loaded.printed.endsWith(u'\n'));
}

void TestLocationTable::embeddedResources()
{
    const ResourceRoot embedded;
    QCOMPARE(embedded.path(u"comuni_italia"_qs, u"csv"_qs), u":/comuni_italia.csv"_qs);
    QCOMPARE(embedded.path(u"comuni_italia"_qs, u"json"_qs), std::nullopt);

    const QMap<QString, Location> locations = OfflineDataStore::shared().loadLocations();
    QCOMPARE(locations.keys(), QStringList({u"Aosta (AO)"_qs}));
    QCOMPARE(locations.first().region, u"Valle d'Aosta/Vallée d'Aoste"_qs);
}

QTEST_GUILESS_MAIN(TestLocationTable)
#include "tst_locationtable.moc"
