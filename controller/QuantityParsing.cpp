#include "controller/QuantityParsing.h"

#include <limits>

qint64 parseQuantity(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return 1;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < u'0' || unit > u'9')
            return 1;
        const quint64 digit = unit - u'0';
        if (value > (limit - digit) / 10)
            return 1;
        value = value * 10 + digit;
    }
    if (!negative)
        return qint64(value);
    return value == 0 ? 0 : -qint64(value - 1) - 1;
}
