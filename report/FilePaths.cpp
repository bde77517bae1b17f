#include "report/FilePaths.h"

#include <QDir>
#include <QFileInfo>

namespace FilePaths {

namespace {

QString resolved(const QString &path)
{
    const QFileInfo info(path);
    if (QString canonical = info.canonicalFilePath(); !canonical.isEmpty())
        return canonical;
    // Not there yet: its folder may still be reached in two ways.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                            : folder + u'/' + info.fileName();
}

} // namespace

bool sameFile(const QString &a, const QString &b)
{
    return resolved(a) == resolved(b);
}

} // namespace FilePaths
