// The passes of the contact search over the contact list. Each pass walks the records in list
// order and adds the names it finds to the results; the order of the passes gives the order of
// the kinds of match.
//
// The result limit: before each record and before each entry of a record's lists a pass stops
// when the results hold kContactResultLimit texts or more. The name forms of one record are
// tested after that check, so the results may end a few texts beyond the limit.
//
// Queries are lower case; list entries (words, pieces and their forms) are compared with their
// ASCII letters lowered, the name forms are lower case already.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ime_kj/ContactRecord.h"

namespace zomwrap {

inline constexpr size_t kContactResultLimit = 100;
// The fuzzy pass accepts one edit for every five UTF-16 units of the query, rounded up.
inline constexpr size_t kFuzzyLengthDivisor = 5;

// An ordered list of distinct, non-empty texts.
class ContactResults {
 public:
  // Appends `text` unless it is empty or held already.
  void add(const std::string& text);
  void addToFront(const std::string& text);  // the same at the front
  bool holds(const std::string& text) const;
  bool full() const { return texts_.size() >= kContactResultLimit; }
  bool empty() const { return texts_.empty(); }
  size_t size() const { return texts_.size(); }
  void clear() { texts_.clear(); }
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
};

using Contacts = std::vector<ContactRecord>;

// Each word that starts with `q`.
void contactWordPrefixPass(const Contacts& contacts, std::string_view q, ContactResults& results);

// The pieces whose initials start with (contain) `q`; then the full name, first name and last
// name whose initials (in the full name's order for the full name) start with (contain) it.
void contactInitialsPrefixPass(const Contacts& contacts, std::string_view q,
                               ContactResults& results);
void contactInitialsSubstringPass(const Contacts& contacts, std::string_view q,
                                  ContactResults& results);
// The same over the jamo forms.
void contactJamoPrefixPass(const Contacts& contacts, std::string_view q, ContactResults& results);
void contactJamoSubstringPass(const Contacts& contacts, std::string_view q,
                              ContactResults& results);

// For an empty spelling after a committed name `context`: the other name of each contact with
// that first or last name; then, for each contact with a word or piece equal to it, the contact's
// other words and pieces (none inside `context` nor holding it).
void contactContextPass(const Contacts& contacts, const std::string& context,
                        ContactResults& results);

// Names whose jamo form `q` (at most 254 UTF-16 units, more than 2) is within the edit distance
// threshold of, nearest first and in byte order of the names within one distance.
void contactFuzzyPass(const Contacts& contacts, std::string_view q, ContactResults& results);

// The names whose jamo forms start with (contain) the lower-case engine candidate `e`, its
// non-ASCII part `a` or its first ASCII word `w`; then the pieces that start with (contain) `a`
// and the words that start with (contain) `w`.
void contactCandidatePrefixPass(const Contacts& contacts, std::string_view e, std::string_view a,
                                std::string_view w, ContactResults& results);
void contactCandidateSubstringPass(const Contacts& contacts, std::string_view e, std::string_view a,
                                   std::string_view w, ContactResults& results);

}  // namespace zomwrap
