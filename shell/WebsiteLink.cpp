#include "shell/WebsiteLink.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace WebsiteLink {

QUrl url(const QString &address)
{
    QUrl result(address.trimmed(), QUrl::StrictMode);
    if (!result.isValid() || result.host().isEmpty())
        return {};
    if (result.scheme() != u"https"_qs && result.scheme() != u"http"_qs)
        return {};
    return result;
}

QString displayText(const QString &address)
{
    const QUrl link = url(address);
    if (!link.isValid())
        return address;
    QString text = link.toDisplayString(QUrl::RemoveScheme);
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

QString privacyLine(const QString &address)
{
    return QCoreApplication::translate("WebsiteLink", "Informativa sulla privacy su %1")
        .arg(displayText(address));
}

QString menuTitle(const QString &address)
{
    return QCoreApplication::translate("WebsiteLink", "Visita %1").arg(displayText(address));
}

bool open(const QString &address)
{
    const QUrl link = url(address);
    if (!link.isValid())
        return false;
    return QDesktopServices::openUrl(link);
}

} // namespace WebsiteLink
