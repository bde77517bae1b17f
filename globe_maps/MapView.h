#pragma once

#include "globe_maps/MapInputs.h"
#include "globe_maps/MapLayout.h"
#include "globe_maps/MapPainter.h"
#include "globe_maps/MapViewState.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QGestureEvent;

// The map on screen: draws its inputs through its own zoom and pan, which pinches, drags and
// the wheel change.
class MapView : public QWidget
{
    Q_OBJECT

public:
    explicit MapView(QWidget *parent = nullptr);

    // Inputs may change at any time; they leave zoom and pan as they are. The view owner sets
    // every input again on each change of any, so an unchanged value repaints nothing.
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
    // Where the marker covers the widget, if it is drawn.
    std::optional<QRect> markerArea() const;
    // Repaints where the marker was and where it is now.
    void updateMarker(const std::optional<QRect> &before);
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
    // The fit of the document to the widget, for finding the marker.
    mutable std::optional<MapLayout> m_markerLayout;
    mutable QSizeF m_markerLayoutSize;
    mutable QList<GeoFeature> m_markerLayoutFeatures;
    QImage m_staticLayer;
    StaticLayerKey m_staticLayerKey;

    std::optional<QPointF> m_pressPosition;
    bool m_isDragging = false;
    double m_nativeMagnification = 1.0;
    bool m_isGesturePinching = false;
};
