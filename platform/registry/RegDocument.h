#pragma once
// The store's content in memory: keys in the order they first appeared, each with its values
// in the order they were first written. Names are looked up case-insensitively.
#include <deque>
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
    // Every value whose name contains part, case-sensitively, in one pass.
    void eraseContaining(std::string_view part);

private:
    void reindex();
    std::unordered_map<std::string, std::size_t> index_; // folded name -> position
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
    std::unordered_map<std::string, std::size_t> sections_; // folded path -> position in keys_
    // folded path -> path as spelled, for every key and every ancestor of one
    std::unordered_map<std::string, std::string> spelling_;
};

} // namespace dravik::registry
