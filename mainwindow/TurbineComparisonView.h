#pragma once

#include "engine/EstimateEconomics.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <QWidget>

#include <vector>

class EstimateController;
class QSortFilterProxyModel;
class QTableView;

// The rows of the controller's turbineComparison as a table: each cell's text, and under
// Qt::UserRole the number it sorts by (a payback never reached sorts last).
class TurbineComparisonModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Turbine, Energy, Range, Payback, CapacityFactor, PerArea, Rated, Rotor, Count };

    using QAbstractTableModel::QAbstractTableModel;

    // The cells' numbers are written as `numbers` writes them (the interface's locale).
    void setRows(std::vector<EstimateEconomics::Row> rows, const QString &chosenTurbine,
                 const QLocale &numbers);
    const std::vector<EstimateEconomics::Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<EstimateEconomics::Row> m_rows;
    QString m_chosen;
    QLocale m_numbers;
};

// "Confronta turbine": every turbine of the library at the place, sortable by any column; the
// turbine of the estimate in bold. Choosing a row makes its turbine the estimate's.
class TurbineComparisonView : public QWidget
{
    Q_OBJECT

public:
    explicit TurbineComparisonView(EstimateController *controller, QWidget *parent = nullptr);

    QTableView *table() const { return m_table; }
    TurbineComparisonModel *model() const { return m_model; }

private:
    void showRows();
    void choose(const QModelIndex &index);

    EstimateController *m_controller;
    TurbineComparisonModel *m_model = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QTableView *m_table = nullptr;
};
