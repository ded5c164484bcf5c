#include "platform/volumes/LinuxVolumes.h"

#include "platform/volumes/BlockCounts.h"
#include "platform/volumes/FuseImageSource.h"
#include "platform/volumes/RegistryLetterStore.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>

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
      probe_(options_.probePath.empty() ? defaultProbePath() : options_.probePath,
             ProbeClient::Options{options_.deadline}),
      // Only the live table and the live /sys can be watched; fixtures are read every time.
      watch_(options_.watchChanges && options_.mountTable.empty(),
             options_.watchChanges && options_.sysfsRoot == "/sys"),
      letters_(storeOf(options_, ownStore_)) {
    // It starts while the window is built, and answers the first scan within its wait.
    probe_.startEarly();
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
    (void)probe_.poll(); // late answers free their calls; a former scan's answers are done with
    if (onlyLetter >= 'a' && onlyLetter <= 'z')
        onlyLetter = static_cast<char>(onlyLetter - 'a' + 'A');
    onlyLetter_ = onlyLetter >= 'C' && onlyLetter <= 'Z' ? onlyLetter : 0;

    // The same drives as the last scan, each of them named then: only their space is new.
    // A one-drive refresh keeps what the others read.
    if (!lookUpDrivesIfChanged() && allNamed()) {
        for (Drive &d : found_) {
            d.spaceAsked = false;
            d.spacePending = false;
        }
    } else {
        lookAtDrives();
    }
    if (!onlyLetter_)
        for (Drive &d : found_)
            askSpace(d);
    assignLetters();
    watchDrives();
    probe_.send(); // the whole scan in one write
}

void LinuxVolumes::watchDrives() {
    std::vector<std::string> paths;
    paths.reserve(found_.size());
    for (const Drive &d : found_)
        if (!d.candidate.mountPoint.empty() &&
            std::find(paths.begin(), paths.end(), d.candidate.mountPoint) == paths.end())
            paths.push_back(d.candidate.mountPoint);
    probe_.watch(std::move(paths), period_);
}

void LinuxVolumes::setPeriod(std::chrono::milliseconds period) {
    period_ = std::max(period, std::chrono::milliseconds(0));
    watchDrives();
    probe_.send();
}

void LinuxVolumes::tellAtNextReading(char letter) {
    if (Drive *d = drive(letter); d && !d->candidate.mountPoint.empty()) {
        d->tellNext = true;
        probe_.forget(d->candidate.mountPoint);
        probe_.send();
    }
}

void LinuxVolumes::setQuietRange(char letter, std::optional<FreeRange> range) {
    if (Drive *d = drive(letter); d && !d->candidate.mountPoint.empty())
        probe_.setQuietBand(d->candidate.mountPoint,
                            range ? std::optional(probe::QuietBand{range->low, range->high})
                                  : std::nullopt);
}

void LinuxVolumes::takeReadings(std::array<bool, 24> &changed) {
    for (const probe::Reply &r : probe_.takeReadings()) {
        const std::optional<FreeSpace> space =
            r.error == 0 ? std::optional<FreeSpace>(spaceOfBlocks(r.availableBlocks, r.freeBlocks,
                                                                  r.fragmentSize, r.totalBlocks))
                         : std::nullopt;
        for (size_t i = 0; i < found_.size(); ++i) {
            Drive &d = found_[i];
            // A drive asked this scan is written from that answer.
            if (d.candidate.mountPoint != r.path || d.spacePending || !d.facts)
                continue;
            if (d.space == space && !d.tellNext)
                continue;
            d.tellNext = false;
            d.space = space;
            d.spaceAsked = true;
            for (size_t slot = 0; slot < 24; ++slot)
                if (slots_[slot] == static_cast<int>(i))
                    changed[slot] = true;
        }
    }
}

bool LinuxVolumes::allNamed() const {
    return std::all_of(found_.begin(), found_.end(),
                       [](const Drive &d) { return d.facts && !d.factsPending && !d.factsMissed; });
}

// Each drive of the table, with what the last looks found out about it; the others are
// asked for.
void LinuxVolumes::lookAtDrives() {
    found_.clear();
    found_.reserve(candidates_.size());
    std::map<std::string, MountFacts> stillMounted; // the cache keeps only what is mounted now
    for (const DriveCandidate &candidate : candidates_) {
        Drive d;
        d.candidate = candidate;
        DriveCandidate &c = d.candidate;
        const std::string key = cacheKey(c);
        const auto cached = factsCache_.find(key);
        if (cached == factsCache_.end() && c.kind == DriveKind::FuseImage && c.imagePath.empty())
            c.imagePath = findFuseImage(c.mountPoint);
        if (cached != factsCache_.end()) {
            d.facts = cached->second;
        } else if (c.kind == DriveKind::FuseImage && c.imagePath.empty()) {
            d.facts = factsFrom(c, FileSystemFacts{}); // its image could not be found
        } else if (!needsFileSystemProbe(c)) {
            d.facts = factsFrom(c, FileSystemFacts{});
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
            if (known)
                d.facts = factsFrom(c, *known);
            else if (probe_.ask({Kind::FileSystem, fileSystemPath(c)}))
                d.factsPending = true;
            else
                d.factsMissed = true; // still stuck from before, or no probe
        }
        if (d.factsMissed && c.kind == DriveKind::FuseImage)
            d.facts = factsFrom(c, FileSystemFacts{}); // an image is still known by its path
        else if (d.facts)
            stillMounted.emplace(key, *d.facts);
        found_.push_back(std::move(d));
    }
    factsCache_ = std::move(stillMounted);
}

// A change of the mount table is also when a disc shows up in an optical drive, so /sys is
// listed again then too.
bool LinuxVolumes::lookUpDrivesIfChanged() {
    // A one-drive refresh writes only its row: the others still need the refresh that
    // takeChanges() asks for.
    if (watch_.take() && onlyLetter_)
        untold_ = true;
    bool mountsChanged = watch_.takeMountChange();
    bool devicesChanged = watch_.takeDeviceChange();
    mountsChanged =
        mountsChanged || mountsStale_ || !watch_.watchesMounts() || mountTable_.fstabChanged();
    devicesChanged = devicesChanged || mountsChanged || !watch_.watchesDevices();
    if (devicesChanged) {
        opticalDrives_ = sysfs_.opticalDrives();
        ++opticalDriveListings_;
    }
    if (mountsChanged) {
        mounts_ = mountTable_.read();
        mountsStale_ = mounts_.empty(); // unreadable this time: try again at the next scan
        ++mountTableReads_;
    }
    if (mountsChanged || devicesChanged)
        candidates_ = classifyMounts(mounts_, opticalDrives_);
    return mountsChanged || devicesChanged;
}

std::string LinuxVolumes::fileSystemPath(const DriveCandidate &c) {
    return c.kind == DriveKind::FuseImage ? c.imagePath : c.deviceNode;
}

void LinuxVolumes::askSpace(Drive &d) {
    if (d.spaceAsked || d.candidate.mountPoint.empty())
        return;
    d.space.reset();
    d.spaceAsked = true;
    d.spacePending = probe_.ask({Kind::StatVfs, d.candidate.mountPoint});
}

// Letters: C is the root; the others come from the letter map, by identity. Run again when
// an answer names a drive that could not be named before. New drives get their letters in
// the order they are found, so while one is still being named, only drives that already
// have a letter are given it.
void LinuxVolumes::assignLetters() {
    slots_.fill(-1);
    // Assigned over the last scan's strings, which keep their room.
    size_t named = 0;
    for (const Drive &d : found_)
        if (!d.candidate.isRoot && d.facts) {
            if (named == identities_.size())
                identities_.emplace_back();
            identities_[named++] = d.facts->identity;
        }
    identities_.resize(named);
    const bool allNamed =
        std::none_of(found_.begin(), found_.end(), [](const Drive &d) { return d.factsPending; });
    std::map<std::string, char> known;
    if (!allNamed) {
        const LetterTable &table = letters_.table();
        for (const std::string &identity : identities_)
            for (int i = 0; i < kMappedLetters; ++i)
                if (table[static_cast<size_t>(i)].identity == identity) {
                    known.emplace(identity, indexLetter(i));
                    break;
                }
    }
    const std::map<std::string, char> &letters =
        allNamed ? letters_.update(identities_, options_.now()) : known;
    for (size_t i = 0; i < found_.size(); ++i) {
        const Drive &d = found_[i];
        if (d.candidate.isRoot) {
            slots_[0] = static_cast<int>(i);
        } else if (d.facts) {
            if (auto it = letters.find(d.facts->identity);
                it != letters.end() && slots_[static_cast<size_t>(it->second - 'C')] < 0)
                slots_[static_cast<size_t>(it->second - 'C')] = static_cast<int>(i);
        }
    }
    // A one-drive refresh asks only about that drive, once its letter is known.
    if (onlyLetter_) {
        const int i = slots_[static_cast<size_t>(onlyLetter_ - 'C')];
        if (i >= 0 && found_[static_cast<size_t>(i)].facts)
            askSpace(found_[static_cast<size_t>(i)]);
    }
}

void LinuxVolumes::takeFacts(Drive &d, const std::optional<probe::Reply> &r) {
    d.factsPending = false;
    if (r && r->error == 0) {
        d.facts = factsFrom(d.candidate, FileSystemFacts{r->label, r->type, r->uuid, r->partUuid});
    } else if (r) {
        // Unreadable here (no permission, no signature): the /dev/disk links may still name it.
        d.facts = factsFrom(d.candidate, d.candidate.kind == DriveKind::FuseImage
                                             ? FileSystemFacts{}
                                             : UdevFacts::fromDiskLinks(d.candidate.deviceNode,
                                                                        options_.diskLinks));
    } else {
        // No answer in time: unreadable this scan. A block device cannot even be named yet;
        // an image is still known by its path.
        d.factsMissed = true;
        if (d.candidate.kind == DriveKind::FuseImage)
            d.facts = factsFrom(d.candidate, FileSystemFacts{});
        return;
    }
    factsCache_[cacheKey(d.candidate)] = *d.facts;
}

bool LinuxVolumes::answered(char letter) const {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'C' || letter > 'Z')
        return true;
    const int i = slots_[static_cast<size_t>(letter - 'C')];
    if (i < 0 || (onlyLetter_ && letter != onlyLetter_))
        return true;
    const Drive &d = found_[static_cast<size_t>(i)];
    return !d.factsPending && !d.spacePending;
}

bool LinuxVolumes::waiting() const {
    return std::any_of(found_.begin(), found_.end(),
                       [](const Drive &d) { return d.factsPending || d.spacePending; });
}

void LinuxVolumes::awaitAnswers(std::chrono::microseconds upTo) {
    const auto until = ProbeClient::Clock::now() + upTo;
    // A drive named meanwhile gets its space asked: that answer is waited for too.
    while (waiting() && probe_.awaitAnswers(until))
        (void)takeAnswers();
}

std::vector<char> LinuxVolumes::takeAnswers() {
    const std::vector<ProbeClient::Settled> settled = probe_.poll();
    std::array<bool, 24> changed{};
    takeReadings(changed);
    if (settled.empty()) {
        std::vector<char> letters;
        for (size_t i = 0; i < 24; ++i)
            if (changed[i])
                letters.push_back(static_cast<char>('C' + i));
        return letters;
    }
    const std::array<int, 24> slotsBefore = slots_;
    std::array<bool, 24> answeredBefore{};
    for (size_t i = 0; i < 24; ++i)
        answeredBefore[i] = answered(static_cast<char>('C' + i));

    bool named = false;
    for (const ProbeClient::Settled &s : settled) {
        for (Drive &d : found_) {
            if (s.call.kind == Kind::FileSystem && d.factsPending &&
                fileSystemPath(d.candidate) == s.call.path) {
                takeFacts(d, s.reply);
                named = true;
            } else if (s.call.kind == Kind::StatVfs && d.spacePending &&
                       d.candidate.mountPoint == s.call.path) {
                d.spacePending = false;
                if (s.reply && s.reply->error == 0)
                    d.space = spaceOfBlocks(s.reply->availableBlocks, s.reply->freeBlocks,
                                            s.reply->fragmentSize, s.reply->totalBlocks);
            }
        }
    }
    if (named) {
        assignLetters();
        probe_.send();
    }

    std::vector<char> letters;
    for (size_t i = 0; i < 24; ++i) {
        const char l = static_cast<char>('C' + i);
        if (answered(l) && (!answeredBefore[i] || slots_[i] != slotsBefore[i] || changed[i]))
            letters.push_back(l);
    }
    return letters;
}

const LinuxVolumes::Drive *LinuxVolumes::drive(char letter) const {
    if (letter >= 'a' && letter <= 'z')
        letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'C' || letter > 'Z')
        return nullptr;
    const int i = slots_[static_cast<size_t>(letter - 'C')];
    return i < 0 ? nullptr : &found_[static_cast<size_t>(i)];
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
    if (!d || !d->facts || d->factsMissed || d->spacePending || !d->space)
        return std::nullopt;
    return VolumeInformation{d->facts->label, d->facts->fileSystemName};
}

std::optional<FreeSpace> LinuxVolumes::diskFreeSpace(char letter) {
    const Drive *d = drive(letter);
    if (!d || !d->facts || d->factsMissed || d->spacePending)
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

std::vector<std::string> LinuxVolumes::mountPoints(char letter) {
    const Drive *d = drive(letter);
    return d ? d->candidate.mountPoints : std::vector<std::string>();
}

std::string LinuxVolumes::deviceNode(char letter) {
    const Drive *d = drive(letter);
    return d && d->candidate.kind == DriveKind::Optical ? d->candidate.deviceNode : std::string();
}

std::string LinuxVolumes::identity(char letter) const {
    const Drive *d = drive(letter);
    return d && d->facts ? d->facts->identity : std::string();
}

bool LinuxVolumes::readOnly(char letter) const {
    const Drive *d = drive(letter);
    return d && d->candidate.readOnly;
}

std::unique_ptr<VolumeQueries> makeLinuxVolumes(LinuxVolumesOptions options) {
    return std::make_unique<LinuxVolumes>(std::move(options));
}

} // namespace dravik::volumes
