#include "geodata/ResourceLocator.h"

#include <QDir>
#include <QFileInfo>

namespace ResourceLocator {
namespace {
QString &overrideDirectory()
{
    static QString directory;
    return directory;
}
} // namespace

std::optional<QString> path(const QString &name, const QString &extension)
{
    const QString fileName = extension.isEmpty() ? name : name + u'.' + extension;
    const QString root = overrideDirectory().isEmpty() ? u":/"_qs : overrideDirectory() + u'/';
    const QString candidate = root + fileName;
    if (!QFileInfo(candidate).isFile())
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
