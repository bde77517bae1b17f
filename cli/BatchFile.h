#pragma once

#include "engine/EstimateEconomics.h"
#include "engine/Location.h"
#include "engine/PhysicalEstimate.h"

#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The files of the estimator's batch: the CSV it reads, one row at a time, and the summary table
// it writes with --batch-format csv.
namespace BatchFile {

// The columns a batch file's header may name, in the order the README lists them.
const QStringList &columns();

// CSV records read one at a time, so that memory does not grow with the rows: fields split at
// the separator, quoted fields with "" for a quote, which may hold separators and line breaks.
class Records
{
public:
    explicit Records(QIODevice &device) : m_device(device) {}

    void setSeparator(QChar separator) { m_separator = separator; }

    // The next record that is not a blank line, or nothing at the end.
    std::optional<QStringList> next();

private:
    QStringList split(const QString &text) const;

    QIODevice &m_device;
    QChar m_separator = u',';
    bool m_first = true;
};

// What is wrong with a row before it is estimated: the message and the single run's exit code.
struct RowProblem
{
    QString message;
    int exitCode = 2;
};

// The arguments of the single run a row stands for: after the run's own options (which a cell
// overrides), the place (after `forPlaces`) or the point (after `forPoints`), then each cell
// given as the option of its column. `decimalComma` reads the numbers' commas as points.
std::variant<QStringList, RowProblem> rowArguments(const QStringList &header,
                                                   const QStringList &fields, bool decimalComma,
                                                   const QStringList &forPlaces,
                                                   const QStringList &forPoints);

// The summary table: its header, a row's line for the estimate of `place`, a bad row's line.
QString summaryHeader();
QString summaryLine(qint64 row, const Location &place,
                    const std::optional<PhysicalEstimate::Estimate> &estimate,
                    const std::optional<EstimateEconomics::Results> &economics);
QString failureLine(qint64 row, const QString &message);

} // namespace BatchFile
