#include "mainwindow/PhysicalDetailsView.h"

#include "style/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using Theme::TextStyle;

constexpr int padding = 8;
constexpr int compactPadding = 16;
constexpr int columnSpacing = 12;
constexpr int compactSpacing = 20;
constexpr int titleSpacing = 6;
constexpr int chartHeight = 190;
constexpr int compactEnergyHeight = 200;
constexpr int compactCurveHeight = 220;

// `content` under its title, in a column that takes an equal share of a row's width.
QWidget *titled(const QString &title, bool compact, QWidget *content, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(titleSpacing);
    auto *heading = new QLabel(title, column);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(compact ? Theme::font(TextStyle::Headline)
                             : Theme::boldFont(TextStyle::Caption));
    layout->addWidget(heading);
    content->setParent(column);
    layout->addWidget(content);
    if (!compact) {
        QSizePolicy share(QSizePolicy::Ignored, QSizePolicy::Preferred);
        share.setHorizontalStretch(1);
        column->setSizePolicy(share);
    }
    return column;
}

} // namespace

PhysicalDetailsView::PhysicalDetailsView(bool compact, QWidget *settings, QWidget *below,
                                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"physicalDetails"_qs);
    m_energyChart = new MonthlyEnergyChartView;
    m_energyChart->setObjectName(u"physicalEnergyChart"_qs);
    m_energyChart->setFixedHeight(compact ? compactEnergyHeight : chartHeight);
    m_curveChart = new PowerCurveChartView;
    m_curveChart->setObjectName(u"powerCurveChart"_qs);
    m_curveChart->setFixedHeight(compact ? compactCurveHeight : chartHeight);

    m_method = new QLabel(this);
    m_method->setObjectName(u"physicalMethod"_qs);
    m_method->setTextFormat(Qt::PlainText);
    m_method->setWordWrap(true);
    m_method->setFont(Theme::font(TextStyle::Caption2));
    QPalette pal = m_method->palette();
    pal.setColor(QPalette::WindowText, Theme::color(Theme::ColorName::SecondaryText));
    m_method->setPalette(pal);

    QList<QWidget *> columns;
    if (settings)
        columns << titled(QCoreApplication::translate("PhysicalDetailsView", "Impostazioni"),
                          compact, settings, this);
    columns << titled(QCoreApplication::translate("PhysicalDetailsView", "Energia Mensile (kWh)"),
                      compact, m_energyChart, this)
            << titled(QCoreApplication::translate("PhysicalDetailsView",
                                                  "Curva di Potenza e Vento al Mozzo"),
                      compact, m_curveChart, this);

    if (below)
        below->setParent(this);
    auto *layout = new QVBoxLayout(this);
    const int margin = compact ? compactPadding : padding;
    layout->setContentsMargins(margin, margin, margin, margin);
    if (compact) {
        layout->setSpacing(compactSpacing);
        for (QWidget *column : columns)
            layout->addWidget(column);
        if (below)
            layout->addWidget(below);
        layout->addWidget(m_method);
        layout->addStretch(1);
    } else {
        layout->setSpacing(padding);
        auto *row = new QHBoxLayout;
        row->setSpacing(columnSpacing);
        for (QWidget *column : columns)
            row->addWidget(column, 1, Qt::AlignTop);
        layout->addLayout(row);
        if (below)
            layout->addWidget(below);
        layout->addWidget(m_method);
    }
}

void PhysicalDetailsView::setDetails(const PhysicalDetails &details)
{
    m_energyChart->setData(details.monthlyEnergy, details.message);
    m_curveChart->setData(details.turbineSite, details.message);
    if (m_method->text() != details.method)
        m_method->setText(details.method);
}
