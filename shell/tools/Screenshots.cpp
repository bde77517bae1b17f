// Builds the real main window, chooses a country and a place the way a user does, and saves
// screenshots of the globe, the wind and the solar tab and the information sheet:
//   orvane-ventoria-screenshots OUTDIR [COUNTRY] [PLACE]
// Run it on the offscreen platform; QT_SCALE_FACTOR=2 gives the 200 % pictures.

#include "mainwindow/ContentView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SegmentedControl.h"
#include "shell/Orvane_VentoriaApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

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
    if (argc < 2) {
        std::fputs("usage: orvane-ventoria-screenshots OUTDIR [COUNTRY] [PLACE]\n", stderr);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString country = argc > 2 ? QString::fromLocal8Bit(argv[2]) : u"Italia"_qs;
    const QString place = argc > 3 ? QString::fromLocal8Bit(argv[3]) : u"Milano"_qs;
    QDir().mkpath(outDir);
    const QString suffix =
        QApplication::primaryScreen() && QApplication::primaryScreen()->devicePixelRatio() > 1.0
            ? u"@2x"_qs
            : QString();

    Orvane_VentoriaApp application;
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

    window->controller()->setShowInfoSheet(true);
    settle();
    if (QWidget *sheet = window->findChild<QDialog *>())
        ok = save(sheet, outDir + u"/info"_qs + suffix + u".png"_qs) && ok;
    return ok ? 0 : 1;
}
