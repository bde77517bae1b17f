#include "mainwindow/TurbineComparisonView.h"

#include "controller/EconomicsText.h"
#include "controller/EstimateController.h"
#include "controller/PhysicalResultText.h"
#include "controller/ResultTexts.h"
#include "style/Theme.h"

#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

void TurbineComparisonModel::setRows(std::vector<EstimateEconomics::Row> rows,
                                     const QString &chosenTurbine, const QLocale &numbers)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_chosen = chosenTurbine;
    m_numbers = numbers;
    endResetModel();
}

int TurbineComparisonModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TurbineComparisonModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count;
}

QVariant TurbineComparisonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const EstimateEconomics::Row &row = m_rows[std::size_t(index.row())];
    const auto formatKWh = [this](double value) {
        return ResultTexts::formatKWh(value, m_numbers);
    };
    const auto decimal = [this](double value, int decimals, bool trimmed) {
        return PhysicalResultText::decimal(value, decimals, trimmed, m_numbers);
    };
    if (role == Qt::FontRole && row.turbine == m_chosen)
        return Theme::boldFont(Theme::TextStyle::Caption);
    if (role == Qt::FontRole)
        return Theme::font(Theme::TextStyle::Caption);
    if (role == Qt::TextAlignmentRole)
        return index.column() == Turbine ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                         : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::UserRole) {
        switch (Column(index.column())) {
        case Turbine:
            return row.turbine;
        case Rated:
            return row.ratedKW;
        case Rotor:
            return row.rotorM;
        case Energy:
        case Range:
            return row.annualKWh;
        case CapacityFactor:
            return row.capacityFactor;
        case PerArea:
            return row.kWhPerM2;
        case Payback:
            return row.paybackYears.value_or(std::numeric_limits<double>::infinity());
        case Count:
            break;
        }
        return {};
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case Turbine:
        return row.turbine;
    case Rated:
        return decimal(row.ratedKW, 2, true);
    case Rotor:
        return decimal(row.rotorM, 2, true);
    case Energy:
        return formatKWh(row.annualKWh);
    case Range:
        return QStringLiteral("%1–%2").arg(formatKWh(row.lowKWh), formatKWh(row.highKWh));
    case CapacityFactor:
        return tr("%1 %").arg(decimal(row.capacityFactor * 100.0, 1, false));
    case PerArea:
        return decimal(row.kWhPerM2, 0, false);
    case Payback:
        return row.paybackYears ? EconomicsText::years(*row.paybackYears, m_numbers) : tr("mai");
    case Count:
        break;
    }
    return {};
}

QVariant TurbineComparisonModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (Column(section)) {
    case Turbine:
        return tr("Turbina");
    case Rated:
        return tr("kW");
    case Rotor:
        return tr("Rotore (m)");
    case Energy:
        return tr("kWh/anno");
    case Range:
        return tr("Intervallo");
    case CapacityFactor:
        return tr("Fatt. cap.");
    case PerArea:
        return u"kWh/m²"_qs;
    case Payback:
        return tr("Rientro (anni)");
    case Count:
        break;
    }
    return {};
}

TurbineComparisonView::TurbineComparisonView(EstimateController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"turbineComparison"_qs);
    m_model = new TurbineComparisonModel(this);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(m_model);
    m_sorted->setSortRole(Qt::UserRole);
    m_table = new QTableView(this);
    m_table->setObjectName(u"turbineComparisonTable"_qs);
    m_table->setAccessibleName(tr("Confronta turbine"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(TurbineComparisonModel::Energy, Qt::DescendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(
        QFontMetrics(Theme::font(Theme::TextStyle::Caption)).height() + 6);
    m_table->horizontalHeader()->setFont(Theme::boldFont(Theme::TextStyle::Caption2));
    // The names are long: they get a readable width of their own and the numbers theirs.
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TurbineComparisonModel::Turbine, QHeaderView::Interactive);
    header->resizeSection(TurbineComparisonModel::Turbine,
                          QFontMetrics(Theme::font(Theme::TextStyle::Caption))
                              .horizontalAdvance(u"Bergey Excel 6 6.2m"_qs));
    header->setStretchLastSection(true);
    m_table->setToolTip(tr("Scegli una riga per farne la turbina della stima"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);

    connect(m_table, &QTableView::clicked, this, &TurbineComparisonView::choose);
    connect(m_table, &QTableView::activated, this, &TurbineComparisonView::choose);
    for (auto signal : {&EstimateController::turbineComparisonChanged,
                        &EstimateController::physicalEstimateChanged})
        connect(controller, signal, this, &TurbineComparisonView::showRows);
    // The comparison is some fifty estimates: made only once a window shows it.
    controller->setComparesTurbines(true);
    showRows();
}

void TurbineComparisonView::showRows()
{
    const OptionalPhysicalEstimate &estimate = m_controller->physicalEstimate();
    m_model->setRows(m_controller->turbineComparison(),
                     estimate ? estimate->wind.turbine : QString(), m_controller->numberLocale());
}

void TurbineComparisonView::choose(const QModelIndex &index)
{
    const QModelIndex source = m_sorted->mapToSource(index);
    if (!source.isValid())
        return;
    PhysicalSettings settings = m_controller->physicalSettings();
    settings.turbineName = m_model->rows()[std::size_t(source.row())].turbine;
    m_controller->setPhysicalSettings(settings);
}
