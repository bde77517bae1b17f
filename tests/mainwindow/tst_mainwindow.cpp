#include "controller/EstimateController.h"
#include "controller/PhysicalResultText.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "globe_maps/GlobeView.h"
#include "globe_maps/MapInputs.h"
#include "globe_maps/MapView.h"
#include "mainwindow/DetailsNotebookView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MapAreaView.h"
#include "mainwindow/PhysicalDetailsView.h"
#include "mainwindow/PhysicalResultCard.h"
#include "mainwindow/PhysicalSettingsPanel.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/SidebarView.h"
#include "mainwindow/WindowViewState.h"
#include "mainwindow/WrappingLabel.h"
#include "support/OfflineServices.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>

namespace {

const CountryId online = CountryId::Online;

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    EstimateController *m_controller = nullptr;

    void click(SegmentedControl *picker, int segment)
    {
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(segment).center());
    }

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<MainWindow>(new EstimateController(fixtureServices()));
        m_controller = m_window->controller();
        m_window->show();
    }

    void cleanup() { m_window.reset(); }

    void layout()
    {
        QSplitter *splitter = m_window->splitter();
        QCOMPARE(m_window->centralWidget(), splitter);
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(0), static_cast<QWidget *>(m_window->sidebar()));
        QVERIFY(splitter->widget(1)->isAncestorOf(m_window->mapArea()));
        QVERIFY(splitter->widget(1)->isAncestorOf(m_window->notebook()));
        QCOMPARE(m_window->mapArea()->picker()->segments(),
                 (QStringList{u"Mappa Regioni"_qs, u"Mappa Province"_qs, u"Mappa Vento"_qs}));
        QCOMPARE(m_window->detailsPicker()->segments(),
                 (QStringList{u"Analisi Impianto Eolico"_qs, u"Analisi Impianto Solare FV"_qs,
                              u"Stima Fisica"_qs}));
        // Map area above the details picker above the notebook.
        const auto top = [this](QWidget *w) { return w->mapTo(m_window.get(), QPoint()).y(); };
        QVERIFY(top(m_window->mapArea()) < top(m_window->detailsPicker()));
        QVERIFY(top(m_window->detailsPicker()) < top(m_window->notebook()));
        QVERIFY(m_window->mapArea()->findChild<QWidget *>(u"mapFrame"_qs)->height() >= 280);
    }

    void initializesOnEveryShowByTheProgram()
    {
        // Showing the window reads the table once the first frame, which shows none of it, is
        // painted.
        QVERIFY(m_controller->allLocations().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(!m_controller->allLocations().isEmpty());
        m_controller->setSelectedCountry(CountryId::Italy);
        const QStringList places = m_controller->filteredLocationNames();
        m_controller->setSelectedLocationLabel(places.at(2));

        // A restore by the window system keeps the chosen place...
        QShowEvent restored;
        QSpontaneKeyEvent::setSpontaneous(&restored);
        // Sending would mark the event as the program's own; notify keeps it spontaneous.
        QApplication::instance()->notify(m_window.get(), &restored);
        QCOMPARE(m_controller->selectedLocationLabel(), places.at(2));

        // ...while showing it again from the program loads the table afresh.
        m_window->hide();
        m_window->show();
        QCOMPARE(m_controller->selectedLocationLabel(), places.first());
    }

    void mapArea()
    {
        MapAreaView *area = m_window->mapArea();
        QVERIFY(area->globe());
        QVERIFY(!area->map());

        m_controller->setSelectedCountry(CountryId::Italy);
        QVERIFY(!area->globe());
        QVERIFY(area->map());
        QCOMPARE(area->map()->inputs().mapType, MapType::region);
        QCOMPARE(area->map()->inputs().geoData, m_controller->regionMapData());
        QVERIFY(area->map()->inputs().provinceWindMap.isEmpty());
        QCOMPARE(area->map()->inputs().targetLat, m_controller->targetLat());

        WindowViewState *state = m_window->viewState();
        click(area->picker(), 1);
        QCOMPARE(state->mapTab(), WindowViewState::MapTab::Provinces);
        QCOMPARE(area->map()->inputs().mapType, MapType::province);
        QCOMPARE(area->map()->inputs().geoData, m_controller->provinceMapData());
        QVERIFY(area->map()->inputs().provinceWindMap.isEmpty());

        click(area->picker(), 2);
        QCOMPARE(state->mapTab(), WindowViewState::MapTab::Wind);
        QCOMPARE(area->map()->inputs().mapType, MapType::wind);
        QCOMPARE(area->map()->inputs().geoData, m_controller->provinceMapData());
        QCOMPARE(area->map()->inputs().provinceWindMap, m_controller->provinceWindMap());
        QVERIFY(!m_controller->provinceWindMap().isEmpty());

        // The tab is the window's: set from outside, the picker and the map follow.
        state->setMapTab(WindowViewState::MapTab::Regions);
        QCOMPARE(area->map()->inputs().mapType, MapType::region);
        QCOMPARE(area->picker()->currentIndex(), 0);

        // Back online the globe comes back, turned to the window's centre of view, and its
        // turning is written back.
        m_controller->setSelectedCountry(online);
        QVERIFY(area->globe());
        QVERIFY(!area->map());
        QCOMPARE(area->globe()->centerLat(), state->globeCenterLatRad());
        area->globe()->setCenterLon(1.25);
        QCOMPARE(state->globeCenterLonRad(), 1.25);
        state->setGlobeCenterLatRad(0.5);
        QCOMPARE(area->globe()->centerLat(), 0.5);
    }

    // The globe turns to every place estimated at known coordinates, in radians, even one
    // it was turned away from.
    void globeFollowsThePlace()
    {
        WindowViewState *state = m_window->viewState();
        QCOMPARE(state->globeCenterLatRad(), 0.35);
        QCOMPARE(state->globeCenterLonRad(), 0.0);
        m_controller->setSelectedCountry(CountryId::Italy);
        m_controller->setSelectedLocationLabel(u"Roma (RM)"_qs);
        QCOMPARE(state->globeCenterLatRad(), 41.9 * 3.141592653589793 / 180);
        QCOMPARE(state->globeCenterLonRad(), 12.5 * 3.141592653589793 / 180);
        state->setGlobeCenterLatRad(-1.0);
        m_controller->calculate();
        QCOMPARE(state->globeCenterLatRad(), 41.9 * 3.141592653589793 / 180);
    }

    void freshMapOnEverySwitch()
    {
        m_controller->setSelectedCountry(CountryId::Italy);
        QPointer<MapView> regions = m_window->mapArea()->map();
        m_window->viewState()->setMapTab(WindowViewState::MapTab::Provinces);
        QVERIFY(!regions);
        QVERIFY(m_window->mapArea()->map());
    }

    void detailsPicker()
    {
        DetailsNotebookView *notebook = m_window->notebook();
        QCOMPARE(notebook->activeDetailsTab(), 0);
        click(m_window->detailsPicker(), 1);
        QCOMPARE(m_window->viewState()->detailsTab(), WindowViewState::DetailsTab::Solar);
        QVERIFY(!notebook->showsWindTab());

        m_controller->setSelectedCountry(CountryId::Italy);
        QCOMPARE(notebook->pvResultText(), m_controller->pvResultText());
        QCOMPARE(notebook->pvDetailsText(), m_controller->pvDetailsText());
        QCOMPARE(notebook->currentDistribution(), m_controller->currentDistribution());
        QCOMPARE(notebook->currentRoseData(), m_controller->currentRoseData());
        QCOMPARE(notebook->currentSolarData(), m_controller->currentSolarData());

        m_window->viewState()->setDetailsTab(WindowViewState::DetailsTab::Wind);
        QVERIFY(notebook->showsWindTab());
        QCOMPARE(m_window->detailsPicker()->currentIndex(), 0);
    }

    // The physical tab and the sidebar's card render the controller; the tab's settings write
    // to it, each change redrawn at once without rebuilding the control being edited.
    void physicalEstimate()
    {
        PhysicalData shipped{ResourceRoot(QStringLiteral(VENTORIA_SOURCE_DIR "/resources"))};
        // The shipped table's references, read before the test's own table could hand over its.
        shipped.stations();
        shipped.turbines();
        shipped.placeReferences();
        ControllerServices services = fixtureServices();
        services.physicalData = &shipped;
        MainWindow window(new EstimateController(services));
        window.resize(1280, 860);
        window.show();
        EstimateController *controller = window.controller();
        controller->setSelectedCountry(CountryId::Italy);
        controller->setSelectedLocationLabel(u"Roma (RM)"_qs);

        auto *card = window.findChild<PhysicalResultCard *>();
        QVERIFY(card && window.sidebar()->isAncestorOf(card));
        QCOMPARE(card->title()->text(), u"Stima Fisica"_qs);
        QCOMPARE(card->textBox()->text(), withUnitsKept(controller->physicalResultText() + u'\n' +
                                                        controller->economicsResultText()));
        QVERIFY(card->textBox()->text().startsWith(u"Eolico: "_qs));
        window.findChild<QPushButton *>(u"copyButton"_qs)->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), controller->copyText());
        QVERIFY(controller->copyText().endsWith(controller->physicalResultText() + u'\n' +
                                                controller->economicsResultText()));

        click(window.detailsPicker(), 2);
        QCOMPARE(window.viewState()->detailsTab(), WindowViewState::DetailsTab::Physical);
        DetailsNotebookView *notebook = window.notebook();
        QVERIFY(notebook->showsPhysicalTab());
        auto *panel = notebook->findChild<PhysicalSettingsPanel *>();
        auto *details = notebook->findChild<PhysicalDetailsView *>();
        QVERIFY(panel && details);
        QCOMPARE(details->curveChart()->data(), controller->physicalTurbineSite());
        QCOMPARE(details->methodLabel()->text(), PhysicalResultText::method());
        // The defaults, each shown as such.
        QCOMPARE(panel->turbinePicker()->currentText(), u"Predefinita per 2 kW"_qs);
        QCOMPARE(panel->turbinePicker()->count(), int(shipped.turbines().size()) + 1);
        QCOMPARE(panel->hubField()->value(), 15);
        QCOMPARE(panel->sitePicker()->currentText(), u"Campagna"_qs);
        // In the interface language's number format, as every decimal field.
        QCOMPARE(panel->weibullField()->text(), QLocale().toString(2.0, 'f', 1));
        QCOMPARE(panel->kWpField()->text(), u"come la turbina"_qs);
        QCOMPARE(panel->tiltField()->text(), u"ottimale"_qs);
        QCOMPARE(panel->azimuthField()->text(), u"verso l'equatore"_qs);

        // A step up the hub: the settings, the card and both charts follow at once.
        QTest::keyClick(panel->hubField(), Qt::Key_Up);
        QCOMPARE(controller->physicalSettings().hubHeightM, 16.0);
        QCOMPARE(controller->physicalEstimate()->wind.hubHeightM, 16.0);
        QVERIFY(controller->physicalResultText().contains(u"mozzo a 16 m"_qs));
        QCOMPARE(card->textBox()->text(), withUnitsKept(controller->physicalResultText() + u'\n' +
                                                        controller->economicsResultText()));
        QCOMPARE(details->curveChart()->data()->hubHeightM, 16.0);
        QCOMPARE(notebook->physicalDetails().monthlyEnergy->windKWh,
                 controller->physicalEstimate()->wind.monthlyKWh);
        QCOMPARE(notebook->findChild<PhysicalSettingsPanel *>(), panel);

        // Stepping off "ottimale" starts at the optimum, which the estimate then keeps.
        const double optimum = controller->physicalEstimate()->pv.tiltDeg;
        panel->tiltField()->stepUp();
        QCOMPARE(controller->physicalSettings().tiltDeg, std::optional<double>(optimum));
        panel->tiltField()->stepUp();
        QCOMPARE(controller->physicalEstimate()->pv.tiltDeg, optimum + 1.0);
        panel->azimuthField()->stepUp();
        QCOMPARE(controller->physicalSettings().azimuthDeg, std::optional<double>(0.0));
        panel->kWpField()->stepUp();
        QCOMPARE(controller->physicalSettings().pvKWp, std::optional<double>(2.0));
        panel->kWpField()->stepUp();
        QCOMPARE(controller->physicalEstimate()->pv.kWp, 2.5);
        QVERIFY(controller->physicalResultText().contains(u"· 2,5 kWp"_qs));
        panel->sitePicker()->setCurrentIndex(panel->sitePicker()->findText(u"Città"_qs));
        QCOMPARE(controller->physicalSettings().site, PhysicalWind::SiteType::Urban);
        QVERIFY(card->textBox()->text().contains(u"Attenzione: in città"_qs));
        // The Weibull shape: the estimate and the chart's distribution follow.
        QTest::keyClick(panel->weibullField(), Qt::Key_Up);
        QCOMPARE(controller->physicalSettings().weibullK, 2.1);
        QCOMPARE(controller->physicalEstimate()->wind.weibullK, 2.1);
        QCOMPARE(details->curveChart()->data()->weibullK, 2.1);
        panel->weibullField()->setValue(3.0);
        QTest::keyClick(panel->weibullField(), Qt::Key_Up);
        QCOMPARE(controller->physicalSettings().weibullK, 3.0);
        const int whisper = panel->turbinePicker()->findData(u"Whisper 500 (H175) (WPT 3000)"_qs);
        QVERIFY(whisper > 0);
        panel->turbinePicker()->setCurrentIndex(whisper);
        QCOMPARE(controller->physicalEstimate()->wind.turbine, u"Whisper 500 (H175) (WPT 3000)"_qs);
        QCOMPARE(details->curveChart()->data()->turbine.name, u"Whisper 500 (H175) (WPT 3000)"_qs);

        // One press brings every default back.
        panel->resetButton()->click();
        QCOMPARE(controller->physicalSettings(), PhysicalSettings{});
        QCOMPARE(panel->turbinePicker()->currentIndex(), 0);
        QCOMPARE(panel->tiltField()->text(), u"ottimale"_qs);
        QCOMPARE(panel->kWpField()->text(), u"come la turbina"_qs);
        QVERIFY(panel->problemLabel()->isHidden());
    }

    // "Potenza FV" and "Forma di Weibull" take "." and "," as the decimal mark in either language
    // and write the value back as the language writes it.
    void decimalFieldTakesBothMarks_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QString kWp = u"kWpSetting"_qs;
        const QString weibull = u"weibullSetting"_qs;
        QTest::newRow("kWp, Italian, point") << kWp << italian << u"4.5"_qs << 4.5 << u"4,5 kWp"_qs;
        QTest::newRow("kWp, Italian, comma") << kWp << italian << u"4,5"_qs << 4.5 << u"4,5 kWp"_qs;
        QTest::newRow("kWp, English, point") << kWp << english << u"4.5"_qs << 4.5 << u"4.5 kWp"_qs;
        QTest::newRow("kWp, English, comma") << kWp << english << u"4,5"_qs << 4.5 << u"4.5 kWp"_qs;
        QTest::newRow("Weibull, Italian, point")
            << weibull << italian << u"2.5"_qs << 2.5 << u"2,5"_qs;
        QTest::newRow("Weibull, English, comma")
            << weibull << english << u"2,5"_qs << 2.5 << u"2.5"_qs;
    }

    void decimalFieldTakesBothMarks()
    {
        QFETCH(QString, setting);
        QFETCH(QLocale, language);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QFETCH(QString, shown);
        const QLocale saved;
        QLocale::setDefault(language);
        MainWindow window(new EstimateController(fixtureServices()));
        window.resize(1280, 860);
        window.show();
        window.controller()->setSelectedCountry(CountryId::Italy);
        click(window.detailsPicker(), 2);
        auto *panel = window.notebook()->findChild<PhysicalSettingsPanel *>();
        QVERIFY(panel);
        auto *field = panel->findChild<QDoubleSpinBox *>(setting);
        QVERIFY(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        QLocale::setDefault(saved);
        const PhysicalSettings settings = window.controller()->physicalSettings();
        QCOMPARE(field == panel->kWpField() ? settings.pvKWp.value_or(0.0) : settings.weibullK,
                 value);
        QCOMPARE(field->text(), shown);
    }

    // A wheel turned over a field or picker that has not the focus scrolls the panel around
    // it and changes nothing; with the focus, the wheel steps the value.
    void wheelOnlyWhenFocused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("hub height") << u"hubSetting"_qs;
        QTest::newRow("site") << u"siteSetting"_qs;
        QTest::newRow("Weibull shape") << u"weibullSetting"_qs;
        QTest::newRow("place") << u"placePicker"_qs;
        QTest::newRow("country") << u"countryPicker"_qs;
    }

    void wheelOnlyWhenFocused()
    {
        QFETCH(QString, field);
        MainWindow window(new EstimateController(fixtureServices()));
        window.resize(1280, 860);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            QSKIP("the platform activates no window");
        EstimateController *controller = window.controller();
        controller->setSelectedCountry(CountryId::Italy);
        controller->setSelectedLocationLabel(u"Roma (RM)"_qs);
        click(window.detailsPicker(), 2);
        auto *target = window.findChild<QWidget *>(field);
        QVERIFY(target);
        window.sidebar()->setFocus();
        const auto state = [&] {
            return QStringList{QString::number(controller->physicalSettings().hubHeightM),
                               QString::number(int(controller->physicalSettings().site)),
                               QString::number(controller->physicalSettings().weibullK),
                               controller->selectedLocationLabel(),
                               QString::number(int(controller->selectedCountry()))};
        };
        const QStringList before = state();
        const auto turn = [target] {
            const QPointF at = QRectF(target->rect()).center();
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            QApplication::sendEvent(target, &wheel);
        };
        turn();
        QCOMPARE(state(), before);
        QVERIFY(!target->hasFocus());

        target->setFocus();
        QVERIFY(target->hasFocus());
        turn();
        QVERIFY(state() != before);
    }

    // While the globe is shown no map segment looks chosen; a country's map brings it back.
    void mapPickerFollowsWhatIsShown()
    {
        m_window->viewState()->setMapTab(WindowViewState::MapTab::Provinces);
        m_controller->setSelectedCountry(CountryId::Online);
        QCOMPARE(m_window->mapArea()->picker()->currentIndex(), -1);
        m_controller->setSelectedCountry(CountryId::Italy);
        QCOMPARE(m_window->mapArea()->picker()->currentIndex(), 1);
    }

    void mapTabCommands_data()
    {
        using MapTab = WindowViewState::MapTab;
        QTest::addColumn<int>("tab");
        QTest::addColumn<MapTab>("shown");
        QTest::newRow("regions") << 0 << MapTab::Regions;
        QTest::newRow("provinces") << 1 << MapTab::Provinces;
        QTest::newRow("wind") << 2 << MapTab::Wind;
        QTest::newRow("no such tab") << 3 << MapTab::Provinces;
    }

    void mapTabCommands()
    {
        QFETCH(int, tab);
        QFETCH(WindowViewState::MapTab, shown);
        m_window->viewState()->setMapTab(WindowViewState::MapTab::Provinces);
        m_window->showMapTab(tab);
        QCOMPARE(m_window->viewState()->mapTab(), shown);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
