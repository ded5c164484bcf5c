#pragma once
// The subfolders of a folder, listed without ever waiting on its drive. A listing goes out at
// once and its names come in by pieces, taken by take() whenever wakeHandle() turns readable
// or wakeTime() comes; a folder that does not answer within the deadline is told as not
// responding, and what arrived before stays. Paths and names are the file system's bytes,
// whatever their encoding. Standard library only: the folder list talks to this interface.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravik::folders {

enum class ListingState {
    Idle,          // nothing asked, or the listing was abandoned
    Listing,       // out, within its deadline
    NotResponding, // out, past its deadline: names may still come, and the end
    Listed,        // every subfolder has arrived
    Gone,          // the folder is not there (any more)
    Failed,        // it could not be read: see problem
};

// What happened since the last take().
struct ListingNews {
    std::vector<std::string> names; // subfolders that arrived, hidden ones too
    ListingState state = ListingState::Idle;
    std::string problem; // Failed: why, for the user
};

class FolderLister {
public:
    virtual ~FolderLister() = default;

    // Starts listing the subfolders of an absolute folder; a listing of another folder still
    // out is abandoned. True: a fresh listing, every name comes anew. False: that folder's
    // listing is still out and goes on (it is never asked twice while it hangs), with no name
    // sent again.
    virtual bool list(const std::string &folder) = 0;
    // The listing is no longer wanted; whatever it is stuck in holds nobody up.
    virtual void abandon() = 0;
    // Takes in what has arrived and works the deadline; never blocks.
    virtual ListingNews take() = 0;
    virtual ListingState state() const = 0;

    // Turns readable when take() has something to take in; the same for the lister's life,
    // -1 when there is none (then wakeTime() alone tells when to look).
    virtual std::intptr_t wakeHandle() const = 0;
    // When take() must run at the latest; nullopt: only when the handle turns readable.
    virtual std::optional<std::chrono::steady_clock::time_point> wakeTime() const = 0;
};

} // namespace dravik::folders
