#pragma once

namespace dravik {

// Tells screen readers what our self-painted widgets are: labels are static text, images are
// graphics, controls that act on a click are buttons (Qt would call them all "filler"). Drawn
// copies are left out, holders with no meaning of their own are looked through, and a
// panel's parts come in reading order. Safe to call any number of times.
void installAccessibleRoles();

} // namespace dravik
