// A whole session of the application without a display: the window and its controller, every
// country offline, then an online search and a globe tap against the servers named on the
// command line. Run by tst_no_disk_writes in fresh home and temporary folders.
//   no_disk_writes_session WEATHER_URL GEOCODER_URL CERTIFICATE_PEM
#include "controller/EstimateController.h"
#include "datafiles/OfflineDataStore.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowViewState.h"
#include "online/http/HttpSession.h"
#include "online/meteoblue/MeteoblueClient.h"
#include "online/nominatim/NominatimGeocoder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int fail(const char *what)
{
    std::fprintf(stderr, "session failed: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return fail("usage: no_disk_writes_session WEATHER_URL GEOCODER_URL CERTIFICATE_PEM");
    QFile pem(arguments[3]);
    if (!pem.open(QIODevice::ReadOnly))
        return fail("cannot read the certificate");
    const QList<QSslCertificate> trusted = QSslCertificate::fromData(pem.readAll());
    MeteoblueSettings weather = MeteoblueSettings::defaults();
    weather.baseUrl = QUrl(arguments[1]);
    weather.extraTrustedCertificates = trusted;
    NominatimSettings reverse = NominatimSettings::defaults();
    reverse.baseUrl = QUrl(arguments[2]);
    reverse.extraTrustedCertificates = trusted;
    HttpSession session;
    MeteoblueClient climate(session, weather);
    NominatimGeocoder geocoder(session, reverse);
    OfflineDataStore offlineData;

    // The window owns its controller.
    MainWindow window(new EstimateController({&offlineData, &climate, &geocoder}));
    EstimateController &view = *window.controller();
    window.resize(1200, 800);
    window.show();
    view.loadPlaceTable();
    const auto settled = [&view] { return view.runningTaskCount() == 0; };
    if (!waitUntil(settled))
        return fail("start-up did not settle");

    // Offline: every country, every map, a second size and quantity, the clipboard.
    for (const Country &country : CountryCatalogue::all()) {
        view.setSelectedCountry(country.id);
        for (int tab = 0; tab < 3; ++tab) {
            window.viewState()->setMapTab(WindowViewState::MapTab(tab));
            window.grab();
        }
        if (!waitUntil(settled))
            return fail("a change of country did not settle");
    }
    view.setSelectedCountry(CountryId::Italy);
    view.setSelectedTurbineKW(3);
    view.setQuantityString(u"2"_qs);
    if (!view.resultText().contains(u"kWh/anno"_qs))
        return fail("no offline estimate");
    if (auto *copy = window.findChild<QPushButton *>(u"copyButton"_qs))
        copy->click();
    else
        return fail("no copy button");
    for (int tab = 0; tab < 3; ++tab) {
        window.viewState()->setDetailsTab(WindowViewState::DetailsTab(tab));
        window.grab();
    }

    // Online: a typed search, then a tap on the globe.
    view.setSelectedCountry(CountryId::Online);
    view.setSearchText(u"Roma"_qs);
    view.performOnlineSearch();
    if (!waitUntil(settled) || !view.detailsText().contains(u"Meteoblue Online"_qs))
        return fail("no online estimate after the search");
    window.grab();
    view.onGlobeTapped(44.49, 11.34);
    if (!waitUntil([&] { return view.searchText() == u"Bologna"_qs && settled(); }))
        return fail("the globe tap found no place");
    if (!view.detailsText().contains(u"Meteoblue Online"_qs))
        return fail("no online estimate after the globe tap");
    window.grab();

    std::printf("session complete\n");
    return 0;
}
