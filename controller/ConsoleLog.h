#pragma once

#include <QString>
#include <QStringView>

#include <cstdio>

// `text` with every control character (C0, DEL and C1: what moves a terminal's cursor, changes
// its colours or rewrites its title) written as "\xNN" or "\u00NN", so text from outside (a
// service's name, a path) shows as it is and cannot drive the terminal. Line breaks stay when
// `keepLineBreaks`.
QString escapeControlCharacters(QStringView text, bool keepLineBreaks = false);

// Writes the program's own diagnostics (the "ventoria.*" logging categories) to `stream` as
// plain lines, one per message (control characters escaped), flushed at once; the application uses
// standard output, the estimator standard error. Qt's own messages keep the handler that was
// installed before.
void installConsoleLog(std::FILE *stream);
