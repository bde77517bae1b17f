#include "style/Color.h"
#include "style/Theme.h"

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
    void contrastRatioFollowsWcag_data();
    void contrastRatioFollowsWcag();
    void everyTextPairIsReadable_data();
    void everyTextPairIsReadable();
};

void TestTheme::contrastRatioFollowsWcag_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("same colour") << Color(u"#777777") << Color(u"#777777") << 1.0;
    QTest::newRow("#767676 on white, the 4.5 limit")
        << Color(u"#767676") << QColor(Qt::white) << 4.54;
    // Half-transparent black over white is the gray between them.
    QTest::newRow("translucent") << QColor(0, 0, 0, 128) << QColor(Qt::white) << 4.0;
}

void TestTheme::contrastRatioFollowsWcag()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(qreal, ratio);
    QVERIFY2(qAbs(Theme::contrastRatio(text, background) - ratio) < 0.02,
             qPrintable(QString::number(Theme::contrastRatio(text, background))));
}

void TestTheme::everyTextPairIsReadable_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("windowText");
    // The toolkit's light window, a white one, and the dark palettes of the screenshots and of
    // common desktops.
    QTest::newRow("light") << Color(u"#efefef") << Color(u"#000000");
    QTest::newRow("white") << Color(u"#ffffff") << Color(u"#000000");
    QTest::newRow("dark") << Color(u"#2b2b2d") << Color(u"#ececee");
    QTest::newRow("darker") << Color(u"#1e1e1e") << Color(u"#f0f0f0");
}

// Every text colour of the theme on every surface it is drawn on reaches WCAG 1.4.3's 4.5:1
// (and the focus ring 3:1).
void TestTheme::everyTextPairIsReadable()
{
    QFETCH(QColor, window);
    QFETCH(QColor, windowText);
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, windowText);
    QGuiApplication::setPalette(palette);
    const QList<Theme::TextPair> pairs = Theme::textPairs();
    QGuiApplication::setPalette(saved);
    QVERIFY(pairs.size() >= 10);
    for (const Theme::TextPair &pair : pairs) {
        const qreal ratio = Theme::contrastRatio(pair.text, pair.background);
        qInfo("%s: %s on %s, %.2f:1", pair.use, qPrintable(pair.text.name(QColor::HexArgb)),
              qPrintable(pair.background.name()), ratio);
        QVERIFY2(ratio >= pair.minimumRatio, pair.use);
    }
}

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
