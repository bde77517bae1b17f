#include "shell/SessionBus.h"

#include <QByteArray>
#include <QtGlobal>

#include <sys/stat.h>

namespace SessionBus {

namespace {

// A D-Bus address value: bytes other than [-0-9A-Za-z_/.\*] as %XX.
QByteArray escapedValue(const QByteArray &value)
{
    return value.toPercentEncoding("/.\\*", "~");
}

} // namespace

void preventAutolaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QByteArray bus = QByteArray(runtime).append("/bus");
        struct stat status = {};
        if (::stat(bus.constData(), &status) == 0 && S_ISSOCK(status.st_mode)) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=").append(escapedValue(bus)));
            return;
        }
    }
    // No such transport: every connection fails at once, and nothing is launched.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace SessionBus
