#include "datafiles/ResourceRoot.h"

#include <QFileInfo>

QString ResourceRoot::candidate(const QString &name, const QString &extension) const
{
    const QString fileName = extension.isEmpty() ? name : name + u'.' + extension;
    const QString root = m_directory.isEmpty() ? u":/"_qs : m_directory + u'/';
    return root + fileName;
}

std::optional<QString> ResourceRoot::path(const QString &name, const QString &extension) const
{
    const QString found = candidate(name, extension);
    // Existence is enough to be found, as with any bundle look-up: an entry of that name that
    // cannot be read as a file (a folder, a device, a FIFO, a file without read permission or
    // too large) fails when it is read, and the caller reports that failure.
    if (!QFileInfo::exists(found))
        return std::nullopt;
    return found;
}
