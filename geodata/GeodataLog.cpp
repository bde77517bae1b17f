#include "geodata/GeodataLog.h"

#include <QString>

Q_LOGGING_CATEGORY(lcGeodata, "ventoria.geodata")

void logGeodataProblem(const QString &line)
{
    qCWarning(lcGeodata).noquote() << line;
}
