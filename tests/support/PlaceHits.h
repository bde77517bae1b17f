#pragma once

#include "online/PlaceSearchHit.h"

// A search hit that leads to the climate page at `slug`.
inline PlaceSearchHit placeAt(const QString &slug)
{
    PlaceSearchHit hit;
    hit.slug = slug;
    return hit;
}
