#pragma once

#include "charts/MonthlyEnergyChart.h"

#include <QWidget>

class MonthlyEnergyChartView : public QWidget
{
    Q_OBJECT

public:
    explicit MonthlyEnergyChartView(QWidget *parent = nullptr);

    void setData(std::optional<MonthlyEnergyChart::Data> data, QString message);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<MonthlyEnergyChart::Data> m_data;
    QString m_message;
};
