#pragma once

namespace dravik::test {
// True when the test process runs in its own mount namespace (root only).
extern bool privateMountsAvailable;
} // namespace dravik::test
