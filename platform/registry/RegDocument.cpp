#include "platform/registry/RegDocument.h"

#include "platform/registry/KeyNames.h"

#include <algorithm>

namespace dravik::registry {

namespace {
// Keys with fewer values are searched through: most keys hold one or two, and an index for
// each would double what a store of many keys takes in memory.
constexpr std::size_t kIndexedFrom = 16;
} // namespace

std::optional<std::size_t> RegKey::position(const std::string &folded) const {
    if (values.size() < kIndexedFrom) {
        for (std::size_t i = 0; i < values.size(); ++i)
            if (foldCase(values[i].name) == folded)
                return i;
        return std::nullopt;
    }
    const auto it = index_.map->find(folded);
    return it == index_.map->end() ? std::nullopt : std::optional(it->second);
}

const RegValue *RegKey::find(std::string_view name) const {
    const auto at = position(foldCase(name));
    return at ? &values[*at] : nullptr;
}

RegValue &RegKey::set(RegValue value) {
    std::string folded = foldCase(value.name);
    const auto at = position(folded);
    if (!at) {
        values.push_back(std::move(value));
        if (values.size() == kIndexedFrom)
            reindex();
        else if (values.size() > kIndexedFrom)
            index_.map->emplace(std::move(folded), values.size() - 1);
        return values.back();
    }
    RegValue &slot = values[*at];
    value.name = std::move(slot.name); // the first spelling stays
    if (value.comments.empty())
        value.comments = std::move(slot.comments);
    slot = std::move(value);
    return slot;
}

bool RegKey::erase(std::string_view name) {
    const auto at = position(foldCase(name));
    if (!at)
        return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(*at));
    reindex();
    return true;
}

void RegKey::eraseContaining(std::string_view part) {
    // Names are case-insensitive: "LINK1" contains "Link" as "Link1" does.
    const std::string folded = foldCase(part);
    const auto gone = std::remove_if(values.begin(), values.end(), [&folded](const RegValue &v) {
        return foldCase(v.name).find(folded) != std::string::npos;
    });
    if (gone == values.end())
        return;
    values.erase(gone, values.end());
    reindex();
}

// Only while the key has one owner: a document shared between threads is only read.
void RegKey::reindex() {
    index_.map.reset();
    if (values.size() < kIndexedFrom)
        return;
    index_.map = std::make_unique<Index::Map>();
    for (std::size_t i = 0; i < values.size(); ++i)
        index_.map->emplace(foldCase(values[i].name), i);
}

std::optional<std::size_t> RegDocument::section(const std::string &folded) const {
    const auto [from, to] = sections_.equal_range(std::hash<std::string>{}(folded));
    for (auto it = from; it != to; ++it)
        if (foldCase(keys_[it->second].path) == folded)
            return it->second;
    return std::nullopt;
}

bool RegDocument::exists(const std::vector<std::string> &keyPath) const {
    const std::string folded = foldCase(joinKeyPath(keyPath));
    return section(folded) || spelling_.contains(folded);
}

const RegKey *RegDocument::find(const std::vector<std::string> &keyPath) const {
    const auto at = section(foldCase(joinKeyPath(keyPath)));
    return at ? &keys_[*at] : nullptr;
}

RegKey *RegDocument::find(const std::vector<std::string> &keyPath) {
    const auto at = section(foldCase(joinKeyPath(keyPath)));
    return at ? &keys_[*at] : nullptr;
}

RegKey &RegDocument::ensure(const std::vector<std::string> &keyPath) {
    std::string folded = foldCase(joinKeyPath(keyPath));
    if (const auto at = section(folded))
        return keys_[*at];
    // A new section: each ancestor keeps the spelling it has, as a section or as one above.
    std::string spelled;
    std::string prefix;
    for (std::size_t i = 0; i < keyPath.size(); ++i) {
        if (i > 0) {
            spelled += '\\';
            prefix += '\\';
        }
        prefix += foldCase(keyPath[i]);
        if (i + 1 == keyPath.size()) {
            spelled += keyPath[i];
            break;
        }
        if (const auto at = section(prefix)) {
            spelled = keys_[*at].path;
        } else {
            const auto [it, added] = spelling_.try_emplace(prefix);
            if (added)
                it->second = spelled + keyPath[i];
            spelled = it->second;
        }
    }
    // A key spelled before only as an ancestor keeps that spelling.
    if (const auto s = spelling_.find(folded); s != spelling_.end())
        spelled = s->second;
    sections_.emplace(std::hash<std::string>{}(folded), keys_.size());
    keys_.emplace_back();
    keys_.back().path = std::move(spelled);
    return keys_.back();
}

} // namespace dravik::registry
