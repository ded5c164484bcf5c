#pragma once
// The wire format between the folder lister and dravik-lister, over one stream socket.
//   request:  u32 id, u32 length, folder bytes
//   reply:    u32 id, u8 kind, then by kind
//             Entries: u32 count, count names (u32 length + bytes): subfolders found so far
//             Done:    i32 error (0, or the errno that ended the listing)
// A listing's answer is any number of Entries, then one Done. Numbers are in the host's byte
// order: both ends are built from the same tree.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dravik::folders::wire {

enum class Kind : std::uint8_t { Entries = 1, Done = 2 };

struct Request {
    std::uint32_t id = 0;
    std::string folder;
};

struct Reply {
    std::uint32_t id = 0;
    Kind kind = Kind::Done;
    std::vector<std::string> names; // Entries
    std::int32_t error = 0;         // Done
};

// No path is longer; no name is (the longest any file system allows is far shorter); no
// batch holds more names than one read of a folder can bring.
constexpr std::uint32_t kMaxPath = 1u << 16;
constexpr std::uint32_t kMaxName = 4096;
constexpr std::uint32_t kMaxNames = 1u << 16;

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

inline void encode(std::string &out, const Request &r) {
    put(out, r.id);
    putString(out, r.folder);
}

inline void encode(std::string &out, const Reply &r) {
    put(out, r.id);
    put(out, static_cast<std::uint8_t>(r.kind));
    if (r.kind == Kind::Entries) {
        put(out, static_cast<std::uint32_t>(r.names.size()));
        for (const std::string &name : r.names)
            putString(out, name);
    } else {
        put(out, r.error);
    }
}

enum class Decoded { Complete, Incomplete, Invalid };

// Reads from a buffer; a get fails once the buffer runs short, so a partial message is "not
// complete yet", while a length past its limit can never complete: the message is invalid.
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
    bool getString(std::string &s, std::uint32_t limit) {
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
    Decoded shortfall() const { return invalid_ ? Decoded::Invalid : Decoded::Incomplete; }
    size_t position() const { return pos_; }

private:
    const std::string &buf_;
    size_t pos_;
    bool invalid_ = false;
};

// Decodes one request at pos; on Complete, pos moves past it.
inline Decoded decode(const std::string &buf, size_t &pos, Request &r) {
    Reader in(buf, pos);
    if (!in.get(r.id) || !in.getString(r.folder, kMaxPath))
        return in.shortfall();
    pos = in.position();
    return Decoded::Complete;
}

// Decodes one reply at pos; on Complete, pos moves past it.
inline Decoded decode(const std::string &buf, size_t &pos, Reply &r) {
    Reader in(buf, pos);
    std::uint8_t kind = 0;
    if (!in.get(r.id) || !in.get(kind))
        return Decoded::Incomplete;
    if (kind == static_cast<std::uint8_t>(Kind::Entries)) {
        std::uint32_t count = 0;
        if (!in.get(count))
            return Decoded::Incomplete;
        if (count > kMaxNames)
            return Decoded::Invalid;
        r.names.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::string name;
            if (!in.getString(name, kMaxName))
                return in.shortfall();
            r.names.push_back(std::move(name));
        }
    } else if (kind == static_cast<std::uint8_t>(Kind::Done)) {
        if (!in.get(r.error))
            return Decoded::Incomplete;
    } else {
        return Decoded::Invalid;
    }
    r.kind = static_cast<Kind>(kind);
    pos = in.position();
    return Decoded::Complete;
}

} // namespace dravik::folders::wire
