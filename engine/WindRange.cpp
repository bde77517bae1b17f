#include "engine/WindRange.h"

namespace WindRange {

const QList<QString> &labels()
{
    static const QList<QString> table(classCount);
    return table;
}

const QList<QColor> &colors()
{
    static const QList<QColor> table(classCount);
    return table;
}

} // namespace WindRange
