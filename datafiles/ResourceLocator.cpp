#include "datafiles/ResourceLocator.h"

#include <QFileInfo>

namespace ResourceLocator {
namespace {
QString &overrideDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

QString candidate(const QString &name, const QString &extension)
{
    const QString fileName = extension.isEmpty() ? name : name + u'.' + extension;
    const QString root = overrideDirectory().isEmpty() ? u":/"_qs : overrideDirectory() + u'/';
    return root + fileName;
}

std::optional<QString> path(const QString &name, const QString &extension)
{
    const QString candidate = ResourceLocator::candidate(name, extension);
    // Existence is enough to be found, as with any bundle look-up: an entry of that name that
    // cannot be read as a file (a folder, a device, a FIFO, a file without read permission or
    // too large) fails when it is read, and the caller reports that failure.
    if (!QFileInfo::exists(candidate))
        return std::nullopt;
    return candidate;
}

void setDirectory(const QString &directory)
{
    overrideDirectory() = directory;
}

QString directory()
{
    return overrideDirectory();
}

} // namespace ResourceLocator
