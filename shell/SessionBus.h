#pragma once

// The desktop's session bus. Qt's D-Bus module reaches it through libdbus, which, when no
// session bus address is set, starts one itself ("autolaunch": dbus-launch and a bus daemon
// that outlive the program and write under ~/.dbus). A desktop session always sets the
// address, or has the user bus at $XDG_RUNTIME_DIR/bus; without either there is no bus to
// talk to, and the program starts none.
namespace SessionBus {

// Sets DBUS_SESSION_BUS_ADDRESS, when it is not set, to the user bus in XDG_RUNTIME_DIR where
// that socket exists, else to an address that connects to nothing. Call before the application
// object is made.
void preventAutolaunch();

} // namespace SessionBus
