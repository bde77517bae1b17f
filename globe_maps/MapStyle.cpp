#include "globe_maps/MapStyle.h"

const MapStyle &mapStyle()
{
    static const MapStyle value;
    return value;
}
