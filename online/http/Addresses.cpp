#include "online/http/Addresses.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace Http {

std::optional<QUrl> absoluteUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

namespace {

int defaultPort(const QString &scheme)
{
    return scheme == u"https" ? 443 : scheme == u"http" ? 80 : -1;
}

} // namespace

bool isSameOrigin(const QUrl &address, const QUrl &origin)
{
    return address.scheme() == origin.scheme() && address.host() == origin.host() &&
           address.port(defaultPort(address.scheme())) == origin.port(defaultPort(origin.scheme()));
}

std::optional<QJsonObject> answerObject(const QByteArray &body, QString *problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        if (problem)
            *problem = u"not JSON (%1 at byte %2)"_qs.arg(error.errorString()).arg(error.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (problem)
            *problem = u"not a JSON object"_qs;
        return std::nullopt;
    }
    return document.object();
}

} // namespace Http
