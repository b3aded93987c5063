// SPDX-License-Identifier: MIT
#include "picturelist/PictureList.h"

#include <stdexcept>

namespace zorvik {

// Keeps the picture names in list order, each with a selection flag at the same position, next to
// a set of the names that turns duplicates away and the position of the current entry. names_ and
// selected_ must stay equally long, and index_ must hold the same names as names_, so adding,
// deleting and clearing change them together. Reordering leaves index_ alone, as the names stay
// the same. An itemIndex_ of -1 means no current entry.
void TPictureList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
}

const std::string& TPictureList::Item(int index) const {
    CheckIndex(index);
    return names_[static_cast<size_t>(index)];
}

// The set answers for absent names; only a listed name costs the linear scan.
int TPictureList::IndexOf(const std::string& name) const {
    if (!Contains(name)) return -1;
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// The insert both tests for a duplicate and records the name. A new entry starts selected; when
// there is no current entry, the first one of the list becomes current, not the one just added.
bool TPictureList::Add(const std::string& name) {
    if (!index_.insert(name).second) return false;
    names_.push_back(name);
    selected_.push_back(1);
    if (itemIndex_ < 0) itemIndex_ = 0;
    return true;
}

bool TPictureList::Selected(int index) const {
    CheckIndex(index);
    return selected_[static_cast<size_t>(index)] != 0;
}

void TPictureList::SetSelected(int index, bool selected) {
    CheckIndex(index);
    selected_[static_cast<size_t>(index)] = selected ? 1 : 0;
}

int TPictureList::SelCount() const {
    int n = 0;
    for (char s : selected_) n += s != 0 ? 1 : 0;
    return n;
}

std::vector<int> TPictureList::SelectedIndexes() const {
    std::vector<int> result;
    for (size_t i = 0; i < selected_.size(); ++i) {
        if (selected_[i] != 0) result.push_back(static_cast<int>(i));
    }
    return result;
}

// -1 is let through to clear the current entry; any other bad index throws before anything
// changes.
void TPictureList::SetItemIndex(int index) {
    if (index != -1) CheckIndex(index);
    itemIndex_ = index;
}

std::string TPictureList::CurrentItem() const {
    return itemIndex_ < 0 ? std::string() : names_[static_cast<size_t>(itemIndex_)];
}

// order[i] is the old position of the entry that goes to i: {2, 0, 1} turns A B C into C A B, and
// a current A moves from 0 to 1.
void TPictureList::Reorder(const std::vector<int>& order) {
    if (order.size() != names_.size()) throw std::invalid_argument("Not an order of the list");
    // The whole order is checked before any name is moved out, so a throw leaves the list as it
    // was.
    std::vector<char> seen(names_.size(), 0);
    for (int from : order) {
        if (from < 0 || from >= Count() || seen[static_cast<size_t>(from)] != 0)
            throw std::invalid_argument("Not an order of the list");
        seen[static_cast<size_t>(from)] = 1;
    }
    std::vector<std::string> names;
    std::vector<char> selected;
    names.reserve(names_.size());
    selected.reserve(names_.size());
    int current = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto from = static_cast<size_t>(order[i]);
        if (static_cast<int>(from) == itemIndex_) current = static_cast<int>(i);
        names.push_back(std::move(names_[from]));
        selected.push_back(selected_[from]);
    }
    names_ = std::move(names);
    selected_ = std::move(selected);
    itemIndex_ = current;
}

bool TPictureList::MoveSelected(int step) {
    if (step != -1 && step != 1) throw std::invalid_argument("A move is one place up or down");
    std::vector<int> order(names_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    bool moved = false;
    // Walk from the end the entries move towards, so that a block moves as one.
    const int n = Count();
    for (int k = 0; k < n; ++k) {
        const int i = step < 0 ? k : n - 1 - k;
        const int j = i + step;
        if (j < 0 || j >= n) continue;
        const auto at = static_cast<size_t>(i);
        const auto to = static_cast<size_t>(j);
        // Flags are looked up through order because selected_ keeps the old positions until
        // Reorder. With B and C selected in A B C D, a step of -1 swaps B with A, then C with A,
        // giving B C A D. A selected neighbour blocks the swap, so a block at the edge stays put.
        if (selected_[static_cast<size_t>(order[at])] != 0 &&
            selected_[static_cast<size_t>(order[to])] == 0) {
            std::swap(order[at], order[to]);
            moved = true;
        }
    }
    if (moved) Reorder(order);
    return moved;
}

void TPictureList::Clear() {
    names_.clear();
    selected_.clear();
    index_.clear();
    itemIndex_ = -1;
}

int TPictureList::DeleteSelected() {
    std::vector<std::string> keptNames;
    std::vector<char> keptSelected;
    int newIndex = -1;
    int removedBeforeCurrent = 0;
    bool currentRemoved = false;
    for (size_t i = 0; i < names_.size(); ++i) {
        const bool isCurrent = static_cast<int>(i) == itemIndex_;
        if (selected_[i] != 0) {
            // Without this a deleted name would still count as listed and Add would refuse it.
            index_.erase(names_[i]);
            if (isCurrent) currentRemoved = true;
            if (static_cast<int>(i) < itemIndex_) ++removedBeforeCurrent;
            continue;
        }
        if (isCurrent) newIndex = static_cast<int>(keptNames.size());
        keptNames.push_back(std::move(names_[i]));
        keptSelected.push_back(0);
    }
    // Taken while names_ still has its old length.
    const int removed = Count() - static_cast<int>(keptNames.size());
    if (currentRemoved) {
        // The entry that moved into the current position, else the last one.
        newIndex = itemIndex_ - removedBeforeCurrent;
    }
    names_ = std::move(keptNames);
    selected_ = std::move(keptSelected);
    if (names_.empty()) {
        itemIndex_ = -1;
    } else if (itemIndex_ < 0) {
        itemIndex_ = -1;
    } else {
        // When the tail was removed the position can lie past the end, so it falls back to the
        // last entry.
        itemIndex_ = newIndex < Count() ? newIndex : Count() - 1;
    }
    return removed;
}

}  // namespace zorvik
