#pragma once

#include <QLoggingCategory>

// Diagnostics of the controller's flows: failed searches and downloads.
Q_DECLARE_LOGGING_CATEGORY(lcController)
