#include "engine/Theme.h"

namespace Theme {

QFont font(TextStyle)
{
    return QFont();
}

} // namespace Theme
