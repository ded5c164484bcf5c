/*
 * Keeps free-space samples per drive in memory and mirrors them to one file per drive. Reading and
 * appending both go through load, which reads a drive's file on first use. An append then makes
 * the folder, drops old samples if due, makes room and only then writes its record. Two counts
 * must stay in step with the disk: a drive's validBytes, where its next record goes, and
 * folderBytes_, a cached folder size that is reset when it no longer holds.
 */
#include "alerts/FreeSpaceHistory.h"

#include "alerts/HistoryFile.h"
#include "alerts/HistoryFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravik::alerts {

namespace {

constexpr const char *kSuffix = ".history";

// A drive keeps at most this many samples: 30 days at one per 10 minutes, with room for
// the extra sample of each start.
constexpr std::size_t kMostSamples = 5000;

struct FolderFile {
    std::string path;
    std::uint64_t bytes = 0;
    std::int64_t changed = 0;
};

// Lists regular files only: lstat does not follow links, so a link's target is not counted. A
// folder that cannot be opened gives an empty list.
std::vector<FolderFile> filesIn(const std::string &folder) {
    std::vector<FolderFile> files;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back({path, static_cast<std::uint64_t>(st.st_size),
                             static_cast<std::int64_t>(st.st_mtime)});
    }
    ::closedir(dir);
    return files;
}

} // namespace

FreeSpaceHistory::FreeSpaceHistory(std::string folder) : folder_(std::move(folder)) {}

std::string FreeSpaceHistory::fileOf(const std::string &identity) const {
    // Identities hold paths of any length and any bytes: the file is named by a digest.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(identity), QCryptographicHash::Sha1)
            .toHex();
    // A SHA-1 digest is 40 hex digits, so the name has 48 characters with the suffix, however long
    // the identity is.
    return folder_ + "/" + digest.toStdString() + kSuffix;
}

void FreeSpaceHistory::tell(const std::string &problem) { problems_.push_back(problem); }

std::vector<std::string> FreeSpaceHistory::takeProblems() { return std::exchange(problems_, {}); }

FreeSpaceHistory::Drive &FreeSpaceHistory::load(const std::string &identity) {
    Drive &drive = drives_[identity];
    if (drive.loaded)
        return drive;
    // Set before the file is read, so a file that fails is not read again and its problem is told
    // once.
    drive.loaded = true;
    const std::string path = fileOf(identity);
    LoadedHistory loaded = loadHistoryFile(path, identity);
    switch (loaded.result) {
    case LoadResult::Loaded:
        drive.samples = std::move(loaded.samples);
        drive.validBytes = loaded.validBytes;
        break;
    case LoadResult::Missing:
        break;
    case LoadResult::Unreadable:
        tell("the free-space history " + path + " cannot be read: " + loaded.error);
        break;
    case LoadResult::Damaged: {
        // validBytes stays 0, so once the old file is moved away the next append starts a new one
        // with a header. The new name no longer ends in the history suffix, which keepWithinBudget
        // removes first.
        const std::string aside =
            path + ".damaged-" +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
        if (::rename(path.c_str(), aside.c_str()) == 0)
            tell("the free-space history " + path + " was damaged and is set aside as " + aside);
        else
            tell("the free-space history " + path +
                 " is damaged and cannot be set aside: " + std::strerror(errno));
        break;
    }
    }
    return drive;
}

// The reference points into drives_, and an append for another drive can drop this one to make
// room, so it must not be held across appends.
const Samples &FreeSpaceHistory::samples(const std::string &identity) {
    return load(identity).samples;
}

bool FreeSpaceHistory::ensureFolder() { return makeStateFolder(folder_); }

bool FreeSpaceHistory::compact(const std::string &identity, Drive &drive, std::int64_t now) {
    Samples kept;
    for (const Sample &s : drive.samples)
        if (s.time >= now - kKeptSeconds)
            kept.push_back(s);
    if (kept.size() > kMostSamples)
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(kMostSamples));
    // When this fails, the samples in memory and validBytes stay as they were, still matching the
    // old file.
    const std::string problem = rewriteHistoryFile(fileOf(identity), identity, kept);
    if (!problem.empty())
        return false;
    drive.samples = std::move(kept);
    drive.validBytes = historyHeaderBytes(identity) + drive.samples.size() * kRecordBytes;
    folderBytes_.reset();
    return true;
}

void FreeSpaceHistory::keepWithinBudget(const std::string &keep, std::uint64_t needed) {
    if (folderBytes_ && *folderBytes_ + needed <= kMostBytes) {
        *folderBytes_ += needed;
        return;
    }
    const std::string kept = fileOf(keep);
    std::vector<FolderFile> files = filesIn(folder_);
    // Starts with the bytes about to be written, so the total is what the folder will hold after
    // the append.
    std::uint64_t total = needed;
    for (const FolderFile &f : files)
        total += f.bytes;
    folderBytes_ = total;
    if (total <= kMostBytes)
        return;
    // Files set aside go first, then the histories of the drives written longest ago.
    auto setAside = [](const FolderFile &f) {
        return f.path.size() < std::strlen(kSuffix) ||
               f.path.compare(f.path.size() - std::strlen(kSuffix), std::string::npos, kSuffix) !=
                   0;
    };
    std::sort(files.begin(), files.end(), [&](const FolderFile &a, const FolderFile &b) {
        if (setAside(a) != setAside(b))
            return setAside(a);
        return a.changed < b.changed;
    });
    for (const FolderFile &f : files) {
        if (total <= kMostBytes)
            break;
        if (f.path == kept || spared_.count(f.path))
            continue;
        if (::unlink(f.path.c_str()) == 0) {
            total -= f.bytes;
            folderBytes_ = total;
            for (auto it = drives_.begin(); it != drives_.end(); ++it)
                if (fileOf(it->first) == f.path) {
                    // Forgetting the drive makes its next load start from validBytes 0; the old
                    // offset would lie past the end of a new file. The drive being appended to was
                    // skipped above, so the caller's reference to it stays valid.
                    drives_.erase(it);
                    break;
                }
        }
    }
}

bool FreeSpaceHistory::append(const std::string &identity, const Sample &sample) {
    Drive &drive = load(identity);
    drive.samples.push_back(sample);
    if (!ensureFolder()) {
        const std::string problem =
            "the free-space history cannot be kept in " + folder_ + ": " + std::strerror(errno);
        if (problem != lastWriteProblem_)
            tell(problem);
        lastWriteProblem_ = problem;
        return false;
    }
    // Old samples go once a day: the file is written anew without them.
    const bool stale = drive.samples.front().time < sample.time - kKeptSeconds - kDay;
    if (stale || drive.samples.size() > kMostSamples) {
        // The new sample is taken out while the file is rewritten, since it is appended as a
        // record below; left in, it would be in the file twice.
        drive.samples.pop_back();
        compact(identity, drive, sample.time);
        drive.samples.push_back(sample);
    }
    // For an identity of 20 bytes the header takes 8 + 4 + 20 = 32 bytes, so the first append
    // needs 64 bytes and later ones 32.
    const std::uint64_t needed =
        kRecordBytes + (drive.validBytes == 0 ? historyHeaderBytes(identity) : 0);
    keepWithinBudget(identity, needed);
    const std::string problem =
        appendHistoryRecord(fileOf(identity), identity, drive.validBytes, sample);
    if (!problem.empty()) {
        // keepWithinBudget has already counted bytes that were not written, so the folder is
        // counted again next time.
        folderBytes_.reset();
        const std::string text =
            "the free-space history " + fileOf(identity) + " cannot be written: " + problem;
        if (text != lastWriteProblem_)
            tell(text);
        lastWriteProblem_ = text;
        return false;
    }
    lastWriteProblem_.clear();
    drive.validBytes += needed;
    return true;
}

} // namespace dravik::alerts
