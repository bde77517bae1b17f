#pragma once

#include "geodata/GeoJson.h"
#include "globe_maps/MapInputs.h"

#include <QColor>
#include <QMap>
#include <QString>

// The look of one feature.
struct FeatureStyle
{
    QColor fill;
    QColor stroke;
    double lineWidth = 1.0;

    friend bool operator==(const FeatureStyle &, const FeatureStyle &) = default;
};

// What styling reads of a feature: its name ("regione", else "provincia") and code ("sigla"),
// in the cases the comparisons use.
struct FeatureKeys
{
    QString lowerName;
    QString lowerCode;
    QString upperCode;

    static FeatureKeys of(const QMap<QString, StringAnyDecodable> &properties);
};

// Fill, stroke and line width of a feature with the given properties.
FeatureStyle featureStyle(const MapInputs &inputs,
                          const QMap<QString, StringAnyDecodable> &properties);
FeatureStyle featureStyle(const MapInputs &inputs, const FeatureKeys &keys);
