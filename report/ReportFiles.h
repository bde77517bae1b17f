#pragma once

#include "report/ReportModel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// Writing a report's files. Each goes to a temporary file in the chosen folder and takes the
// chosen name only once complete, so a failure leaves neither a half-written file nor a
// changed old one. Every function returns nothing on success, else the message for the user.
class ReportFiles
{
    Q_DECLARE_TR_FUNCTIONS(ReportFiles)

public:
    // Runs `write` on the temporary file; its false (or a failed write) abandons the file.
    static std::optional<QString> writeAtomically(const QString &path,
                                                  const std::function<bool(QIODevice &)> &write);
    static std::optional<QString> writeBytes(const QString &path, const QByteArray &bytes);

    static std::optional<QString> writePdf(const QString &path, const ReportModel &model);
    static std::optional<QString> writeCsv(const QString &path, const ReportModel &model);
};
