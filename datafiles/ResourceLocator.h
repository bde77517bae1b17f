#pragma once

#include <QString>

#include <optional>

// Finds the application's resources by base name and extension. The application reads the
// files embedded in the executable; tests and the headless command can point it at a
// directory instead. Nothing is ever written.
namespace ResourceLocator {

// The path of "name.extension", or nothing when there is no such resource.
std::optional<QString> path(const QString &name, const QString &extension);
// Where "name.extension" would be, found or not: for a caller that opens it anyway and asks
// whether it exists only when the opening fails, which saves looking it up twice.
QString candidate(const QString &name, const QString &extension);

// Looks resources up in `directory` instead of the embedded ones; an empty text restores
// the embedded resources.
void setDirectory(const QString &directory);
QString directory();

} // namespace ResourceLocator
