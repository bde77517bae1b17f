#include "style/Color.h"

#include <QTextBoundaryFinder>

#include <cstdint>

namespace {

bool isAlphanumeric(char32_t codePoint)
{
    return QChar::isLetterOrNumber(codePoint) || QChar::isMark(codePoint);
}

// The text without the non-alphanumeric code points at both ends.
QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        char32_t codePoint = text[begin].unicode();
        qsizetype length = 1;
        if (text[begin].isHighSurrogate() && begin + 1 < end && text[begin + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[begin], text[begin + 1]);
            length = 2;
        }
        if (isAlphanumeric(codePoint))
            break;
        begin += length;
    }
    while (end > begin) {
        char32_t codePoint = text[end - 1].unicode();
        qsizetype length = 1;
        if (text[end - 1].isLowSurrogate() && end - 2 >= begin && text[end - 2].isHighSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text[end - 2], text[end - 1]);
            length = 2;
        }
        if (isAlphanumeric(codePoint))
            break;
        end -= length;
    }
    return text.sliced(begin, end - begin);
}

// Characters as the reader sees them: a letter with its combining marks counts once.
qsizetype characterCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads a hexadecimal number from the start of the text: an optional 0x prefix, then digits up to
// the first non-digit. Only called on texts of at most eight characters, so it cannot overflow.
std::uint64_t leadingHexNumber(QStringView text)
{
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text = text.sliced(2);
    std::uint64_t value = 0;
    for (QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

} // namespace

QColor Color(QStringView hex)
{
    const QStringView text = trimmed(hex);
    const qsizetype count = characterCount(text);
    if (count != 3 && count != 6 && count != 8)
        return QColor::fromRgb(1, 1, 0, 1);

    const std::uint64_t v = leadingHexNumber(text);
    const auto channel = [](std::uint64_t x) { return static_cast<int>(x & 255); };
    switch (count) {
    case 3:
        return QColor::fromRgb(channel((v >> 8) * 17), channel(((v >> 4) & 15) * 17),
                               channel((v & 15) * 17), 255);
    case 6:
        return QColor::fromRgb(channel(v >> 16), channel(v >> 8), channel(v), 255);
    default:
        return QColor::fromRgb(channel(v >> 16), channel(v >> 8), channel(v), channel(v >> 24));
    }
}
