#pragma once

#include "report/ReportModel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

// Writing a report's files. Each is made whole in memory first. A regular file (or a new name)
// goes to a temporary file in the chosen folder and takes the chosen name only once every byte
// is on disk, so a failure leaves neither a half-written file nor a changed old one. A
// character device or a FIFO (/dev/null, a pipe to a printer) is written directly, since it
// cannot be replaced; a folder or any other kind of entry is refused. Every function returns
// nothing on success, else the message for the user.
class ReportFiles
{
    Q_DECLARE_TR_FUNCTIONS(ReportFiles)

public:
    struct Output
    {
        QString path;
        QByteArray bytes;
    };

    // Writes every output or, as far as the system allows, none: each is written to its
    // temporary file (or its device) before any takes its name. Two outputs naming the same
    // file are refused.
    static std::optional<QString> writeAll(const QList<Output> &outputs);

    // Runs `write` on a buffer, then writes what it wrote; its false abandons the file.
    static std::optional<QString> writeAtomically(const QString &path,
                                                  const std::function<bool(QIODevice &)> &write);
    static std::optional<QString> writeBytes(const QString &path, const QByteArray &bytes);

    // The report as a PDF, or nothing when it could not be laid out.
    static std::optional<QByteArray> pdfBytes(const ReportModel &model);
    static QByteArray csvBytes(const ReportModel &model);

    static std::optional<QString> writePdf(const QString &path, const ReportModel &model);
    static std::optional<QString> writeCsv(const QString &path, const ReportModel &model);
    // Both files or neither.
    static std::optional<QString> writePdfAndCsv(const QString &pdfPath, const QString &csvPath,
                                                 const ReportModel &model);

    // The message for a file that could not be written.
    static QString failure(const QString &path, const QString &reason);
};
