#include "globe_maps/MapView.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

#include <cmath>

namespace {

// Wheel zoom per notch (120 units of angle).
constexpr double wheelZoomPerNotch = 1.2;
// The marker's outer radius with half its ring's pen, in map points (as MapPainter draws it).
constexpr double markerRadius = 7.75;

} // namespace

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setMinimumSize(1, 1);
    setAccessibleName(tr("Mappa"));
}

void MapView::setMapType(MapType mapType)
{
    if (m_inputs.mapType == mapType)
        return;
    m_inputs.mapType = mapType;
    update();
}

void MapView::setGeoData(std::optional<GeoMapData> geoData)
{
    if (m_inputs.geoData == geoData)
        return;
    m_inputs.geoData = std::move(geoData);
    update();
}

void MapView::setSelectedRegion(std::optional<QString> region)
{
    if (m_inputs.selectedRegion == region)
        return;
    m_inputs.selectedRegion = std::move(region);
    update();
}

void MapView::setSelectedProvince(std::optional<QString> province)
{
    if (m_inputs.selectedProvince == province)
        return;
    m_inputs.selectedProvince = std::move(province);
    update();
}

void MapView::setProvinceWindMap(QMap<QString, double> provinceWindMap)
{
    if (m_inputs.provinceWindMap == provinceWindMap)
        return;
    m_inputs.provinceWindMap = std::move(provinceWindMap);
    update();
}

void MapView::setTargetLat(std::optional<double> degrees)
{
    if (m_inputs.targetLat == degrees)
        return;
    const std::optional<QRect> before = markerArea();
    m_inputs.targetLat = degrees;
    updateMarker(before);
}

void MapView::setTargetLon(std::optional<double> degrees)
{
    if (m_inputs.targetLon == degrees)
        return;
    const std::optional<QRect> before = markerArea();
    m_inputs.targetLon = degrees;
    updateMarker(before);
}

std::optional<QRect> MapView::markerArea() const
{
    if (!m_inputs.geoData || !m_inputs.targetLat || !m_inputs.targetLon)
        return std::nullopt;
    const QList<GeoFeature> &features = m_inputs.geoData->features;
    const QSizeF area = size();
    if (!m_markerLayout || m_markerLayoutSize != area ||
        m_markerLayoutFeatures.constData() != features.constData() ||
        m_markerLayoutFeatures.size() != features.size()) {
        m_markerLayout = MapLayout::make(calculateBounds(features), area);
        m_markerLayoutSize = area;
        m_markerLayoutFeatures = features;
    }
    const QTransform zoom = m_view.transform(area);
    const QPointF centre =
        zoom.map(m_markerLayout->project(*m_inputs.targetLon, *m_inputs.targetLat));
    // The marker's 7-point disc and its 1.5-point ring, scaled by the zoom, with a pixel more
    // on each side for the anti-aliased edge.
    const double radius = markerRadius * std::max(std::abs(zoom.m11()), std::abs(zoom.m22())) + 2.0;
    return QRectF(centre.x() - radius, centre.y() - radius, 2.0 * radius, 2.0 * radius)
        .toAlignedRect();
}

void MapView::updateMarker(const std::optional<QRect> &before)
{
    // Only the marker moves: the rest of the picture stays as it is on screen.
    if (before)
        update(*before);
    if (const std::optional<QRect> after = markerArea())
        update(*after);
}

void MapView::resetViewState()
{
    m_view = MapViewState();
    m_pressPosition.reset();
    m_isDragging = false;
    m_nativeMagnification = 1.0;
    m_isGesturePinching = false;
    update();
}

bool MapView::StaticLayerKey::matches(const StaticLayerKey &other) const
{
    const bool sameFeatures = features.has_value() == other.features.has_value() &&
                              (!features || (features->constData() == other.features->constData() &&
                                             features->size() == other.features->size()));
    return sameFeatures && pixels == other.pixels && devicePixelRatio == other.devicePixelRatio &&
           mapType == other.mapType && selectedRegion == other.selectedRegion &&
           selectedProvince == other.selectedProvince && provinceWindMap == other.provinceWindMap &&
           zoom == other.zoom && pan == other.pan;
}

MapView::StaticLayerKey MapView::staticLayerKey(QSize pixels, qreal devicePixelRatio) const
{
    StaticLayerKey key;
    key.pixels = pixels;
    key.devicePixelRatio = devicePixelRatio;
    key.mapType = m_inputs.mapType;
    if (m_inputs.geoData)
        key.features = m_inputs.geoData->features;
    key.selectedRegion = m_inputs.selectedRegion;
    key.selectedProvince = m_inputs.selectedProvince;
    key.provinceWindMap = m_inputs.provinceWindMap;
    key.zoom = m_view.scale();
    key.pan = m_view.offset();
    return key;
}

bool MapView::paintCached(QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !painter.device())
        return false;
    // The kept pixels are copied one to one, so the device must map points to whole pixels
    // at its own ratio, as the direct drawing would.
    const qreal ratio = painter.device()->devicePixelRatio();
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() != ratio ||
        toDevice.m22() != ratio || toDevice.dx() != std::round(toDevice.dx()) ||
        toDevice.dy() != std::round(toDevice.dy()))
        return false;

    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    StaticLayerKey key = staticLayerKey(pixels, ratio);
    if (m_staticLayer.isNull() || !key.matches(m_staticLayerKey)) {
        m_staticLayer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_staticLayer.setDevicePixelRatio(ratio);
        m_staticLayer.fill(Qt::transparent);
        QPainter layer(&m_staticLayer);
        m_painter.paintStaticLayer(layer, size(), m_inputs, m_view);
        m_staticLayerKey = std::move(key);
    }
    painter.drawImage(QPointF(0.0, 0.0), m_staticLayer);
    m_painter.paintMarker(painter, size(), m_inputs, m_view);
    return true;
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Moving the marker alone (each keystroke in the search moves it) then only copies the
    // outlines' picture instead of filling and stroking every outline again.
    if (!paintCached(painter))
        m_painter.paint(painter, size(), m_inputs, m_view);
}

void MapView::showEvent(QShowEvent *event)
{
    // A map brought back on screen (not merely un-minimised) starts at its initial zoom.
    if (!event->spontaneous())
        resetViewState();
}

bool MapView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        gestureEvent(static_cast<QGestureEvent *>(event));
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        // Touch-pad pinches arrive as relative zoom steps.
        const auto *native = static_cast<QNativeGestureEvent *>(event);
        switch (native->gestureType()) {
        case Qt::BeginNativeGesture:
            m_nativeMagnification = 1.0;
            break;
        case Qt::ZoomNativeGesture:
            // Where the platform also turns these steps into a pinch gesture, that one counts.
            if (acceptsGestures() && !m_isGesturePinching) {
                m_nativeMagnification *= 1.0 + native->value();
                m_view.pinchChanged(m_nativeMagnification);
                update();
            }
            break;
        case Qt::EndNativeGesture:
            m_view.pinchEnded();
            m_nativeMagnification = 1.0;
            break;
        default:
            break;
        }
        return true;
    }
    return QWidget::event(event);
}

void MapView::gestureEvent(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch)
        return;
    event->accept(pinch);
    switch (pinch->state()) {
    case Qt::GestureStarted:
    case Qt::GestureUpdated:
        m_isGesturePinching = true;
        if (acceptsGestures()) {
            m_view.pinchChanged(pinch->totalScaleFactor());
            update();
        }
        break;
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        m_isGesturePinching = false;
        m_view.pinchEnded();
        break;
    default:
        break;
    }
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !acceptsGestures())
        return;
    m_pressPosition = event->position();
    m_isDragging = false;
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->position() - *m_pressPosition;
    if (!m_isDragging) {
        if (std::hypot(translation.x(), translation.y()) < MapViewState::dragThreshold)
            return;
        m_isDragging = true;
    }
    m_view.dragChanged(translation);
    update();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressPosition)
        return;
    if (m_isDragging)
        m_view.dragEnded();
    m_pressPosition.reset();
    m_isDragging = false;
}

void MapView::wheelEvent(QWheelEvent *event)
{
    if (!acceptsGestures()) {
        event->ignore();
        return;
    }
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        event->ignore();
        return;
    }
    m_view.zoomAbout(std::pow(wheelZoomPerNotch, notches), event->position(), size());
    event->accept();
    update();
}
