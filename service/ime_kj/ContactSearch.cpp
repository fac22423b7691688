/*
 * Searches the contact records in separate passes, each of which appends names, words or pieces to
 * a shared ContactResults. A pass matches the query against a derived form, such as jamo or
 * initials, but adds the original text that belongs to it. Results keep the order in which they
 * were found and hold each text once, so passes run earlier rank higher. The prefix and substring
 * variants share one walk and differ only in the match function handed to it. Adding does not test
 * the result limit, so the walks test it themselves.
 */
#include "ime_kj/ContactSearch.h"

#include <algorithm>
#include <map>

#include "ime_kj/ContactMatch.h"
#include "ime_kj/ContactText.h"

namespace zomwrap {

namespace {

constexpr size_t kFuzzyQueryUnits = 254;
constexpr size_t kShortestFuzzyQuery = 3;

using Match = bool (*)(std::string_view query, std::string_view text);

// Which forms of a record a name-form pass reads.
struct FormsOf {
  // Pointers to members let one walk serve both the initials and the jamo forms without copying a
  // record.
  const std::vector<std::string> ContactRecord::*pieceForms;
  const std::string ContactRecord::*firstName;
  const std::string ContactRecord::*lastName;
};

constexpr FormsOf kInitials{&ContactRecord::pieceInitials, &ContactRecord::firstNameInitials,
                            &ContactRecord::lastNameInitials};
constexpr FormsOf kJamo{&ContactRecord::pieceJamo, &ContactRecord::firstNameJamo,
                        &ContactRecord::lastNameJamo};

// The full name's form: the two names' forms in the order the full name reads.
const std::string& joinedForm(const ContactRecord& record, const FormsOf& forms,
                              std::string& scratch) {
  // The forms are joined without a space even where the full name has one, so a query typed
  // without it still matches. The result refers to the scratch string and holds only until the
  // next call with the same one.
  if (record.firstNameFirst) {
    scratch.assign(record.*forms.firstName).append(record.*forms.lastName);
  } else {
    scratch.assign(record.*forms.lastName).append(record.*forms.firstName);
  }
  return scratch;
}

void nameFormPass(const Contacts& contacts, std::string_view q, const FormsOf& forms, Match matches,
                  ContactResults& results) {
  std::string joined;
  for (const ContactRecord& record : contacts) {
    if (results.full()) return;
    const std::vector<std::string>& pieceForms = record.*forms.pieceForms;
    // The form at index j belongs to the piece at index j, so a hit on the form adds the readable
    // piece. The second bound keeps the index inside the forms list if it is the shorter one.
    for (size_t j = 0; j < record.pieces.size() && j < pieceForms.size(); ++j) {
      if (results.full()) return;
      if (matches(q, pieceForms[j])) results.add(record.pieces[j]);
    }
    if (matches(q, joinedForm(record, forms, joined))) results.add(record.fullName);
    if (matches(q, record.*forms.firstName)) results.add(record.firstName);
    if (matches(q, record.*forms.lastName)) results.add(record.lastName);
  }
}

// Adds each entry of `list` that `query` matches; false when the limit stopped the walk.
bool listPass(const std::vector<std::string>& list, std::string_view query, Match matches,
              ContactResults& results) {
  for (const std::string& entry : list) {
    if (results.full()) return false;
    if (matches(query, entry)) results.add(entry);
  }
  return true;
}

void candidatePass(const Contacts& contacts, std::string_view e, std::string_view a,
                   std::string_view w, Match matches, ContactResults& results) {
  std::string joined;
  // Whole names that match e come first for all contacts; matches of w or a on the same forms only
  // follow in the second walk.
  for (const ContactRecord& record : contacts) {
    if (results.full()) return;
    if (matches(e, joinedForm(record, kJamo, joined))) results.add(record.fullName);
    if (matches(e, record.firstNameJamo)) results.add(record.firstName);
    if (matches(e, record.lastNameJamo)) results.add(record.lastName);
  }
  const auto wordOrPieceMatches = [&](std::string_view form) {
    // An empty query matches every form, so an empty w or a must be left out here.
    return (!w.empty() && matches(w, form)) || (!a.empty() && matches(a, form));
  };
  for (const ContactRecord& record : contacts) {
    if (results.full()) return;
    if (wordOrPieceMatches(joinedForm(record, kJamo, joined))) results.add(record.fullName);
    if (wordOrPieceMatches(record.firstNameJamo)) results.add(record.firstName);
    if (wordOrPieceMatches(record.lastNameJamo)) results.add(record.lastName);
  }
  // The last walk goes through single pieces with a, then single words with w, over all contacts
  // each time.
  const std::pair<std::string_view, const std::vector<std::string> ContactRecord::*> lists[] = {
      {a, &ContactRecord::pieces}, {w, &ContactRecord::words}};
  for (const auto& [query, list] : lists) {
    if (query.empty()) continue;
    for (const ContactRecord& record : contacts) {
      // Reaching the limit ends the whole pass, not just the current list.
      if (results.full() || !listPass(record.*list, query, matches, results)) return;
    }
  }
}

// Neither empty, nor a part of the context, nor holding it.
bool completesContext(const std::string& text, const std::string& context) {
  // With the context "Kim", "Kimberly" and "Ki" are refused and "Lee" is accepted. An empty
  // context is found in every text, so nothing completes it.
  return !text.empty() && context.find(text) == std::string::npos &&
         text.find(context) == std::string::npos;
}

bool listHolds(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

void ContactResults::add(const std::string& text) {
  // A text that is already present keeps its earlier place, which preserves the rank given by the
  // first pass that found it.
  if (!text.empty() && !holds(text)) texts_.push_back(text);
}

void ContactResults::addToFront(const std::string& text) {
  // A text that is already in the list is not moved to the front.
  if (!text.empty() && !holds(text)) texts_.insert(texts_.begin(), text);
}

bool ContactResults::holds(const std::string& text) const {
  return std::find(texts_.begin(), texts_.end(), text) != texts_.end();
}

void contactWordPrefixPass(const Contacts& contacts, std::string_view q, ContactResults& results) {
  for (const ContactRecord& record : contacts) {
    if (results.full() || !listPass(record.words, q, startsWithLowered, results)) return;
  }
}

void contactInitialsPrefixPass(const Contacts& contacts, std::string_view q,
                               ContactResults& results) {
  nameFormPass(contacts, q, kInitials, startsWithLowered, results);
}

void contactInitialsSubstringPass(const Contacts& contacts, std::string_view q,
                                  ContactResults& results) {
  nameFormPass(contacts, q, kInitials, containsLowered, results);
}

void contactJamoPrefixPass(const Contacts& contacts, std::string_view q, ContactResults& results) {
  nameFormPass(contacts, q, kJamo, startsWithLowered, results);
}

void contactJamoSubstringPass(const Contacts& contacts, std::string_view q,
                              ContactResults& results) {
  nameFormPass(contacts, q, kJamo, containsLowered, results);
}

// Both walks stop at the result limit.
void contactContextPass(const Contacts& contacts, const std::string& context,
                        ContactResults& results) {
  for (const ContactRecord& record : contacts) {
    if (results.full()) return;
    // The comparison is exact, including letter case. A context that is one whole name offers the
    // other name of the same contact, ahead of the looser matches below.
    if (textEquals(context, record.firstName)) {
      results.add(record.lastName);
    } else if (textEquals(context, record.lastName)) {
      results.add(record.firstName);
    }
  }
  for (const ContactRecord& record : contacts) {
    if (results.full()) return;
    // The context must be a complete word or piece of this contact; then the contact's other words
    // and pieces are offered.
    if (!listHolds(record.words, context) && !listHolds(record.pieces, context)) continue;
    for (const std::vector<std::string>* list : {&record.words, &record.pieces}) {
      for (const std::string& text : *list) {
        if (results.full()) return;
        if (completesContext(text, context)) results.add(text);
      }
    }
  }
}

void contactFuzzyPass(const Contacts& contacts, std::string_view q, ContactResults& results) {
  std::u16string query;
  // Queries under three units are dropped, as one allowed edit would make them match far too much.
  if (!toUtf16Units(q, kFuzzyQueryUnits, &query) || query.size() < kShortestFuzzyQuery) return;
  const size_t n = query.size();
  // The division rounds up, so every query that gets this far may differ by at least one edit.
  const size_t threshold = (n + kFuzzyLengthDivisor - 1) / kFuzzyLengthDivisor;
  // A name shared by several contacts takes one entry, and names at equal distance come out in
  // byte order.
  std::map<std::string, size_t> distances;  // by the names' bytes
  std::string joined;
  std::u16string form;
  for (const ContactRecord& record : contacts) {
    const std::pair<const std::string*, const std::string*> pairs[] = {
        {&record.firstNameJamo, &record.firstName},
        {&record.lastNameJamo, &record.lastName},
        {&joinedForm(record, kJamo, joined), &record.fullName},
    };
    for (const auto& [formText, name] : pairs) {
      if (!toUtf16Units(*formText, kContactFormUnits, &form)) continue;
      const size_t m = form.size();
      // A form may be at most one unit shorter than the query: for a query of 5 units, a form of 3
      // is skipped.
      if (m + 1 < n) continue;
      // A longer form is cut to the query's length, so a partly typed name is not charged for the
      // units still to come. With n = 5, a form of 9 is compared by its first 5 units and a form
      // of 4 by all 4.
      const size_t compared = m >= n ? n : n - 1;
      // A cheap test that avoids most distance tables. It accepts a first unit that was missed or
      // swapped with the second, and since n is at least 3, both lengths meet its minimum of 2.
      if (!sharesLeadingCharacter(query.data(), form.data(), n, compared)) continue;
      const size_t distance = editDistance(query.data(), n, form.data(), compared);
      if (distance <= threshold) distances[*name] = distance;
    }
  }
  // One walk over the map for each distance puts the closest names first, starting with exact
  // matches at 0.
  for (size_t distance = 0; distance <= threshold; ++distance) {
    for (const auto& [name, found] : distances) {
      if (results.full()) return;
      if (found == distance) results.add(name);
    }
  }
}

void contactCandidatePrefixPass(const Contacts& contacts, std::string_view e, std::string_view a,
                                std::string_view w, ContactResults& results) {
  candidatePass(contacts, e, a, w, startsWithLowered, results);
}

void contactCandidateSubstringPass(const Contacts& contacts, std::string_view e, std::string_view a,
                                   std::string_view w, ContactResults& results) {
  candidatePass(contacts, e, a, w, containsLowered, results);
}

}  // namespace zomwrap
