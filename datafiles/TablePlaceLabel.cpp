#include "datafiles/TablePlaceLabel.h"

QString tablePlaceLabel(QStringView city, QStringView province, std::optional<QStringView> station)
{
    QString label = city + u" ("_qs + province + u')';
    if (station)
        label += u" - "_qs + *station;
    return label;
}
