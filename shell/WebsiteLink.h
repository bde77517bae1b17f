#pragma once

#include <QString>
#include <QUrl>

// The maker's web-site link of the "Privacy & Info" menu.
namespace WebsiteLink {

// The address as a web URL; invalid unless it is an absolute http or https address with a host.
QUrl url(const QString &address);

// The address as shown to the user: without its scheme and without a trailing slash. A text
// that is not a valid address is shown as it is.
QString displayText(const QString &address);

// "Visita" followed by the shown address.
QString menuTitle(const QString &address);

// The about panel's line pointing to the address for the privacy notice.
QString privacyLine(const QString &address);

// Opens the address in the default web browser. Does nothing and returns false for an
// invalid address.
bool open(const QString &address);

} // namespace WebsiteLink
