#pragma once

#include <QLoggingCategory>

// Diagnostics of the online services: one line per failed exchange.
Q_DECLARE_LOGGING_CATEGORY(lcOnline)
