#pragma once
// A colour as a person says it: the framework's named colours by name, every colour by the
// hex code the colour dialog takes.
#include "platform/widgets/Colors.h"

#include <QString>

namespace dravik {

// "fuchsia (#FF00FF)", or "#3A6EA5" for a colour without a name.
QString spokenColour(TColor c);

} // namespace dravik
