#pragma once
// The store's content in memory: keys in the order they first appeared, each with its values
// in the order they were first written. Names are looked up case-insensitively.
//
// A store may hold hundreds of thousands of keys or values, so each is kept lean: a value's
// comments, name and text share one string, as do a key's comments and path, and the look-ups
// go through tables of positions rather than maps of names.
#include "platform/registry/NameIndex.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dravik::registry {

class RegValue {
public:
    // name: as first written, "" for the key's default value ("@"). isString: REG_SZ, with
    // data its text; anything else keeps the verbatim text after "=" as data. comments: the
    // ";" lines that stood before the value, kept on rewrite.
    RegValue(std::string_view name, bool isString, std::string_view data,
             std::string_view comments = {});
    // From text already made of comments, name and data, in that order.
    static RegValue assembled(std::string text, std::size_t commentsSize, std::size_t nameSize,
                              bool isString);

    std::string_view name() const {
        return std::string_view(text_).substr(commentsSize_, nameSize());
    }
    std::string_view data() const {
        return std::string_view(text_).substr(std::size_t{commentsSize_} + nameSize());
    }
    std::string_view comments() const { return std::string_view(text_).substr(0, commentsSize_); }
    bool isString() const { return (nameField_ & kOther) == 0; }

private:
    RegValue() = default;
    static constexpr std::uint32_t kOther = 0x80000000u; // in nameField_: not a string
    std::size_t nameSize() const { return nameField_ & ~kOther; }

    std::string text_; // comments, name, data
    std::uint32_t commentsSize_ = 0;
    std::uint32_t nameField_ = 0; // the name's size, and kOther
};

class RegKey {
public:
    RegKey(std::string_view path) : text_(path) {}
    RegKey(const RegKey &other);
    RegKey &operator=(const RegKey &other);
    RegKey(RegKey &&) = default;
    RegKey &operator=(RegKey &&) = default;

    // Full path from the root, single backslashes, case as first created.
    std::string_view path() const { return std::string_view(text_).substr(commentsSize_); }
    // ";" lines that stood before the section.
    std::string_view comments() const { return std::string_view(text_).substr(0, commentsSize_); }
    void addComments(std::string_view comments);
    const std::vector<RegValue> &values() const { return values_; }

    const RegValue *find(std::string_view name) const;
    // Replaces the value of that name in its place, keeping the name's first spelling and,
    // when the new one brings none, its comments; or appends it.
    const RegValue &set(std::string_view name, bool isString, std::string_view data,
                        std::string_view comments = {});
    const RegValue &set(RegValue value);
    bool erase(std::string_view name);
    // Every value whose name contains part, in any case, in one pass.
    void eraseContaining(std::string_view part);
    // Gives back the room a growing list of values kept in reserve.
    void trim();

private:
    std::optional<std::size_t> position(std::string_view name) const;
    const RegValue &append(RegValue value);
    const RegValue &replace(std::size_t at, bool isString, std::string_view data,
                            std::string_view comments);
    void reindex();

    std::string text_; // comments, path
    std::uint32_t commentsSize_ = 0;
    std::vector<RegValue> values_;
    // For keys of many values only: most keys hold one or two, and a table for each would
    // double what a store of many keys takes in memory.
    std::unique_ptr<NameIndex> index_;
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
    NameIndex sections_; // folded path -> position in keys_
    // folded path -> path as spelled, for the ancestors of sections that are no section
    // (when first met) themselves
    std::unordered_map<std::string, std::string> spelling_;
};

} // namespace dravik::registry
