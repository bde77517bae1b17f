#include "controller/EstimateController.h"
#include "datafiles/ResourceRoot.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SegmentedControl.h"
#include "shell/Application.h"
#include "shell/InfoSheetView.h"
#include "support/OfflineServices.h"
#include "translations/Translations.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Texts that are the same in both languages: brand and service names, units, the compass.
const QStringList sameInBothLanguages{
    u"ORVANE WIND & SOLAR"_qs, u"&File"_qs,      u"Privacy && Info"_qs,
    u"Online (Meteoblue)"_qs,  u"San Marino"_qs, u"Orvane Ventoria"_qs,
};

bool needsNoTranslation(const QString &text, const QSet<QString> &places)
{
    static const QRegularExpression unitsAndNumbers(u"^[\\d\\s.,:<>%°/-]*(k[Ww]h?p?|km/h)?$"_qs);
    return text.trimmed().isEmpty() || sameInBothLanguages.contains(text) ||
           unitsAndNumbers.match(text).hasMatch() || places.contains(text);
}

// Every text the window shows or names, in the order of its widgets and menus.
QStringList windowTexts(QWidget &window)
{
    QStringList texts;
    auto add = [&texts](const QString &where, const QString &text) {
        if (!text.isEmpty())
            texts.append(where + u": "_qs + text);
    };
    QList<QWidget *> widgets{&window};
    widgets += window.findChildren<QWidget *>();
    for (QWidget *w : std::as_const(widgets)) {
        const QString where = QString::fromLatin1(w->metaObject()->className());
        add(where, w->toolTip());
        add(where, w->accessibleName());
        add(where, w->accessibleDescription());
        add(where, w->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(w))
            add(where, label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(where, button->text());
        if (auto *field = qobject_cast<QLineEdit *>(w))
            add(where, field->placeholderText());
        if (auto *picker = qobject_cast<QComboBox *>(w); picker && picker->count() < 10) {
            for (int i = 0; i < picker->count(); ++i)
                add(where, picker->itemText(i));
        }
        if (auto *segments = qobject_cast<SegmentedControl *>(w)) {
            for (const QString &segment : segments->segments())
                add(where, segment);
        }
    }
    for (QAction *action : window.findChildren<QAction *>())
        add(u"QAction"_qs, action->text());
    return texts;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

    // The texts of a whole window (menus, the information sheet open) in `language`.
    QStringList textsIn(Translations::Language language, QSet<QString> &places)
    {
        Translations::install(language, u"ventoria"_qs);
        MainWindow window(new EstimateController(fixtureServices()));
        Application::installMenus(&window, [] {});
        window.resize(1280, 860);
        window.show();
        window.controller()->setSelectedCountry(CountryId::Italy);
        QApplication::processEvents();
        InfoSheetView sheet(&window);
        for (const Location &place : window.controller()->allLocations()) {
            places.insert(place.label);
            places.insert(place.region);
        }
        QStringList texts = windowTexts(window) + windowTexts(sheet);
        texts.append(u"about: "_qs + Application::aboutText());
        Translations::install(Translations::Language::Italian, u"ventoria"_qs);
        return texts;
    }

private Q_SLOTS:

    // Every catalogue holds every text of its sources, translated: lupdate run on the code
    // finds nothing new and leaves nothing unfinished.
    void catalogueIsComplete_data()
    {
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("window") << QStringLiteral(VENTORIA_WINDOW_TS)
                                << QStringLiteral(VENTORIA_WINDOW_FOLDERS).split(u',');
        QTest::newRow("estimator") << QStringLiteral(VENTORIA_ESTIMATE_TS)
                                   << QStringLiteral(VENTORIA_ESTIMATE_FOLDERS).split(u',');
    }

    void catalogueIsComplete()
    {
        QFETCH(QString, catalogue);
        QFETCH(QStringList, folders);
        QTemporaryDir dir;
        const QString copy = dir.filePath(u"check_en.ts"_qs);
        QVERIFY(QFile::copy(catalogue, copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QStringList arguments{u"-no-obsolete"_qs, u"-locations"_qs, u"none"_qs};
        for (const QString &folder : folders)
            arguments.append(QStringLiteral(VENTORIA_SOURCE_DIR) + u'/' + folder);
        arguments << u"-ts"_qs << copy;
        QProcess lupdate;
        lupdate.start(QStringLiteral(VENTORIA_LUPDATE), arguments);
        QVERIFY(lupdate.waitForFinished(120000));
        QCOMPARE(lupdate.exitCode(), 0);

        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QStringList untranslated;
        QString source;
        int messages = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"source") {
                source = xml.readElementText();
                ++messages;
            } else if (xml.name() == u"translation") {
                const bool unfinished = xml.attributes().hasAttribute(u"type"_qs);
                if (unfinished || xml.readElementText().isEmpty())
                    untranslated.append(source);
            }
        }
        QVERIFY(!xml.hasError());
        QVERIFY(messages > 15);
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(u" | "_qs)));
    }

    // Under the English catalogue no text of the window is still its Italian source, apart
    // from place names, units, numbers and brand names.
    void everyTextOfTheWindowIsInEnglish()
    {
        QSet<QString> places;
        const QStringList italian = textsIn(Translations::Language::Italian, places);
        const QStringList english = textsIn(Translations::Language::English, places);
        QCOMPARE(english.size(), italian.size());
        QStringList same;
        for (qsizetype i = 0; i < italian.size(); ++i) {
            const QString text = italian[i].section(u": "_qs, 1);
            if (italian[i] == english[i] && !needsNoTranslation(text, places))
                same.append(italian[i]);
        }
        QVERIFY2(same.isEmpty(), qPrintable(same.join(u" | "_qs)));
    }

    // The window's figures are grouped as the language groups them; the Italian keeps the
    // Italian "1.234".
    void numbersFollowTheLanguage()
    {
        Translations::install(Translations::Language::English, u"ventoria"_qs);
        Application english(fixtureServices());
        MainWindow *window = english.openWindow();
        window->controller()->setSelectedCountry(CountryId::Italy);
        const QString text = window->controller()->pvResultText();
        delete window;
        Translations::install(Translations::Language::Italian, u"ventoria"_qs);
        QVERIFY2(text.contains(QRegularExpression(u"\\d,\\d{3} kWh/year"_qs)), qPrintable(text));

        Application italian(fixtureServices());
        window = italian.openWindow();
        window->controller()->setSelectedCountry(CountryId::Italy);
        const QString source = window->controller()->pvResultText();
        delete window;
        QVERIFY2(source.contains(QRegularExpression(u"\\d\\.\\d{3} kWh/anno"_qs)),
                 qPrintable(source));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
