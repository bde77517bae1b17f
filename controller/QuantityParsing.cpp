#include "controller/QuantityParsing.h"

#include <limits>

std::optional<qint64> parseWholeNumber(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        const quint64 digit = unit - u'0';
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (!negative)
        return qint64(value);
    return value == 0 ? 0 : -qint64(value - 1) - 1;
}

qint64 parseQuantity(const QString &text)
{
    return parseWholeNumber(text).value_or(1);
}
