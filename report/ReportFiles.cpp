#include "report/ReportFiles.h"

#include "report/ReportCsv.h"
#include "report/ReportPainter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString failure(const QString &path, const QString &reason)
{
    return ReportFiles::tr("Impossibile scrivere il file «%1»: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

std::optional<QString> ReportFiles::writeAtomically(const QString &path,
                                                    const std::function<bool(QIODevice &)> &write)
{
    if (path.isEmpty())
        return failure(path, tr("nessun nome di file"));
    if (QFileInfo(path).isDir())
        return failure(path, tr("è una cartella"));
    QSaveFile file(path);
    // Never truncate the target in place, even where the folder allows no temporary file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    if (!write(file)) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : tr("scrittura non riuscita");
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return std::nullopt;
}

std::optional<QString> ReportFiles::writeBytes(const QString &path, const QByteArray &bytes)
{
    return writeAtomically(
        path, [&bytes](QIODevice &device) { return device.write(bytes) == bytes.size(); });
}

std::optional<QString> ReportFiles::writePdf(const QString &path, const ReportModel &model)
{
    return writeAtomically(path, [&model](QIODevice &device) {
        ReportPainter painter(model);
        return painter.writePdf(device);
    });
}

std::optional<QString> ReportFiles::writeCsv(const QString &path, const ReportModel &model)
{
    return writeBytes(path, ReportCsv::bytes(model));
}
