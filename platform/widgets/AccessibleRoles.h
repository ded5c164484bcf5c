#pragma once

namespace dravik {

// Tells screen readers what our self-painted widgets are: labels are static text, images are
// graphics (Qt would call them all "filler"). Safe to call any number of times.
void installAccessibleRoles();

} // namespace dravik
