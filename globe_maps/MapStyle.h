#pragma once

#include "globe_maps/FeatureStyle.h"
#include "style/Color.h"

#include <QColor>

// The colours of the maps, shared by the feature styling and the painter.
struct MapStyle
{
    QColor background = Color(u"#f4f9fc");
    FeatureStyle regionSelected{Color(u"#3a9ad9"), Color(u"#1f5f7a"), 2.0};
    FeatureStyle region{Color(u"#e2ebf0"), Color(u"#b0c4de"), 1.0};
    FeatureStyle provinceSelected{Color(u"#fca311"), Color(u"#b25c00"), 2.0};
    FeatureStyle province{Color(u"#e8eff2"), Color(u"#cbd6db"), 1.0};
    QColor windStroke = Color(u"#9cb1bb");
    QColor marker = Color(u"#ff3b30");
    QColor markerInner = Color(u"#ffffff");
};

const MapStyle &mapStyle();
