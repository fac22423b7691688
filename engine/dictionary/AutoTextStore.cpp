/*
 * Keeps user text shortcuts in memory and answers lookups by shortcut, by id and by prefix. The id
 * vector owns the entries, while the shortcut vector holds bare pointers into it, so an insertion
 * or removal has to touch both and then refresh the stored positions. Texts go through a
 * lower-casing binary search that finds the first shortcut beginning with the text; operations
 * that need the whole shortcut compare it again afterwards. WordIds take the other path, through
 * the id order. Changes raise a shared changed flag, and new ids come from a counter that does not
 * fall when entries go.
 */
#include "engine/dictionary/AutoTextStore.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "EngineAllocation.h"
#include "UnicodeCase.h"

namespace {

using Units = std::u16string_view;

uint64_t textLength(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

// Lowers unit by unit, so the length stays the same and a length checked before the call still
// holds after it.
std::u16string lowered(Units text) {
  std::u16string out(text);
  for (char16_t& unit : out) unit = unicodeToLowerChar(unit);
  return out;
}

// Both sides are lowered, so typed text in any case can be compared with a stored shortcut without
// building a copy.
bool equalNoCase(Units a, Units b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (unicodeToLowerChar(a[i]) != unicodeToLowerChar(b[i])) return false;
  }
  return true;
}

bool shortcutLengthOk(uint64_t length) {
  return length >= kAutoTextMinShortcut && length <= kAutoTextMaxShortcut;
}

bool beginsWith(const std::u16string& text, Units prefix) {
  return text.size() >= prefix.size() && Units(text).substr(0, prefix.size()) == prefix;
}

// The first entry of the shortcut order that is not below the text.
std::vector<AutoTextEntry*>::const_iterator lowerBound(const std::vector<AutoTextEntry*>& order,
                                                       Units text) {
  // Compares by unit value, so the text has to be lower-cased like the stored shortcuts. A
  // shortcut sorts before its extensions: in "ab", "abc", "abd", "ac" the text "ab" gives index 0,
  // and the shortcuts that begin with it follow in one unbroken run.
  return std::lower_bound(order.begin(), order.end(), text,
                          [](const AutoTextEntry* e, Units t) { return Units(e->shortcut) < t; });
}

// Leaves room for the terminator: a text of 300 units gives 254 units and a NUL at index 254.
void copyCut(const std::u16string& text, char16_t out[kAutoTextWordUnits]) {
  const size_t units = std::min<size_t>(text.size(), kAutoTextWordUnits - 1);
  std::char_traits<char16_t>::copy(out, text.data(), units);
  out[units] = 0;
}

}  // namespace

// The address of the static serves as the tag that typeTag returns; its value carries no meaning.
const void* AutoTextStore::classTag() {
  static const char tag = 0;
  return &tag;
}

AutoTextStore* AutoTextStore::create() { return createEngineObject<AutoTextStore>(); }

AutoTextStore::AutoTextStore() = default;
AutoTextStore::~AutoTextStore() = default;

// Finds by prefix, not by equality: with "abc" stored and no "ab", the text "ab" yields "abc". If
// the exact shortcut exists it is the smallest of its run and so is the one found, which lets
// callers test equality on this single entry. An empty text matches the first entry of a store
// that has any. The index is written only on success.
EngineResult AutoTextStore::findByShortcut(const char16_t* text, uint64_t length,
                                           size_t* index) const {
  if (byShortcut_.empty()) return kResultNotFound;
  std::u16string key;
  try {
    key = lowered(Units(text, length));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  const auto it = lowerBound(byShortcut_, key);
  if (it == byShortcut_.end() || !beginsWith((*it)->shortcut, key)) return kResultNotFound;
  *index = static_cast<size_t>(it - byShortcut_.begin());
  return kResultSuccess;
}

// Answers byId_.size() when no entry has the id, so callers must compare the result with the size
// before they use it as an index.
size_t AutoTextStore::findById(uint32_t id) const {
  const auto it = std::lower_bound(
      byId_.begin(), byId_.end(), id,
      [](const std::unique_ptr<AutoTextEntry>& e, uint32_t wanted) { return e->id < wanted; });
  return it != byId_.end() && (*it)->id == id ? static_cast<size_t>(it - byId_.begin())
                                              : byId_.size();
}

// The entry's shortcut must already be lower-cased. Positions are out of date until renumber runs.
void AutoTextStore::insertByShortcut(AutoTextEntry* entry) {
  byShortcut_.insert(lowerBound(byShortcut_, entry->shortcut), entry);
}

// An insertion or removal shifts the entries behind it, so the positions are written anew from the
// whole shortcut order.
void AutoTextStore::renumber() {
  for (size_t i = 0; i < byShortcut_.size(); ++i)
    byShortcut_[i]->position = static_cast<uint32_t>(i);
}

// The id is read first and the bare pointer leaves the shortcut order before the owning element is
// erased, since that erase destroys the entry. Pointers to the entry that a caller holds are dead
// afterwards.
void AutoTextStore::eraseEntry(size_t shortcutIndex) {
  const uint32_t id = byShortcut_[shortcutIndex]->id;
  byShortcut_.erase(byShortcut_.begin() + static_cast<std::ptrdiff_t>(shortcutIndex));
  const size_t at = findById(id);
  if (at < byId_.size()) byId_.erase(byId_.begin() + static_cast<std::ptrdiff_t>(at));
  changed_ = 1;
  renumber();
}

// Accepts shortcuts of up to 254 units; the limit of 2 to 4 is kept by addEntry. The shortcut is
// lowered here, which the sorted order relies on, while the expansion keeps its case. *out is
// untouched on failure.
EngineResult AutoTextStore::createEntry(const char16_t* shortcut, uint64_t shortcutLength,
                                        const char16_t* expansion, uint64_t expansionLength,
                                        int32_t useCount, uint8_t userFlag, uint32_t id,
                                        std::unique_ptr<AutoTextEntry>* out) {
  if (shortcut == nullptr || expansion == nullptr || shortcutLength == 0 ||
      shortcutLength >= kAutoTextWordUnits || expansionLength == 0 ||
      expansionLength > kAutoTextMaxExpansion) {
    return kAutoTextBadArgument;
  }
  try {
    auto entry = std::make_unique<AutoTextEntry>();
    entry->id = id;
    entry->useCount = useCount;
    entry->userFlag = userFlag;
    entry->shortcut = lowered(Units(shortcut, shortcutLength));
    entry->expansion.assign(expansion, expansionLength);
    *out = std::move(entry);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Checks everything that can refuse the entry before it changes the store. A disabled store
// reports success without looking at lengths or duplicates, though null texts are refused even
// then.
EngineResult AutoTextStore::addEntry(const char16_t* shortcut, const char16_t* expansion,
                                     int32_t useCount, uint8_t userFlag, uint32_t id) {
  if (shortcut == nullptr || expansion == nullptr) return kAutoTextBadArgument;
  if (enabled_ == 0) return kResultSuccess;
  const uint64_t shortcutLength = textLength(shortcut);
  const uint64_t expansionLength = textLength(expansion);
  if (!shortcutLengthOk(shortcutLength) || expansionLength == 0 ||
      expansionLength > kAutoTextMaxExpansion || id > kAutoTextMaxId) {
    return kAutoTextBadArgument;
  }
  size_t found = 0;
  const EngineResult search = findByShortcut(shortcut, shortcutLength, &found);
  if (search == kResultOutOfMemory) return search;
  // A prefix hit alone is no duplicate: adding "ab" while "abc" is stored finds "abc", differs in
  // length and goes on.
  if (search == kResultSuccess &&
      equalNoCase(byShortcut_[found]->shortcut, Units(shortcut, shortcutLength))) {
    return kAutoTextExists;
  }
  // Ids name entries by WordId: a given id already in use would make two entries one.
  if (id != 0 && findById(id) < byId_.size()) return kAutoTextExists;
  // The next id would be 0x1000000, which no longer fits the 24 bits of a WordId. Entries that
  // bring their own unused id are still accepted.
  if (id == 0 && idCounter_ >= kAutoTextMaxId) return kAutoTextNoIdLeft;
  std::unique_ptr<AutoTextEntry> entry;
  EngineResult result = createEntry(shortcut, shortcutLength, expansion, expansionLength, useCount,
                                    userFlag, id != 0 ? id : idCounter_ + 1, &entry);
  if (result != kResultSuccess) return result;
  // Room in both vectors is taken before either changes, so the two inserts below need no
  // allocation. A failure here leaves the orders and the id counter as they were, instead of an
  // entry that stands in one order only.
  try {
    byId_.reserve(byId_.size() + 1);
    byShortcut_.reserve(byShortcut_.size() + 1);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  // A new id is above every other; a given one is placed by its value, so the id order holds
  // whatever order a file lists its records in.
  idCounter_ = std::max(idCounter_, entry->id);
  // The bare pointer is kept because the move into byId_ empties the unique_ptr, and the shortcut
  // order still needs the address.
  AutoTextEntry* raw = entry.get();
  const auto at = std::lower_bound(
      byId_.begin(), byId_.end(), raw->id,
      [](const std::unique_ptr<AutoTextEntry>& e, uint32_t wanted) { return e->id < wanted; });
  byId_.insert(at, std::move(entry));
  insertByShortcut(raw);
  changed_ = 1;
  renumber();
  return kResultSuccess;
}

EngineResult AutoTextStore::removeEntry(const char16_t* shortcut, WordId* removed, uint8_t force) {
  if (shortcut == nullptr) return kAutoTextBadArgument;
  if (enabled_ == 0) return kResultSuccess;
  const uint64_t length = textLength(shortcut);
  if (!shortcutLengthOk(length)) return kAutoTextBadArgument;
  size_t found = 0;
  const EngineResult result = findByShortcut(shortcut, length, &found);
  if (result != kResultSuccess) return result;
  const AutoTextEntry* entry = byShortcut_[found];
  if (findById(entry->id) >= byId_.size()) return kResultNotFound;
  if (force == 0 && entry->userFlag != 0) return kAutoTextNotRemovable;
  // The WordId must be written before eraseEntry, which destroys the entry it is read from.
  if (removed != nullptr) *removed = makeWordId(entry->id, kDictionaryAutoText);
  eraseEntry(found);
  return kResultSuccess;
}

EngineResult AutoTextStore::addUse(const char16_t* shortcut, int32_t increment) {
  // Refusing negative increments also keeps INT32_MAX - increment below from overflowing. With a
  // count of 2147483640 and an increment of 10 the limit is 2147483637, so the count becomes
  // INT32_MAX.
  if (shortcut == nullptr || increment < 0) return kAutoTextBadArgument;
  size_t found = 0;
  const EngineResult result = findByShortcut(shortcut, textLength(shortcut), &found);
  if (result != kResultSuccess) return result;
  AutoTextEntry* entry = byShortcut_[found];
  // Counts stay at their top instead of turning negative.
  entry->useCount =
      entry->useCount > INT32_MAX - increment ? INT32_MAX : entry->useCount + increment;
  changed_ = 1;
  return kResultSuccess;
}

EngineResult AutoTextStore::getEntry(const char16_t* shortcut, AutoTextRecord* record, WordId* id) {
  if (shortcut == nullptr || record == nullptr) return kAutoTextBadArgument;
  const uint64_t length = textLength(shortcut);
  if (!shortcutLengthOk(length)) return kAutoTextBadArgument;
  size_t found = 0;
  const EngineResult result = findByShortcut(shortcut, length, &found);
  if (result != kResultSuccess) return result;
  const AutoTextEntry* entry = byShortcut_[found];
  record->expansionLength = entry->expansion.size();
  record->expansion = entry->expansion.c_str();
  if (id != nullptr) *id = makeWordId(entry->id, kDictionaryAutoText);
  return kResultSuccess;
}

// The id counter is left alone, so entries added later without an id do not reuse the ids of
// cleared ones.
EngineResult AutoTextStore::clearAll() {
  if (enabled_ == 0 || byId_.empty()) return kResultSuccess;
  // The bare pointers go before the entries they point to.
  byShortcut_.clear();
  byId_.clear();
  changed_ = 1;
  return kResultSuccess;
}

const AutoTextEntry* AutoTextStore::entryOfWordId(WordId id) const {
  // The slot is checked before the index is used, because a WordId of another dictionary may carry
  // the same low 24 bits as an entry here.
  if (byId_.empty() || !wordIdInSlot(id, kDictionaryAutoText)) return nullptr;
  const size_t at = findById(wordIdIndex(id));
  return at < byId_.size() ? byId_[at].get() : nullptr;
}

EngineResult AutoTextStore::getShortcutText(WordId id, char16_t text[kAutoTextWordUnits]) {
  if (text == nullptr) return kResultBadArgument;
  const AutoTextEntry* entry = entryOfWordId(id);
  if (entry == nullptr) return kResultNotFound;
  copyCut(entry->shortcut, text);
  return kResultSuccess;
}

EngineResult AutoTextStore::getExpansionText(WordId id, char16_t text[kAutoTextWordUnits]) {
  if (text == nullptr) return kResultBadArgument;
  // The buffer is made an empty string first, so it is readable even when the entry is absent.
  text[0] = 0;
  const AutoTextEntry* entry = entryOfWordId(id);
  if (entry == nullptr) return kResultNotFound;
  copyCut(entry->expansion, text);
  return kResultSuccess;
}

EngineResult AutoTextStore::findId(const char16_t* shortcut, WordId* out) {
  if (shortcut == nullptr || out == nullptr) return kResultBadArgument;
  size_t found = 0;
  const EngineResult result = findByShortcut(shortcut, textLength(shortcut), &found);
  if (result != kResultSuccess) return result;
  *out = makeWordId(byShortcut_[found]->id, kDictionaryAutoText);
  return kResultSuccess;
}

// The text is compared as it stands, without lowering, so it must be lower-cased to match. A text
// such as "abcdef" is searched as "abcd", the longest a shortcut can be. Ids appended before an
// allocation failure stay in *out.
EngineResult AutoTextStore::collectIdsByPrefix(const char16_t* text, std::vector<WordId>* out) {
  if (text == nullptr || out == nullptr || byShortcut_.empty()) return kResultSuccess;
  const uint64_t n = std::min<uint64_t>(textLength(text), kAutoTextMaxShortcut);
  const Units prefix(text, n);
  auto it = lowerBound(byShortcut_, prefix);
  if (it == byShortcut_.end() || !beginsWith((*it)->shortcut, prefix)) return kResultNotFound;
  try {
    for (; it != byShortcut_.end() && beginsWith((*it)->shortcut, prefix); ++it) {
      out->push_back(makeWordId((*it)->id, kDictionaryAutoText));
    }
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Extensions are offered only if the typed shortcut itself is stored; with "abc" but no "ab",
// typing "ab" adds nothing and still reports success. Results are gathered in a local list and
// appended to *out at the end, after what it already holds.
EngineResult AutoTextStore::collectCandidates(const char16_t* typed, uint32_t maximum,
                                              std::vector<AutoTextCandidate>* out,
                                              const std::vector<WordId>* excluded) {
  if (out == nullptr) return kAutoTextBadArgument;
  if (enabled_ == 0 || byShortcut_.empty() || typed == nullptr || maximum == 0) {
    return kResultSuccess;
  }
  const uint64_t length = textLength(typed);
  if (!shortcutLengthOk(length)) return kResultSuccess;
  const Units text(typed, length);
  size_t found = 0;
  const EngineResult search = findByShortcut(typed, length, &found);
  if (search == kResultOutOfMemory) return search;
  if (search != kResultSuccess || !equalNoCase(byShortcut_[found]->shortcut, text)) {
    return kResultSuccess;
  }
  try {
    std::vector<const AutoTextEntry*> collected;
    // Extensions of the typed text stand next to each other in the shortcut order, so the first
    // entry that does not begin with it ends the scan.
    for (size_t i = found; i < byShortcut_.size(); ++i) {
      const AutoTextEntry* entry = byShortcut_[i];
      if (entry->shortcut.size() < length ||
          !equalNoCase(Units(entry->shortcut).substr(0, length), text))
        break;
      collected.push_back(entry);
    }
    // Higher use counts come first, and equal counts fall back to the shortcut order.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const AutoTextEntry* a, const AutoTextEntry* b) {
                       if (a->useCount != b->useCount) return a->useCount > b->useCount;
                       return a->shortcut < b->shortcut;
                     });
    std::vector<AutoTextCandidate> list;
    bool exactIn = false;
    for (const AutoTextEntry* entry : collected) {
      const WordId id = makeWordId(entry->id, kDictionaryAutoText);
      if (excluded != nullptr &&
          std::find(excluded->begin(), excluded->end(), id) != excluded->end())
        continue;
      AutoTextCandidate candidate{entry->shortcut.size(), entry->position, entry->shortcut};
      // The exact entry goes to the front whatever its use count, pushing out the last one if the
      // list is full. With maximum 2 and uses "ab" 1, "abc" 5, "abd" 3, the list grows to "abc",
      // "abd" and ends as "ab", "abc". A maximum of 0 was turned away above, so pop_back never
      // meets an empty list.
      if (equalNoCase(entry->shortcut, text)) {
        if (list.size() >= maximum) list.pop_back();
        list.insert(list.begin(), std::move(candidate));
        exactIn = true;
      } else if (list.size() < maximum) {
        list.push_back(std::move(candidate));
      }
      // A full list is not enough to stop, since a rarely used exact entry can still come later in
      // the sorted order.
      if (exactIn && list.size() >= maximum) break;
    }
    out->insert(out->end(), std::make_move_iterator(list.begin()),
                std::make_move_iterator(list.end()));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

void AutoTextStore::freeCandidates(std::vector<AutoTextCandidate>* candidates) {
  if (candidates != nullptr) candidates->clear();
}

// Each entry is built anew by addEntry, which applies the length, id and duplicate rules. Running
// out of memory stops the loop, keeps the entries added so far and leaves the list uncleared.
// While the store is disabled the list is emptied without adding anything.
EngineResult AutoTextStore::addEntries(EntryList* entries) {
  for (const std::unique_ptr<AutoTextEntry>& e : *entries) {
    // Refused entries (wrong shortcut length, duplicates) are dropped.
    const EngineResult result =
        addEntry(e->shortcut.c_str(), e->expansion.c_str(), e->useCount, e->userFlag, e->id);
    if (result == kResultOutOfMemory) return result;
  }
  entries->clear();
  return kResultSuccess;
}

// Stored entries are kept when the store is disabled. The flag starts at 0, so additions have no
// effect until this is called with a nonzero value.
EngineResult AutoTextStore::setEnabled(uint8_t flag) {
  enabled_ = flag != 0 ? 1 : 0;
  return kResultSuccess;
}

EngineResult AutoTextStore::getDictionaryId(uint8_t* out) {
  if (out == nullptr) return kResultBadArgument;
  *out = kDictionaryAutoText;
  return kResultSuccess;
}

EngineResult AutoTextStore::getDataVersion(uint32_t* out) {
  if (out != nullptr) *out = 0;
  return kResultNoHandler;
}

// The outputs are cleared before the slot check, so a foreign WordId leaves an empty text and
// attribute 0.
EngineResult AutoTextStore::getWord(WordId id, char16_t text[255], uint8_t* attribute) {
  if (text == nullptr || attribute == nullptr) return kResultBadArgument;
  text[0] = 0;
  *attribute = 0;
  if (!wordIdInSlot(id, kDictionaryAutoText)) return 2;
  return getExpansionText(id, text);
}

EngineResult AutoTextStore::findWord(const char16_t* text, WordId* out) {
  if (text == nullptr || out == nullptr) return kResultBadArgument;
  *out = 0;
  const uint64_t length = textLength(text);
  size_t found = 0;
  const EngineResult result = findByShortcut(text, length, &found);
  if (result != kResultSuccess) return result;
  // The search may have stopped at a longer shortcut; findId accepts that, but a word must match
  // in full length.
  if (!equalNoCase(byShortcut_[found]->shortcut, Units(text, length))) return kResultNotFound;
  *out = makeWordId(byShortcut_[found]->id, kDictionaryAutoText);
  return kResultSuccess;
}

EngineResult AutoTextStore::mapCharacter(char16_t character, char16_t* out) {
  if (out != nullptr) *out = character;
  return kResultSuccess;
}

// A failed allocation in the search is also reported as not found, and the match flags stay 0 even
// on a hit.
EngineResult AutoTextStore::hasPrefix(const char16_t* text, uint16_t length, uint32_t* matchFlags) {
  if (matchFlags != nullptr) *matchFlags = 0;
  if (text == nullptr) return kResultNotFound;
  size_t found = 0;
  return findByShortcut(text, length, &found) == kResultSuccess ? kResultSuccess : kResultNotFound;
}
