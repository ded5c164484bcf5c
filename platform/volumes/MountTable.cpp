/*
 * Turns each line of the mount table into a plain MountEntry and folds in the x-gvfs options that
 * fstab gives for the same mount point. A read() parses the table first, then brings the fstab
 * hints up to date, then walks the entries and joins the hints to them by target. The hints and
 * the stamp they were parsed under stay in the reader between calls, and fstabChanged() compares
 * the disk with that stamp.
 */
#include "platform/volumes/MountTable.h"

#include <libmount/libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <memory>

namespace dravik::volumes {
namespace {

// Drops the one reference held here, which frees the entries too: strings must be copied out
// before the table goes.
struct TableDeleter {
    void operator()(libmnt_table *t) const { mnt_unref_table(t); }
};
struct IterDeleter {
    void operator()(libmnt_iter *i) const { mnt_free_iter(i); }
};
using TablePtr = std::unique_ptr<libmnt_table, TableDeleter>;
using IterPtr = std::unique_ptr<libmnt_iter, IterDeleter>;

// libmount gives null for a field that is not set, and a std::string must not be built from null.
std::string text(const char *s) { return s ? std::string(s) : std::string(); }

// Matches whole option names, so "ro" is not found in "errors=remount-ro". An error counts as not
// set.
bool hasOption(libmnt_fs *fs, const char *name) {
    char *value = nullptr;
    size_t size = 0;
    return mnt_fs_get_option(fs, name, &value, &size) == 0;
}

template <typename Visit>
void forEachFs(libmnt_table *table, Visit visit) {
    IterPtr iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!iter)
        return;
    libmnt_fs *fs = nullptr;
    // The end of the table and an error both end the walk. The table owns fs, so visit must not
    // free it.
    while (mnt_table_next_fs(table, iter.get(), &fs) == 0)
        visit(fs);
}

} // namespace

MountTableReader::MountTableReader(MountTableSources sources) : sources_(std::move(sources)) {}
MountTableReader::~MountTableReader() = default;

// The size and the inode too: two edits within one tick of the file system's clock, or a
// file replaced by another, keep the time.
long long MountTableReader::fstabStamp() const {
    struct stat st {};
    if (::stat(fstabPath().c_str(), &st) != 0)
        return -2;
    return (static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) ^
           (static_cast<long long>(st.st_size) << 40) ^ static_cast<long long>(st.st_ino);
}

void MountTableReader::refreshFstab() {
    const long long stamp = fstabStamp();
    if (stamp == fstabStamp_)
        return;
    // Taken before the parse, so an edit made meanwhile gives another stamp at the next read().
    fstabStamp_ = stamp;
    fstabHints_.clear();
    if (stamp == -2)
        return;
    const std::string path = fstabPath();
    TablePtr table(mnt_new_table());
    if (!table || mnt_table_parse_fstab(table.get(), path.c_str()) != 0)
        return;
    forEachFs(table.get(), [&](libmnt_fs *fs) {
        FstabHint hint{text(mnt_fs_get_target(fs)), hasOption(fs, "x-gvfs-hide"),
                       hasOption(fs, "x-gvfs-show")};
        if (hint.hide || hint.show)
            fstabHints_.push_back(std::move(hint));
    });
}

std::vector<MountEntry> MountTableReader::read() {
    std::vector<MountEntry> entries;
    TablePtr table(mnt_new_table());
    if (!table)
        return entries;
    // The live table is mountinfo merged with utab, so options given to mount(8) are seen too.
    const int rc = sources_.mountTable.empty()
                       ? mnt_table_parse_mtab(table.get(), nullptr)
                       : mnt_table_parse_file(table.get(), sources_.mountTable.c_str());
    // Returns before the fstab stamp moves on, so fstabChanged() still tells of an edit after a
    // failed read.
    if (rc != 0)
        return entries;
    refreshFstab();

    entries.reserve(static_cast<size_t>(mnt_table_get_nents(table.get())));
    forEachFs(table.get(), [&](libmnt_fs *fs) {
        MountEntry e;
        e.id = mnt_fs_get_id(fs);
        e.parentId = mnt_fs_get_parent_id(fs);
        const dev_t dev = mnt_fs_get_devno(fs);
        e.major = ::major(dev);
        e.minor = ::minor(dev);
        e.source = text(mnt_fs_get_source(fs));
        e.target = text(mnt_fs_get_target(fs));
        e.fsType = text(mnt_fs_get_fstype(fs));
        e.root = text(mnt_fs_get_root(fs));
        e.gvfsHide = hasOption(fs, "x-gvfs-hide");
        e.gvfsShow = hasOption(fs, "x-gvfs-show");
        e.readOnly = hasOption(fs, "ro");
        // Hints only add: an option set in the table stays set, and several fstab lines for one
        // target add up.
        for (const FstabHint &hint : fstabHints_) {
            if (hint.target == e.target) {
                e.gvfsHide = e.gvfsHide || hint.hide;
                e.gvfsShow = e.gvfsShow || hint.show;
            }
        }
        entries.push_back(std::move(e));
    });
    return entries;
}

} // namespace dravik::volumes
