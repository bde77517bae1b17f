#pragma once

#include "geodata/GeoRing.h"
#include "globe_maps/GlobeOutlines.h"
#include "globe_maps/GlobeRaster.h"
#include "globe_maps/LineRaster.h"
#include "globe_maps/OrthographicProjection.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// What one drawing shows: the centre of view in radians, the target in degrees and its name.
struct GlobeInputs
{
    double centerLat = 0.0;
    double centerLon = 0.0;
    std::optional<double> targetLat;
    std::optional<double> targetLon;
    std::optional<QString> targetName;
    // The "drag to turn" hint of the interactive globe; a printed one has none.
    bool showHint = true;
};

// The six coarse continent outlines drawn when no country rings are available.
const QList<GeoRing> &fallbackContinentOutlines();

// Paints the globe onto any device. Keeps the rings' unit vectors between frames, so one
// painter serves a view for its whole life.
class GlobePainter
{
public:
    // `countryRings` empty draws the fallback outlines.
    void paint(QPainter &painter, QSizeF size, const GlobeInputs &inputs,
               const QList<GeoRing> &countryRings);

    // The colour of the disc, which the view also shows around it.
    static QColor discColour();

    // What a turn of the globe repaints: the disc with the marker and its name, wherever on
    // the disc they stand. The hint in the corner stays as it is.
    static QRectF movingArea(QSizeF size, const GlobeInputs &inputs);

private:
    void paintHint(QPainter &painter);

    const QList<QList<GlobeVector>> &vectorsFor(const QList<GeoRing> &rings);
    const GlobeOutlines &outlinesFor(const QList<GeoRing> &rings);

    // The rings as drawn on a vector device or through a scaling painter.
    QList<GeoRing> m_sourceRings;
    QList<QList<GlobeVector>> m_ringVectors;
    bool m_hasVectors = false;
    LineRaster m_landRaster;
    // The same rings prepared for the pixel devices.
    QList<GeoRing> m_outlineRings;
    std::optional<GlobeOutlines> m_outlines;
    GlobeRaster m_raster;
    // The hint drawn once, in device pixels at this ratio, and its box for this text.
    QImage m_hint;
    qreal m_hintScale = 0.0;
    std::optional<QRectF> m_hintBox;
    QString m_hintText;
};
