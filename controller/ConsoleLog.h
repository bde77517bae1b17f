#pragma once

#include <cstdio>

// Writes the program's own diagnostics (the "ventoria.*" logging categories) to `stream` as
// plain lines, one per message, flushed at once; the application uses standard output, the
// estimator standard error. Qt's own messages keep the handler that was installed before.
void installConsoleLog(std::FILE *stream);
