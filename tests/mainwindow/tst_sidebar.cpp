#include "controller/EstimateController.h"
#include "datafiles/ResourceRoot.h"
#include "mainwindow/LogoView.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/SidebarView.h"
#include "mainwindow/Symbols.h"
#include "mainwindow/WrappingLabel.h"
#include "style/Theme.h"
#include "support/OfflineServices.h"
#include "support/WidgetLookup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString online = u"Altre località online"_qs;

// The controller's fixture table with a flag image for Italy only, so that a country with and
// one without a flag can be told apart.
class ResourceFolder
{
public:
    ResourceFolder()
    {
        const QDir source(QStringLiteral(VENTORIA_TEST_DATA_DIR));
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), m_dir.filePath(name));
        QImage flag(24, 16, QImage::Format_RGB32);
        flag.fill(Qt::darkGreen);
        flag.save(m_dir.filePath(u"flag_it.png"_qs));
    }

    ResourceRoot root() const { return ResourceRoot(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

// Chooses an entry of a pop-up picker the way a keyboard user does.
void choose(QComboBox *picker, const QString &text)
{
    const int target = picker->findText(text, Qt::MatchExactly);
    QVERIFY2(target >= 0, qPrintable(text));
    picker->setFocus();
    while (picker->currentIndex() < target)
        QTest::keyClick(picker, Qt::Key_Down);
    while (picker->currentIndex() > target)
        QTest::keyClick(picker, Qt::Key_Up);
}

QStringList itemsOf(QComboBox *picker)
{
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items.append(picker->itemText(i));
    return items;
}

} // namespace

class TestSidebar : public QObject
{
    Q_OBJECT

    std::unique_ptr<ResourceFolder> m_resources;
    std::unique_ptr<EstimateController> m_controller;
    std::unique_ptr<SidebarView> m_sidebar;

private Q_SLOTS:
    void init()
    {
        m_resources = std::make_unique<ResourceFolder>();
        m_controller = std::make_unique<EstimateController>(offlineServices(m_resources->root()));
        m_sidebar = std::make_unique<SidebarView>(m_controller.get());
        m_sidebar->resize(340, 900);
        m_sidebar->setFooterText(u"© Esempio"_qs);
        m_sidebar->show();
        m_controller->loadPlaceTable();
    }

    void cleanup()
    {
        m_sidebar.reset();
        m_controller.reset();
        m_resources.reset();
    }

    void itemsInOrder()
    {
        // Every caption and title once, top to bottom in the order of the window.
        const QStringList order{u"ORVANE WIND & SOLAR"_qs,
                                u"Calcolo Produzione Annua"_qs,
                                u"Nazione"_qs,
                                u"Sorgente Dati"_qs,
                                u"Tipo Turbina"_qs,
                                u"Quantità Turbine"_qs,
                                u"Cerca Località"_qs,
                                u"Località Selezionata"_qs,
                                u"Risultato Calcolo"_qs,
                                u"Stima Solare FTV"_qs};
        int previousY = -1;
        for (const QString &text : order) {
            QList<QLabel *> matches;
            for (QLabel *label : m_sidebar->findChildren<QLabel *>()) {
                if (label->text() == text)
                    matches.append(label);
            }
            QVERIFY2(matches.size() == 1, qPrintable(text));
            const int y = matches.first()->mapTo(m_sidebar->widget(), QPoint(0, 0)).y();
            QVERIFY2(y >= previousY, qPrintable(text));
            previousY = y;
        }
        // The footer stands below the scrolled controls, with the action buttons.
        auto *footer = child<QLabel>(*m_sidebar, "footer");
        QCOMPARE(footer->text(), u"© Esempio"_qs);
        QVERIFY(footer->mapTo(m_sidebar.get(), QPoint(0, 0)).y() >=
                m_sidebar->viewport()->geometry().bottom());

        QCOMPARE(itemsOf(child<QComboBox>(*m_sidebar, "countryPicker")),
                 (QStringList{u"Altre località online"_qs, u"Italia"_qs, u"San Marino"_qs,
                              u"Città del Vaticano"_qs}));
        QCOMPARE(child<QPushButton>(*m_sidebar, "offlineToggle")->text(), u"Offline (Stime)"_qs);
        QCOMPARE(child<QPushButton>(*m_sidebar, "onlineToggle")->text(), u"Online (Meteoblue)"_qs);
        QCOMPARE(child<SegmentedControl>(*m_sidebar, "turbinePicker")->segments(),
                 (QStringList{u"1 kW"_qs, u"2 kW"_qs, u"3 kW"_qs}));
        QCOMPARE(child<QLineEdit>(*m_sidebar, "quantityField")->placeholderText(), u"Quantità"_qs);
        QCOMPARE(child<QLineEdit>(*m_sidebar, "searchField")->placeholderText(),
                 u"Digita comune o città..."_qs);
        QCOMPARE(child<QPushButton>(*m_sidebar, "searchButton")->text(),
                 u"Cerca Online su Meteoblue"_qs);
        QCOMPARE(child<QPushButton>(*m_sidebar, "copyButton")->text(), u"Copia Risultato"_qs);
        QCOMPARE(child<QPushButton>(*m_sidebar, "calculateButton")->text(), u"Calcola"_qs);
        QVERIFY(child<QPushButton>(*m_sidebar, "infoButton")->text().isEmpty());
        QVERIFY(!child<QPushButton>(*m_sidebar, "infoButton")->icon().isNull());
    }

    void startUp()
    {
        // The online entry: search button, an empty place menu, the message in the green box,
        // an empty yellow box, no flag.
        QCOMPARE(child<QComboBox>(*m_sidebar, "countryPicker")->currentText(), online);
        QVERIFY(child<QPushButton>(*m_sidebar, "searchButton")->isVisible());
        QCOMPARE(child<QComboBox>(*m_sidebar, "placePicker")->count(), 0);
        QCOMPARE(child<QLabel>(*m_sidebar, "resultBox")->text(),
                 u"Seleziona una località valida."_qs);
        QVERIFY(child<QLabel>(*m_sidebar, "pvResultBox")->isVisible());
        QCOMPARE(child<QLabel>(*m_sidebar, "pvResultBox")->text(), QString());
        QVERIFY(!child<QWidget>(*m_sidebar, "flag")->isVisible());
        QVERIFY(!child<QWidget>(*m_sidebar, "progressRow")->isVisible());
        QCOMPARE(child<QLineEdit>(*m_sidebar, "quantityField")->text(), u"1"_qs);
        QCOMPARE(child<SegmentedControl>(*m_sidebar, "turbinePicker")->currentIndex(), 1);
    }

    void choosingCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("searchButton");
        QTest::addColumn<bool>("flag");
        QTest::newRow("Italia") << u"Italia"_qs << false << true;
        QTest::newRow("San Marino, no flag image") << u"San Marino"_qs << false << false;
        QTest::newRow("back online") << online << true << false;
    }

    void choosingCountry()
    {
        QFETCH(QString, country);
        QFETCH(bool, searchButton);
        QFETCH(bool, flag);
        auto *countryPicker = child<QComboBox>(*m_sidebar, "countryPicker");
        if (country == online)
            choose(countryPicker, u"Italia"_qs);
        choose(countryPicker, country);

        QCOMPARE(m_controller->selectedCountry(), CountryCatalogue::idNamed(country));
        QCOMPARE(child<QPushButton>(*m_sidebar, "searchButton")->isVisible(), searchButton);
        QCOMPARE(child<QWidget>(*m_sidebar, "flag")->isVisible(), flag);
        auto *placePicker = child<QComboBox>(*m_sidebar, "placePicker");
        QCOMPARE(itemsOf(placePicker), m_controller->filteredLocationNames());
        QVERIFY(!m_controller->filteredLocationNames().isEmpty());
        QCOMPARE(placePicker->currentText(), m_controller->selectedLocationLabel());
        QCOMPARE(child<QLabel>(*m_sidebar, "resultBox")->text(),
                 withUnitsKept(m_controller->resultText()));
        QCOMPARE(child<QLabel>(*m_sidebar, "pvResultBox")->text(),
                 withUnitsKept(m_controller->pvResultText()));
    }

    void choosingPlaceAndFilter()
    {
        choose(child<QComboBox>(*m_sidebar, "countryPicker"), u"Italia"_qs);
        auto *placePicker = child<QComboBox>(*m_sidebar, "placePicker");
        choose(placePicker, u"Roma (RM)"_qs);
        QCOMPARE(m_controller->selectedLocationLabel(), u"Roma (RM)"_qs);
        QVERIFY(m_controller->resultText().contains(u"kWh"_qs));
        QCOMPARE(child<QLabel>(*m_sidebar, "resultBox")->text(),
                 withUnitsKept(m_controller->resultText()));
        QCOMPARE(child<QLabel>(*m_sidebar, "detailsText")->text(),
                 withUnitsKept(m_controller->detailsText()));

        auto *search = child<QLineEdit>(*m_sidebar, "searchField");
        QTest::keyClicks(search, u"tivo"_qs);
        QCOMPARE(m_controller->searchText(), u"tivo"_qs);
        QCOMPARE(itemsOf(placePicker), m_controller->filteredLocationNames());
        QCOMPARE(itemsOf(placePicker), QStringList{u"Tivoli (RM)"_qs});
        QCOMPARE(placePicker->currentText(), u"Tivoli (RM)"_qs);

        // A text written by the controller shows in the field.
        m_controller->setSearchText(u"Roma"_qs);
        QCOMPARE(search->text(), u"Roma"_qs);
    }

    void turbineAndQuantity()
    {
        choose(child<QComboBox>(*m_sidebar, "countryPicker"), u"Italia"_qs);
        auto *turbine = child<SegmentedControl>(*m_sidebar, "turbinePicker");
        QTest::mouseClick(turbine, Qt::LeftButton, {}, turbine->segmentRect(2).center());
        QCOMPARE(m_controller->selectedTurbineKW(), 3);
        QTest::mouseClick(turbine, Qt::LeftButton, {}, turbine->segmentRect(0).center());
        QCOMPARE(m_controller->selectedTurbineKW(), 1);
        m_controller->setSelectedTurbineKW(2);
        QCOMPARE(turbine->currentIndex(), 1);

        auto *quantity = child<QLineEdit>(*m_sidebar, "quantityField");
        const QString forOne = m_controller->resultText();
        quantity->selectAll();
        QTest::keyClicks(quantity, u"4"_qs);
        QCOMPARE(m_controller->quantityString(), u"4"_qs);
        QVERIFY(m_controller->resultText() != forOne);
        QTest::keyClick(quantity, Qt::Key_Backspace);
        QCOMPARE(m_controller->quantityString(), QString());
        QCOMPARE(m_controller->resultText(), forOne);
        QTest::keyClicks(quantity, u"0"_qs);
        QCOMPARE(child<QLabel>(*m_sidebar, "resultBox")->text(),
                 u"Inserisci una quantità valida."_qs);
        m_controller->setQuantityString(u"7"_qs);
        QCOMPARE(quantity->text(), u"7"_qs);
    }

    void dataSourceToggles_data()
    {
        QTest::addColumn<bool>("startOnline");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("online");
        QTest::newRow("offline on, click offline") << false << u"offlineToggle"_qs << false;
        QTest::newRow("offline on, click online") << false << u"onlineToggle"_qs << true;
        QTest::newRow("online on, click online") << true << u"onlineToggle"_qs << true;
        QTest::newRow("online on, click offline") << true << u"offlineToggle"_qs << false;
    }

    void dataSourceToggles()
    {
        QFETCH(bool, startOnline);
        QFETCH(QString, clicked);
        QFETCH(bool, online);
        choose(child<QComboBox>(*m_sidebar, "countryPicker"), u"Italia"_qs);
        m_controller->setIsOnlineMode(startOnline);
        const QString resultBefore = m_controller->resultText();

        auto *offline = child<QPushButton>(*m_sidebar, "offlineToggle");
        auto *onlineToggle = child<QPushButton>(*m_sidebar, "onlineToggle");
        QTest::mouseClick(clicked == u"offlineToggle"_qs ? offline : onlineToggle, Qt::LeftButton);

        QCOMPARE(m_controller->isOnlineMode(), online);
        QCOMPARE(offline->isChecked(), !online);
        QCOMPARE(onlineToggle->isChecked(), online);
        // An offline place gives the same estimate from either source.
        QCOMPARE(m_controller->resultText(), resultBefore);
    }

    void longPlaceIsElided()
    {
        // Records the text the style is asked to draw in the place picker's field.
        class LabelRecorder : public QProxyStyle
        {
        public:
            void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const override
            {
                if (element == CE_ComboBoxLabel) {
                    if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option))
                        drawnText = combo->currentText;
                }
                QProxyStyle::drawControl(element, option, painter, widget);
            }
            mutable QString drawnText;
        };
        LabelRecorder recorder;
        auto *placePicker = child<QComboBox>(*m_sidebar, "placePicker");
        placePicker->setStyle(&recorder);
        const auto restoreStyle = qScopeGuard([placePicker] { placePicker->setStyle(nullptr); });
        auto *countryPicker = child<QComboBox>(*m_sidebar, "countryPicker");
        choose(countryPicker, u"Italia"_qs);
        choose(countryPicker, online);
        const QString placeholder = m_controller->filteredLocationNames().value(0);
        QCOMPARE(placePicker->currentText(), placeholder);

        placePicker->grab();
        QVERIFY(recorder.drawnText.endsWith(QChar(0x2026)));
        QVERIFY(placeholder.startsWith(recorder.drawnText.chopped(1)));
        QStyleOptionComboBox option;
        option.initFrom(placePicker);
        const QRect field = recorder.subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, placePicker);
        QVERIFY(placePicker->fontMetrics().horizontalAdvance(recorder.drawnText) <= field.width());
    }

    void buttons()
    {
        QSignalSpy info(m_sidebar.get(), &SidebarView::infoRequested);
        QTest::mouseClick(child<QPushButton>(*m_sidebar, "infoButton"), Qt::LeftButton);
        QCOMPARE(info.size(), 1);

        choose(child<QComboBox>(*m_sidebar, "countryPicker"), u"Italia"_qs);
        // A calculation places the estimate (and points the globe) at the place again.
        QSignalSpy placed(m_controller.get(), &EstimateController::targetPlaced);
        QTest::mouseClick(child<QPushButton>(*m_sidebar, "calculateButton"), Qt::LeftButton);
        QCOMPARE(placed.size(), 1);
    }

    void followsThePalette()
    {
        auto *title = child<QLabel>(*m_sidebar, "appTitle");
        QCOMPARE(title->palette().color(QPalette::WindowText),
                 Theme::color(Theme::ColorName::GreenText));
        const QPalette light = QApplication::palette();
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);
        QVERIFY(Theme::isDarkPalette());
        // The widgets hear of the change through the event loop.
        QTRY_COMPARE(title->palette().color(QPalette::WindowText),
                     Theme::color(Theme::ColorName::GreenText));
        QApplication::setPalette(light);
        QTRY_COMPARE(title->palette().color(QPalette::WindowText),
                     Theme::color(Theme::ColorName::GreenText));
    }

    // The result boxes keep their tinted fill as an image: the tint alone, over whatever
    // window colour the palette has.
    void resultBoxTintOverTheWindow()
    {
        auto *box = child<QLabel>(*m_sidebar, "resultBox");
        const auto tintShown = [box] {
            const QImage image = box->grab().toImage();
            const QColor tint = Theme::color(Theme::ColorName::Green, Theme::cardTintOpacity);
            const QColor window = box->palette().color(QPalette::Window);
            const auto near = [&](int shown, qreal top, qreal bottom) {
                const qreal a = tint.alphaF();
                return std::abs(shown - (top * a + bottom * (1 - a)) * 255) <= 2.5;
            };
            // Inside the rounded corner, clear of the text's margins.
            const QColor shown = image.pixelColor(image.width() - 3, 3);
            return near(shown.red(), tint.redF(), window.redF()) &&
                   near(shown.green(), tint.greenF(), window.greenF()) &&
                   near(shown.blue(), tint.blueF(), window.blueF());
        };
        QVERIFY(tintShown());
        const QPalette light = QApplication::palette();
        const auto restore = qScopeGuard([&] { QApplication::setPalette(light); });
        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);
        QVERIFY(Theme::isDarkPalette());
        QVERIFY(tintShown());
    }

    void symbolsDrawnAtEveryScale_data()
    {
        QTest::addColumn<int>("symbol");
        QTest::newRow("wind.snow") << int(Symbols::Symbol::WindSnow);
        QTest::newRow("magnifyingglass") << int(Symbols::Symbol::MagnifyingGlass);
        QTest::newRow("doc.on.doc") << int(Symbols::Symbol::DocOnDoc);
        QTest::newRow("equal.circle") << int(Symbols::Symbol::EqualCircle);
        QTest::newRow("info.circle") << int(Symbols::Symbol::InfoCircle);
    }

    void symbolsDrawnAtEveryScale()
    {
        // A high-density screen gets a pixmap drawn at its own resolution, not an enlarged one.
        QFETCH(int, symbol);
        const QIcon icon = Symbols::icon(Symbols::Symbol(symbol), Qt::black);
        for (qreal scale : {1.0, 2.0}) {
            const QPixmap pixmap = icon.pixmap(QSize(16, 16), scale);
            QCOMPARE(pixmap.size(), QSize(16, 16) * scale);
            QCOMPARE(pixmap.devicePixelRatio(), scale);
            const QImage image = pixmap.toImage();
            int inked = 0;
            int partial = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const int alpha = image.pixelColor(x, y).alpha();
                    inked += alpha > 200;
                    partial += alpha > 0 && alpha <= 200;
                }
            }
            QVERIFY2(inked > 4 * scale * scale, qPrintable(QString::number(scale)));
            // Antialiased edges, but mostly crisp strokes.
            QVERIFY(partial < image.width() * image.height() / 2);
        }
    }

    void logoFallback()
    {
        // Without a logo image the header shows the green symbol.
        LogoView logo;
        logo.setLogo(std::nullopt);
        QVERIFY(logo.showsSymbol());
        QImage canvas(logo.size(), QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        logo.render(&canvas);
        int greenish = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QColor c = canvas.pixelColor(x, y);
                greenish += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
            }
        }
        QVERIFY(greenish > 20);

        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        logo.setLogo(image);
        QVERIFY(!logo.showsSymbol());
    }
};

QTEST_MAIN(TestSidebar)
#include "tst_sidebar.moc"
