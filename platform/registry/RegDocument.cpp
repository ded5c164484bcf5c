#include "platform/registry/RegDocument.h"

#include "platform/registry/KeyNames.h"

#include <algorithm>

namespace dravik::registry {

const RegValue *RegKey::find(std::string_view name) const {
    const auto it = index_.find(foldCase(name));
    return it == index_.end() ? nullptr : &values[it->second];
}

RegValue &RegKey::set(RegValue value) {
    const auto [it, added] = index_.try_emplace(foldCase(value.name), values.size());
    if (added) {
        values.push_back(std::move(value));
        return values.back();
    }
    RegValue &slot = values[it->second];
    value.name = std::move(slot.name); // the first spelling stays
    if (value.comments.empty())
        value.comments = std::move(slot.comments);
    slot = std::move(value);
    return slot;
}

bool RegKey::erase(std::string_view name) {
    const auto it = index_.find(foldCase(name));
    if (it == index_.end())
        return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();
    return true;
}

void RegKey::eraseContaining(std::string_view part) {
    const auto gone = std::remove_if(values.begin(), values.end(), [part](const RegValue &v) {
        return v.name.find(part) != std::string::npos;
    });
    if (gone == values.end())
        return;
    values.erase(gone, values.end());
    reindex();
}

void RegKey::reindex() {
    index_.clear();
    for (std::size_t i = 0; i < values.size(); ++i)
        index_.emplace(foldCase(values[i].name), i);
}

bool RegDocument::exists(const std::vector<std::string> &keyPath) const {
    return spelling_.contains(foldCase(joinKeyPath(keyPath)));
}

const RegKey *RegDocument::find(const std::vector<std::string> &keyPath) const {
    const auto it = sections_.find(foldCase(joinKeyPath(keyPath)));
    return it == sections_.end() ? nullptr : &keys_[it->second];
}

RegKey *RegDocument::find(const std::vector<std::string> &keyPath) {
    const auto it = sections_.find(foldCase(joinKeyPath(keyPath)));
    return it == sections_.end() ? nullptr : &keys_[it->second];
}

RegKey &RegDocument::ensure(const std::vector<std::string> &keyPath) {
    std::string spelled;
    std::string folded;
    for (const auto &part : keyPath) {
        if (!folded.empty()) {
            spelled += '\\';
            folded += '\\';
        }
        folded += foldCase(part);
        const auto [it, added] = spelling_.try_emplace(folded, spelled + part);
        spelled = it->second;
    }
    const auto [it, added] = sections_.try_emplace(folded, keys_.size());
    if (added) {
        keys_.emplace_back();
        keys_.back().path = spelled;
    }
    return keys_[it->second];
}

} // namespace dravik::registry
