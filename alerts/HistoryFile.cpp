/*
 * Turns a drive's samples into bytes and back. A file is a header followed by 32-byte records,
 * little-endian whatever the machine. Loading checks the header, then the records in turn, and
 * reports in validBytes how far the file is good; the caller passes that number to the next
 * append, which writes from there. With 0 the append starts the file anew, header first. Rewriting
 * builds a second file and swaps it in.
 */
#include "alerts/HistoryFile.h"

#include "alerts/StateFileIo.h"

#include <QByteArray>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravik::alerts {

namespace {

constexpr char kMagic[8] = {'D', 'R', 'V', 'K', 'H', 'S', 'T', '1'};
constexpr std::uint32_t kRecordMark = 0x5346524bu;
constexpr std::size_t kMostIdentity = 4096;

// CRC-32 (the zip polynomial), bit by bit: a record has 24 bytes to check.
std::uint32_t checksum(const unsigned char *bytes, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // When the low bit is 1, 0 - 1 wraps to all ones and the polynomial is mixed in; when it
        // is 0 the mask is 0 and the step is a plain shift.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray header(const std::string &identity) {
    QByteArray h(kMagic, sizeof kMagic);
    unsigned char length[4];
    qToLittleEndian(static_cast<std::uint32_t>(identity.size()), length);
    h.append(reinterpret_cast<const char *>(length), 4);
    h.append(identity.data(), static_cast<qsizetype>(identity.size()));
    return h;
}

// Time, free and total take bytes 0 to 23, the checksum 24 to 27 and the mark 28 to 31. The
// checksum covers the first 24 bytes, so it must be computed after they are filled.
QByteArray record(const Sample &s) {
    unsigned char r[kRecordBytes];
    qToLittleEndian(static_cast<std::uint64_t>(s.time), r);
    qToLittleEndian(s.freeBytes, r + 8);
    qToLittleEndian(s.totalBytes, r + 16);
    qToLittleEndian(checksum(r, 24), r + 24);
    qToLittleEndian(kRecordMark, r + 28);
    return QByteArray(reinterpret_cast<const char *>(r), kRecordBytes);
}

bool readRecord(const unsigned char *r, Sample &s) {
    if (qFromLittleEndian<std::uint32_t>(r + 28) != kRecordMark ||
        qFromLittleEndian<std::uint32_t>(r + 24) != checksum(r, 24))
        return false;
    s.time = static_cast<std::int64_t>(qFromLittleEndian<std::uint64_t>(r));
    s.freeBytes = qFromLittleEndian<std::uint64_t>(r + 8);
    s.totalBytes = qFromLittleEndian<std::uint64_t>(r + 16);
    return true;
}

} // namespace

// Must give the size of what header() builds, as file offsets are worked out from it.
std::uint64_t historyHeaderBytes(const std::string &identity) {
    return sizeof kMagic + 4 + identity.size();
}

LoadedHistory loadHistoryFile(const std::string &path, const std::string &identity) {
    LoadedHistory out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        out.result = errno == ENOENT ? LoadResult::Missing : LoadResult::Unreadable;
        out.error = errorText(errno);
        return out;
    }
    QByteArray bytes;
    const bool read = readAll(fd, bytes);
    const int error = errno;
    ::close(fd);
    if (!read) {
        out.result = LoadResult::Unreadable;
        out.error = errorText(error);
        return out;
    }
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size == 0) { // created, killed before the header was written
        // validBytes stays 0, which makes the next append write the header.
        out.result = LoadResult::Loaded;
        return out;
    }
    const QByteArray expected = header(identity);
    // The length is compared first, so memcmp never reads past the data. The identity is part of
    // the header, so a file written for another drive counts as damaged.
    if (identity.size() > kMostIdentity || size < static_cast<std::size_t>(expected.size()) ||
        std::memcmp(data, expected.constData(), static_cast<std::size_t>(expected.size())) != 0) {
        out.result = LoadResult::Damaged;
        return out;
    }
    std::size_t at = static_cast<std::size_t>(expected.size());
    out.validBytes = at;
    // The division drops a tail shorter than a record: after a 32-byte header, 70 more bytes give
    // 2 records, and if both check out validBytes ends at 96 with 6 bytes left over.
    const std::size_t records = (size - at) / kRecordBytes;
    for (std::size_t i = 0; i < records; ++i, at += kRecordBytes) {
        Sample s;
        if (!readRecord(data + at, s)) {
            if (i + 1 == records)
                break; // the last one: a write cut short
            // An append cut short can only spoil the end, so a bad record with others after it
            // condemns the whole file.
            out.result = LoadResult::Damaged;
            out.samples.clear();
            return out;
        }
        out.samples.push_back(s);
        out.validBytes = at + kRecordBytes;
    }
    out.result = LoadResult::Loaded;
    return out;
}

std::string appendHistoryRecord(const std::string &path, const std::string &identity,
                                std::uint64_t validBytes, const Sample &sample) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errorText(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "not a regular file";
    }
    // What follows the whole records (a record cut short by a kill) is written over.
    if (validBytes == 0 || static_cast<std::uint64_t>(st.st_size) != validBytes) {
        if (::ftruncate(fd, static_cast<off_t>(validBytes)) != 0) {
            const int error = errno;
            ::close(fd);
            return errorText(error);
        }
    }
    QByteArray bytes = validBytes == 0 ? header(identity) : QByteArray();
    bytes += record(sample);
    std::string problem;
    if (::lseek(fd, static_cast<off_t>(validBytes), SEEK_SET) < 0 || !writeAll(fd, bytes)) {
        // Taken before the cut below, which may change errno.
        problem = errorText(errno);
        (void)!::ftruncate(fd, static_cast<off_t>(validBytes));
    }
    ::close(fd);
    return problem;
}

std::string rewriteHistoryFile(const std::string &path, const std::string &identity,
                               const Samples &samples) {
    // Kept beside the old file, so the rename stays within one file system and replaces it in one
    // step.
    const std::string temporary = path + ".new";
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errorText(errno);
    QByteArray bytes = header(identity);
    for (const Sample &s : samples)
        bytes += record(s);
    std::string problem;
    // The data is flushed before the rename, so the old name is not given to a file whose contents
    // are still unwritten.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        problem = errorText(errno);
    ::close(fd);
    if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        problem = errorText(errno);
    if (!problem.empty())
        ::unlink(temporary.c_str());
    return problem;
}

} // namespace dravik::alerts
