// SPDX-License-Identifier: MIT
#pragma once
// The ordered list of picture files the sheets will show: full file names in the order added,
// each at most once (compared exactly: file names are case-sensitive), a multiple selection and
// one current (focused) entry, which need not be selected. Never saved.
#include <string>
#include <unordered_set>
#include <vector>

namespace zorvik {

class TPictureList {
public:
    int Count() const { return static_cast<int>(names_.size()); }
    bool Empty() const { return names_.empty(); }
    // The names in list order.
    const std::vector<std::string>& Items() const { return names_; }
    // Throws std::out_of_range for an index outside 0..Count()-1 (also Selected, SetSelected).
    const std::string& Item(int index) const;
    // Position of name, -1 when not listed.
    int IndexOf(const std::string& name) const;
    bool Contains(const std::string& name) const { return index_.contains(name); }

    // Appends name and selects it, unless it is listed already; true when appended. When the list
    // had no current entry, entry 0 becomes current (a list's caret sits on its first entry).
    bool Add(const std::string& name);

    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    std::vector<int> SelectedIndexes() const;

    // The current entry, -1 for none (always -1 when the list is empty).
    int ItemIndex() const { return itemIndex_; }
    // index in -1..Count()-1; throws std::out_of_range otherwise.
    void SetItemIndex(int index);
    // The current entry's name, empty when there is none.
    std::string CurrentItem() const;

    // Puts the entries in a new order: position i takes the entry that was at order[i]. The
    // selection and the current entry stay with their names. Throws std::invalid_argument when
    // order is not a permutation of 0..Count()-1.
    void Reorder(const std::vector<int>& order);
    // Moves every selected entry one place up (step -1) or down (step 1), past the unselected
    // neighbour; selected entries already at that end of the list stay, and so do those pressed
    // against them. Returns whether anything moved.
    bool MoveSelected(int step);

    // Removes every entry.
    void Clear();
    // Removes every selected entry, keeping the others in their order; returns how many went.
    // The current entry stays on the same name when it survives; otherwise it moves to the entry
    // now at its position, or to the last entry when that position is gone.
    int DeleteSelected();

private:
    void CheckIndex(int index) const;

    std::vector<std::string> names_;
    std::vector<char> selected_;  // parallel to names_
    std::unordered_set<std::string> index_;
    int itemIndex_ = -1;
};

}  // namespace zorvik
