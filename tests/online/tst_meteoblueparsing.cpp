#include "engine/RuleEstimate.h"
#include "online/PlaceSearchHit.h"
#include "online/http/Addresses.h"
#include "online/meteoblue/MeteoblueParsing.h"
#include "online/nominatim/NominatimParsing.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace MeteoblueParsing;

namespace {

QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

QList<int> month(int c0, int c1 = 0, int c2 = 0, int c3 = 0, int c4 = 0, int c5 = 0, int c6 = 0)
{
    return {c0, c1, c2, c3, c4, c5, c6};
}

QList<double> twelve(std::initializer_list<double> first)
{
    QList<double> values(first);
    values.resize(12, 0.0);
    return values;
}

} // namespace

// Address building and the parsers of the online client, without a network.
class TestMeteoblueParsing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void coordinateText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole number keeps .0") << 45.0 << u"45.0"_qs;
        QTest::newRow("two decimals") << 9.19 << u"9.19"_qs;
        QTest::newRow("negative half") << -0.5 << u"-0.5"_qs;
        QTest::newRow("five decimals") << 41.89193 << u"41.89193"_qs;
        QTest::newRow("shortest round trip") << 0.1 + 0.2 << u"0.30000000000000004"_qs;
        QTest::newRow("zero") << 0.0 << u"0.0"_qs;
        QTest::newRow("negative zero keeps its sign") << -0.0 << u"-0.0"_qs;
        QTest::newRow("0.0001 still plain") << 0.0001 << u"0.0001"_qs;
        QTest::newRow("below 0.0001 in exponent form") << 1e-05 << u"1e-05"_qs;
        QTest::newRow("negative tiny") << -2.5e-07 << u"-2.5e-07"_qs;
        QTest::newRow("just below 0.0001")
            << std::nextafter(0.0001, 0.0) << u"9.999999999999999e-05"_qs;
        QTest::newRow("large whole number") << 180.0 << u"180.0"_qs;
        QTest::newRow("huge magnitude stays positional") << 1e17 << u"100000000000000000.0"_qs;
        QTest::newRow("largest double")
            << std::numeric_limits<double>::max()
            // Every one of its 309 integer digits, exactly.
            << (QStringLiteral(
                    "1797693134862315708145274237317043567980705675258449965989174768031572"
                    "6078002853876058955863276687817154045895351438246423432132688946418276"
                    "8467546703537516986049910576551282076245490090389328944075868508455133"
                    "9423045832369032229481658085593321233482747978262041447231687381771809"
                    "19299881250404026184124858368") +
                u".0"_qs);
    }

    void coordinateText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(::coordinateText(value), text);
        QCOMPARE(::coordinateText(value).toDouble(), value);
    }

    void searchResultIdentity()
    {
        QCOMPARE(searchResultLabel(u"Roma"_qs, u"Italy"_qs, 41.89193, 12.51133),
                 u"Roma (Italy) [lat: 41.89193, lon: 12.51133]"_qs);
        QCOMPARE(searchResultLabel(u"Nowhere"_qs, QString(), 45, -0.0),
                 u"Nowhere () [lat: 45.0, lon: -0.0]"_qs);

        const PlaceSearchHit zero{u"Null Island"_qs, QString(), 0.0,    0.0,
                                  u"s"_qs,           QString(), u"l"_qs};
        PlaceSearchHit negativeZero = zero;
        negativeZero.lat = -0.0;
        negativeZero.lon = -0.0;
        QCOMPARE(zero, negativeZero);
        QCOMPARE(qHash(zero, 7), qHash(negativeZero, 7));
        QCOMPARE(QSet<PlaceSearchHit>({zero, negativeZero}).size(), 1);

        for (auto change : {&PlaceSearchHit::name, &PlaceSearchHit::country, &PlaceSearchHit::slug,
                            &PlaceSearchHit::iso2, &PlaceSearchHit::label}) {
            PlaceSearchHit other = zero;
            other.*change += u'x';
            QVERIFY(!(other == zero));
        }
        PlaceSearchHit moved = zero;
        moved.lon = 1e-9;
        QVERIFY(!(moved == zero));
        QCOMPARE(zero.id(), zero.label);
    }

    void encodeQueryValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("blanks and accents")
            << u"Città di Castello"_qs << QByteArray("Citt%C3%A0%20di%20Castello");
        QTest::newRow("ampersand")
            << u"Bosnia & Herzegovina"_qs << QByteArray("Bosnia%20%26%20Herzegovina");
        QTest::newRow("equals and plus") << u"a=b+c"_qs << QByteArray("a%3Db%2Bc");
        QTest::newRow("other delimiters")
            << u"/?#:@!$'()*,;"_qs << QByteArray("%2F%3F%23%3A%40%21%24%27%28%29%2A%2C%3B");
        QTest::newRow("kept as they are") << u"AZaz09-._~"_qs << QByteArray("AZaz09-._~");
        QTest::newRow("percent itself") << u"100%"_qs << QByteArray("100%25");
        QTest::newRow("outside the BMP") << u"\U0001F600"_qs << QByteArray("%F0%9F%98%80");
        QTest::newRow("empty, not trimmed") << QString() << QByteArray("");
        QTest::newRow("blank only") << u" "_qs << QByteArray("%20");
    }

    void encodeQueryValue()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(MeteoblueParsing::encodeQueryValue(text).value(), encoded);
    }

    void unencodableQueryGivesNoAddress()
    {
        const QString loneSurrogate(QChar(0xD800));
        QVERIFY(!MeteoblueParsing::encodeQueryValue(loneSurrogate));
        QVERIFY(!searchUrl(QUrl(u"https://example.invalid"_qs), loneSurrogate));
    }

    void addresses()
    {
        const QUrl base(u"https://weather.example"_qs);
        QCOMPARE(searchUrl(base, u"a b"_qs)->toEncoded(),
                 QByteArray("https://weather.example/en/server/search/query3?query=a%20b"));
        QCOMPARE(climatePageUrl(base, u"milano_italy_3173435"_qs)->toEncoded(),
                 QByteArray("https://weather.example/en/weather/forecast/modelclimate/"
                            "milano_italy_3173435"));
        QVERIFY(!Http::absoluteUrl(u"//host/path"_qs));
        QVERIFY(!Http::absoluteUrl(u"https://host/a b"_qs));
        QCOMPARE(NominatimParsing::reverseGeocodeUrl(QUrl(u"https://geo.example"_qs), 45, 9)
                     ->toEncoded(),
                 QByteArray("https://geo.example/reverse?lat=45.0&lon=9.0&format=json"
                            "&accept-language=it&zoom=10"));
    }

    void climatePageSlug_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QByteArray>("segment"); // empty: no address
        QTest::newRow("service slug")
            << u"milano_italy_3173435"_qs << QByteArray("milano_italy_3173435");
        QTest::newRow("blank") << u"two words"_qs << QByteArray("two%20words");
        QTest::newRow("climbing out of the path")
            << u"../../../../reverse"_qs << QByteArray("..%2F..%2F..%2F..%2Freverse");
        QTest::newRow("query and fragment") << u"a?lat=1#b"_qs << QByteArray("a%3Flat%3D1%23b");
        QTest::newRow("already encoded") << u"a%2Fb"_qs << QByteArray("a%252Fb");
        QTest::newRow("accents") << u"città"_qs << QByteArray("citt%C3%A0");
        QTest::newRow("dots in a name") << u"..."_qs << QByteArray("...");
        QTest::newRow("parent") << u".."_qs << QByteArray();
        QTest::newRow("same folder") << u"."_qs << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray();
    }

    // Outside text stays one segment under the page's folder, whatever it holds.
    void climatePageSlug()
    {
        QFETCH(QString, slug);
        QFETCH(QByteArray, segment);
        const std::optional<QUrl> url = climatePageUrl(QUrl(u"https://weather.example"_qs), slug);
        QCOMPARE(url.has_value(), !segment.isEmpty());
        if (url)
            QCOMPARE(url->toEncoded(),
                     "https://weather.example/en/weather/forecast/modelclimate/" + segment);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("every match in order")
            << u"x(\\d+)"_qs << u"x1 y2 x33"_qs << QStringList{u"1"_qs, u"33"_qs};
        QTest::newRow("no group") << u"x\\d"_qs << u"x1 x2"_qs << QStringList();
        QTest::newRow("does not compile") << u"x(\\d"_qs << u"x1"_qs << QStringList();
        QTest::newRow("group not taking part is skipped")
            << u"(a)?b"_qs << u"b ab"_qs << QStringList{u"a"_qs};
        QTest::newRow("empty group taking part is kept")
            << u"<(\\w*)>"_qs << u"<> <b>"_qs << QStringList{QString(), u"b"_qs};
        QTest::newRow("case-sensitive") << u"(ab)"_qs << u"AB ab"_qs << QStringList{u"ab"_qs};
        QTest::newRow("dot stops at a line break")
            << u"a(.+)"_qs << u"a1\n2"_qs << QStringList{u"1"_qs};
        QTest::newRow("anchors only at the ends")
            << u"^(\\w)"_qs << u"a\nb"_qs << QStringList{u"a"_qs};
    }

    void matches()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QCOMPARE(MeteoblueParsing::matches(pattern, text), found);
    }

    void climateEndpoints_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("speeds"); // empty: "EndpointsNotFound"
        QTest::addColumn<QString>("rose");
        QTest::addColumn<QString>("cloud"); // empty: no cloud chart

        const QString speedsDouble = u"<div id=\"blooimage\" class=\"c\" "
                                     "data-url=\"//h/p?type=wind_speeds&amp;lat=1\"></div>"_qs;
        const QString roseDouble =
            u"<div id=\"blooimage\" data-url=\"//h/p?type=wind_rose&amp;lat=1&amp;lon=2\">"_qs;
        const QString cloudDouble =
            u"<div id=\"blooimage\" data-url=\"//h/c?cloud_coverage\"></div>"_qs;
        QTest::newRow("double quotes, &amp; undone")
            << speedsDouble + roseDouble + cloudDouble << u"https://h/p?type=wind_speeds&lat=1"_qs
            << u"https://h/p?type=wind_rose&lat=1&lon=2"_qs << u"https://h/c?cloud_coverage"_qs;
        QTest::newRow("single quotes")
            << u"<div id='blooimage' x='1' data-url='//h/s?wind_speeds'></div>"
               "<div id='blooimage' data-url='//h/r?wind_rose'></div>"_qs
            << u"https://h/s?wind_speeds"_qs << u"https://h/r?wind_rose"_qs << QString();
        QTest::newRow("first element wins")
            << u"<i id=\"blooimage\" data-url=\"//one/wind_speeds\">"_qs + roseDouble +
                   u"<i id=\"blooimage\" data-url=\"//two/wind_speeds\">"_qs
            << u"https://one/wind_speeds"_qs << u"https://h/p?type=wind_rose&lat=1&lon=2"_qs
            << QString();
        QTest::newRow("no wind rose")
            << speedsDouble + cloudDouble << QString() << QString() << QString();
        QTest::newRow("no wind speeds") << roseDouble << QString() << QString() << QString();
        QTest::newRow("data-url in a later tag does not count")
            << u"<i id=\"blooimage\"><b data-url=\"//h/wind_speeds\">"_qs + roseDouble << QString()
            << QString() << QString();
        QTest::newRow("other id") << u"<i id=\"bloo\" data-url=\"//h/wind_speeds\">"_qs + roseDouble
                                  << QString() << QString() << QString();
    }

    void climateEndpoints()
    {
        QFETCH(QString, page);
        QFETCH(QString, speeds);
        QFETCH(QString, rose);
        QFETCH(QString, cloud);
        const ServiceResult<ClimateEndpoints> endpoints = findClimateEndpoints(page);
        if (speeds.isEmpty()) {
            QVERIFY(!endpoints);
            QCOMPARE(endpoints.error().fault, ServiceFault::EndpointsNotFound);
            QCOMPARE(endpoints.error().description,
                     u"The operation couldn't be completed. (EndpointsNotFound error 404.)"_qs);
            return;
        }
        QVERIFY(endpoints);
        QCOMPARE(endpoints.value().windSpeeds, speeds);
        QCOMPARE(endpoints.value().windRose, rose);
        QCOMPARE(endpoints.value().cloudCoverage.value_or(QString()), cloud);
    }

    void pageAndJsonDecoding()
    {
        QCOMPARE(decodePage("Citt\xc3\xa0").value(), u"Città"_qs);
        for (const QByteArray &bad : {QByteArray("a\xff"), QByteArray("Citt\xc3"),
                                      QByteArray("\xed\xa0\x80"), QByteArray("\xc0\xaf")}) {
            const ServiceResult<QString> page = decodePage(bad);
            QVERIFY(!page);
            QCOMPARE(page.error().fault, ServiceFault::InvalidData);
            QCOMPARE(page.error().description,
                     u"The operation couldn't be completed. (InvalidData error 404.)"_qs);
        }

        QCOMPARE(decodeJsonObject(R"({"a":1})").value().value(u"a").toInt(), 1);
        const auto array = decodeJsonObject("[1,2]");
        QCOMPARE(array.error().fault, ServiceFault::InvalidJson);
        QCOMPARE(array.error().description,
                 u"The operation couldn't be completed. (InvalidJSON error 500.)"_qs);
        for (const QByteArray &notJson : {QByteArray("<html>500</html>"), QByteArray("42"),
                                          QByteArray(""), QByteArray("{\"a\":\"\xff\"}")}) {
            const auto decoded = decodeJsonObject(notJson);
            QVERIFY(!decoded);
            QCOMPARE(decoded.error().fault, ServiceFault::MalformedJson);
            QVERIFY(decoded.error().detailCode != QJsonParseError::NoError);
            QVERIFY(!decoded.error().description.isEmpty());
        }
    }

    void chartValue_data()
    {
        QTest::addColumn<QByteArray>("entry"); // a JSON array holding the one entry
        QTest::addColumn<QVariant>("value");   // invalid: skipped
        QTest::newRow("number") << QByteArray("[3.9]") << QVariant(3.9);
        QTest::newRow("whole number") << QByteArray("[45.0]") << QVariant(45.0);
        QTest::newRow("numeric string") << QByteArray(R"(["3.9"])") << QVariant(3.9);
        QTest::newRow("signed exponent") << QByteArray(R"(["-1.5e2"])") << QVariant(-150.0);
        QTest::newRow("plus sign") << QByteArray(R"(["+2"])") << QVariant(2.0);
        QTest::newRow("hexadecimal") << QByteArray(R"(["0x10"])") << QVariant(16.0);
        QTest::newRow("fraction only") << QByteArray(R"([".5"])") << QVariant(0.5);
        QTest::newRow("infinity") << QByteArray(R"(["inf"])")
                                  << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("leading blank") << QByteArray(R"([" 3"])") << QVariant();
        QTest::newRow("trailing blank") << QByteArray(R"(["3 "])") << QVariant();
        QTest::newRow("comma decimal") << QByteArray(R"(["3,5"])") << QVariant();
        QTest::newRow("word") << QByteArray(R"(["abc"])") << QVariant();
        QTest::newRow("empty string") << QByteArray(R"([""])") << QVariant();
        QTest::newRow("null") << QByteArray("[null]") << QVariant();
        QTest::newRow("boolean") << QByteArray("[true]") << QVariant();
        QTest::newRow("array") << QByteArray("[[1]]") << QVariant();
        QTest::newRow("object") << QByteArray(R"([{"v":1}])") << QVariant();
    }

    void chartValue()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QVariant, value);
        const std::optional<double> read =
            MeteoblueParsing::chartValue(QJsonDocument::fromJson(entry).array().at(0));
        QCOMPARE(read.has_value(), value.isValid());
        if (read)
            QCOMPARE(*read, value.toDouble());
    }

    void chartValueIgnoresTheProcessLocale()
    {
        // The application takes its C locale from the environment; Italian writes 3,5.
        QTemporaryDir locales;
        QProcess localedef;
        localedef.start(u"localedef"_qs, {u"-i"_qs, u"it_IT"_qs, u"-f"_qs, u"UTF-8"_qs,
                                          locales.filePath(u"it_IT.UTF-8"_qs)});
        if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
            QSKIP("localedef cannot build an Italian locale here");
        const QByteArray savedPath = qgetenv("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(locales.path()));
        const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
        const bool italian = std::setlocale(LC_NUMERIC, "it_IT.UTF-8") != nullptr;
        const double cut = std::strtod("3.5", nullptr);
        const auto read = MeteoblueParsing::chartValue(QJsonValue(u"3.5"_qs));
        const auto comma = MeteoblueParsing::chartValue(QJsonValue(u"3,5"_qs));
        std::setlocale(LC_NUMERIC, saved.constData());
        qputenv("LOCPATH", savedPath);
        QVERIFY(italian);
        QCOMPARE(cut, 3.0); // the locale really is in force
        QCOMPARE(read.value_or(0), 3.5);
        QVERIFY(!comma);
    }

    void speedClass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("speedClass");
        QTest::newRow("< 2 km/h") << u"< 2 km/h"_qs << 0;
        QTest::newRow("<2") << u"<2"_qs << 0;
        QTest::newRow("2-5 km/h") << u"2-5 km/h"_qs << 1;
        QTest::newRow("5-10 KM/H") << u"5-10 KM/H"_qs << 2;
        QTest::newRow("blanks removed first") << u"10 - 20 km/h"_qs << 3;
        QTest::newRow("20-30") << u"20-30 km/h"_qs << 4;
        QTest::newRow("30-40") << u"30-40 km/h"_qs << 5;
        QTest::newRow("> 40") << u"> 40 km/h"_qs << 6;
        QTest::newRow("40-50") << u"40-50 km/h"_qs << 6;
        QTest::newRow("empty") << QString() << 6;
        QTest::newRow("first substring wins") << u"<2 and 2-5"_qs << 0;
        QTest::newRow("2-5 inside 12-50") << u"12-50"_qs << 1;
    }

    void speedClass()
    {
        QFETCH(QString, name);
        QFETCH(int, speedClass);
        QCOMPARE(MeteoblueParsing::speedClass(name), speedClass);
    }

    void parseWindSpeeds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QList<int>>("counts");

        const QByteArray allDays =
            R"({"series":[{"name":"<2","data":[31,31,31,31,31,31,31,31,31,31,31,31]}]})";
        QTest::newRow("all days in one class, January") << allDays << u"Gen"_qs << month(31);
        QTest::newRow("all days in one class, February") << allDays << u"Feb"_qs << month(28);
        QTest::newRow("rest goes to the first largest")
            << QByteArray(R"({"series":[{"name":"<2","data":[10]},{"name":"2-5","data":[10]},)"
                          R"({"name":"5-10","data":[10]}]})")
            << u"Gen"_qs << month(11, 10, 10);
        QTest::newRow("negative rest")
            << QByteArray(R"({"series":[{"name":"<2","data":[3]},{"name":"2-5","data":[3]}]})")
            << u"Gen"_qs << month(15, 16);
        QTest::newRow("shares scaled up")
            << QByteArray(R"({"series":[{"name":"10 - 20 km/h","data":[10]},{"data":[20]}]})")
            << u"Gen"_qs << month(0, 0, 0, 10, 0, 0, 21);
        QTest::newRow("no series") << QByteArray("{}") << u"Mag"_qs << month(31);
        QTest::newRow("series with one non-object")
            << QByteArray(R"({"series":[{"name":"2-5","data":[5]},3]})") << u"Gen"_qs << month(31);
        QTest::newRow("series without data")
            << QByteArray(R"({"series":[{"name":"2-5"}]})") << u"Gen"_qs << month(31);
        QTest::newRow("later series overwrites")
            << QByteArray(R"({"series":[{"name":"2-5","data":[5]},{"name":"<2","data":[5]},)"
                          R"({"name":"2-5","data":[0]}]})")
            << u"Gen"_qs << month(31);
        QTest::newRow("truncated, string or number")
            << QByteArray(R"({"series":[{"name":"<2","data":["3.9"]},{"name":"2-5","data":[3.9]},)"
                          R"({"name":"5-10","data":[-0.5]}]})")
            << u"Gen"_qs << month(15, 16);
        QTest::newRow("null leaves the slot")
            << QByteArray(R"({"series":[{"name":"2-5","data":[7]},{"name":"2-5","data":[null]}]})")
            << u"Gen"_qs << month(0, 31);
        QTest::newRow("five entries fill January to May")
            << QByteArray(R"({"series":[{"name":"2-5","data":[1,1,1,1,1]}]})") << u"Mag"_qs
            << month(0, 31);
        QTest::newRow("five entries leave June empty")
            << QByteArray(R"({"series":[{"name":"2-5","data":[1,1,1,1,1]}]})") << u"Giu"_qs
            << month(30);
        QTest::newRow("thirteenth entry ignored")
            << QByteArray(R"({"series":[{"name":"2-5","data":[0,0,0,0,0,0,0,0,0,0,0,3,9]}]})")
            << u"Dic"_qs << month(0, 31);
        QTest::newRow("fractional total below one")
            << QByteArray(R"({"series":[{"name":"2-5","data":[0.9]}]})") << u"Gen"_qs << month(31);
        QTest::newRow("value beyond 64 bits skipped")
            << QByteArray(R"({"series":[{"name":"2-5","data":[1e300]},{"name":"<2","data":[1]}]})")
            << u"Gen"_qs << month(31);
        QTest::newRow("total beyond 64 bits")
            << QByteArray(
                   R"({"series":[{"name":"<2","data":[9e18]},{"name":"2-5","data":[9e18]}]})")
            << u"Gen"_qs << month(31);
        QTest::newRow("not a number skipped")
            << QByteArray(R"({"series":[{"name":"2-5","data":["nan"]},{"name":"<2","data":[2]}]})")
            << u"Gen"_qs << month(31);
        QTest::newRow("negative count as none")
            << QByteArray(R"({"series":[{"name":"<2","data":[-10]},{"name":"2-5","data":[5]}]})")
            << u"Gen"_qs << month(0, 31);
    }

    void parseWindSpeeds()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, month);
        QFETCH(QList<int>, counts);
        const WindDistribution distribution = parseWindSpeedsJSON(object(json));
        QCOMPARE(distribution.keys().size(), 12);
        for (qsizetype i = 0; i < 12; ++i) {
            const QList<int> entry = distribution.value(RuleEstimate::months()[i]);
            QCOMPARE(entry.size(), 7);
            int total = 0;
            for (int count : entry)
                total += count;
            QCOMPARE(total, RuleEstimate::daysInMonth()[i]);
        }
        QCOMPARE(distribution.value(month), counts);
    }

    void parseWindRose_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("sector");
        QTest::addColumn<QList<int>>("counts");
        const QByteArray halves = R"({"series":[{"name":"2-5","data":[3.5,2.5,-2.5,"7.4",null]}]})";
        QTest::newRow("3.5 rounds to 4") << halves << 0 << month(0, 4);
        QTest::newRow("2.5 rounds to 3") << halves << 1 << month(0, 3);
        QTest::newRow("-2.5 counts as none") << halves << 2 << month(0);
        QTest::newRow("numeric string") << halves << 3 << month(0, 7);
        QTest::newRow("null leaves zero") << halves << 4 << month(0);
        QTest::newRow("no scaling") << QByteArray(R"({"series":[{"name":"> 40","data":[8760]}]})")
                                    << 0 << month(0, 0, 0, 0, 0, 0, 8760);
        QTest::newRow("sector 15 from entry 15, entry 16 ignored")
            << QByteArray(R"({"series":[{"data":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,15,16]}]})") << 15
            << month(0, 0, 0, 0, 0, 0, 15);
        QTest::newRow("later series overwrites")
            << QByteArray(R"({"series":[{"name":"<2","data":[5]},{"name":"<2","data":[6]}]})") << 0
            << month(6);
        QTest::newRow("no series") << QByteArray(R"({"series":"none"})") << 7 << month(0);
        QTest::newRow("value beyond the counts skipped")
            << QByteArray(R"({"series":[{"name":"<2","data":[1e300,"-inf"]}]})") << 0 << month(0);
    }

    void parseWindRose()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, sector);
        QFETCH(QList<int>, counts);
        const WindRoseData rose = parseWindRoseJSON(object(json));
        QCOMPARE(rose.keys(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
        for (const QList<int> &entry : rose)
            QCOMPARE(entry.size(), 7);
        QCOMPARE(rose.value(sector), counts);
    }

    void parseCloudCoverage_data()
    {
        QTest::addColumn<QByteArray>("json"); // empty: no object at all
        QTest::addColumn<bool>("present");
        QTest::addColumn<QList<double>>("sunny");
        QTest::addColumn<QList<double>>("partlyCloudy");
        QTest::addColumn<QList<double>>("overcast");
        QTest::addColumn<QList<double>>("precip");
        const QList<double> zeros = twelve({});

        QTest::newRow("English names")
            << QByteArray(R"({"series":[{"name":"Sunny days","data":[10.5,"11"]},)"
                          R"({"name":"Partly cloudy days","data":[12]},)"
                          R"({"name":"Overcast days","data":[8.5]},)"
                          R"({"name":"Precipitation days","data":[7.25]}]})")
            << true << twelve({10.5, 11}) << twelve({12}) << twelve({8.5}) << twelve({7.25});
        QTest::newRow("Italian names")
            << QByteArray(R"({"series":[{"name":"Giorni soleggiati","data":[1]},)"
                          R"({"name":"Parzialmente nuvoloso","data":[2]},)"
                          R"({"name":"Giorni coperti","data":[3]}]})")
            << true << twelve({1}) << twelve({2}) << twelve({3}) << zeros;
        QTest::newRow("precip is tested first")
            << QByteArray(R"({"series":[{"name":"Precipitation with sunny spells","data":[4]}]})")
            << true << zeros << zeros << zeros << twelve({4});
        QTest::newRow("no name recognised gives zeros")
            << QByteArray(R"({"series":[{"name":"Fog","data":[4]},{"data":[5]}]})") << true << zeros
            << zeros << zeros << zeros;
        QTest::newRow("later series overwrites, null keeps")
            << QByteArray(R"({"series":[{"name":"sunny","data":[1,2]},)"
                          R"({"name":"SUNNY","data":[null,3]}]})")
            << true << twelve({1, 3}) << zeros << zeros << zeros;
        QTest::newRow("thirteenth entry ignored, not finite skipped")
            << QByteArray(R"({"series":[{"name":"sunny","data":)"
                          R"(["inf",0,0,0,0,0,0,0,0,0,0,12,13]}]})")
            << true << twelve({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12}) << zeros << zeros << zeros;
        QTest::newRow("negative days count as none")
            << QByteArray(R"({"series":[{"name":"sunny","data":[-3,4,"-inf"]}]})") << true
            << twelve({0, 4}) << zeros << zeros << zeros;
        QTest::newRow("no series")
            << QByteArray(R"({"title":"x"})") << false << zeros << zeros << zeros << zeros;
        QTest::newRow("series not all objects")
            << QByteArray(R"({"series":[{"name":"sunny","data":[1]},[]]})") << false << zeros
            << zeros << zeros << zeros;
        QTest::newRow("no object") << QByteArray() << false << zeros << zeros << zeros << zeros;
    }

    void parseCloudCoverage()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, present);
        const std::optional<QJsonObject> input =
            json.isEmpty() ? std::nullopt : std::optional<QJsonObject>(object(json));
        const std::optional<SolarData> solar = parseCloudCoverageJSON(input);
        QCOMPARE(solar.has_value(), present);
        if (!solar)
            return;
        QTEST(solar->sunny, "sunny");
        QTEST(solar->partlyCloudy, "partlyCloudy");
        QTEST(solar->overcast, "overcast");
        QTEST(solar->precip, "precip");
    }

    void sortByDistance()
    {
        auto hit = [](const char *name, double lat, double lon) {
            return PlaceSearchHit{QString::fromLatin1(name), {}, lat, lon, {}, {}, {}};
        };
        QList<PlaceSearchHit> results{hit("far", 10, 10), hit("east", 0, 1), hit("north", 1, 0),
                                      hit("near", 0.1, 0), hit("wrapped", 0, 359)};
        MeteoblueParsing::sortByDistance(results, 0, 0);
        QStringList names;
        for (const auto &result : results)
            names.append(result.name);
        // Equal distances keep the service's order; no wrap-around at 180 degrees.
        QCOMPARE(names,
                 QStringList({u"near"_qs, u"east"_qs, u"north"_qs, u"far"_qs, u"wrapped"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestMeteoblueParsing)
#include "tst_meteoblueparsing.moc"
