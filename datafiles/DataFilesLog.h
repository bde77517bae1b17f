#pragma once

#include <QLoggingCategory>

// Diagnostics of the offline data loaders: one line per file or row that cannot be used.
Q_DECLARE_LOGGING_CATEGORY(lcDataFiles)

class QString;

// One diagnostic line of the loaders, exactly as given.
void logDataFileProblem(const QString &line);
