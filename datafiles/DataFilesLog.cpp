#include "datafiles/DataFilesLog.h"

#include <QString>

Q_LOGGING_CATEGORY(lcDataFiles, "ventoria.geodata")

void logDataFileProblem(const QString &line)
{
    qCWarning(lcDataFiles).noquote() << line;
}
