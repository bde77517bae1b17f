#include "style/WindColors.h"

#include "engine/RuleEstimate.h"
#include "style/Color.h"

#include <algorithm>

namespace WindColors {

const QList<QColor> &classes()
{
    static const QList<QColor> table{Color(u"#cbd5e1"), Color(u"#d1f7ec"), Color(u"#a3f7bf"),
                                     Color(u"#2ed158"), Color(u"#008d5e"), Color(u"#a4c639"),
                                     Color(u"#ffd600")};
    return table;
}

QColor forYield(double kwh)
{
    const double t = (kwh - RuleEstimate::yieldOffset) / RuleEstimate::yieldSpan;
    double red = 255.0;
    double green = 30.0;
    double blue = 15.0;
    if (t < 0.25) {
        const double s = 4.0 * std::max(t, 0.0);
        red = 180.0 - 50.0 * s;
        green = 220.0 + 20.0 * s;
        blue = 255.0 - 45.0 * s;
    } else if (t < 0.5) {
        const double s = 4.0 * (t - 0.25);
        red = 130.0 + 60.0 * s;
        green = 240.0;
        blue = 210.0 - 110.0 * s;
    } else if (t < 0.75) {
        const double s = 4.0 * (t - 0.5);
        red = 190.0 + 65.0 * s;
        green = 240.0 - 90.0 * s;
        blue = 100.0 - 70.0 * s;
    } else if (t < 1.0) {
        const double s = 4.0 * (t - 0.75);
        red = 255.0;
        green = 150.0 - 120.0 * s;
        blue = 30.0 - 15.0 * s;
    }
    return QColor::fromRgbF(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                            static_cast<float>(blue / 255.0), 1.0f);
}

} // namespace WindColors
