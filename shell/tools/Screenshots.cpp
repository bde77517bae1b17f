// Builds the real main window, chooses a country and a place the way a user does, and saves
// screenshots of the globe, the wind, the solar and the physical estimate's tab, the tab's money
// inputs and turbine comparison, the sidebar's physical estimate card and the information sheet:
//   orvane-ventoria-screenshots [--dark] [--lang en] OUTDIR [COUNTRY] [PLACE]
// Run it on the offscreen platform; QT_SCALE_FACTOR=2 gives the 200 % pictures, --dark draws
// them with a dark palette (file names ending in "-dark"), --lang en in English (file names
// ending in "-en"; COUNTRY is then the English name, "Italy").

#include "controller/EstimateController.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MapAreaView.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/WindowViewState.h"
#include "shell/Application.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPalette>

#include <cstdio>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

bool choose(QComboBox *picker, const QString &text)
{
    const int index = picker->findText(text, Qt::MatchStartsWith);
    if (index < 0)
        return false;
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
    settle();
    return true;
}

void clickSegment(SegmentedControl *picker, int segment)
{
    const QPointF at = picker->segmentRect(segment).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, picker->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(picker, &event);
    }
    settle();
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor text(0xec, 0xec, 0xee);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3c));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, QColor(0x48, 0x48, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x42));
    p.setColor(QPalette::Mid, QColor(0x5a, 0x5a, 0x5e));
    p.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    p.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

bool save(QWidget *window, const QString &path)
{
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvane Ventoria"_qs);
    QStringList args = QApplication::arguments().mid(1);
    const bool dark = args.removeAll(u"--dark"_qs) > 0;
    const std::optional<QString> code = Translations::takeLanguageArgument(args);
    const Translations::Language language = Translations::languageForCode(code.value_or(u"it"_qs))
                                                .value_or(Translations::Language::Italian);
    Translations::install(language, u"ventoria"_qs, Translations::QtTexts::Load);
    const bool english = language == Translations::Language::English;
    if (args.isEmpty()) {
        std::fputs(
            "usage: orvane-ventoria-screenshots [--dark] [--lang en] OUTDIR [COUNTRY] [PLACE]\n",
            stderr);
        return 2;
    }
    const QString outDir = args.value(0);
    const QString country = args.value(1, english ? u"Italy"_qs : u"Italia"_qs);
    const QString place = args.value(2, u"Milano"_qs);
    QDir().mkpath(outDir);
    QString suffix = dark ? u"-dark"_qs : QString();
    if (english)
        suffix += u"-en"_qs;
    if (QApplication::primaryScreen() && QApplication::primaryScreen()->devicePixelRatio() > 1.0)
        suffix += u"@2x"_qs;
    if (dark)
        QApplication::setPalette(darkPalette());

    Application application(Application::defaultServices());
    MainWindow *window = application.openWindow();
    window->resize(1280, 860);
    settle();
    bool ok = save(window, outDir + u"/globe"_qs + suffix + u".png"_qs);

    auto *countries = window->findChild<QComboBox *>(u"countryPicker"_qs);
    auto *places = window->findChild<QComboBox *>(u"placePicker"_qs);
    if (!countries || !places || !choose(countries, country) || !choose(places, place)) {
        std::fprintf(stderr, "cannot choose %s, %s\n", qPrintable(country), qPrintable(place));
        return 1;
    }
    ok = save(window, outDir + u"/wind"_qs + suffix + u".png"_qs) && ok;
    clickSegment(window->detailsPicker(), 1);
    ok = save(window, outDir + u"/solar"_qs + suffix + u".png"_qs) && ok;
    clickSegment(window->mapArea()->picker(), 2);
    ok = save(window, outDir + u"/windmap"_qs + suffix + u".png"_qs) && ok;
    clickSegment(window->mapArea()->picker(), 0);
    clickSegment(window->detailsPicker(), 2);
    ok = save(window, outDir + u"/physical"_qs + suffix + u".png"_qs) && ok;
    if (QWidget *decision = window->findChild<QWidget *>(u"decisionRow"_qs))
        ok = save(decision, outDir + u"/economics"_qs + suffix + u".png"_qs) && ok;
    else
        ok = false;
    if (QWidget *card = window->findChild<QWidget *>(u"physicalResultCard"_qs))
        ok = save(card, outDir + u"/physical-card"_qs + suffix + u".png"_qs) && ok;
    else
        ok = false;

    window->viewState()->setShowInfoSheet(true);
    settle();
    if (QWidget *sheet = window->findChild<QDialog *>())
        ok = save(sheet, outDir + u"/info"_qs + suffix + u".png"_qs) && ok;
    return ok ? 0 : 1;
}
