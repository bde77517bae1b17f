#include "mainwindow/WrappingLabel.h"

#include <QApplication>
#include <QTest>
#include <QTextLayout>

#include <functional>

namespace {

const QString shortText = u"Produzione annua stimata"_qs;
const QString longText =
    u"Produzione annua stimata per una turbina da 3 kW a Roma: 4.408 kWh, con vento medio di "
    "5,2 m/s e 1.830 ore equivalenti"_qs;

using Change = std::function<void(QLabel &)>;

struct PaintCounter : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

// A wrapping label answers every height as a plain word-wrapped QLabel in the same state
// does, after whatever changed since its last answer.
class TestWrappingLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whatever the width, no line ends between a number and its unit or inside "kWh/anno".
    void unitsStayWithTheirNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("whole");
        QTest::newRow("yearly energy")
            << u"Produzione Lorda: 3.507 kWh/anno"_qs << QStringList{u"3.507 kWh/anno"_qs};
        QTest::newRow("capacity factor") << u"Eolico: 312 kWh/anno (fattore di capacità 1,8 %)"_qs
                                         << QStringList{u"312 kWh/anno"_qs, u"1,8 %"_qs};
        QTest::newRow("English") << u"Turbine: Hummer × 1, hub at 15 m, 2 kWp, 1.4 km"_qs
                                 << QStringList{u"15 m"_qs, u"2 kWp"_qs, u"1.4 km"_qs};
    }

    void unitsStayWithTheirNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, whole);
        const QString kept = withUnitsKept(text);
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WordWrap);
        for (int width = 20; width <= 400; width += 3) {
            QTextLayout layout(kept, QFont());
            layout.setTextOption(wrapping);
            layout.beginLayout();
            QStringList lines;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines.append(kept.mid(line.textStart(), line.textLength()));
            }
            layout.endLayout();
            for (const QString &unit : whole) {
                const auto shown = [&unit](const QString &line) {
                    QString plain = line;
                    plain.remove(QChar(0x2060)).replace(QChar(0x00a0), u' ');
                    return plain.contains(unit);
                };
                QVERIFY2(std::any_of(lines.cbegin(), lines.cend(), shown),
                         qPrintable(QString::number(width) + u": "_qs + lines.join(u" | "_qs)));
            }
        }
    }

    void heightFollowsTheLabel_data()
    {
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<Change>("change");

        const QList<std::pair<const char *, Change>> changes = {
            {"longer text", [](QLabel &l) { l.setText(longText); }},
            {"shorter text", [](QLabel &l) { l.setText(shortText); }},
            {"empty text", [](QLabel &l) { l.setText(QString()); }},
            {"larger font",
             [](QLabel &l) {
                 QFont font = l.font();
                 font.setPointSizeF(font.pointSizeF() * 2);
                 l.setFont(font);
             }},
            {"contents margins", [](QLabel &l) { l.setContentsMargins(8, 8, 8, 8); }},
            {"indent", [](QLabel &l) { l.setIndent(30); }},
            {"no wrap", [](QLabel &l) { l.setWordWrap(false); }},
        };
        for (const bool selectable : {false, true}) {
            for (const auto &[name, change] : changes) {
                QTest::addRow("%s%s", name, selectable ? ", selectable" : "")
                    << selectable << change;
            }
        }
    }

    void heightFollowsTheLabel()
    {
        QFETCH(bool, selectable);
        QFETCH(Change, change);

        WrappingLabel label;
        QLabel reference;
        reference.setWordWrap(true);
        for (QLabel *each : {static_cast<QLabel *>(&label), &reference}) {
            each->setTextFormat(Qt::PlainText);
            each->setText(longText + u' ' + longText);
            if (selectable)
                each->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        const QList<int> widths = {60, 150, 298, 600, 150};
        // Asked before the change, so that a stale answer would show.
        for (int width : widths)
            QCOMPARE(label.heightForWidth(width), reference.heightForWidth(width));

        change(label);
        change(reference);
        for (int width : widths)
            QCOMPARE(label.heightForWidth(width), reference.heightForWidth(width));
    }

    // A layout tries several widths; for selectable text QLabel repaints itself after each.
    void measuringDoesNotRepaint()
    {
        WrappingLabel label;
        label.setTextFormat(Qt::PlainText);
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        label.setText(longText);
        label.resize(300, 100);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        PaintCounter paints;
        label.installEventFilter(&paints);
        QCoreApplication::processEvents();
        paints.count = 0;

        label.setText(shortText + u' ' + longText);
        QCoreApplication::processEvents();
        QCOMPARE(paints.count, 1);
        for (int width : {120, 200, 300, 450})
            QVERIFY(label.heightForWidth(width) > 0);
        QCoreApplication::processEvents();
        QCOMPARE(paints.count, 1);
    }
};

QTEST_MAIN(TestWrappingLabel)
#include "tst_wrappinglabel.moc"
