#pragma once

#include <QWidget>

class EstimateController;
class QLabel;

// The sidebar's "Stima Fisica": the physical estimate's lines (wind, turbines, PV, climate
// source) or why there are none, as the controller composes them.
class PhysicalResultCard : public QWidget
{
    Q_OBJECT

public:
    explicit PhysicalResultCard(EstimateController *controller, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QLabel *textBox() const { return m_box; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showText();
    void applyColors();

    EstimateController *m_controller;
    QLabel *m_title = nullptr;
    QLabel *m_box = nullptr;
    bool m_applyingColors = false;
};
