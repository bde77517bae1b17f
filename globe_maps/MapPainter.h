#pragma once

#include "geodata/GeoJson.h"
#include "globe_maps/FeatureStyle.h"
#include "globe_maps/LineRaster.h"
#include "globe_maps/MapInputs.h"
#include "globe_maps/MapLayout.h"
#include "globe_maps/MapViewState.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>

#include <utility>

class QPainter;

// Paints the map onto any device. Keeps the projected outlines of the latest document and
// size, so redraws while zooming and panning only fill and stroke them.
class MapPainter
{
public:
    // Draws background, then (with a document) the features and the marker through `view`,
    // or the loading text.
    void paint(QPainter &painter, QSizeF size, const MapInputs &inputs,
               const MapViewState &view = MapViewState());
    // The two halves of paint(): everything but the marker, and the marker alone on top.
    void paintStaticLayer(QPainter &painter, QSizeF size, const MapInputs &inputs,
                          const MapViewState &view = MapViewState());
    void paintMarker(QPainter &painter, QSizeF size, const MapInputs &inputs,
                     const MapViewState &view = MapViewState());

    struct FeaturePaths
    {
        QList<QPolygonF> polygons; // each closed outline
        QRectF bounds;
        FeatureKeys keys;
        // Stroked outlines by line width, built when first needed.
        QList<std::pair<double, QList<QPainterPath>>> strokeOutlines;
    };
    // The projected outlines of every feature (cached).
    const QList<FeaturePaths> &featurePaths(const GeoMapData &data, QSizeF size);

    // Where the wind map's legend (its colours from the lowest yearly yield to the highest)
    // stands on a map of `size`: the lower left corner.
    static QRectF windLegendRect(QSizeF size);

private:
    static void paintWindLegend(QPainter &painter, QSizeF size);
    void drawRastered(QPainter &painter, QSizeF size, const FeaturePaths &feature,
                      const FeatureStyle &look);
    void drawOutlined(QPainter &painter, FeaturePaths &feature, const FeatureStyle &look);

    QList<GeoFeature> m_sourceFeatures;
    QSizeF m_size;
    bool m_hasPaths = false;
    MapLayout m_layout;
    QList<FeaturePaths> m_paths;
    LineRaster m_lineRaster;
};
