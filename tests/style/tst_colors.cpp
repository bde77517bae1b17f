#include "style/Color.h"
#include "style/WindColors.h"

#include "engine/WindRange.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
} // namespace

class TestColors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorFromHex_data();
    void colorFromHex();
    void classes();
    void forYield_data();
    void forYield();
};

void TestColors::colorFromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("alpha");

    QTest::newRow("six digits") << u"#ffd600"_qs << 255 << 214 << 0 << 255;
    QTest::newRow("without sign") << u"2f80ed"_qs << 47 << 128 << 237 << 255;
    QTest::newRow("with sign") << u"#2f80ed"_qs << 47 << 128 << 237 << 255;
    QTest::newRow("three digits doubled") << u"#abc"_qs << 170 << 187 << 204 << 255;
    QTest::newRow("blanks around") << u"  #abc  "_qs << 170 << 187 << 204 << 255;
    QTest::newRow("eight digits alpha first") << u"#80ff0000"_qs << 255 << 0 << 0 << 128;
    QTest::newRow("upper case") << u"#FFD600"_qs << 255 << 214 << 0 << 255;
    QTest::newRow("five digits") << u"#12345"_qs << 1 << 1 << 0 << 1;
    QTest::newRow("empty") << QString() << 1 << 1 << 0 << 1;
    QTest::newRow("lone sign") << u"#"_qs << 1 << 1 << 0 << 1;
    QTest::newRow("inner blank") << u"#ff d600"_qs << 1 << 1 << 0 << 1;
    QTest::newRow("0x prefix, five characters") << u"0xABC"_qs << 1 << 1 << 0 << 1;
    QTest::newRow("0x prefix, eight characters") << u"0xFFFFFF"_qs << 255 << 255 << 255 << 0;
    QTest::newRow("no digit read") << u"#ggg"_qs << 0 << 0 << 0 << 255;
    QTest::newRow("digits up to a non-digit") << u"#12zz56"_qs << 0 << 0 << 0x12 << 255;
    QTest::newRow("symbol outside the BMP trimmed")
        << (u"#abc"_qs + QString::fromUcs4(U"\U0001F600")) << 170 << 187 << 204 << 255;
    QTest::newRow("leading symbol outside the BMP")
        << (QString::fromUcs4(U"\U0001F600") + u"ffd600"_qs) << 255 << 214 << 0 << 255;
    QTest::newRow("combining mark kept, counted with its letter")
        << u"#abc\u0301"_qs << 170 << 187 << 204 << 255;
}

void TestColors::colorFromHex()
{
    QFETCH(QString, text);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(int, alpha);

    const QColor color = Color(text);
    QCOMPARE(color, color.toRgb()); // held as an sRGB colour
    QCOMPARE(color.red(), red);
    QCOMPARE(color.green(), green);
    QCOMPARE(color.blue(), blue);
    QCOMPARE(color.alpha(), alpha);
}

void TestColors::classes()
{
    const QList<QRgb> colors{qRgb(0xcb, 0xd5, 0xe1), qRgb(0xd1, 0xf7, 0xec), qRgb(0xa3, 0xf7, 0xbf),
                             qRgb(0x2e, 0xd1, 0x58), qRgb(0x00, 0x8d, 0x5e), qRgb(0xa4, 0xc6, 0x39),
                             qRgb(0xff, 0xd6, 0x00)};
    QCOMPARE(WindColors::classes().size(), WindRange::classCount);
    for (int i = 0; i < WindRange::classCount; ++i)
        QCOMPARE(WindColors::classes()[i].rgba(), colors[i]);
}

void TestColors::forYield_data()
{
    QTest::addColumn<double>("kwh");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");

    QTest::newRow("first stop") << 2800.0 << 180.0 << 220.0 << 255.0;
    QTest::newRow("second stop") << 3575.0 << 130.0 << 240.0 << 210.0;
    QTest::newRow("third stop") << 4350.0 << 190.0 << 240.0 << 100.0;
    QTest::newRow("fourth stop") << 5125.0 << 255.0 << 150.0 << 30.0;
    QTest::newRow("last stop") << 5900.0 << 255.0 << 30.0 << 15.0;
    QTest::newRow("weak place") << 1000.0 << 180.0 << 220.0 << 255.0;
    QTest::newRow("strong place") << 10000.0 << 255.0 << 30.0 << 15.0;
    QTest::newRow("halfway into the first quarter") << 3187.5 << 155.0 << 230.0 << 232.5;
    QTest::newRow("NaN") << notANumber << 255.0 << 30.0 << 15.0;
    QTest::newRow("minus infinity") << -inf << 180.0 << 220.0 << 255.0;
}

void TestColors::forYield()
{
    QFETCH(double, kwh);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);

    const QColor color = WindColors::forYield(kwh);
    QCOMPARE(color, color.toRgb()); // held as an sRGB colour
    // Channels are held in 16 bits.
    const double tolerance = 0.5 / 65535.0;
    QVERIFY(std::abs(color.redF() - red / 255.0) <= tolerance);
    QVERIFY(std::abs(color.greenF() - green / 255.0) <= tolerance);
    QVERIFY(std::abs(color.blueF() - blue / 255.0) <= tolerance);
    QCOMPARE(color.alpha(), 255);
}

QTEST_GUILESS_MAIN(TestColors)
#include "tst_colors.moc"
