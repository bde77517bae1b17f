#include "charts/AccessibleChart.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace ChartCanvas {

namespace {

QAccessibleInterface *chartInterface(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property("accessibleChart").toBool() &&
        className == QString::fromLatin1(object->metaObject()->className()))
        return new QAccessibleWidget(widget, QAccessible::Chart);
    return nullptr;
}

} // namespace

void makeAccessibleChart(QWidget *chart, const QString &name)
{
    static const bool installed = [] {
        QAccessible::installFactory(chartInterface);
        return true;
    }();
    Q_UNUSED(installed);
    chart->setProperty("accessibleChart", true);
    chart->setAccessibleName(name);
}

} // namespace ChartCanvas
