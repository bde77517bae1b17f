#include "engine/WindRange.h"

#include "engine/Color.h"

namespace WindRange {

const QList<QString> &labels()
{
    static const QList<QString> table{u"< 2 km/h"_qs,   u"2-5 km/h"_qs,   u"5-10 km/h"_qs,
                                      u"10-20 km/h"_qs, u"20-30 km/h"_qs, u"30-40 km/h"_qs,
                                      u"40-50 km/h"_qs};
    return table;
}

const QList<QColor> &colors()
{
    static const QList<QColor> table{Color(u"#cbd5e1"), Color(u"#d1f7ec"), Color(u"#a3f7bf"),
                                     Color(u"#2ed158"), Color(u"#008d5e"), Color(u"#a4c639"),
                                     Color(u"#ffd600")};
    return table;
}

} // namespace WindRange
