#pragma once

#include <QString>

// Texts fixed when the program is built (CMake cache variables), shared by the about panel,
// the link menu and the information sheet.
namespace BuildSettings {

// The program's version ("1.0.0").
QString version();

// The maker's web-site address, with its scheme ("https://www.example.com").
QString makerWebsite();

// The line naming the developer.
QString developerLine();

// The maker's rights notice.
QString rightsNotice();

// The about panel's credits: the developer line, the rights notice and a line pointing to the
// web site for the privacy notice, unless the build gives a text of its own.
QString creditsText();

} // namespace BuildSettings
