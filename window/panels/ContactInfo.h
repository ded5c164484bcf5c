#pragma once
// Who the About panel names and where its mail link writes to. Fixed texts, not settings.
#include <QtGlobal>

namespace dravik::contact {

inline constexpr char ContactAddress[] = "dravik@example.org";
inline constexpr char ContactName[] = "Dravik"; // the greeting's name, already URI-safe
inline constexpr char Credits[] = QT_TRANSLATE_NOOP("window", "The Dravik developers");

} // namespace dravik::contact
