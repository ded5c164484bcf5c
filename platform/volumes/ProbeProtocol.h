#pragma once
// The wire format between the layer and dravik-probe, over one stream socket.
//   request:  u32 id, u8 kind, u32 length, path bytes
//   reply:    u32 id, u8 kind, i32 error (0 or an errno), then by kind
//             StatVfs:    u64 f_bavail, u64 f_bfree, u64 f_frsize, u64 f_blocks
//             FileSystem: four strings (u32 length + bytes): label, type, uuid, partuuid
//             Heartbeat:  u32 the beat in force, in ms (0: none, see below). Answered
//                         touching no file system: at once when alone, else with the answers
//                         to the calls after it, or when one is slow
//             Reading:    u64 f_bavail, u64 f_bfree, u64 f_frsize, u64 f_blocks, then the
//                         path (a string)
// Besides answers to calls, the probe keeps a watch (a Watch request: the paths, the period,
// the deadline and how often to show it is alive; its "path" holds them, see WatchList): it
// reads every path at once and then at each period, and writes a Reading (id 0) for a path
// only when it reads otherwise than it last told (a value, an errno, or ETIMEDOUT for a call
// past the deadline), and not when only its free bytes moved within the path's quiet band
// (QuietBands.h). A path that was Forgotten is told at its next reading whatever it
// reads. While it keeps a watch and a call hangs in it, it writes a Heartbeat of id 0 on its
// own whenever it has written nothing for the watch's stuck beat. With no call hanging it
// writes none: a kernel timer of its own, put off at least every beat, ends the process if it
// ever stops putting it off (kDeadMansSlack later), and the layer sees the socket close. Each
// Heartbeat tells the beat in force (0 while that timer keeps the watch, or no watch runs),
// and one is written at once when that changes, so the layer always knows how long a
// silence may be.
// Numbers are in the host's byte order: both ends are built from the same tree.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace dravik::volumes::probe {

// How much later than its beat a probe that keeps a watch is ended by its own timer.
inline constexpr std::chrono::milliseconds kDeadMansSlack{400};

enum class Kind : std::uint8_t {
    StatVfs = 1,
    FileSystem = 2,
    Heartbeat = 3,
    Watch = 4,   // request only
    Forget = 5,  // request only
    Reading = 6, // reply only
};

inline bool isRequestKind(std::uint8_t k) { return k >= 1 && k <= 5; }
inline bool isReplyKind(std::uint8_t k) { return (k >= 1 && k <= 3) || k == 6; }

struct Request {
    std::uint32_t id = 0;
    Kind kind = Kind::StatVfs;
    std::string path;
};

struct Reply {
    std::uint32_t id = 0;
    Kind kind = Kind::StatVfs;
    std::int32_t error = 0;
    std::uint64_t availableBlocks = 0;
    std::uint64_t freeBlocks = 0; // with the blocks only root may use
    std::uint64_t fragmentSize = 0;
    std::uint64_t totalBlocks = 0;
    std::string label, type, uuid, partUuid;
    std::string path;       // of a Reading
    std::uint32_t beat = 0; // of a Heartbeat: the longest silence from now, in ms
};

// What a Watch asks for. A period of zero stops the readings (and the heartbeats).
struct WatchList {
    std::chrono::milliseconds period{0};
    std::chrono::milliseconds deadline{1000}; // a reading slower than this is told ETIMEDOUT
    std::chrono::milliseconds beat{0};        // the longest silence while the watch runs
    std::vector<std::string> paths;
    // The longest silence while a call hangs in the probe (zero: the beat). A stop then
    // cannot complete, so the kernel does not tell the layer of it: the silence must.
    std::chrono::milliseconds stuckBeat{0};
    // Tells which quiet bands (QuietBands.h) belong to this watch's paths; 0 for none.
    std::uint32_t generation = 0;
    bool operator==(const WatchList &) const = default;
    std::chrono::milliseconds beatWhileStuck() const {
        return stuckBeat.count() > 0 ? stuckBeat : beat;
    }
};

// A request longer than this is refused by the probe (no path is that long).
constexpr std::uint32_t kMaxPath = 1u << 16;

template <typename T>
void put(std::string &out, T v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.append(b, sizeof v);
}
inline void putString(std::string &out, const std::string &s) {
    put(out, static_cast<std::uint32_t>(s.size()));
    out += s;
}

// Reads from a buffer; every get fails once the buffer runs short, so a partial message
// is simply "not complete yet". A string longer than its limit can never complete: the
// message is invalid, not waited for.
class Reader {
public:
    Reader(const std::string &buf, size_t pos) : buf_(buf), pos_(pos) {}
    template <typename T>
    bool get(T &v) {
        if (buf_.size() - pos_ < sizeof v)
            return false;
        std::memcpy(&v, buf_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return true;
    }
    bool getString(std::string &s, std::uint32_t limit = kMaxPath) {
        std::uint32_t n = 0;
        if (!get(n))
            return false;
        if (n > limit) {
            invalid_ = true;
            return false;
        }
        if (buf_.size() - pos_ < n)
            return false;
        s.assign(buf_, pos_, n);
        pos_ += n;
        return true;
    }
    size_t position() const { return pos_; }
    bool invalid() const { return invalid_; }

private:
    const std::string &buf_;
    size_t pos_;
    bool invalid_ = false;
};

inline void encode(std::string &out, const Request &r) {
    put(out, r.id);
    put(out, static_cast<std::uint8_t>(r.kind));
    putString(out, r.path);
}

inline void encode(std::string &out, const Reply &r) {
    put(out, r.id);
    put(out, static_cast<std::uint8_t>(r.kind));
    put(out, r.error);
    if (r.kind == Kind::StatVfs) {
        put(out, r.availableBlocks);
        put(out, r.freeBlocks);
        put(out, r.fragmentSize);
        put(out, r.totalBlocks);
    } else if (r.kind == Kind::FileSystem) {
        putString(out, r.label);
        putString(out, r.type);
        putString(out, r.uuid);
        putString(out, r.partUuid);
    } else if (r.kind == Kind::Reading) {
        put(out, r.availableBlocks);
        put(out, r.freeBlocks);
        put(out, r.fragmentSize);
        put(out, r.totalBlocks);
        putString(out, r.path);
    } else if (r.kind == Kind::Heartbeat) {
        put(out, r.beat);
    }
}

// The Watch request for a list.
inline Request watchRequest(const WatchList &w) {
    Request r;
    r.kind = Kind::Watch;
    put(r.path, static_cast<std::uint32_t>(w.period.count()));
    put(r.path, static_cast<std::uint32_t>(w.deadline.count()));
    put(r.path, static_cast<std::uint32_t>(w.beat.count()));
    put(r.path, static_cast<std::uint32_t>(w.stuckBeat.count()));
    put(r.path, w.generation);
    put(r.path, static_cast<std::uint32_t>(w.paths.size()));
    for (const std::string &p : w.paths)
        putString(r.path, p);
    return r;
}

// The list a Watch request carries; nullopt when it does not hold one.
inline std::optional<WatchList> watchListOf(const Request &r) {
    Reader in(r.path, 0);
    std::uint32_t period = 0, deadline = 0, beat = 0, stuckBeat = 0, generation = 0, count = 0;
    if (!in.get(period) || !in.get(deadline) || !in.get(beat) || !in.get(stuckBeat) ||
        !in.get(generation) || !in.get(count))
        return std::nullopt;
    WatchList w;
    w.period = std::chrono::milliseconds(period);
    w.deadline = std::chrono::milliseconds(deadline);
    w.beat = std::chrono::milliseconds(beat);
    w.stuckBeat = std::chrono::milliseconds(stuckBeat);
    w.generation = generation;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string p;
        if (!in.getString(p))
            return std::nullopt;
        w.paths.push_back(std::move(p));
    }
    if (in.position() != r.path.size())
        return std::nullopt;
    return w;
}

enum class Decoded { Complete, Incomplete, Invalid };

// Decodes one request at pos; on Complete, pos moves past it.
inline Decoded decode(const std::string &buf, size_t &pos, Request &r) {
    Reader in(buf, pos);
    std::uint8_t kind = 0;
    if (!in.get(r.id) || !in.get(kind))
        return Decoded::Incomplete;
    if (!isRequestKind(kind))
        return Decoded::Invalid;
    if (!in.getString(r.path))
        return in.invalid() ? Decoded::Invalid : Decoded::Incomplete;
    r.kind = static_cast<Kind>(kind);
    pos = in.position();
    return Decoded::Complete;
}

// Decodes one reply at pos; on Complete, pos moves past it.
inline Decoded decode(const std::string &buf, size_t &pos, Reply &r) {
    Reader in(buf, pos);
    std::uint8_t kind = 0;
    if (!in.get(r.id) || !in.get(kind))
        return Decoded::Incomplete;
    if (!isReplyKind(kind))
        return Decoded::Invalid;
    r.kind = static_cast<Kind>(kind);
    if (!in.get(r.error))
        return Decoded::Incomplete;
    if (r.kind == Kind::StatVfs) {
        if (!in.get(r.availableBlocks) || !in.get(r.freeBlocks) || !in.get(r.fragmentSize) ||
            !in.get(r.totalBlocks))
            return Decoded::Incomplete;
    } else if (r.kind == Kind::FileSystem && (!in.getString(r.label) || !in.getString(r.type) ||
                                              !in.getString(r.uuid) || !in.getString(r.partUuid))) {
        return in.invalid() ? Decoded::Invalid : Decoded::Incomplete;
    } else if (r.kind == Kind::Reading &&
               (!in.get(r.availableBlocks) || !in.get(r.freeBlocks) || !in.get(r.fragmentSize) ||
                !in.get(r.totalBlocks) || !in.getString(r.path))) {
        return in.invalid() ? Decoded::Invalid : Decoded::Incomplete;
    } else if (r.kind == Kind::Heartbeat && !in.get(r.beat)) {
        return Decoded::Incomplete;
    }
    pos = in.position();
    return Decoded::Complete;
}

} // namespace dravik::volumes::probe
