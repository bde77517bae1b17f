#pragma once

#include <QString>
#include <QStringView>

// How place labels are ordered and matched, the same whatever the process's locale.
namespace TextOrder {

// Full Unicode lower case, independent of the locale (the final sigma included).
QString lowerCase(const QString &text);

// Lower case in composed form, so that canonically equivalent texts compare equal and a
// precomposed accent never matches its base letter.
QString searchForm(const QString &text);

// Compares the code points of two texts (UTF-16 order puts U+10000.. below U+E000..U+FFFF).
int compareCodePoints(QStringView a, QStringView b);

// Label order: code points after canonical composition, then the texts as written.
bool labelLess(const QString &a, const QString &b);

} // namespace TextOrder
