// Rule conversion of a typed Latin text into target-script candidates.
//
// States of a candidate: 0 the last step applied a consonant rule, 1 a vowel rule; language 158
// adds 2 (a vowel rule's second form) and 3 (a consonant's first form as the first step). The
// first pass tests conditions with state 5, which no candidate holds.
#include <algorithm>

#include "CharClass.h"
#include "engine/cjk/TransliterationTable.h"

namespace {

// Language 158 takes its own pair of passes, startCandidatesAlt and extendCandidateAlt, which
// track more states and try longer keys first. Its outputs are not checked against the syllable
// list, either between steps or at the end of convert, so the rules and the size limit alone
// decide what survives.
constexpr uint8_t kLanguageAltPasses = 158;
constexpr uint32_t kFirstPassState = 5;
// Bounds the working list after a whole step. extendCandidate already cuts that list to 20, so the
// ordinary passes exceed it only through finished candidates copied in after the last extension;
// for language 158 this is the only bound.
constexpr size_t kKeptPerStep = 21;
constexpr size_t kKeptPerExtension = 20;
constexpr size_t kCheckedCandidates = 4;
// A consumed text holds at most 58 units, so a 59-unit text could never end fully consumed.
constexpr size_t kLongestText = kTrnConsumedUnits;

size_t unitsOf(const char16_t* field) { return std::char_traits<char16_t>::length(field); }

bool isLatinVowel(char16_t unit) {
  return unit == u'a' || unit == u'e' || unit == u'i' || unit == u'o' || unit == u'u';
}

char16_t unitAt(const std::u16string& text, size_t position) {
  return position < text.size() ? text[position] : u'\0';
}

bool isVowelOrEnd(const std::u16string& text, size_t position) {
  return position >= text.size() || isLatinVowel(text[position]);
}

// Appends, or lets an equal candidate take the new kind, state and step count.
void addMerged(std::vector<TrnCandidate>* out, TrnCandidate candidate) {
  // The earlier entry keeps its place in the list, but the last rule to reach it sets its state
  // and so decides which rules may extend it next.
  for (TrnCandidate& c : *out) {
    if (c.equals(candidate)) {
      c.kind = kTrnConverted;
      c.state = candidate.state;
      c.steps = candidate.steps;
      return;
    }
  }
  out->push_back(std::move(candidate));
}

TrnCandidate makeCandidate(std::u16string output, std::u16string consumed, uint32_t state,
                           int16_t steps) {
  TrnCandidate c;
  c.output = std::move(output);
  c.kind = kTrnConverted;
  c.consumed = std::move(consumed);
  c.state = state;
  c.steps = steps;
  return c;
}

TrnCandidate extended(const TrnCandidate& c, const std::u16string& text, size_t f,
                      const char16_t* form, uint32_t state) {
  // consumed is always a prefix of the typed text, so its length doubles as the position of the
  // next unit to convert.
  return makeCandidate(c.output + form, text.substr(0, c.consumed.size() + f), state,
                       static_cast<int16_t>(c.steps + 1));
}

}  // namespace

// The meaning of p depends on the caller: 0 in both first passes, the units left in
// extendCandidate, the units consumed in extendCandidateAlt. It is nonzero in both extensions, so
// condition 3 holds only at the start and condition 5 only after it, with a unit still to follow.
// Under the first-pass state 5, conditions 0 and 1 fail. An unknown code fails too.
bool trnRuleConditionHolds(uint32_t code, size_t p, char16_t next, uint32_t state) {
  switch (code) {
    case 0:
      return state == 0 && next == 0;
    case 1:
      return state == 1;
    case 2:
      return next == 0;
    case 3:
      return p == 0;
    case 4:
      return true;
    case 5:
      return p != 0 && next != 0;
    default:
      return false;
  }
}

// The callers pass the rule's own startState, not the candidate's state, so conditions 0 and 1 do
// not depend on the path taken. At the start, condition 4 admits only rules with a nonzero
// startState; in an extension it holds for every rule, as condition 6 does.
bool trnRuleConditionHoldsAlt(uint32_t code, size_t p, char16_t next, uint32_t state) {
  switch (code) {
    case 4:
      return state != 0 || p != 0;
    case 6:
      return p != 0;
    default:
      return trnRuleConditionHolds(code, p, next, state);
  }
}

// The answer is the whole key length or 0: key "kh" at position 1 gives 2 in "akha" but 0 in "ak",
// where one unit is left. An empty key gives 0, which makes each applied rule consume at least one
// unit.
size_t trnKeyMatchLength(const char16_t* key, const std::u16string& text, size_t position) {
  const size_t length = unitsOf(key);
  if (length == 0 || position > text.size() || text.size() - position < length) return 0;
  return text.compare(position, length, key, length) == 0 ? length : 0;
}

TransliterationTable::Selection TransliterationTable::selectRules(char16_t unit,
                                                                  bool longestFirst) const {
  // The pointers lead into consonants_ and vowels_, so a selection must not outlive a reset or
  // reload of the table.
  Selection s;
  for (const TrnRule& r : consonants_) {
    if (r.key[0] == unit) s.consonants.push_back(&r);
  }
  for (const TrnRule& r : vowels_) {
    if (r.key[0] == unit) s.vowels.push_back(&r);
  }
  // The stable sort keeps table order among keys of equal length. That order carries over to the
  // candidates, and the first ones survive the cut. extendCandidate needs no sort, as it picks the
  // longest length itself.
  if (longestFirst) {
    auto longer = [](const TrnRule* a, const TrnRule* b) {
      return unitsOf(a->key) > unitsOf(b->key);
    };
    std::stable_sort(s.consonants.begin(), s.consonants.end(), longer);
    std::stable_sort(s.vowels.begin(), s.vowels.end(), longer);
  }
  return s;
}

size_t TransliterationTable::convert(const std::u16string& typed,
                                     std::vector<TrnCandidate>* candidates) const {
  if (candidates == nullptr) return 0;
  candidates->clear();
  if (typed.empty() || typed.size() > kLongestText) return 0;
  bool progress = false;
  // The first round seeds the list and later rounds extend it. Each extension consumes at least
  // one unit and a path with no fitting rule is left out, so the loop ends with finished
  // candidates or none. The test for an empty list is essential: convertStep would take it for a
  // new start and seed it again without end.
  do {
    progress = convertStep(typed, candidates);
  } while (!candidates->empty() && progress);
  if (languageId_ != kLanguageAltPasses) dropInvalidCandidates(candidates);
  return candidates->size();
}

bool TransliterationTable::convertStep(const std::u16string& text,
                                       std::vector<TrnCandidate>* list) const {
  const bool alt = languageId_ == kLanguageAltPasses;
  if (list->empty()) {
    if (alt) {
      startCandidatesAlt(text, list);
    } else {
      startCandidates(text, list);
    }
    // A text of one unit is used up by whichever rule started it, so there is nothing left to
    // extend.
    return text.size() != 1;
  }
  std::vector<TrnCandidate> next;
  bool extendedAny = false;
  for (const TrnCandidate& c : *list) {
    if (c.consumed.size() == text.size()) {
      next.push_back(c);
      continue;
    }
    extendedAny = true;
    if (alt) {
      extendCandidateAlt(text, c, &next);
    } else {
      extendCandidate(text, c, &next);
    }
  }
  if (next.size() > kKeptPerStep) next.resize(kKeptPerStep);
  list->swap(next);
  return extendedAny;
}

void TransliterationTable::startCandidates(const std::u16string& text,
                                           std::vector<TrnCandidate>* out) const {
  const Selection s = selectRules(text[0], false);
  // The longest match is found before conditions are tested, so a long vowel key whose condition
  // fails still shuts out shorter ones. Consonants have no such limit: if "k" and "kh" both match
  // and hold, both start a candidate.
  size_t vowelBest = 0;
  for (const TrnRule* r : s.vowels)
    vowelBest = std::max(vowelBest, trnKeyMatchLength(r->key, text, 0));
  auto holds = [&](const TrnRule* r, size_t d) {
    return r->condition == 3 ||
           trnRuleConditionHolds(r->condition, 0, unitAt(text, d), kFirstPassState);
  };
  for (const TrnRule* r : s.consonants) {
    const size_t d = trnKeyMatchLength(r->key, text, 0);
    if (d == 0 || !holds(r, d) || r->first[0] == 0) continue;
    out->push_back(makeCandidate(r->first, text.substr(0, d), 0, 1));
  }
  for (const TrnRule* r : s.vowels) {
    const size_t d = trnKeyMatchLength(r->key, text, 0);
    if (d == 0 || d != vowelBest || !holds(r, d)) continue;
    const std::u16string consumed = text.substr(0, d);
    // For a vowel key "a" with both forms, "an" yields the second form and then the first, because
    // a consonant follows; "ai" yields only the first.
    if (isVowelOrEnd(text, d)) {
      if (r->first[0] != 0) addMerged(out, makeCandidate(r->first, consumed, 1, 1));
    } else {
      if (r->second[0] != 0) addMerged(out, makeCandidate(r->second, consumed, 1, 1));
      if (r->first[0] != 0) addMerged(out, makeCandidate(r->first, consumed, 1, 1));
    }
  }
  if (!out->empty()) dropInvalidCandidates(out);
}

void TransliterationTable::extendCandidate(const std::u16string& text, const TrnCandidate& c,
                                           std::vector<TrnCandidate>* out) const {
  const size_t at = c.consumed.size();
  // Units left, counting those of the key about to match. At least 1, because convertStep passes
  // on unfinished candidates only.
  const size_t p = text.size() - at;
  const Selection s = selectRules(text[at], false);
  auto matchIfHolds = [&](const TrnRule* r) -> size_t {
    const size_t f = trnKeyMatchLength(r->key, text, at);
    if (f == 0 || !trnRuleConditionHolds(r->condition, p, unitAt(text, at + f), c.state)) return 0;
    return f;
  };
  // Unlike in the first pass, only rules whose condition holds count, and consonants compete with
  // vowels for one longest length. If keys of 1 and 2 units hold, best is 2 and the shorter rule
  // is ignored, even when the longer one then yields no candidate.
  size_t best = 0;
  for (const auto* rules : {&s.consonants, &s.vowels}) {
    for (const TrnRule* r : *rules) best = std::max(best, matchIfHolds(r));
  }
  for (const TrnRule* r : s.consonants) {
    const size_t f = matchIfHolds(r);
    if (f != 0 && f >= best) extendConsonant(text, c, *r, f, out);
  }
  for (const TrnRule* r : s.vowels) {
    const size_t f = matchIfHolds(r);
    if (f == 0 || f < best) continue;
    const char16_t* form = nullptr;
    if (isVowelOrEnd(text, at + f)) {
      // If both forms are empty, the key is still consumed and the output stays unchanged; before
      // a consonant, such a rule adds no candidate.
      form = r->first[0] != 0 ? r->first : r->second;
    } else {
      form = r->second[0] != 0 ? r->second : r->first[0] != 0 ? r->first : nullptr;
    }
    if (form != nullptr) addMerged(out, extended(c, text, f, form, 1));
  }
  // This list is shared by the whole step, so the check and the cut also reach finished candidates
  // and the extensions of earlier ones.
  if (!out->empty()) {
    dropInvalidCandidates(out);
    if (out->size() > kKeptPerExtension) out->resize(kKeptPerExtension);
  }
}

// One consonant rule of the extension pass: at most one candidate.
void TransliterationTable::extendConsonant(const std::u16string& text, const TrnCandidate& c,
                                           const TrnRule& r, size_t f,
                                           std::vector<TrnCandidate>* out) const {
  const size_t at = c.consumed.size();
  const char16_t* form = u"";
  // After a vowel the consonant takes its second form. If that is empty or starts with a space,
  // nothing is written but the key is still consumed.
  if (c.state != 0 && c.state != kFirstPassState) {
    if (r.second[0] != 0 && r.second[0] != u' ') form = r.second;
  } else {
    // The second k of "kk" ends the path when the last output unit already begins a first form. A
    // single key covering both letters is not affected, since the comparison is with the unit
    // before the key.
    const bool doubled = !c.output.empty() && firstForms_.count(c.output.back()) != 0 && at > 0 &&
                         text[at] == text[at - 1];
    if (doubled) return;
    // After another consonant, a rule without a second form is silent even if it has a first form.
    // A rule with only a second form writes it, but before a vowel or the end it needs condition
    // 0, which itself holds only at the end.
    if (r.second[0] == 0) {
      // nothing added
    } else if (r.first[0] == 0 && isVowelOrEnd(text, at + f)) {
      if (c.state == 0 && r.condition != 0) return;
      form = r.second;
    } else if (r.first[0] == 0) {
      form = r.second;
    } else if (r.first[0] != u' ') {
      form = r.first;
    }
  }
  addMerged(out, extended(c, text, f, form, 0));
}

void TransliterationTable::startCandidatesAlt(const std::u16string& text,
                                              std::vector<TrnCandidate>* out) const {
  const Selection s = selectRules(text[0], true);
  for (const TrnRule* r : s.consonants) {
    const size_t e = trnKeyMatchLength(r->key, text, 0);
    // Only conditions 2 and 6 bar a consonant here; other codes are not tested. State 3 then lets
    // a vowel follow, but not another consonant.
    if (e == 0 || r->condition == 2 || r->condition == 6 || r->first[0] == 0) continue;
    out->push_back(makeCandidate(r->first, text.substr(0, e), 3, 1));
  }
  for (const TrnRule* r : s.vowels) {
    const size_t e = trnKeyMatchLength(r->key, text, 0);
    if (e == 0 || !trnRuleConditionHoldsAlt(r->condition, 0, unitAt(text, e), r->startState))
      continue;
    const std::u16string consumed = text.substr(0, e);
    // State 2 needs a vowel next, since extendCandidateAlt adds consonants only to state 1. If
    // both forms give equal candidates, the merge below leaves state 1.
    if (!isVowelOrEnd(text, e) && r->second[0] != 0)
      addMerged(out, makeCandidate(r->second, consumed, 2, 1));
    if (r->first[0] != 0) addMerged(out, makeCandidate(r->first, consumed, 1, 1));
  }
}

void TransliterationTable::extendCandidateAlt(const std::u16string& text, const TrnCandidate& c,
                                              std::vector<TrnCandidate>* out) const {
  if (text.empty()) return;
  const size_t at = c.consumed.size();
  const Selection s = selectRules(text[at], true);
  auto matchIfHolds = [&](const TrnRule* r) -> size_t {
    const size_t f = trnKeyMatchLength(r->key, text, at);
    if (f == 0 || !trnRuleConditionHoldsAlt(r->condition, at, unitAt(text, at + f), r->startState))
      return 0;
    return f;
  };
  for (const TrnRule* r : s.consonants) {
    const size_t f = matchIfHolds(r);
    // An empty second form is appended as well: the typed consonant is consumed without output and
    // the path goes on in state 0.
    if (f != 0 && c.state == 1) addMerged(out, extended(c, text, f, r->second, 0));
  }
  for (const TrnRule* r : s.vowels) {
    const size_t f = matchIfHolds(r);
    if (f == 0) continue;
    // A vowel after a consonant branches into both forms. After state 2 it may add only its first
    // form, and after state 1 none, so a path in state 1 facing only vowel rules is left out.
    if (c.state == 3 || c.state == 0) {
      if (r->first[0] != 0) addMerged(out, extended(c, text, f, r->first, 1));
      if (r->second[0] != 0) addMerged(out, extended(c, text, f, r->second, 2));
    } else if (c.state == 2 && r->first[0] != 0) {
      addMerged(out, extended(c, text, f, r->first, 1));
    }
  }
}

// Writes a NUL before each syllable start. With first forms A and B, second form v and joiner J,
// "AvBv" gets two NULs, but "AJBv" gets one, because the joiner keeps B in the same syllable. The
// joiner is tested first, and a unit in both form sets counts as a first form.
size_t TransliterationTable::splitSyllables(const std::u16string& text, std::u16string* out) const {
  out->clear();
  size_t syllables = 0;
  bool brk = false;
  bool joined = false;
  for (const char16_t unit : text) {
    if (unit == joiner_) {
      joined = true;
      brk = false;
    } else if (firstForms_.count(unit) != 0) {
      brk = !joined;
      joined = false;
    } else if (secondForms_.count(unit) != 0) {
      brk = false;
      joined = false;
    } else if (unicodeCharClass(unit) != kCharClassLetter) {
      brk = true;
      joined = false;
    }
    if (brk) {
      out->push_back(u'\0');
      ++syllables;
    }
    out->push_back(unit);
  }
  return syllables;
}

// Only text after a NUL is checked, so an output with no syllable start passes. A non-letter that
// opened its own syllable fails the class test.
bool TransliterationTable::isValid(const std::u16string& output) const {
  std::u16string split;
  splitSyllables(output, &split);
  size_t start = split.find(u'\0');
  while (start != std::u16string::npos) {
    const size_t end = split.find(u'\0', start + 1);
    const std::u16string syllable =
        split.substr(start + 1, (end == std::u16string::npos ? split.size() : end) - start - 1);
    if (syllable.empty() || unicodeCharClass(syllable[0]) != kCharClassLetter) return false;
    if (syllables_.count(syllable) == 0) return false;
    start = end;
  }
  return true;
}

// Checking stops at the fourth valid candidate and the rest stay as they are. For bad, good, good,
// good, good, bad, the first is erased and the last remains.
void TransliterationTable::dropInvalidCandidates(std::vector<TrnCandidate>* list) const {
  size_t valid = 0;
  for (auto it = list->begin(); it != list->end() && valid < kCheckedCandidates;) {
    if (isValid(it->output)) {
      ++valid;
      ++it;
    } else {
      it = list->erase(it);
    }
  }
}
