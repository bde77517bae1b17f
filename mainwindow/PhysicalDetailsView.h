#pragma once

#include "charts/MonthlyEnergyChartView.h"
#include "charts/PowerCurveChartView.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

// What the physical estimate's tab shows, as the window hands it over.
struct PhysicalDetails
{
    std::optional<MonthlyEnergyChart::Data> monthlyEnergy; // none without an estimate
    std::optional<PowerCurveChart::Data> turbineSite;      // none without usable settings
    QString message;                                       // why there is no estimate
    QString method;                                        // the lines on the method and sources

    friend bool operator==(const PhysicalDetails &, const PhysicalDetails &) = default;
};

// The physical estimate's tab: the settings (a widget the window makes, as only it knows the
// controller), the monthly energy of wind and PV, the turbine's power curve over the hub's wind,
// what the window adds below them (the money and the turbine comparison) and the method's
// lines. Side by side the settings and the two charts share a row, the added widget and the
// method below; compact, everything is stacked. New details update the views in place.
class PhysicalDetailsView : public QWidget
{
    Q_OBJECT

public:
    // Takes `settings` and `below` (either may be null) as its children.
    PhysicalDetailsView(bool compact, QWidget *settings, QWidget *below = nullptr,
                        QWidget *parent = nullptr);

    void setDetails(const PhysicalDetails &details);

    MonthlyEnergyChartView *energyChart() const { return m_energyChart; }
    PowerCurveChartView *curveChart() const { return m_curveChart; }
    QLabel *methodLabel() const { return m_method; }

private:
    MonthlyEnergyChartView *m_energyChart = nullptr;
    PowerCurveChartView *m_curveChart = nullptr;
    QLabel *m_method = nullptr;
};
