#include "mainwindow/WrappingLabel.h"

#include <QEvent>
#include <QRegularExpression>

QString withUnitsKept(const QString &text)
{
    static const QRegularExpression numberThenUnit(u"(\\d) (%|kWh|kWp|kW|km|m\\b|°)"_qs);
    static const QRegularExpression perUnit(u"(kWh|kWp|km|m)/(\\w)"_qs);
    QString kept = text;
    kept.replace(numberThenUnit, u"\\1\u00a0\\2"_qs);
    // A word joiner after the slash: "kWh/anno" is one word.
    kept.replace(perUnit, u"\\1/\u2060\\2"_qs);
    return kept;
}

WrappingLabel::WrappingLabel(QWidget *parent) : QLabel(parent)
{
    // What it shows comes from the controller, names from outside among them: never rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

WrappingLabel::~WrappingLabel() = default;

WrappingLabel::Shape WrappingLabel::shape() const
{
    return {text(), contentsMargins(), alignment(), textFormat(), margin(), indent(), wordWrap()};
}

int WrappingLabel::heightForWidth(int width) const
{
    Shape current = shape();
    if (!(current == m_shape)) {
        m_shape = std::move(current);
        m_heights.fill({});
    }
    for (const Entry &entry : m_heights) {
        if (entry.width == width)
            return entry.height;
    }
    const int height = measuringTwin().heightForWidth(width);
    m_heights[m_next] = {width, height};
    m_next = (m_next + 1) % m_heights.size();
    return height;
}

QLabel &WrappingLabel::measuringTwin() const
{
    if (!m_twin) {
        m_twin = std::make_unique<QLabel>();
        m_twin->setAttribute(Qt::WA_DontShowOnScreen);
    }
    QLabel &twin = *m_twin;
    // Each setter lays the twin's text out anew, so only what differs is set.
    if (twin.font() != font())
        twin.setFont(font());
    if (twin.layoutDirection() != layoutDirection())
        twin.setLayoutDirection(layoutDirection());
    if (twin.textFormat() != textFormat())
        twin.setTextFormat(textFormat());
    if (twin.textInteractionFlags() != textInteractionFlags())
        twin.setTextInteractionFlags(textInteractionFlags());
    if (twin.frameStyle() != frameStyle())
        twin.setFrameStyle(frameStyle());
    if (twin.lineWidth() != lineWidth())
        twin.setLineWidth(lineWidth());
    if (twin.contentsMargins() != m_shape.contents)
        twin.setContentsMargins(m_shape.contents);
    if (twin.alignment() != m_shape.alignment)
        twin.setAlignment(m_shape.alignment);
    if (twin.wordWrap() != m_shape.wordWrap)
        twin.setWordWrap(m_shape.wordWrap);
    if (twin.margin() != m_shape.margin)
        twin.setMargin(m_shape.margin);
    if (twin.indent() != m_shape.indent)
        twin.setIndent(m_shape.indent);
    if (twin.text() != m_shape.text)
        twin.setText(m_shape.text);
    return twin;
}

void WrappingLabel::changeEvent(QEvent *event)
{
    // The font and the style decide the lines as much as the text does.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_heights.fill({});
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
