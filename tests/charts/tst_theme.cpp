#include "engine/Color.h"
#include "engine/Theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

using Theme::ColorName;
using Theme::TextStyle;

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textStylesKeepTheirOrderAndFollowTheApplicationFont_data();
    void textStylesKeepTheirOrderAndFollowTheApplicationFont();
    void weights();
    void canvasTextsArePixelSized();
    void opacityMultiplies();
    void paletteChoosesVariant();
};

void TestTheme::textStylesKeepTheirOrderAndFollowTheApplicationFont_data()
{
    QTest::addColumn<qreal>("basePointSize");
    QTest::newRow("9 pt desktop") << 9.0;
    QTest::newRow("12 pt desktop") << 12.0;
    QTest::newRow("6 pt desktop") << 6.0;
}

void TestTheme::textStylesKeepTheirOrderAndFollowTheApplicationFont()
{
    QFETCH(qreal, basePointSize);
    const QFont saved = QGuiApplication::font();
    QFont base = saved;
    base.setPointSizeF(basePointSize);
    QGuiApplication::setFont(base);

    auto size = [](TextStyle style) { return Theme::font(style).pointSizeF(); };
    QVERIFY(size(TextStyle::Title2) > size(TextStyle::Title3));
    QVERIFY(size(TextStyle::Title3) > size(TextStyle::Headline));
    QVERIFY(size(TextStyle::Headline) >= size(TextStyle::Body));
    QVERIFY(size(TextStyle::Body) >= size(TextStyle::Subheadline));
    QVERIFY(size(TextStyle::Subheadline) >= size(TextStyle::Caption));
    QVERIFY(size(TextStyle::Caption) >= size(TextStyle::Caption2));
    // The smallest style stays readable even on a small desktop font.
    QVERIFY(size(TextStyle::Caption2) >= 7.0);
    QCOMPARE(Theme::font(TextStyle::Body).family(), base.family());
    if (basePointSize >= 9)
        QCOMPARE(size(TextStyle::Body), basePointSize);

    QGuiApplication::setFont(saved);
}

void TestTheme::weights()
{
    QCOMPARE(Theme::font(TextStyle::Body).weight(), QFont::Normal);
    QCOMPARE(Theme::font(TextStyle::Caption).weight(), QFont::Normal);
    QVERIFY(Theme::font(TextStyle::Headline).weight() > QFont::Normal);
    for (TextStyle style : {TextStyle::Caption, TextStyle::Headline, TextStyle::Title3}) {
        QCOMPARE(Theme::boldFont(style).weight(), QFont::Bold);
        QCOMPARE(Theme::boldFont(style).pointSizeF(), Theme::font(style).pointSizeF());
    }
}

void TestTheme::canvasTextsArePixelSized()
{
    // Canvas texts are sized in the canvas's own units, whatever the desktop's font DPI.
    QCOMPARE(Theme::canvasFont(8).pixelSize(), 8);
    QCOMPARE(Theme::canvasFont(7, true).pixelSize(), 7);
    QCOMPARE(Theme::canvasFont(7, true).weight(), QFont::Bold);
}

void TestTheme::opacityMultiplies()
{
    const QColor yellow = Theme::color(ColorName::Yellow);
    QCOMPARE(yellow.alpha(), 255);
    const QColor tint = Theme::color(ColorName::Yellow, 0.12);
    QCOMPARE(tint.rgb(), yellow.rgb());
    QCOMPARE(tint.alpha(), qRound(255 * 0.12));
    // Secondary text is already dimmed; an opacity dims it further.
    const qreal secondary = Theme::color(ColorName::SecondaryText).alphaF();
    QVERIFY(secondary > 0.3 && secondary < 1.0);
    QVERIFY(qAbs(Theme::color(ColorName::SecondaryText, 0.5).alphaF() - secondary / 2) < 0.01);
}

void TestTheme::paletteChoosesVariant()
{
    const QPalette saved = QGuiApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, Color(u"#1e1e1e"));
    dark.setColor(QPalette::WindowText, Color(u"#f0f0f0"));
    QGuiApplication::setPalette(dark);
    QVERIFY(Theme::isDarkPalette());
    // Text on a dark window must be light; the chart card stays white.
    QVERIFY(Theme::color(ColorName::SecondaryText).lightness() > 200);
    QCOMPARE(Theme::color(ColorName::CardBackground), Color(u"#ffffff"));
    const QColor darkGreen = Theme::color(ColorName::Green);

    QPalette light = saved;
    light.setColor(QPalette::Window, Color(u"#efefef"));
    QGuiApplication::setPalette(light);
    QVERIFY(!Theme::isDarkPalette());
    QVERIFY(Theme::color(ColorName::SecondaryText).lightness() < 100);
    QVERIFY(Theme::color(ColorName::Green) != darkGreen);
    QCOMPARE(Theme::color(ColorName::CardBackground), Color(u"#ffffff"));
    QGuiApplication::setPalette(saved);
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
