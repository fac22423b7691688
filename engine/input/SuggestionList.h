// SuggestionList: the output list of a candidate request, a doubly linked list of SuggestionEntry
// pointers in the order of adding. The list owns its entries and deletes them when it is cleared or
// destroyed, or when it drops its last entry.
#pragma once

#include <cstddef>
#include <list>

#include "input/SuggestionEntry.h"

class SuggestionList {
 public:
  using Entries = std::list<SuggestionEntry*>;

  SuggestionList() = default;
  ~SuggestionList() { clear(); }
  SuggestionList(const SuggestionList&) = delete;
  SuggestionList& operator=(const SuggestionList&) = delete;

  // Take ownership of entry (not null); false, with entry deleted, when the link cannot be made.
  bool append(SuggestionEntry* entry) { return link(entries_.end(), entry); }
  bool prepend(SuggestionEntry* entry) { return link(entries_.begin(), entry); }
  // Deletes the last entry; false for an empty list.
  bool removeLast() {
    if (entries_.empty()) return false;
    delete entries_.back();
    entries_.pop_back();
    return true;
  }
  void clear() {
    for (SuggestionEntry* entry : entries_) delete entry;
    entries_.clear();
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  SuggestionEntry* front() const { return entries_.empty() ? nullptr : entries_.front(); }
  SuggestionEntry* back() const { return entries_.empty() ? nullptr : entries_.back(); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }

 private:
  bool link(Entries::iterator position, SuggestionEntry* entry) {
    try {
      entries_.insert(position, entry);
    } catch (...) {
      delete entry;
      return false;
    }
    return true;
  }

  Entries entries_;
};
