#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace Http {

// An absolute address, or absent when the text is not a valid one.
std::optional<QUrl> absoluteUrl(const QString &text);

// Whether `address` has the scheme, host and port (the scheme's default when none is given)
// of `origin`: an address an answer names may only lead back to the answer's own site.
bool isSameOrigin(const QUrl &address, const QUrl &origin);

// The top-level object of a JSON answer, or nothing with the reason in `problem` (not JSON,
// nested too deeply, not an object).
std::optional<QJsonObject> answerObject(const QByteArray &body, QString *problem);

} // namespace Http
