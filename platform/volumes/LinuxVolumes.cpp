#include "platform/volumes/LinuxVolumes.h"

#include "platform/volumes/FuseImageSource.h"
#include "platform/volumes/RegistryLetterStore.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace dravik::volumes {
namespace {

using probe::Kind;

std::string subtype(const std::string &fsType) {
    const auto dot = fsType.find('.');
    return dot == std::string::npos ? fsType : fsType.substr(dot + 1);
}

// FUSE drivers of disk images report the file system they serve, as a user knows it.
std::string imageFileSystem(const std::string &fsType) {
    const std::string sub = subtype(fsType);
    if (sub == "fusefat")
        return "vfat";
    if (sub == "fuseiso")
        return "iso9660";
    return sub;
}

LetterStore &storeOf(const LinuxVolumesOptions &options, std::unique_ptr<LetterStore> &own) {
    if (options.letterStore)
        return *options.letterStore;
    own = std::make_unique<RegistryLetterStore>();
    return *own;
}

bool needsFileSystemProbe(const DriveCandidate &c) {
    return (c.kind == DriveKind::Block || c.kind == DriveKind::Optical ||
            c.kind == DriveKind::FuseImage) &&
           !c.mountPoint.empty();
}

} // namespace

LinuxVolumes::LinuxVolumes(LinuxVolumesOptions options)
    : options_(std::move(options)),
      mountTable_(MountTableSources{options_.mountTable, options_.fstab}),
      sysfs_(options_.sysfsRoot),
      probe_(options_.probePath.empty() ? defaultProbePath() : options_.probePath),
      letters_(storeOf(options_, ownStore_)) {
    if (!options_.now)
        options_.now = [] {
            return static_cast<std::int64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count());
        };
}

LinuxVolumes::~LinuxVolumes() = default;

std::string LinuxVolumes::cacheKey(const DriveCandidate &c) {
    return std::to_string(c.mountId) + '\n' + c.source + '\n' + c.mountPoint + '\n' + c.fsType +
           '\n' + c.deviceNode;
}

LinuxVolumes::MountFacts LinuxVolumes::factsFrom(const DriveCandidate &c,
                                                 const FileSystemFacts &fs) const {
    MountFacts f;
    switch (c.kind) {
    case DriveKind::Block:
    case DriveKind::Optical:
        f.identity = c.kind == DriveKind::Optical ? "dev:" + c.deviceNode
                     : !fs.uuid.empty()           ? "uuid:" + fs.uuid
                     : !fs.partUuid.empty()       ? "partuuid:" + fs.partUuid
                                                  : "dev:" + c.deviceNode;
        f.label = fs.label;
        // ntfs-3g and friends mount as "fuseblk": the probed type says what it is.
        f.fileSystemName = c.fsType == "fuseblk" && !fs.type.empty() ? fs.type : subtype(c.fsType);
        // A disc image on a loop device is a CD; an installer stick written from one is not.
        if (c.kind == DriveKind::Optical ||
            ((c.fsType == "iso9660" || c.fsType == "udf") && c.blockName.rfind("loop", 0) == 0))
            f.driveType = DRIVE_CDROM;
        else
            f.driveType = sysfs_.isRemovable(c.blockName) ? DRIVE_REMOVABLE : DRIVE_FIXED;
        break;
    case DriveKind::FuseImage:
        f.identity = "fuse:" + (c.imagePath.empty() ? c.mountPoint : c.imagePath);
        f.label = fs.label;
        f.fileSystemName = !fs.type.empty() ? fs.type : imageFileSystem(c.fsType);
        f.driveType =
            f.fileSystemName == "iso9660" || f.fileSystemName == "udf" ? DRIVE_CDROM : DRIVE_FIXED;
        break;
    case DriveKind::Network:
        f.identity = "net:" + c.source;
        f.fileSystemName = subtype(c.fsType);
        f.driveType = DRIVE_REMOTE;
        break;
    case DriveKind::Ram:
        f.identity = "ram:" + c.mountPoint;
        f.fileSystemName = c.fsType;
        f.driveType = DRIVE_RAMDISK;
        break;
    case DriveKind::Other:
        f.identity = "mnt:" + c.mountPoint;
        f.fileSystemName = subtype(c.fsType);
        f.driveType = DRIVE_FIXED;
        break;
    }
    return f;
}

void LinuxVolumes::beginScan(char onlyLetter) {
    const auto deadline = ProbeClient::Clock::now() + options_.deadline;
    if (onlyLetter >= 'a' && onlyLetter <= 'z')
        onlyLetter = static_cast<char>(onlyLetter - 'a' + 'A');
    const bool fullScan = onlyLetter < 'C' || onlyLetter > 'Z';

    const std::vector<DriveCandidate> candidates =
        classifyMounts(mountTable_.read(), sysfs_.opticalDrives());

    std::vector<Drive> found;
    found.reserve(candidates.size());
    std::vector<ProbeClient::Call> calls;
    std::vector<long> fsCall(candidates.size(), -1), spaceCall(candidates.size(), -1);

    for (size_t i = 0; i < candidates.size(); ++i) {
        found.push_back(Drive{candidates[i], std::nullopt, std::nullopt});
        DriveCandidate &c = found.back().candidate;
        const std::string key = cacheKey(c);
        const auto cached = factsCache_.find(key);
        if (cached == factsCache_.end() && c.kind == DriveKind::FuseImage && c.imagePath.empty())
            c.imagePath = findFuseImage(c.mountPoint);
        if (cached != factsCache_.end()) {
            found.back().facts = cached->second;
        } else if (c.kind == DriveKind::FuseImage && c.imagePath.empty()) {
            found.back().facts = factsFrom(c, FileSystemFacts{}); // its image could not be found
        } else if (!needsFileSystemProbe(c)) {
            found.back().facts = factsFrom(c, FileSystemFacts{});
        } else {
            std::optional<FileSystemFacts> known;
            if (c.kind != DriveKind::FuseImage && options_.useUdev) {
                unsigned major = c.major, minor = c.minor;
                struct stat st {};
                if (major == 0 && ::stat(c.deviceNode.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
                    major = ::major(st.st_rdev); // btrfs reports an anonymous device number
                    minor = ::minor(st.st_rdev);
                }
                known = udev_.lookup(major, minor);
            }
            if (known) {
                found.back().facts = factsFrom(c, *known);
            } else {
                fsCall[i] = static_cast<long>(calls.size());
                calls.push_back({Kind::FileSystem,
                                 c.kind == DriveKind::FuseImage ? c.imagePath : c.deviceNode});
            }
        }
        if (fullScan && !c.mountPoint.empty()) {
            spaceCall[i] = static_cast<long>(calls.size());
            calls.push_back({Kind::StatVfs, c.mountPoint});
        }
    }

    auto takeSpace = [](const std::optional<probe::Reply> &r) -> std::optional<FreeSpace> {
        if (!r || r->error != 0)
            return std::nullopt;
        return FreeSpace{r->availableBlocks * r->fragmentSize, r->totalBlocks * r->fragmentSize};
    };

    const auto replies = probe_.run(calls, deadline);
    std::map<std::string, MountFacts> stillMounted; // the cache keeps only what is mounted now
    for (size_t i = 0; i < found.size(); ++i) {
        Drive &d = found[i];
        bool answered = true;
        if (fsCall[i] >= 0) {
            const auto &r = replies[static_cast<size_t>(fsCall[i])];
            if (r && r->error == 0) {
                d.facts = factsFrom(d.candidate,
                                    FileSystemFacts{r->label, r->type, r->uuid, r->partUuid});
            } else if (r) {
                // Unreadable here (no permission, no signature): the /dev/disk links may still
                // name it.
                d.facts =
                    factsFrom(d.candidate, d.candidate.kind == DriveKind::FuseImage
                                               ? FileSystemFacts{}
                                               : UdevFacts::fromDiskLinks(d.candidate.deviceNode,
                                                                          options_.diskLinks));
            } else {
                // No answer in time: unreadable this scan. A block device cannot even be
                // named yet; an image is still known by its path.
                answered = false;
                if (d.candidate.kind == DriveKind::FuseImage)
                    d.facts = factsFrom(d.candidate, FileSystemFacts{});
            }
        }
        if (answered && spaceCall[i] >= 0)
            d.space = takeSpace(replies[static_cast<size_t>(spaceCall[i])]);
        if (answered && d.facts)
            stillMounted.emplace(cacheKey(d.candidate), *d.facts);
    }
    factsCache_ = std::move(stillMounted);

    // Letters: C is the root; the others come from the letter map, by identity.
    drives_.fill(std::nullopt);
    std::vector<std::string> identities;
    for (const Drive &d : found)
        if (!d.candidate.isRoot && d.facts)
            identities.push_back(d.facts->identity);
    const std::map<std::string, char> letters = letters_.update(identities, options_.now());
    for (Drive &d : found) {
        if (d.candidate.isRoot) {
            drives_[0] = std::move(d);
        } else if (d.facts) {
            if (auto it = letters.find(d.facts->identity);
                it != letters.end() && !drives_[static_cast<size_t>(it->second - 'C')])
                drives_[static_cast<size_t>(it->second - 'C')] = std::move(d);
        }
    }

    // A one-drive refresh asks only about that drive, once its letter is known.
    if (!fullScan) {
        auto &d = drives_[static_cast<size_t>(onlyLetter - 'C')];
        if (d && !d->candidate.mountPoint.empty() && d->facts) {
            const auto r = probe_.run({{Kind::StatVfs, d->candidate.mountPoint}}, deadline);
            d->space = takeSpace(r[0]);
        }
    }
}

const LinuxVolumes::Drive *LinuxVolumes::drive(char letter) const {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'C' || letter > 'Z')
        return nullptr;
    const auto &d = drives_[static_cast<size_t>(letter - 'C')];
    return d ? &*d : nullptr;
}

int LinuxVolumes::driveType(char letter) {
    const Drive *d = drive(letter);
    if (!d)
        return DRIVE_NO_ROOT_DIR;
    if (d->candidate.kind == DriveKind::Optical)
        return DRIVE_CDROM;
    return d->facts ? d->facts->driveType : DRIVE_UNKNOWN;
}

std::optional<VolumeInformation> LinuxVolumes::volumeInformation(char letter) {
    const Drive *d = drive(letter);
    // Only a drive that answered this scan has volume information (no disc, no answer: none).
    if (!d || !d->facts || !d->space)
        return std::nullopt;
    return VolumeInformation{d->facts->label, d->facts->fileSystemName};
}

std::optional<FreeSpace> LinuxVolumes::diskFreeSpace(char letter) {
    const Drive *d = drive(letter);
    if (!d || !d->facts)
        return std::nullopt;
    return d->space;
}

std::optional<std::string> LinuxVolumes::remotePath(char letter) {
    const Drive *d = drive(letter);
    if (!d || d->candidate.kind != DriveKind::Network)
        return std::nullopt;
    return d->candidate.source;
}

std::string LinuxVolumes::mountPoint(char letter) {
    const Drive *d = drive(letter);
    return d ? d->candidate.mountPoint : std::string();
}

std::string LinuxVolumes::deviceNode(char letter) {
    const Drive *d = drive(letter);
    return d && d->candidate.kind == DriveKind::Optical ? d->candidate.deviceNode : std::string();
}

std::string LinuxVolumes::identity(char letter) const {
    const Drive *d = drive(letter);
    return d && d->facts ? d->facts->identity : std::string();
}

std::unique_ptr<VolumeQueries> makeLinuxVolumes(LinuxVolumesOptions options) {
    return std::make_unique<LinuxVolumes>(std::move(options));
}

} // namespace dravik::volumes
