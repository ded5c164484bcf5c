/*
 * Turns the remembered drives into checked text and back. Saving writes a line per drive, closes
 * them with a digest and puts the result in place through a temporary file. Loading goes the other
 * way and takes all or nothing: size, first line and digest are checked before a line is parsed,
 * and one bad line makes the whole file Damaged. lineOf() and parseLine() must agree on the order
 * of the fields.
 */
#include "alerts/NoticeMemoryFile.h"

#include "alerts/StateFileIo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace dravik::alerts {

namespace {

const QByteArray kFirstLine = QByteArrayLiteral("dravik notices 1\n");
const QByteArray kDigestWord = QByteArrayLiteral("sha1 ");
// "sha1 " and 40 hex digits and the line's end.
constexpr qsizetype kLastLineBytes = 5 + 40 + 1;

QByteArray digestOf(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// Plain digits only, so signs and blanks are refused before Qt converts. The largest 64-bit value,
// 18446744073709551615, has 20 digits; 99999999999999999999 has as many but overflows, which `ok`
// catches.
bool number(const QByteArray &field, std::uint64_t &out) {
    if (field.isEmpty() || field.size() > 20)
        return false;
    for (const char c : field)
        if (c < '0' || c > '9')
            return false;
    bool ok = false;
    out = field.toULongLong(&ok);
    return ok;
}

bool levelOf(const QByteArray &field, AlertLevel &out) {
    std::uint64_t n = 0;
    // Checked before the cast, so that no number outside 0 to 2 becomes a level.
    if (!number(field, n) || n > 2)
        return false;
    out = static_cast<AlertLevel>(n);
    return true;
}

bool flagOf(const QByteArray &field, bool &out) {
    std::uint64_t n = 0;
    if (!number(field, n) || n > 1)
        return false;
    out = n == 1;
    return true;
}

// A drive "a b" seen at 1700000000, at level 1, told at 1 with 5000 bytes free and nothing closed
// gives "1700000000 1 1 5000 0 0 0 a%20b". A negative time is written as 0, because number() takes
// no sign.
QByteArray lineOf(const std::string &identity, const RememberedDrive &d) {
    const DriveNotices &n = d.notices;
    QByteArray line = QByteArray::number(static_cast<qlonglong>(std::max<std::int64_t>(d.seen, 0)));
    for (const std::uint64_t field :
         {std::uint64_t(n.at), std::uint64_t(n.told), n.toldFree, std::uint64_t(n.closed),
          std::uint64_t(n.soonTold), std::uint64_t(n.soonClosed)})
        line += ' ' + QByteArray::number(static_cast<qulonglong>(field));
    // Identities hold any bytes: spaces and line ends among them are escaped.
    line += ' ' + QByteArray::fromStdString(identity).toPercentEncoding() + '\n';
    return line;
}

bool parseLine(const QByteArray &line, std::string &identity, RememberedDrive &d) {
    const QList<QByteArray> f = line.split(' ');
    if (f.size() != 8 || f[7].isEmpty())
        return false;
    std::uint64_t seen = 0;
    DriveNotices &n = d.notices;
    // The time is read as unsigned, so one past INT64_MAX is refused here before the cast below
    // could turn it negative.
    if (!number(f[0], seen) || seen > std::uint64_t(INT64_MAX) || !levelOf(f[1], n.at) ||
        !levelOf(f[2], n.told) || !number(f[3], n.toldFree) || !levelOf(f[4], n.closed) ||
        !flagOf(f[5], n.soonTold) || !flagOf(f[6], n.soonClosed))
        return false;
    d.seen = static_cast<std::int64_t>(seen);
    identity = QByteArray::fromPercentEncoding(f[7]).toStdString();
    return !identity.empty();
}

std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

} // namespace

LoadedMemory loadNoticeMemory(const std::string &path) {
    LoadedMemory out;
    // A link at this path is not followed: the open fails and the result is Unreadable, not
    // Missing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        out.result = errno == ENOENT ? MemoryLoad::Missing : MemoryLoad::Unreadable;
        out.error = errorText(errno);
        return out;
    }
    // Never more than a sound file can hold: anything longer is damaged.
    QByteArray bytes;
    const bool read = readAll(fd, bytes, kMostNoticeMemoryBytes);
    // Saved before close(), which may change errno.
    const int error = errno;
    ::close(fd);
    if (!read) {
        out.result = MemoryLoad::Unreadable;
        out.error = errorText(error);
        return out;
    }
    // Holds for every early return from here on; only a file read to its end becomes Loaded.
    out.result = MemoryLoad::Damaged;
    // The shortest sound file, one with no drives, has 17 + 46 = 63 bytes. The cuts below rely on
    // that minimum.
    if (static_cast<std::size_t>(bytes.size()) > kMostNoticeMemoryBytes ||
        bytes.size() < kFirstLine.size() + kLastLineBytes || !bytes.startsWith(kFirstLine) ||
        !bytes.endsWith('\n'))
        return out;
    const QByteArray body = bytes.left(bytes.size() - kLastLineBytes);
    const QByteArray last = bytes.right(kLastLineBytes);
    if (!last.startsWith(kDigestWord) || last.mid(kDigestWord.size(), 40) != digestOf(body))
        return out;
    const QList<QByteArray> lines = body.mid(kFirstLine.size()).split('\n');
    // The body ends with a line end, so the split's last piece is empty.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        std::string identity;
        RememberedDrive drive;
        // A drive listed twice counts as damage too, and the drives read so far are dropped with
        // it.
        if (!parseLine(lines[i], identity, drive) || out.drives.count(identity)) {
            out.drives.clear();
            return out;
        }
        out.drives.emplace(std::move(identity), drive);
    }
    out.result = MemoryLoad::Loaded;
    return out;
}

std::string saveNoticeMemory(const std::string &path, const RememberedDrives &drives) {
    // The drives seen last go first, as many as the bound allows.
    std::vector<std::pair<std::int64_t, QByteArray>> lines;
    lines.reserve(drives.size());
    for (const auto &[identity, drive] : drives)
        lines.emplace_back(drive.seen, lineOf(identity, drive));
    // Stable, so drives seen at the same second stay in the map's order and the same memory gives
    // the same bytes.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QByteArray bytes = kFirstLine;
    for (const auto &[seen, line] : lines) {
        // Room for the last line is counted in: at 65400 bytes a line of 100 would make 65546 and
        // is left out, while one of 90 makes exactly 65536 and fits. Hence the loop goes on after
        // a line too long, as a shorter one may still find room.
        if (static_cast<std::size_t>(bytes.size() + line.size() + kLastLineBytes) >
            kMostNoticeMemoryBytes)
            continue;
        bytes += line;
    }
    bytes += kDigestWord + digestOf(bytes) + '\n';

    // Beside the target, since rename() cannot cross file systems.
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str()); // a leftover of a kill; never followed if it is a link
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errorText(errno);
    std::string problem;
    // Synced before the rename, so that the real name does not come to stand for contents not yet
    // on the disk.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        problem = errorText(errno);
    ::close(fd);
    if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        problem = errorText(errno);
    if (!problem.empty()) {
        ::unlink(temporary.c_str());
        return problem;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    // The new file is in place by now, so a folder that could not be synced is not reported.
    return {};
}

} // namespace dravik::alerts
