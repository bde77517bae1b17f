#pragma once

#include "controller/PhysicalSettings.h"

#include <QWidget>

#include <functional>

class EstimateController;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The physical estimate's settings, bound both ways to the controller's physicalSettings: it
// shows them, sends every change at once and keeps nothing itself. The three settings with a
// default (PV power, tilt, orientation) show it as their lowest value; stepping up from there
// starts at the value the default gives.
class PhysicalSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PhysicalSettingsPanel(EstimateController *controller, QWidget *parent = nullptr);

    QComboBox *turbinePicker() const { return m_turbine; }
    QSpinBox *hubField() const { return m_hub; }
    QComboBox *sitePicker() const { return m_site; }
    QDoubleSpinBox *weibullField() const { return m_weibull; }
    QDoubleSpinBox *kWpField() const { return m_kWp; }
    QSpinBox *tiltField() const { return m_tilt; }
    QSpinBox *azimuthField() const { return m_azimuth; }
    QLabel *problemLabel() const { return m_problem; }
    QPushButton *resetButton() const { return m_reset; }

private:
    void showSettings();
    // Sends the controller's settings with `change` made to them.
    void change(const std::function<void(PhysicalSettings &)> &edit);

    EstimateController *m_controller;
    QComboBox *m_turbine = nullptr;
    QSpinBox *m_hub = nullptr;
    QComboBox *m_site = nullptr;
    QDoubleSpinBox *m_weibull = nullptr;
    QDoubleSpinBox *m_kWp = nullptr;
    QSpinBox *m_tilt = nullptr;
    QSpinBox *m_azimuth = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_reset = nullptr;
};
