#include "report/ReportFiles.h"

#include "report/FilePaths.h"
#include "report/ReportCsv.h"
#include "report/ReportPainter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class TargetKind { Replaceable, Stream, Folder, Other };

// What the path names, links followed; a name that does not exist yet is replaceable.
TargetKind targetKind(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return TargetKind::Replaceable;
    if (S_ISREG(status.st_mode))
        return TargetKind::Replaceable;
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode))
        return TargetKind::Stream;
    if (S_ISDIR(status.st_mode))
        return TargetKind::Folder;
    return TargetKind::Other;
}

// Writes `bytes` to a character device or FIFO as it is; the reason of a failure, or nothing.
// A FIFO nobody reads is an error at once rather than a wait without end.
std::optional<QString> writeStream(const QString &path, const QByteArray &bytes)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return qt_error_string(errno);
    // Once open, a reader that is slow is waited for like a disk.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::optional<QString> problem;
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count =
            ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            problem = qt_error_string(count < 0 ? errno : ENOSPC);
            break;
        }
        written += count;
    }
    if (::close(descriptor) != 0 && !problem)
        problem = qt_error_string(errno);
    return problem;
}

} // namespace

QString ReportFiles::failure(const QString &path, const QString &reason)
{
    return tr("Impossibile scrivere il file «%1»: %2").arg(QDir::toNativeSeparators(path), reason);
}

std::optional<QString> ReportFiles::writeAll(const QList<Output> &outputs)
{
    QList<TargetKind> kinds;
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const QString &path = outputs[i].path;
        if (path.isEmpty())
            return failure(path, tr("nessun nome di file"));
        for (qsizetype j = 0; j < i; ++j) {
            if (FilePaths::sameFile(outputs[j].path, path))
                return failure(path, tr("è lo stesso file di un altro"));
        }
        kinds.append(targetKind(path));
        switch (kinds.back()) {
        case TargetKind::Folder:
            return failure(path, tr("è una cartella"));
        case TargetKind::Other:
            return failure(path, tr("non è un file regolare né un dispositivo"));
        case TargetKind::Replaceable:
        case TargetKind::Stream:
            break;
        }
    }

    // Every replaceable file whole on disk under its temporary name first; dropped unless
    // committed.
    std::vector<std::unique_ptr<QSaveFile>> staged;
    const auto reasonOf = [](const QFileDevice &file) {
        return file.error() != QFileDevice::NoError ? file.errorString()
                                                    : tr("scrittura non riuscita");
    };
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const Output &output = outputs[i];
        if (kinds[i] != TargetKind::Replaceable)
            continue;
        auto file = std::make_unique<QSaveFile>(output.path);
        // Never truncate the target in place, even where the folder allows no temporary file.
        file->setDirectWriteFallback(false);
        if (!file->open(QIODevice::WriteOnly))
            return failure(output.path, file->errorString());
        if (file->write(output.bytes) != output.bytes.size() || !file->flush())
            return failure(output.path, reasonOf(*file));
        staged.push_back(std::move(file));
    }
    for (qsizetype i = 0; i < outputs.size(); ++i) {
        const Output &output = outputs[i];
        if (kinds[i] != TargetKind::Stream)
            continue;
        if (const std::optional<QString> problem = writeStream(output.path, output.bytes))
            return failure(output.path, *problem);
    }
    for (const std::unique_ptr<QSaveFile> &file : staged) {
        if (!file->commit())
            return failure(file->fileName(), reasonOf(*file));
    }
    return std::nullopt;
}

std::optional<QString> ReportFiles::writeAtomically(const QString &path,
                                                    const std::function<bool(QIODevice &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        return failure(path, tr("scrittura non riuscita"));
    return writeBytes(path, bytes);
}

std::optional<QString> ReportFiles::writeBytes(const QString &path, const QByteArray &bytes)
{
    return writeAll({{path, bytes}});
}

std::optional<QByteArray> ReportFiles::pdfBytes(const ReportModel &model)
{
    // QPdfWriter does not check its writes; into memory none can fail.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ReportPainter painter(model);
    if (!painter.writePdf(buffer))
        return std::nullopt;
    return bytes;
}

QByteArray ReportFiles::csvBytes(const ReportModel &model)
{
    return ReportCsv::bytes(model);
}

std::optional<QString> ReportFiles::writePdf(const QString &path, const ReportModel &model)
{
    const std::optional<QByteArray> pdf = pdfBytes(model);
    if (!pdf)
        return failure(path, tr("il rapporto non si è potuto comporre"));
    return writeBytes(path, *pdf);
}

std::optional<QString> ReportFiles::writeCsv(const QString &path, const ReportModel &model)
{
    return writeBytes(path, csvBytes(model));
}

std::optional<QString> ReportFiles::writePdfAndCsv(const QString &pdfPath, const QString &csvPath,
                                                   const ReportModel &model)
{
    const std::optional<QByteArray> pdf = pdfBytes(model);
    if (!pdf)
        return failure(pdfPath, tr("il rapporto non si è potuto comporre"));
    return writeAll({{pdfPath, *pdf}, {csvPath, csvBytes(model)}});
}
