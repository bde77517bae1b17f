#include "controller/ControllerLog.h"

Q_LOGGING_CATEGORY(lcController, "ventoria.controller")
