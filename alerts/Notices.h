#pragma once
// What a low-space notice says, and how a flood of them is summed up.
#include "alerts/AlertLevels.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravik::alerts {

enum class NoticeKind { Level, SoonFull };

struct Notice {
    NoticeKind kind = NoticeKind::Level;
    std::string identity;
    char letter = 0;
    QString label;
    QString mountPoint;
    AlertLevel level = AlertLevel::None;
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    QString forecast; // for SoonFull: "Full in about 5 hours at the rate of the last 6 hours"
};

// One message for the notification service.
struct NoticeMessage {
    QString summary;
    QString body;
    bool critical = false;
    std::optional<Notice> about; // the drive it speaks of; none for a summing-up
};

// "E: Backup is low on space: 4.2 GB free (3 %)", the mount point in the body.
NoticeMessage messageFor(const Notice &notice);

// At most this many messages for notices that come at once: all but the last of them for
// drives of their own, the last sums up the rest.
constexpr std::size_t kMostMessagesAtOnce = 3;

std::vector<NoticeMessage> messagesFor(const std::vector<Notice> &atOnce);

} // namespace dravik::alerts
