#include "engine/Color.h"

QColor Color(QStringView hex)
{
    (void)hex;
    return QColor::fromRgb(1, 1, 0, 1);
}
