#include "geodata/GeodataLog.h"

Q_LOGGING_CATEGORY(lcGeodata, "ventoria.geodata")
