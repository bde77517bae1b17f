#pragma once

#include "engine/Location.h"

#include <QMetaType>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(Location)

inline QString optionalText(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', 17) : u"absent"_qs;
}

// Readable failure messages for QCOMPARE on records.
inline char *toString(const Location &l)
{
    const QString text =
        u"Location(label=\""_qs + l.label + u"\" city=\""_qs + l.city + u"\" province=\""_qs +
        l.province + u"\" region=\""_qs + l.region + u"\" kwh=["_qs + optionalText(l.kwh1kw) +
        u", "_qs + optionalText(l.kwh2kw) + u", "_qs + optionalText(l.kwh3kw) + u"] lat="_qs +
        optionalText(l.latitude) + u" lon="_qs + optionalText(l.longitude) + u" station=\""_qs +
        l.station + u"\" owner=\""_qs + l.stationOwner + u"\" source=\""_qs + l.source + u"\")"_qs;
    return qstrdup(text.toUtf8().constData());
}
