#pragma once

#include "geodata/GeoJson.h"
#include "globe_maps/LineRaster.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QGestureEvent;
class QPainter;

enum class MapType { region, province, wind };

// The geographic box a drawing is fitted to, in degrees.
struct MapBounds
{
    double minLng = 0.0;
    double maxLng = 0.0;
    double minLat = 0.0;
    double maxLat = 0.0;

    friend bool operator==(const MapBounds &, const MapBounds &) = default;
};

// The box of every position with longitude and latitude above 1.0, or the fixed box of Italy
// when there is none.
MapBounds calculateBounds(const QList<GeoFeature> &features);

// The equirectangular fit of a box into a view, leaving 14 points free on each side.
struct MapLayout
{
    MapBounds bounds;
    double scale = 0.0; // points per degree; 0 when the view or the box leaves no finite factor
    double offsetX = 0.0;
    double offsetY = 0.0;

    static MapLayout make(const MapBounds &bounds, QSizeF viewSize);

    QPointF project(double lng, double lat) const
    {
        return QPointF(offsetX + (lng - bounds.minLng) * scale,
                       offsetY + (bounds.maxLat - lat) * scale);
    }
};

// The point lists of one coordinate element: the rings of a polygon, or the element itself
// when it is a ring. Positions with longitude or latitude of 1.0 or less are skipped.
QList<QPolygonF> extractPolygons(const AnyCodable &element, const MapLayout &layout);

// The closed outlines of one geometry that have at least three points, in drawing order.
QList<QPainterPath> geometryPaths(const GeoGeometry &geometry, const MapLayout &layout);

struct FeatureStyle
{
    QColor fill;
    QColor stroke;
    double lineWidth = 1.0;

    friend bool operator==(const FeatureStyle &, const FeatureStyle &) = default;
};

struct MapInputs
{
    MapType mapType = MapType::region;
    std::optional<GeoMapData> geoData;
    std::optional<QString> selectedRegion;
    std::optional<QString> selectedProvince;
    QMap<QString, double> provinceWindMap;
    std::optional<double> targetLat;
    std::optional<double> targetLon;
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

// Zoom and pan owned by the map while it is on screen.
class MapViewState
{
public:
    static constexpr double minScale = 0.8;
    static constexpr double maxScale = 15.0;
    static constexpr double dragThreshold = 10.0;
    // A pinch counts only once its magnification has moved this far from 1.
    static constexpr double pinchThreshold = 0.01;

    double scale() const { return m_scale; }
    double lastScale() const { return m_lastScale; }
    QPointF offset() const { return m_offset; }
    QPointF lastOffset() const { return m_lastOffset; }

    // Cumulative magnification of the current pinch.
    void pinchChanged(double magnification);
    void pinchEnded();
    // Cumulative translation of the current drag (already past the threshold).
    void dragChanged(QPointF translation);
    void dragEnded();
    // Multiplies the zoom by `factor` within the limits, keeping the canvas point under
    // `pointer` where it is.
    void zoomAbout(double factor, QPointF pointer, QSizeF viewSize);

    // Canvas to view: scaled by the zoom about the centre, then moved by the pan.
    QTransform transform(QSizeF viewSize) const;

private:
    double m_scale = 1.0;
    double m_lastScale = 1.0;
    QPointF m_offset;
    QPointF m_lastOffset;
    bool m_isPinching = false;
};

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
        QList<QPainterPath> paths;
        QList<QPolygonF> polygons; // the points of each path
        QRectF bounds;
        FeatureKeys keys;
        // Stroked outlines by line width, built when first needed.
        QList<std::pair<double, QList<QPainterPath>>> strokeOutlines;
    };
    // The projected outlines of every feature (cached).
    const QList<FeaturePaths> &featurePaths(const GeoMapData &data, QSizeF size);

private:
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

class MapView : public QWidget
{
    Q_OBJECT

public:
    explicit MapView(QWidget *parent = nullptr);

    // Inputs may change at any time; they leave zoom and pan as they are.
    void setMapType(MapType mapType);
    void setGeoData(std::optional<GeoMapData> geoData);
    void setSelectedRegion(std::optional<QString> region);
    void setSelectedProvince(std::optional<QString> province);
    void setProvinceWindMap(QMap<QString, double> provinceWindMap);
    void setTargetLat(std::optional<double> degrees);
    void setTargetLon(std::optional<double> degrees);

    const MapInputs &inputs() const { return m_inputs; }
    const MapViewState &viewState() const { return m_view; }
    // Puts zoom and pan back to their initial values.
    void resetViewState();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool acceptsGestures() const { return m_inputs.geoData.has_value(); }
    void gestureEvent(QGestureEvent *event);

    // What the picture of everything but the marker depends on. The document counts as the
    // same only while it shares its features (the key holds a copy, so they stay alive).
    struct StaticLayerKey
    {
        QSize pixels;
        qreal devicePixelRatio = 1.0;
        MapType mapType = MapType::region;
        std::optional<QList<GeoFeature>> features;
        std::optional<QString> selectedRegion;
        std::optional<QString> selectedProvince;
        QMap<QString, double> provinceWindMap;
        double zoom = 1.0;
        QPointF pan;

        bool matches(const StaticLayerKey &other) const;
    };
    StaticLayerKey staticLayerKey(QSize pixels, qreal devicePixelRatio) const;
    // Paints through the kept picture; false, with nothing painted, for devices it does not
    // suit (recording devices, fractional or rotated mappings).
    bool paintCached(QPainter &painter);

    MapInputs m_inputs;
    MapViewState m_view;
    MapPainter m_painter;
    QImage m_staticLayer;
    StaticLayerKey m_staticLayerKey;

    std::optional<QPointF> m_pressPosition;
    bool m_isDragging = false;
    double m_nativeMagnification = 1.0;
    bool m_isGesturePinching = false;
};
