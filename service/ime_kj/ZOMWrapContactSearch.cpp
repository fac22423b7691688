// The engine adapter's contact search and selection. A search matches the spelling against the
// contact list in passes, best kinds of match first; for zh-TW and ja-JP it also looks for the
// engine's own candidates of the spelling among the names and carries results over from one
// keystroke to the next. A selection puts the chosen name into the engine's text (ko-KR, en-US)
// or re-types what of the spelling the name does not cover (zh-TW, ja-JP).
#include <string>
#include <string_view>
#include <vector>

#include "ime_kj/ContactMatch.h"
#include "ime_kj/ContactRecord.h"
#include "ime_kj/ContactSearch.h"
#include "ime_kj/ContactText.h"
#include "ime_kj/ImeConstants.h"
#include "ime_kj/ZOMWrap.h"
#include "ime_kj/ZOMWrapEngine.h"
#include "ime_kj/ZOMWrapText.h"

using zomwrap::ContactResults;

namespace {

constexpr ZOMCommandStatus kBadIndex = 0xFFFFFFFF;
// A trailing run this long is no remainder of a mixed spelling worth typing again.
constexpr size_t kLongestRemainder = 8;

// The latest search's results; a selection indexes them.
ContactResults gResults;
// zh-TW and ja-JP: the results carried from one search to the next while the spelling grows.
std::vector<std::string> gPrevious;

bool composes(int32_t language) { return language == ime::kZhTw || language == ime::kJaJp; }

// Types `units` one by one; stops after the first result other than 0 and -1.
int typeUnits(std::u16string_view units) {
  int result = ime::kOk;
  for (const char16_t unit : units) {
    result = ZOMWrap_AddSymbol(unit);
    if (result != ime::kOk && result != ime::kFailed) break;
  }
  return result;
}

// After a spelling that changes script once (Chinese characters, then Latin letters), choosing a
// name of the other script than the spelling's tail leaves that tail typed as the next input.
int typeSpellingRemainder(const std::string& spelling, const std::string& name) {
  if (zomwrap::countScriptChanges(spelling) != 1 || zomwrap::countScriptChanges(name) >= 1) {
    return ime::kOk;
  }
  const std::string remainder = zomwrap::trailingRun(spelling);
  if (remainder.empty() || remainder.size() >= kLongestRemainder) return ime::kOk;
  const bool nameStartsAlnum = !name.empty() && zomwrap::isAsciiAlnum(name.front());
  if (zomwrap::isAsciiAlnum(remainder.front())) {
    if (nameStartsAlnum) return ime::kOk;
    std::u16string bytes;  // each ASCII byte is a symbol of its own
    for (const unsigned char byte : remainder) bytes += static_cast<char16_t>(byte);
    return typeUnits(bytes);
  }
  if (!nameStartsAlnum) return ime::kOk;
  char16_t units[zomwrap::kEngineTextUnits];
  if (!zomwrap::toEngineText(remainder.data(), remainder.size(), units)) return ime::kOk;
  return typeUnits(std::u16string_view(units));
}

// The engine's candidates of the spelling among the names; the first ASCII word of the last
// candidate that mixes scripts, or empty.
std::string searchEngineCandidates(const zomwrap::Contacts& contacts,
                                   const std::vector<std::string>& candidates, bool* mixedSeen) {
  std::string mixedWord;
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    const std::string e = zomwrap::toLowerAscii(candidate);
    const std::string a = zomwrap::stripAscii(e);
    const std::string w = zomwrap::firstAlnumWord(e);
    zomwrap::contactCandidatePrefixPass(contacts, e, a, w, gResults);
    zomwrap::contactCandidateSubstringPass(contacts, e, a, w, gResults);
    if (zomwrap::countScriptChanges(e) > 0) {
      *mixedSeen = true;
      mixedWord = w;
    }
  }
  return mixedWord;
}

// A spelling of one character starts afresh. Results found now are remembered for the next
// keystroke, unless a mixed candidate asks to keep the earlier ones in front; a keystroke that
// finds nothing shows the earlier results.
void carryOver(const std::string& spelling, bool mixedSeen, const std::string& mixedWord) {
  if (zomwrap::countUtf8Chars(spelling) <= 1) gPrevious.clear();
  if (gResults.empty()) {
    for (const std::string& text : gPrevious) gResults.add(text);
  } else if (mixedSeen && !mixedWord.empty()) {
    for (auto it = gPrevious.rbegin(); it != gPrevious.rend(); ++it) gResults.addToFront(*it);
  } else {
    gPrevious = gResults.texts();
  }
}

void searchKorean(const zomwrap::Contacts& contacts, const std::string& s) {
  const std::string jamo = zomwrap::decomposeHangulText(s);
  if (!zomwrap::containsHangulVowel(jamo)) {
    // Consonants only: the user types the initials of the name.
    const std::string initials = zomwrap::hangulInitials(s);
    zomwrap::contactInitialsPrefixPass(contacts, initials, gResults);
    zomwrap::contactInitialsSubstringPass(contacts, initials, gResults);
  } else {
    zomwrap::contactJamoPrefixPass(contacts, jamo, gResults);
    zomwrap::contactJamoSubstringPass(contacts, jamo, gResults);
  }
  if (gResults.empty()) zomwrap::contactFuzzyPass(contacts, jamo, gResults);
}

}  // namespace

namespace zomwrap {

void clearContactResults() { gPrevious.clear(); }

}  // namespace zomwrap

std::vector<std::string> ZOMWrap_SearchContacts(const std::string& spelling, int32_t language,
                                                const std::vector<std::string>& engineCandidates) {
  gResults.clear();
  const zomwrap::Contacts& contacts = zomwrap::contactList();
  if (spelling.empty()) {
    const std::string& context = zomwrap::contactContext();
    if (!context.empty()) zomwrap::contactContextPass(contacts, context, gResults);
    return gResults.texts();
  }
  const std::string s = zomwrap::toLowerAscii(spelling);
  zomwrap::contactWordPrefixPass(contacts, s, gResults);
  if (language == ime::kKoKr) {
    searchKorean(contacts, s);
  } else {
    zomwrap::contactJamoPrefixPass(contacts, s, gResults);
    zomwrap::contactJamoSubstringPass(contacts, s, gResults);
  }
  if (composes(language)) {
    bool mixedSeen = false;
    const std::string mixedWord = searchEngineCandidates(contacts, engineCandidates, &mixedSeen);
    carryOver(spelling, mixedSeen, mixedWord);
  }
  return gResults.texts();
}

int ZOMWrap_SelectContactCandidate(int32_t index, const std::string& spelling) {
  gPrevious.clear();
  if (index < 0 || static_cast<size_t>(index) >= gResults.size()) {
    return ZOMWrap_MapStatus(kBadIndex);
  }
  const std::string name = gResults.texts()[static_cast<size_t>(index)];
  if (composes(ZOMWrap_GetLanguage())) return typeSpellingRemainder(spelling, name);
  const std::string text = name + " ";
  char16_t units[zomwrap::kEngineTextUnits];
  if (!zomwrap::toEngineText(text.data(), text.size(), units)) return ime::kUnmappedStatus;
  ZOMInsertTextRecord record{};
  record.text = units;
  record.length = std::char_traits<char16_t>::length(units);
  return ZOMWrap_MapStatus(zomwrap::call(ZOM_CMD_INSERT_TEXT, &record));
}
