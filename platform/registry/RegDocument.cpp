/*
 * Keeps keys and values in plain sequences and finds them by folded name. A document finds a key's
 * section through a table of positions, and a key does the same for its values once it has 16,
 * scanning them before that. Names are compared again on a hash match, so a collision cannot give
 * the wrong entry. Replacing a value leaves positions alone and appending adds one, but erasing
 * shifts them, so the table is then rebuilt.
 */
#include "platform/registry/RegDocument.h"

#include "platform/registry/KeyNames.h"

#include <algorithm>
#include <stdexcept>

namespace dravik::registry {

namespace {
// Keys with fewer values are searched through.
constexpr std::size_t kIndexedFrom = 16;

// The limit also keeps the top bit clear, which nameField_ uses for kOther.
std::uint32_t sizeField(std::size_t size) {
    // The store's cap keeps every text far below this.
    if (size >= 0x80000000u)
        throw std::length_error("a registry text of 2 GB or more");
    return static_cast<std::uint32_t>(size);
}
} // namespace

RegValue::RegValue(std::string_view name, bool isString, std::string_view data,
                   std::string_view comments)
    : commentsSize_(sizeField(comments.size())),
      nameField_(sizeField(name.size()) | (isString ? 0 : kOther)) {
    text_.reserve(comments.size() + name.size() + data.size());
    text_.append(comments).append(name).append(data);
}

// The sizes must match how the text was put together, since the accessors cut it at these offsets.
RegValue RegValue::assembled(std::string text, std::size_t commentsSize, std::size_t nameSize,
                             bool isString) {
    RegValue value;
    // The parser reserves room for the whole escaped line, so much may be left over; up to 64
    // spare bytes are not worth a reallocation.
    if (text.capacity() > text.size() + 64)
        text.shrink_to_fit();
    value.text_ = std::move(text);
    value.commentsSize_ = sizeField(commentsSize);
    value.nameField_ = sizeField(nameSize) | (isString ? 0 : kOther);
    return value;
}

// The table holds positions, not pointers, so a plain copy of it fits the copied values.
RegKey::RegKey(const RegKey &other)
    : text_(other.text_), commentsSize_(other.commentsSize_), values_(other.values_),
      index_(other.index_ ? std::make_unique<NameIndex>(*other.index_) : nullptr) {}

// The copy is completed before it is moved in, so a failed allocation leaves this key as it was.
RegKey &RegKey::operator=(const RegKey &other) {
    if (this != &other)
        *this = RegKey(other);
    return *this;
}

void RegKey::addComments(std::string_view comments) {
    if (comments.empty())
        return;
    // Goes after the comments already there and before the path; a section that appears twice in a
    // text thus collects both sets in order.
    text_.insert(commentsSize_, comments);
    commentsSize_ = sizeField(commentsSize_ + comments.size());
}

std::optional<std::size_t> RegKey::position(std::string_view name) const {
    const std::string folded = foldCase(name);
    if (!index_) {
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (foldCase(values_[i].name()) == folded)
                return i;
        return std::nullopt;
    }
    return index_->find(NameIndex::hashOf(folded), [this, &folded](std::size_t at) {
        return foldCase(values_[at].name()) == folded;
    });
}

const RegValue *RegKey::find(std::string_view name) const {
    const auto at = position(name);
    return at ? &values_[*at] : nullptr;
}

const RegValue &RegKey::set(std::string_view name, bool isString, std::string_view data,
                            std::string_view comments) {
    if (const auto at = position(name))
        return replace(*at, isString, data, comments);
    return append(RegValue(name, isString, data, comments));
}

// The text is moved in only when the name is new; a replacement is built afresh to keep the old
// spelling.
const RegValue &RegKey::set(RegValue value) {
    if (const auto at = position(value.name()))
        return replace(*at, value.isString(), value.data(), value.comments());
    return append(std::move(value));
}

const RegValue &RegKey::append(RegValue value) {
    values_.push_back(std::move(value));
    // The 16th value builds the table for all of them; later ones only add their own position,
    // which is why the value is pushed first.
    if (values_.size() == kIndexedFrom)
        reindex();
    else if (index_)
        index_->insert(NameIndex::hashOf(foldCase(values_.back().name())), values_.size() - 1);
    return values_.back();
}

const RegValue &RegKey::replace(std::size_t at, bool isString, std::string_view data,
                                std::string_view comments) {
    // The new value is built in full before the assignment, so the name and comments viewed in the
    // old text are still valid while they are copied.
    RegValue &slot = values_[at];
    // The first spelling stays, and the comments when the new value brings none.
    slot = RegValue(slot.name(), isString, data, comments.empty() ? slot.comments() : comments);
    return slot;
}

bool RegKey::erase(std::string_view name) {
    const auto at = position(name);
    if (!at)
        return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(*at));
    // Every value after the erased one moved down a place, so the stored positions no longer hold.
    // Below 16 values this just drops the table.
    reindex();
    return true;
}

// An empty part is found in every name and so removes all values.
void RegKey::eraseContaining(std::string_view part) {
    // Names are case-insensitive: "LINK1" contains "Link" as "Link1" does.
    const std::string folded = foldCase(part);
    // remove_if keeps the order of the values that stay.
    const auto gone = std::remove_if(values_.begin(), values_.end(), [&folded](const RegValue &v) {
        return foldCase(v.name()).find(folded) != std::string::npos;
    });
    if (gone == values_.end())
        return;
    values_.erase(gone, values_.end());
    reindex();
}

// Some slack is left: 100 values may keep a capacity of up to 116. Shrinking can move the values,
// which ends references to them.
void RegKey::trim() {
    if (values_.capacity() > values_.size() + values_.size() / 8 + 4)
        values_.shrink_to_fit();
}

// Only while the key has one owner: a document shared between threads is only read.
void RegKey::reindex() {
    // Dropped first, so that a list that has become short goes back to being scanned.
    index_.reset();
    if (values_.size() < kIndexedFrom)
        return;
    index_ = std::make_unique<NameIndex>();
    for (std::size_t i = 0; i < values_.size(); ++i)
        index_->insert(NameIndex::hashOf(foldCase(values_[i].name())), i);
}

std::optional<std::size_t> RegDocument::section(const std::string &folded) const {
    return sections_.find(NameIndex::hashOf(folded), [this, &folded](std::size_t at) {
        return foldCase(keys_[at].path()) == folded;
    });
}

// Ancestors without a section of their own are known only through spelling_.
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

// Asked for A\B\C in an empty document, this records "A" and "A\B" in spelling_ and adds one
// section. A later request for a\b then gets a section spelled "A\B".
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
        // A section's path already includes its ancestors, so it replaces all that was spelled so
        // far.
        if (const auto at = section(prefix)) {
            spelled = keys_[*at].path();
        } else {
            // Leaves an existing entry untouched, so the first spelling wins.
            const auto [it, added] = spelling_.try_emplace(prefix);
            if (added)
                it->second = spelled + keyPath[i];
            spelled = it->second;
        }
    }
    // A key spelled before only as an ancestor keeps that spelling.
    if (const auto s = spelling_.find(folded); s != spelling_.end())
        spelled = s->second;
    // Must come before the key is added: the current size is the position it is about to take.
    sections_.insert(NameIndex::hashOf(folded), keys_.size());
    keys_.emplace_back(spelled);
    return keys_.back();
}

} // namespace dravik::registry
