#include "datafiles/ResourceFile.h"

#include "datafiles/DataFilesLog.h"
#include "datafiles/SafeFileRead.h"

#include <QResource>

#ifdef Q_OS_LINUX
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ResourceFile {

std::optional<QByteArray> read(const ResourceRoot &root, const QString &name,
                               const QString &extension, qint64 maxBytes)
{
    const QString fileName = name + u'.' + extension;
    const std::optional<QString> path = root.path(name, extension);
    if (!path) {
        logDataFileProblem(fileName + u" not found in bundle!"_qs);
        return std::nullopt;
    }
    QString error;
    std::optional<QByteArray> bytes = SafeFileRead::read(*path, maxBytes, &error);
    if (!bytes)
        logDataFileProblem(u"Error loading "_qs + fileName + u": "_qs + error);
    return bytes;
}

std::optional<QByteArray> readInPlace(const ResourceRoot &root, const QString &name,
                                      const QString &extension, qint64 maxBytes)
{
    if (const std::optional<QString> path = root.path(name, extension);
        path && path->startsWith(u':')) {
        const QResource resource(*path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
            resource.size() <= maxBytes)
            return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                           qsizetype(resource.size()));
    }
    return read(root, name, extension, maxBytes);
}

void releasePages(QByteArrayView bytes)
{
#ifdef Q_OS_LINUX
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    const auto begin = quintptr(bytes.data());
    const quintptr first = (begin + page - 1) / page * page;
    const quintptr last = (begin + quintptr(bytes.size())) / page * page;
    if (bytes.isEmpty() || first >= last)
        return;
    // Only a read-only segment of a loaded program or library is given back: its pages are
    // the file's, unchanged, so dropping them loses nothing. The same call would clear heap
    // memory.
    struct Range
    {
        quintptr begin, end;
        bool readOnly = false;
    } range{begin, begin + quintptr(bytes.size())};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *wanted = static_cast<Range *>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD)
                    continue;
                const quintptr start = quintptr(info->dlpi_addr) + quintptr(segment.p_vaddr);
                if (wanted->begin >= start && wanted->end <= start + segment.p_filesz) {
                    wanted->readOnly = (segment.p_flags & PF_W) == 0;
                    return 1;
                }
            }
            return 0;
        },
        &range);
    if (range.readOnly)
        // The pages' own addresses, computed from the bytes'.
        madvise(reinterpret_cast<void *>(first), // NOLINT(performance-no-int-to-ptr)
                last - first, MADV_DONTNEED);
#else
    Q_UNUSED(bytes);
#endif
}

} // namespace ResourceFile
