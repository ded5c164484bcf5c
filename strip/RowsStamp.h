#pragma once
// Whether the rows' controls are still as the last layout pass left them: no control of the
// window changed since. The scan and the pass then skip what would set them to what they are.
#include "platform/widgets/FrameworkControl.h"

#include <cstdint>
#include <optional>

namespace dravik {

class RowsStamp {
public:
    bool untouched() const { return seen_ == FrameworkControl::changeCount(); }
    // Taken when a pass has laid out the rows.
    void take() { seen_ = FrameworkControl::changeCount(); }

private:
    std::optional<std::uint64_t> seen_; // none before the first pass
};

} // namespace dravik
