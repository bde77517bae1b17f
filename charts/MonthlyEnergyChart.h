#pragma once

#include "charts/ChartCardView.h"
#include "engine/ClimateStation.h"

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The physically based estimate's monthly energy: for each month a wind bar and a PV bar side
// by side, on a kWh scale with round steps, and a legend. Without an estimate the card shows
// `message` instead.
namespace MonthlyEnergyChart {

struct Data
{
    MonthlyValues windKWh{};
    MonthlyValues solarKWh{};

    friend bool operator==(const Data &, const Data &) = default;
};

constexpr qreal plotLeft = 48.0;
constexpr qreal plotTop = 28.0;
qreal plotRight(qreal width);
qreal plotBottom(qreal height);
// The slot centre of month `month` (0..11) for a canvas `width` wide, and one bar's width.
qreal slotCentre(qreal width, int month);
qreal barWidth(qreal width);
// The top of the scale: the largest monthly value rounded up to a whole number of steps
// (1, 2 or 5 times a power of ten, four or five of them); 10 kWh when every value is 0.
double scaleTop(const Data &data);
double scaleStep(const Data &data);

void paint(QPainter &painter, const QRectF &rect, const std::optional<Data> &data,
           const QString &message);

} // namespace MonthlyEnergyChart

class MonthlyEnergyChartView : public ChartCardView<MonthlyEnergyChart::Data>
{
    Q_OBJECT

public:
    explicit MonthlyEnergyChartView(QWidget *parent = nullptr);
};
