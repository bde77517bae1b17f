#include "engine/WindRange.h"

namespace WindRange {

const QList<QString> &labels()
{
    static const QList<QString> table{u"< 2 km/h"_qs,   u"2-5 km/h"_qs,   u"5-10 km/h"_qs,
                                      u"10-20 km/h"_qs, u"20-30 km/h"_qs, u"30-40 km/h"_qs,
                                      u"40-50 km/h"_qs};
    return table;
}

} // namespace WindRange
