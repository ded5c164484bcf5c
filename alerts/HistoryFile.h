#pragma once
// One drive's free-space samples in a file of its own: a header naming the drive, then
// fixed-size records, each with its own checksum, only ever appended. A kill at any moment
// leaves at most the last record cut short, which the next load drops; a record that does not
// check out before the last one means the file is damaged.
#include "alerts/Samples.h"

#include <cstdint>
#include <string>

namespace dravik::alerts {

constexpr std::size_t kRecordBytes = 32;

enum class LoadResult { Loaded, Missing, Damaged, Unreadable };

struct LoadedHistory {
    LoadResult result = LoadResult::Missing;
    Samples samples;
    std::uint64_t validBytes = 0; // the whole records' end; what lies beyond is cut off
    std::string error;            // for Unreadable
};

LoadedHistory loadHistoryFile(const std::string &path, const std::string &identity);

// Appends one record (and the header to a new file); on a failure the file is cut back to
// `validBytes`, so a short write leaves no half record. "" on success, else the reason.
std::string appendHistoryRecord(const std::string &path, const std::string &identity,
                                std::uint64_t validBytes, const Sample &sample);

// Writes the samples as a new file that replaces `path` at once (temporary file, fsync,
// rename). "" on success.
std::string rewriteHistoryFile(const std::string &path, const std::string &identity,
                               const Samples &samples);

std::uint64_t historyHeaderBytes(const std::string &identity);

} // namespace dravik::alerts
