#pragma once
// The store's content in memory: keys in the order they first appeared, each with its values
// in the order they were first written. Names are looked up case-insensitively.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dravik::registry {

struct RegValue {
    std::string name;     // as first written; "" is the key's default value ("@")
    bool isString = true; // REG_SZ; anything else is kept as it was read
    std::string data;     // a string's text, or the verbatim text after "=" for other types
    std::string comments; // ";" lines that stood before the value, kept on rewrite
};

struct RegKey {
    std::string path; // full path from the root, single backslashes, case as first created
    std::vector<RegValue> values;
    std::string comments; // ";" lines that stood before the section

    const RegValue *find(std::string_view name) const;
    // Replaces the value of that name in its place, or appends it.
    RegValue &set(RegValue value);
    bool erase(std::string_view name);
    // Every value whose name contains part, in any case, in one pass.
    void eraseContaining(std::string_view part);

private:
    std::optional<std::size_t> position(const std::string &folded) const;
    void reindex();
    // folded name -> position, for keys of many values only: a map for each of many small
    // keys would double what such a store takes in memory
    struct Index {
        using Map = std::unordered_map<std::string, std::size_t>;
        std::unique_ptr<Map> map;
        Index() = default;
        Index(const Index &other) : map(other.map ? std::make_unique<Map>(*other.map) : nullptr) {}
        Index &operator=(const Index &other) {
            map = other.map ? std::make_unique<Map>(*other.map) : nullptr;
            return *this;
        }
        Index(Index &&) = default;
        Index &operator=(Index &&) = default;
    } index_;
};

class RegDocument {
public:
    // keyPath: full path from the root, e.g. {"HKEY_LOCAL_MACHINE", "Software", ...}.
    // A key exists if it has a section or lies above one.
    bool exists(const std::vector<std::string> &keyPath) const;
    const RegKey *find(const std::vector<std::string> &keyPath) const;
    RegKey *find(const std::vector<std::string> &keyPath);
    // Gives the key's section, adding it (after all others) if it has none. Components that
    // already exist keep the spelling they have.
    RegKey &ensure(const std::vector<std::string> &keyPath);

    const std::deque<RegKey> &keys() const { return keys_; }
    std::string trailingComments; // ";" lines after the last value

private:
    std::deque<RegKey> keys_; // deque: references stay valid as keys are added
    std::optional<std::size_t> section(const std::string &folded) const;
    // hash of the folded path -> position in keys_ (the paths are not kept twice)
    std::unordered_multimap<std::size_t, std::size_t> sections_;
    // folded path -> path as spelled, for the ancestors of sections that are no section
    // (when first met) themselves
    std::unordered_map<std::string, std::string> spelling_;
};

} // namespace dravik::registry
