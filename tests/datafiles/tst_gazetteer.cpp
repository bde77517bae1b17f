// The gazetteer: its search's folding and ranking, the reverse look-up at borders, coasts and
// in cities with sections, the elevations, and a file that is damaged.

#include "datafiles/Gazetteer.h"
#include "datafiles/ResourceFile.h"
#include "engine/ClimateStation.h"
#include "support/ScratchResources.h"

#include <QTest>
#include <QtEndian>

using namespace GazetteerFile;

namespace {

const QString kShipped = QStringLiteral(VENTORIA_SOURCE_DIR "/resources/gazetteer.bin");

QByteArray shippedBytes()
{
    QFile file(kShipped);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList labels(const QList<Place> &places)
{
    QStringList result;
    for (const Place &place : places)
        result.append(place.label());
    return result;
}

// Where each section of the file starts, from its header's counts.
struct Layout
{
    qsizetype places = 0;
    qsizetype names = 0;
    qsizetype words = 0;
    qsizetype postings = 0;
};

quint32 count(const QByteArray &bytes, int field)
{
    return qFromLittleEndian<quint32>(bytes.constData() + 8 + qsizetype(4) * field);
}

qsizetype textsEnd(const QByteArray &bytes, qsizetype position, quint32 entries, int texts,
                   int codeBytes)
{
    for (quint32 i = 0; i < entries; ++i) {
        position += codeBytes;
        for (int t = 0; t < texts; ++t)
            position += 1 + quint8(bytes.at(position));
    }
    return (position + 3) / 4 * 4;
}

Layout layoutOf(const QByteArray &bytes)
{
    Layout layout;
    layout.places = 44;
    const qsizetype countries = layout.places + qsizetype(count(bytes, 0)) * 22;
    const qsizetype divisions = textsEnd(bytes, countries, count(bytes, 1), 2, 2);
    layout.names = textsEnd(bytes, divisions, count(bytes, 2), 1, 0);
    const qsizetype blocks = (layout.names + count(bytes, 3) + 3) / 4 * 4;
    layout.words = blocks + qsizetype(count(bytes, 5)) * 8;
    layout.postings = (layout.words + count(bytes, 6) + 3) / 4 * 4;
    return layout;
}

} // namespace

class TestGazetteer : public QObject
{
    Q_OBJECT

private:
    Index m_index;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        std::optional<Index> index = parse(shippedBytes(), &error);
        QVERIFY2(index, qPrintable(error));
        m_index = *index;
        QVERIFY(m_index.size() > 130000);
    }

    void searchForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("form"); // "-" for none
        QTest::newRow("accents and case") << u"SÃO Paulo"_qs << u"sao paulo"_qs;
        QTest::newRow("punctuation and spaces") << u"  L'Aquila!!  "_qs << u"l aquila"_qs;
        QTest::newRow("hyphens") << u"Saint-Étienne"_qs << u"saint etienne"_qs;
        QTest::newRow("letters that do not decompose")
            << u"Łódź Straße Ærø"_qs << u"lodz strasse aero"_qs;
        QTest::newRow("a dotted capital") << u"İstanbul"_qs << u"istanbul"_qs;
        QTest::newRow("digits stay") << u"Lyon 3e"_qs << u"lyon 3e"_qs;
        QTest::newRow("another script") << u"Москва"_qs << u"-"_qs;
        QTest::newRow("nothing but punctuation") << u"--"_qs << QString();
    }
    void searchForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, form);
        const std::optional<QByteArray> folded = GazetteerFile::searchForm(text);
        if (form == u"-")
            QVERIFY(!folded);
        else
            QCOMPARE(folded, std::optional<QByteArray>(form.toLatin1()));
    }

    // The first hits of a search: an exact name before a larger place that only begins with
    // it, names in other languages, folding, then capitals and seats, then population.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("exact name and capital")
            << u"Roma"_qs << QString() << false << QStringList{u"Rome, Lazio, Italia"_qs};
        QTest::newRow("exonym Londra") << u"Londra"_qs << QString() << false
                                       << QStringList{u"London, England, Regno Unito"_qs};
        QTest::newRow("exonym Parigi") << u"parigi"_qs << QString() << false
                                       << QStringList{u"Paris, Île-de-France, Francia"_qs};
        QTest::newRow("exonym of several words") << u"Monaco di Baviera"_qs << QString() << false
                                                 << QStringList{u"Munich, Bavaria, Germania"_qs};
        QTest::newRow("exact small capital before a city named so in Italian")
            << u"Monaco"_qs << QString() << false
            << QStringList{u"Monaco, Municipality of Monaco, Monaco"_qs,
                           u"Munich, Bavaria, Germania"_qs};
        QTest::newRow("without accents") << u"Sao Paulo"_qs << QString() << false
                                         << QStringList{u"São Paulo, São Paulo, Brasile"_qs};
        QTest::newRow("capitals and accents") << u"SÃO PAULO"_qs << QString() << false
                                              << QStringList{u"São Paulo, São Paulo, Brasile"_qs};
        QTest::newRow("letters folded") << u"lodz"_qs << QString() << false
                                        << QStringList{u"Łódź, Łódź Voivodeship, Polonia"_qs};
        QTest::newRow("punctuation")
            << u"saint etienne"_qs << QString() << false
            << QStringList{u"Saint-Étienne, Auvergne-Rhône-Alpes, Francia"_qs};
        QTest::newRow("prefix of a capital")
            << u"Berl"_qs << QString() << false
            << QStringList{u"Berlin, State of Berlin, Germania"_qs};
        QTest::newRow("prefix of the last word")
            << u"frankfurt am"_qs << QString() << false
            << QStringList{u"Frankfurt am Main, Hesse, Germania"_qs};
        QTest::newRow("exact alternate name before a seat")
            << u"new york"_qs << QString() << false
            << QStringList{u"New York City, New York, Stati Uniti d'America"_qs};
        QTest::newRow("a seat, then ties by population")
            << u"Springfield"_qs << QString() << false
            << QStringList{u"Springfield, Illinois, Stati Uniti d'America"_qs,
                           u"Springfield, Missouri, Stati Uniti d'America"_qs,
                           u"Springfield, Massachusetts, Stati Uniti d'America"_qs,
                           u"Springfield, Oregon, Stati Uniti d'America"_qs};
        QTest::newRow("one country, ties by population")
            << u"Roma"_qs << u"us"_qs << false
            << QStringList{u"Rome, New York, Stati Uniti d'America"_qs,
                           u"Roma, Texas, Stati Uniti d'America"_qs};
        QTest::newRow("the country in English")
            << u"Londra"_qs << QString() << true
            << QStringList{u"London, England, United Kingdom"_qs};
        QTest::newRow("a destroyed place is left out")
            << u"Yerazgavors"_qs << QString() << false << QStringList();
        QTest::newRow("an abandoned place is left out")
            << u"Africo Vecchio"_qs << QString() << false << QStringList();
        QTest::newRow("another script finds nothing")
            << u"Москва"_qs << QString() << false << QStringList();
        QTest::newRow("an unknown country finds nothing")
            << u"Roma"_qs << u"ZZ"_qs << false << QStringList();
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QString, country);
        QFETCH(bool, english);
        QFETCH(QStringList, first);
        SearchOptions options;
        options.countryCode = country;
        options.language = english ? Language::English : Language::Italian;
        const QList<Place> hits = m_index.search(query, options);
        QCOMPARE(labels(hits.mid(0, first.size())), first);
        for (const Place &hit : hits)
            QVERIFY(country.isEmpty() || hit.countryCode == country.toUpper());
    }

    void searchKeepsToTheLimit()
    {
        SearchOptions options;
        QCOMPARE(m_index.search(u"s"_qs, options).size(), 20);
        options.limit = 3;
        QCOMPARE(m_index.search(u"s"_qs, options).size(), 3);
    }

    // The nearest place within 25 km: across a border the nearer side's, off a coast the
    // coast's, nothing farther out at sea, a city rather than the section it holds.
    void nearest_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("label"); // empty for none
        QTest::newRow("Swiss side of the border at Chiasso")
            << 45.835 << 9.025 << u"Chiasso, Ticino, Svizzera"_qs;
        QTest::newRow("Italian side at Gorizia")
            << 45.944 << 13.625 << u"Gorizia, Friuli Venezia Giulia, Italia"_qs;
        QTest::newRow("Slovenian side at Nova Gorica")
            << 45.952 << 13.642 << u"Nova Gorica, Urban Municipality of Nova Gorica, Slovenia"_qs;
        QTest::newRow("at sea off Trapani") << 38.02 << 12.42 << u"Trapani, Sicily, Italia"_qs;
        QTest::newRow("far out in the Tyrrhenian Sea") << 39.5 << 12.5 << QString();
        QTest::newRow("a section of Naples gives a place")
            << 40.84282 << 14.23075 << u"Fuorigrotta, Campania, Italia"_qs;
        QTest::newRow("the South Pole") << -89.9 << 10.0 << QString();
        QTest::newRow("Sydney") << -33.87 << 151.21 << u"Sydney, New South Wales, Australia"_qs;
    }
    void nearest()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, label);
        const std::optional<Place> place = m_index.nearest(lat, lon);
        QCOMPARE(place ? place->label() : QString(), label);
        if (place) {
            QVERIFY(place->kind != PlaceKind::Section);
            QVERIFY(greatCircleKm(lat, lon, place->latitude, place->longitude) <= 25.0);
        }
    }

    // Where only a section of a city lies within reach, it is named.
    void nearestSectionWhenNoPlaceIsNear()
    {
        const std::optional<Place> vomero = m_index.nearest(40.84282, 14.23075, 25.0);
        QVERIFY(vomero);
        const std::optional<Place> within = m_index.nearest(40.84282, 14.23075, 0.5);
        QVERIFY(within);
        QCOMPARE(within->name, u"Vomero"_qs);
        QCOMPARE(within->kind, PlaceKind::Section);
    }

    void elevationNear_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<double>("elevation"); // NaN for none
        QTest::newRow("Rome's centre") << 41.89193 << 12.51133 << 52.0;
        QTest::newRow("Munich") << 48.13743 << 11.57549 << 524.0;
        QTest::newRow("at sea beyond 10 km") << 39.5 << 12.5 << qQNaN();
    }
    void elevationNear()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(double, elevation);
        const std::optional<double> found = m_index.elevationNear(lat, lon);
        if (qIsNaN(elevation))
            QVERIFY(!found);
        else
            QCOMPARE(found, std::optional<double>(elevation));
    }

    // Any fault of the file refuses it whole, saying why, and reads nothing beyond its bytes.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray shipped = shippedBytes();
        const Layout layout = layoutOf(shipped);
        const auto changed = [&shipped](qsizetype at, QByteArray with) {
            QByteArray bytes = shipped;
            bytes.replace(at, with.size(), with);
            return bytes;
        };
        const auto number = [](quint32 value) {
            QByteArray raw(4, '\0');
            qToLittleEndian(value, raw.data());
            return raw;
        };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another file") << changed(0, "OVCS");
        QTest::newRow("a later version") << changed(4, number(2));
        QTest::newRow("ends in the header") << shipped.left(20);
        QTest::newRow("ends in the places") << shipped.left(layout.places + 1000);
        QTest::newRow("ends in the postings") << shipped.left(layout.postings + 30);
        QTest::newRow("a byte after the end") << shipped + '\0';
        QTest::newRow("one place more") << changed(8, number(count(shipped, 0) + 1));
        QTest::newRow("a huge place count") << changed(8, number(0xFFFFFFF0u));
        QTest::newRow("a huge posting count") << changed(8 + 4 * 7, number(0x7FFFFFFFu));
        QTest::newRow("a latitude off the globe") << changed(layout.places, number(9100000));
        QTest::newRow("a name beyond the names")
            << changed(layout.places + 12, number(count(shipped, 3)));
        QTest::newRow("an unknown country") << changed(layout.places + 20, QByteArray(1, '\xff'));
        QTest::newRow("a word of capitals") << changed(layout.words + 2, "A");
        QTest::newRow("a posting beyond the places")
            << changed(layout.postings, QByteArray("\xff\xff\x43", 3));
        QTest::newRow("a posting without name lengths")
            << changed(layout.postings, QByteArray("\x00\x00\x00", 3));
    }
    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!parse(bytes, &error));
        QVERIFY(!error.isEmpty());
    }

    // The embedded file is read where it lies, on first use, once.
    void serviceLoadsOnFirstUse()
    {
        ScratchResources scratch;
        QVERIFY(scratch.copy(kShipped, u"gazetteer.bin"_qs));
        Gazetteer gazetteer(scratch.root());
        QVERIFY(!gazetteer.isLoaded());
        QCOMPARE(gazetteer.index().size(), m_index.size());
        QVERIFY(gazetteer.isLoaded());
    }

    // A file that is not there, or not a file, gives an empty gazetteer and one line saying
    // why, at once: nothing is read from an endless device or a FIFO nobody writes to.
    void unreadableFileGivesAnEmptyIndex_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("line");
        QTest::newRow("missing") << QString() << u"gazetteer.bin not found in bundle!"_qs;
        QTest::newRow("a link to /dev/zero") << u"zero"_qs << u"gazetteer.bin"_qs;
        QTest::newRow("a FIFO") << u"fifo"_qs << u"gazetteer.bin"_qs;
    }
    void unreadableFileGivesAnEmptyIndex()
    {
        QFETCH(QString, entry);
        QFETCH(QString, line);
        ScratchResources scratch;
        if (entry == u"zero")
            QVERIFY(scratch.linkToZeroDevice(u"gazetteer.bin"_qs));
        else if (entry == u"fifo")
            QVERIFY(scratch.makeFifo(u"gazetteer.bin"_qs));
        LogCapture log;
        Gazetteer gazetteer(scratch.root());
        QVERIFY(gazetteer.index().empty());
        QVERIFY(gazetteer.index().search(u"Roma"_qs).isEmpty());
        QVERIFY(!gazetteer.index().nearest(41.9, 12.5));
        const QString logged = log.finishText();
        QVERIFY2(logged.contains(line), qPrintable(logged));
    }
};

QTEST_GUILESS_MAIN(TestGazetteer)
#include "tst_gazetteer.moc"
