#pragma once

#include "engine/Economics.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class EstimateController;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// The money figures' inputs, bound both ways to the controller's economicsInputs: shares as
// percent, each field's source as its tooltip and all the sources with their date below.
class EconomicsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit EconomicsPanel(EstimateController *controller, QWidget *parent = nullptr);

    // The field of an input by its JSON name ("priceEURPerKWh", "pv.deductionShare", ...).
    QDoubleSpinBox *field(const QString &key) const;
    QLabel *sourcesLabel() const { return m_sources; }
    QPushButton *resetButton() const { return m_reset; }

private:
    void showInputs();

    // A field and the input it shows.
    struct Binding
    {
        QString key;
        QDoubleSpinBox *box = nullptr;
        double scale = 1.0; // shown value per stored value: 100 for a share shown as percent
        std::function<double(const Economics::Inputs &)> read;
        std::function<void(Economics::Inputs &, double)> write;
    };
    EstimateController *m_controller;
    QList<Binding> m_bindings;
    QLabel *m_sources = nullptr;
    QPushButton *m_reset = nullptr;
};
