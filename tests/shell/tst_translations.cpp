#include "controller/EstimateController.h"
#include "controller/ResultTexts.h"
#include "datafiles/ResourceRoot.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/WindowViewState.h"
#include "report/ReportModel.h"
#include "report/ReportPainter.h"
#include "shell/Application.h"
#include "shell/InfoSheetView.h"
#include "support/OfflineServices.h"
#include "support/ShippedPhysicalData.h"
#include "translations/Translations.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// Texts that are the same in both languages: brand and service names, units, the compass.
const QStringList sameInBothLanguages{
    u"ORVANE WIND & SOLAR"_qs, u"&File"_qs,      u"&Privacy && Info"_qs,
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

// Notes every text looked up in the catalogues and answers none, so that the catalogues after
// it answer as before.
class LookupRecorder : public QTranslator
{
public:
    struct Lookup
    {
        QByteArray context;
        QByteArray source;
        QByteArray disambiguation;
        friend bool operator==(const Lookup &, const Lookup &) = default;
    };

    QString translate(const char *context, const char *source, const char *disambiguation,
                      int) const override
    {
        const Lookup lookup{context, source, disambiguation};
        if (!lookups.contains(lookup))
            lookups.append(lookup);
        return QString();
    }
    bool isEmpty() const override { return false; }

    mutable QList<Lookup> lookups;
};

// Texts the English writes as the Italian does: month and compass abbreviations, units and
// numbers with their units.
const QStringList sameWords{
    u"Feb"_qs, u"Mar"_qs,        u"Apr"_qs,        u"Nov"_qs,          u"N"_qs,
    u"S"_qs,   u"E"_qs,          u"NE"_qs,         u"SE"_qs,           u"SW"_qs,
    u"W"_qs,   u"NW"_qs,         u"kW"_qs,         u"m/s"_qs,          u"°"_qs,
    u" m"_qs,  u"%1 (%2 kW)"_qs, u"%1 kW × %2"_qs, u"%1 kW: %2 kWh"_qs};

} // namespace

Q_DECLARE_METATYPE(Translations::Language)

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

    // Every text the English window and its report look up while they are used (every tab,
    // the charts painted, the sheet, the report's pages) has an English translation: a text
    // that the catalogue's extraction does not see fails here even where no widget holds it.
    void everyTextLookedUpIsTranslated()
    {

        Translations::install(Translations::Language::English, u"ventoria"_qs);
        QTranslator english;
        QVERIFY(english.load(u"ventoria_en"_qs, u":/i18n"_qs));
        LookupRecorder recorder;
        QCoreApplication::installTranslator(&recorder);
        {
            Application app(withShippedPhysicalData(fixtureServices()));
            MainWindow *window = app.openWindow();
            window->resize(1280, 860);
            EstimateController *controller = window->controller();
            window->grab();
            controller->setSelectedCountry(CountryId::Italy);
            controller->setSelectedLocationLabel(u"Roma (RM)"_qs);
            for (int tab = 0; tab < 3; ++tab) {
                window->viewState()->setMapTab(WindowViewState::MapTab(tab));
                for (int details = 0; details < 3; ++details) {
                    window->viewState()->setDetailsTab(WindowViewState::DetailsTab(details));
                    QApplication::processEvents();
                    window->grab();
                }
            }
            const std::optional<ReportModel> model =
                ReportModel::from(*controller, QDate(2025, 3, 14));
            QVERIFY(model);
            QBuffer pdf;
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            QVERIFY(ReportPainter(*model).writePdf(pdf));
            for (const QString &quantity : {u"abc"_qs, u"0"_qs})
                controller->setQuantityString(quantity);
            controller->choosePoint(0.0, -30.0, ResultTexts::pointLabel(0.0, -30.0));
            window->grab();
            {
                InfoSheetView sheet(window);
                sheet.grab();
            }
            Application::aboutText();
            delete window;
        }
        QCoreApplication::removeTranslator(&recorder);
        Translations::install(Translations::Language::Italian, u"ventoria"_qs);

        static const QRegularExpression qtContext(u"^Q[A-Z]"_qs);
        QStringList missing;
        for (const LookupRecorder::Lookup &lookup : std::as_const(recorder.lookups)) {
            const QString context = QString::fromUtf8(lookup.context);
            if (qtContext.match(context).hasMatch())
                continue; // Qt's own texts, from Qt's catalogues
            const QString source = QString::fromUtf8(lookup.source);
            const QString translation = english.translate(
                lookup.context.constData(), lookup.source.constData(),
                lookup.disambiguation.isEmpty() ? nullptr : lookup.disambiguation.constData());
            const bool same = translation == source && !sameWords.contains(source) &&
                              !needsNoTranslation(source, {});
            if (translation.isEmpty() || same)
                missing.append(context + u": "_qs + source);
        }
        QVERIFY(recorder.lookups.size() > 50);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u" | "_qs)));
    }

    // Qt's own dialogs and buttons speak the window's language.
    void qtDialogsFollowTheLanguage_data()
    {
        QTest::addColumn<Translations::Language>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("lookIn");
        QTest::newRow("Italian") << Translations::Language::Italian << u"Annulla"_qs
                                 << u"Cerca in:"_qs;
        QTest::newRow("English") << Translations::Language::English << u"Cancel"_qs
                                 << u"Look in:"_qs;
    }

    void qtDialogsFollowTheLanguage()
    {
        QFETCH(Translations::Language, language);
        QFETCH(QString, cancel);
        QFETCH(QString, lookIn);
        Translations::install(language, u"ventoria"_qs, Translations::QtTexts::Load);
        QVERIFY(Translations::qtCatalogueInstalled() ==
                (language != Translations::Language::English));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QString cancelText = buttons.button(QDialogButtonBox::Cancel)->text();
        QFileDialog chooser;
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        QStringList labels;
        for (const QLabel *label : chooser.findChildren<QLabel *>())
            labels.append(label->text());
        Translations::install(Translations::Language::Italian, u"ventoria"_qs);
        QCOMPARE(cancelText.remove(u'&'), cancel);
        QVERIFY2(labels.contains(lookIn), qPrintable(labels.join(u" | "_qs)));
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
