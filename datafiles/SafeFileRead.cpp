#include "datafiles/SafeFileRead.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFileRead {

namespace {

QString tooLarge(qint64 maxBytes)
{
    return u"the file is larger than %1 bytes"_qs.arg(maxBytes);
}

std::optional<QByteArray> readOpened(QFile &file, qint64 maxBytes, QString *error)
{
    // One byte more than allowed shows a file that grew after it was measured.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > maxBytes) {
        *error = tooLarge(maxBytes);
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *error)
{
    if (path.startsWith(u':')) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = file.errorString();
            return std::nullopt;
        }
        if (file.size() > maxBytes) {
            *error = tooLarge(maxBytes);
            return std::nullopt;
        }
        return readOpened(file, maxBytes, error);
    }

    // Type and size come from the opened file itself, so nothing can be swapped in between.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        *error = file.errorString();
        return std::nullopt;
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0) {
        *error = qt_error_string(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        *error = u"not a regular file"_qs;
        return std::nullopt;
    }
    if (status.st_size > maxBytes) {
        *error = tooLarge(maxBytes);
        return std::nullopt;
    }
    return readOpened(file, maxBytes, error);
}

} // namespace SafeFileRead
