#include "globe_maps/MapView.h"

#include "engine/CalculationEngine.h"
#include "engine/Color.h"
#include "engine/Theme.h"
#include "globe_maps/LineRaster.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPinchGesture>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Positions at or below 1.0 degree in either axis are treated as missing.
constexpr double minimumCoordinate = 1.0;
constexpr double margin = 14.0;
constexpr double windFallbackKWh = 3200.0;

// Wheel zoom per notch (120 units of angle).
constexpr double wheelZoomPerNotch = 1.2;

const MapBounds fixedBounds{6.62, 18.51, 35.49, 47.09};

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

const MapStyle &mapStyle()
{
    static const MapStyle value;
    return value;
}

// A position: an array whose first two elements are numbers.
std::optional<QPointF> positionOf(const AnyCodable &node)
{
    if (!node.isArray())
        return std::nullopt;
    const AnyCodable::Array &items = node.array();
    if (items.size() < 2 || !items[0].isNumber() || !items[1].isNumber())
        return std::nullopt;
    return QPointF(items[0].number(), items[1].number());
}

bool counts(QPointF lngLat)
{
    return lngLat.x() > minimumCoordinate && lngLat.y() > minimumCoordinate;
}

void accumulateBounds(const AnyCodable &node, MapBounds &bounds)
{
    if (!node.isArray())
        return;
    if (const std::optional<QPointF> position = positionOf(node)) {
        if (counts(*position)) {
            bounds.minLng = std::min(bounds.minLng, position->x());
            bounds.maxLng = std::max(bounds.maxLng, position->x());
            bounds.minLat = std::min(bounds.minLat, position->y());
            bounds.maxLat = std::max(bounds.maxLat, position->y());
        }
        return;
    }
    for (const AnyCodable &child : node.array())
        accumulateBounds(child, bounds);
}

QPolygonF convertRing(const AnyCodable &ring, const MapLayout &layout)
{
    QPolygonF points;
    const AnyCodable::Array &items = ring.array();
    points.reserve(items.size());
    for (const AnyCodable &item : items) {
        const std::optional<QPointF> position = positionOf(item);
        if (position && counts(*position))
            points.append(layout.project(position->x(), position->y()));
    }
    return points;
}

QString propertyText(const QMap<QString, StringAnyDecodable> &properties, const QString &key)
{
    const auto found = properties.constFind(key);
    return found == properties.cend() ? QString() : found->value;
}

void drawPaths(QPainter &painter, const QList<QPainterPath> &paths, const FeatureStyle &look)
{
    const QPen pen(look.stroke, look.lineWidth);
    for (const QPainterPath &path : paths) {
        painter.fillPath(path, look.fill);
        painter.strokePath(path, pen);
    }
}

void drawMarker(QPainter &painter, QPointF centre)
{
    const MapStyle &colours = mapStyle();
    const QRectF outer(centre.x() - 7.0, centre.y() - 7.0, 14.0, 14.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.marker);
    painter.drawEllipse(outer);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.markerInner, 1.5));
    painter.drawEllipse(outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.markerInner);
    painter.drawEllipse(QRectF(centre.x() - 3.0, centre.y() - 3.0, 6.0, 6.0));
}

// A path from the first point through the others, closed back to the first, filled by the
// non-zero rule (so a ring that crosses or retraces itself stays filled inside).
QPainterPath closedPath(const QPolygonF &points)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

} // namespace

MapBounds calculateBounds(const QList<GeoFeature> &features)
{
    MapBounds bounds{180.0, -180.0, 90.0, -90.0};
    for (const GeoFeature &feature : features) {
        for (const AnyCodable &element : feature.geometry.coordinates)
            accumulateBounds(element, bounds);
    }
    if (bounds.minLng > bounds.maxLng)
        return fixedBounds;
    return bounds;
}

MapLayout MapLayout::make(const MapBounds &bounds, QSizeF viewSize)
{
    const double spanLng = bounds.maxLng - bounds.minLng;
    const double spanLat = bounds.maxLat - bounds.minLat;
    // A zero span leaves its axis free; with both zero, or a view too small for the margin,
    // no factor fits and everything collapses onto the centre.
    double factor = std::numeric_limits<double>::infinity();
    if (spanLng > 0.0)
        factor = std::min(factor, (viewSize.width() - 2.0 * margin) / spanLng);
    if (spanLat > 0.0)
        factor = std::min(factor, (viewSize.height() - 2.0 * margin) / spanLat);
    if (!std::isfinite(factor) || factor < 0.0)
        factor = 0.0;

    MapLayout layout;
    layout.bounds = bounds;
    layout.scale = factor;
    layout.offsetX = (viewSize.width() - spanLng * factor) / 2.0;
    layout.offsetY = (viewSize.height() - spanLat * factor) / 2.0;
    return layout;
}

QList<QPolygonF> extractPolygons(const AnyCodable &element, const MapLayout &layout)
{
    QList<QPolygonF> result;
    if (!element.isArray())
        return result;
    const AnyCodable::Array &items = element.array();
    if (items.isEmpty() || !items.first().isArray())
        return result;
    const AnyCodable::Array &first = items.first().array();
    const bool isPolygon = first.isEmpty() || first.first().isArray();
    if (isPolygon) {
        for (const AnyCodable &ring : items) {
            if (!ring.isArray())
                continue;
            QPolygonF points = convertRing(ring, layout);
            if (!points.isEmpty())
                result.append(std::move(points));
        }
    } else {
        QPolygonF points = convertRing(element, layout);
        if (!points.isEmpty())
            result.append(std::move(points));
    }
    return result;
}

QList<QPainterPath> geometryPaths(const GeoGeometry &geometry, const MapLayout &layout)
{
    QList<QPainterPath> paths;
    for (const AnyCodable &element : geometry.coordinates) {
        for (const QPolygonF &points : extractPolygons(element, layout)) {
            if (points.size() >= 3)
                paths.append(closedPath(points));
        }
    }
    return paths;
}

FeatureKeys FeatureKeys::of(const QMap<QString, StringAnyDecodable> &properties)
{
    FeatureKeys keys;
    const QString name = properties.contains(u"regione"_qs)
                             ? propertyText(properties, u"regione"_qs)
                             : propertyText(properties, u"provincia"_qs);
    const QString code = propertyText(properties, u"sigla"_qs);
    keys.lowerName = name.toLower();
    keys.lowerCode = code.toLower();
    keys.upperCode = code.toUpper();
    return keys;
}

FeatureStyle featureStyle(const MapInputs &inputs, const FeatureKeys &keys)
{
    const MapStyle &colours = mapStyle();

    if (inputs.mapType == MapType::wind) {
        const auto found = inputs.provinceWindMap.constFind(keys.upperCode);
        const double kwh = found == inputs.provinceWindMap.cend() ? windFallbackKWh : found.value();
        return FeatureStyle{CalculationEngine::getWindColor(kwh), colours.windStroke, 1.0};
    }

    bool selected = false;
    if (inputs.mapType == MapType::region && inputs.selectedRegion)
        selected = keys.lowerName == inputs.selectedRegion->toLower();
    else if (inputs.selectedProvince)
        selected = keys.lowerCode == inputs.selectedProvince->toLower();

    if (inputs.mapType == MapType::region)
        return selected ? colours.regionSelected : colours.region;
    return selected ? colours.provinceSelected : colours.province;
}

FeatureStyle featureStyle(const MapInputs &inputs,
                          const QMap<QString, StringAnyDecodable> &properties)
{
    return featureStyle(inputs, FeatureKeys::of(properties));
}

void MapViewState::pinchChanged(double magnification)
{
    if (!m_isPinching) {
        if (std::abs(magnification - 1.0) < pinchThreshold)
            return;
        m_isPinching = true;
    }
    const double delta = magnification / m_lastScale;
    m_lastScale = magnification;
    m_scale = std::max(minScale, std::min(maxScale, m_scale * delta));
}

void MapViewState::pinchEnded()
{
    m_isPinching = false;
    m_lastScale = 1.0;
}

void MapViewState::dragChanged(QPointF translation)
{
    m_offset += translation - m_lastOffset;
    m_lastOffset = translation;
}

void MapViewState::dragEnded()
{
    m_lastOffset = QPointF();
}

void MapViewState::zoomAbout(double factor, QPointF pointer, QSizeF viewSize)
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    const double newScale = std::max(minScale, std::min(maxScale, m_scale * factor));
    const QPointF centre(viewSize.width() / 2.0, viewSize.height() / 2.0);
    m_offset = pointer - centre - (pointer - centre - m_offset) * (newScale / m_scale);
    m_scale = newScale;
}

QTransform MapViewState::transform(QSizeF viewSize) const
{
    const QPointF centre(viewSize.width() / 2.0, viewSize.height() / 2.0);
    QTransform result;
    result.translate(centre.x() + m_offset.x(), centre.y() + m_offset.y());
    result.scale(m_scale, m_scale);
    result.translate(-centre.x(), -centre.y());
    return result;
}

const QList<MapPainter::FeaturePaths> &MapPainter::featurePaths(const GeoMapData &data, QSizeF size)
{
    // Holding a copy of the features keeps their shared data alive, so an equal data pointer
    // means the very same document.
    if (m_hasPaths && size == m_size && data.features.constData() == m_sourceFeatures.constData() &&
        data.features.size() == m_sourceFeatures.size()) {
        return m_paths;
    }
    m_sourceFeatures = data.features;
    m_size = size;
    m_layout = MapLayout::make(calculateBounds(data.features), size);
    m_paths.clear();
    m_paths.reserve(data.features.size());
    for (const GeoFeature &feature : data.features) {
        FeaturePaths entry;
        for (const AnyCodable &element : feature.geometry.coordinates) {
            for (QPolygonF &points : extractPolygons(element, m_layout)) {
                if (points.size() >= 3) {
                    entry.paths.append(closedPath(points));
                    entry.polygons.append(std::move(points));
                }
            }
        }
        entry.keys = FeatureKeys::of(feature.properties);
        for (const QPainterPath &path : entry.paths)
            entry.bounds = entry.bounds.united(path.boundingRect());
        // With room for the widest line, and never of zero size (a collapsed outline).
        if (!entry.paths.isEmpty())
            entry.bounds.adjust(-2.0, -2.0, 2.0, 2.0);
        m_paths.append(std::move(entry));
    }
    m_hasPaths = true;
    return m_paths;
}

void MapPainter::drawRastered(QPainter &painter, QSizeF size, const FeaturePaths &feature,
                              const FeatureStyle &look)
{
    for (qsizetype i = 0; i < feature.paths.size(); ++i) {
        painter.fillPath(feature.paths[i], look.fill);
        const QPolygonF &points = feature.polygons[i];
        m_lineRaster.begin(painter, size, look.stroke, look.lineWidth);
        for (qsizetype k = 1; k < points.size(); ++k)
            m_lineRaster.addSegment(points[k - 1], points[k]);
        if (points.last() != points.first())
            m_lineRaster.addSegment(points.last(), points.first());
        m_lineRaster.finish(painter);
    }
}

void MapPainter::drawOutlined(QPainter &painter, FeaturePaths &feature, const FeatureStyle &look)
{
    auto outlines = std::find_if(feature.strokeOutlines.begin(), feature.strokeOutlines.end(),
                                 [&](const auto &entry) { return entry.first == look.lineWidth; });
    if (outlines == feature.strokeOutlines.end()) {
        const QPainterPathStroker stroker(QPen(look.stroke, look.lineWidth));
        QList<QPainterPath> built;
        built.reserve(feature.paths.size());
        for (const QPainterPath &path : feature.paths)
            built.append(stroker.createStroke(path));
        feature.strokeOutlines.append({look.lineWidth, std::move(built)});
        outlines = feature.strokeOutlines.end() - 1;
    }
    for (qsizetype i = 0; i < feature.paths.size(); ++i) {
        painter.fillPath(feature.paths[i], look.fill);
        painter.fillPath(outlines->second[i], look.stroke);
    }
}

void MapPainter::paint(QPainter &painter, QSizeF size, const MapInputs &inputs,
                       const MapViewState &view)
{
    paintStaticLayer(painter, size, inputs, view);
    paintMarker(painter, size, inputs, view);
}

void MapPainter::paintStaticLayer(QPainter &painter, QSizeF size, const MapInputs &inputs,
                                  const MapViewState &view)
{
    const MapStyle &colours = mapStyle();
    painter.save();
    painter.fillRect(QRectF(QPointF(0.0, 0.0), size), colours.background);

    if (!inputs.geoData) {
        painter.setPen(Theme::color(Theme::ColorName::Gray));
        painter.setFont(Theme::font(Theme::TextStyle::Body));
        painter.drawText(QRectF(QPointF(0.0, 0.0), size), Qt::AlignCenter,
                         u"Caricamento mappa in corso..."_qs);
        painter.restore();
        return;
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    const QTransform zoom = view.transform(size);
    painter.setTransform(zoom, true);
    // Features wholly outside the view (zoomed in) are skipped.
    const QRectF visible = zoom.inverted().mapRect(QRectF(QPointF(0.0, 0.0), size));
    featurePaths(*inputs.geoData, size);
    const bool onPixels = LineRaster::suits(painter);
    for (FeaturePaths &feature : m_paths) {
        if (!feature.bounds.intersects(visible))
            continue;
        const FeatureStyle look = featureStyle(inputs, feature.keys);
        const double lineWidth = LineRaster::deviceWidth(painter, look.lineWidth);
        // Lines of a pixel or less take the toolkit's own thin-line stroker, which is faster
        // than the raster; only wider ones would go through its general outline stroker.
        if (onPixels && lineWidth > 1.0 && lineWidth <= LineRaster::maxDeviceWidth)
            drawRastered(painter, size, feature, look);
        else if (lineWidth > 1.0)
            drawOutlined(painter, feature, look);
        else
            drawPaths(painter, feature.paths, look);
    }
    painter.restore();
}

void MapPainter::paintMarker(QPainter &painter, QSizeF size, const MapInputs &inputs,
                             const MapViewState &view)
{
    if (!inputs.geoData || !inputs.targetLat || !inputs.targetLon)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(view.transform(size), true);
    featurePaths(*inputs.geoData, size);
    drawMarker(painter, m_layout.project(*inputs.targetLon, *inputs.targetLat));
    painter.restore();
}

MapView::MapView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);
    setMinimumSize(1, 1);
}

void MapView::setMapType(MapType mapType)
{
    m_inputs.mapType = mapType;
    update();
}

void MapView::setGeoData(std::optional<GeoMapData> geoData)
{
    m_inputs.geoData = std::move(geoData);
    update();
}

void MapView::setSelectedRegion(std::optional<QString> region)
{
    m_inputs.selectedRegion = std::move(region);
    update();
}

void MapView::setSelectedProvince(std::optional<QString> province)
{
    m_inputs.selectedProvince = std::move(province);
    update();
}

void MapView::setProvinceWindMap(QMap<QString, double> provinceWindMap)
{
    m_inputs.provinceWindMap = std::move(provinceWindMap);
    update();
}

void MapView::setTargetLat(std::optional<double> degrees)
{
    m_inputs.targetLat = degrees;
    update();
}

void MapView::setTargetLon(std::optional<double> degrees)
{
    m_inputs.targetLon = degrees;
    update();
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
