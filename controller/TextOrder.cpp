#include "controller/TextOrder.h"

#include <QList>

#include <algorithm>

namespace TextOrder {
namespace {

// Orders UTF-16 code units so that comparing them orders the code points they encode: the
// surrogates (code points above U+FFFF) move above U+E000..U+FFFF.
char16_t codePointOrder(char16_t unit)
{
    if (unit >= 0xD800)
        return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
    return unit;
}

bool isCased(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Lowercase ||
           category == QChar::Letter_Titlecase;
}

bool isCaseIgnorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        return c == U'\'' || c == U'.' || c == U':' || c == U'\u00B7' || c == U'\u2019';
    }
}

} // namespace

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// QString::toLower applies the unconditional mappings; the one language-independent
// conditional mapping, the final sigma, is added here.
QString lowerCase(const QString &text)
{
    if (!text.contains(QChar(0x03A3)))
        return text.toLower();
    const QList<uint> points = text.toUcs4();
    QString lower;
    lower.reserve(text.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == 0x03A3) {
            qsizetype before = i - 1;
            while (before >= 0 && isCaseIgnorable(points[before]))
                --before;
            qsizetype after = i + 1;
            while (after < points.size() && isCaseIgnorable(points[after]))
                ++after;
            const bool final = before >= 0 && isCased(points[before]) &&
                               !(after < points.size() && isCased(points[after]));
            lower.append(QChar(final ? 0x03C2 : 0x03C3));
            continue;
        }
        lower.append(QString::fromUcs4(&c, 1).toLower());
    }
    return lower;
}

QString searchForm(const QString &text)
{
    return lowerCase(text).normalized(QString::NormalizationForm_C);
}

bool labelLess(const QString &a, const QString &b)
{
    const int order = compareCodePoints(a.normalized(QString::NormalizationForm_C),
                                        b.normalized(QString::NormalizationForm_C));
    if (order != 0)
        return order < 0;
    return compareCodePoints(a, b) < 0;
}

} // namespace TextOrder
