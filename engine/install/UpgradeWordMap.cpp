// Word id remapping for a dictionary that a package replaces: the table from every old entry to
// its new WordId, and the user words that move into the new dictionary, split at an elided
// prefix ("l'homme" into "l'" and "homme") or stay user words. The count transfer translates
// every old WordId through these tables.
#include <new>

#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "engine/install/InstallReports.h"
#include "input/LocaleRegistry.h"

using installer::report;
using installer::reportWithText;

namespace {

constexpr char16_t kApostrophe = u'\'';
// The buffers here hold 255 characters, so 254 leaves room for the closing zero.
constexpr uint64_t kLongestWord = 254;

// Two result codes mean that a dictionary lacks the word. Callers go on to their next choice for
// either of them and treat other failures as the end of the run.
bool isAbsent(EngineResult result) { return result == 2 || result == kResultNotFound; }

}  // namespace

// Builds the tables for one dictionary: old entries first, then the user words. The tables are
// members that translateWordId reads later, so they are cleared here to keep an earlier
// dictionary's ids out. The flag idsChanged is raised here but not reset; the caller must start it
// at 0.
EngineResult DataPackageInstaller::remapDictionaryWords(
    CompressedDictionary* oldDictionary, CompressedDictionary* newDictionary, UserDictionary* user,
    const std::vector<DictionaryBase*>& others, const char* localesFolder,
    DictionarySetManager* live, uint8_t keepDroppedWords, uint8_t* idsChanged) {
  if (newDictionary == nullptr || user == nullptr || idsChanged == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  movedUserWords_.clear();
  splitUserWords_.clear();
  keptUserWords_.clear();
  // Without an old dictionary the user words are still checked, since the new dictionary may
  // contain some of them. The bounds become 0 to 0, which would match id 0, so translateWordId
  // relies on the empty map and not on the bounds.
  if (oldDictionary == nullptr) {
    firstOldEntry_ = 0;
    lastOldEntry_ = 0;
    entryMap_.clear();
  } else {
    uint32_t first = 0;
    uint32_t count = 0;
    const EngineResult range = oldDictionary->getEntryRange(&first, &count);
    if (range != kResultSuccess) return report(range, __LINE__);
    try {
      // Zero stands for "no new word", and an entry keeps it when neither the new dictionary nor
      // the user dictionary takes the word.
      entryMap_.assign(count, 0);
    } catch (const std::bad_alloc&) {
      return report(kResultOutOfMemory, __LINE__);
    }
    firstOldEntry_ = first;
    // The last id is inclusive: a first entry of 100 and a count of 50 give 149.
    lastOldEntry_ = first + count - 1;
    const EngineResult mapped =
        mapOldEntries(oldDictionary, newDictionary, user, keepDroppedWords, idsChanged);
    if (mapped != kResultSuccess) return mapped;
  }
  return migrateUserWords(newDictionary, user, others, live, localesFolder, keepDroppedWords,
                          idsChanged);
}

// Looks up the text of each old entry in the new dictionary and stores the id found there. A word
// that is gone can be saved as a user word when keepDroppedWords is set, and the entry then points
// to that user id.
EngineResult DataPackageInstaller::mapOldEntries(CompressedDictionary* oldDictionary,
                                                 CompressedDictionary* newDictionary,
                                                 UserDictionary* user, uint8_t keepDroppedWords,
                                                 uint8_t* idsChanged) {
  if (oldDictionary == nullptr || newDictionary == nullptr || user == nullptr ||
      idsChanged == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  // An empty old dictionary has nothing to map (its bounds wrap below the first entry).
  for (size_t i = 0; i < entryMap_.size(); ++i) {
    // The map is indexed from the first old entry, so with a first entry of 100 slot 3 belongs to
    // id 103. translateWordId subtracts the same base.
    const WordId oldId = firstOldEntry_ + static_cast<uint32_t>(i);
    char16_t text[255] = {};
    uint8_t attribute = 0;
    EngineResult result = oldDictionary->getWord(oldId, text, &attribute);
    if (result != kResultSuccess) return report(result, __LINE__);
    uint64_t length = 0;
    while (length < kLongestWord && text[length] != 0) ++length;
    WordId newId = 0;
    // An entry with empty text counts as absent without a lookup.
    result = length == 0 ? kResultNotFound : newDictionary->lookupWord(text, length, &newId);
    if (result == kResultSuccess) {
      if (newId != oldId) *idsChanged = 1;
      result = newDictionary->checkWordAccess(text, length, newId, attribute, 1);
      if (result != kResultSuccess) return report(result, __LINE__);
    } else if (isAbsent(result)) {
      *idsChanged = 1;
      newId = 0;
      // A full user dictionary, or one that refuses the word, is no failure: the entry stays 0 and
      // the mapping goes on. Other errors from the addition stop the run.
      if (keepDroppedWords != 0 && !user->isFull()) {
        WordId userId = 0;
        result = user->addWordText(text, &userId, 1);
        if (result == kResultSuccess) {
          newId = userId;
        } else if (result != kResultRefused) {
          return report(result, __LINE__);
        }
      }
    } else {
      return report(result, __LINE__);
    }
    entryMap_[i] = newId;
  }
  return kResultSuccess;
}

// Takes a snapshot of the user words, then lets migrateUserWord decide each one against the new
// dictionary. The user dictionary is written once after the loop; an error in the loop returns
// before that write.
EngineResult DataPackageInstaller::migrateUserWords(CompressedDictionary* newDictionary,
                                                    UserDictionary* user,
                                                    const std::vector<DictionaryBase*>& others,
                                                    DictionarySetManager* live,
                                                    const char* localesFolder,
                                                    uint8_t keepDroppedWords, uint8_t* idsChanged) {
  if (newDictionary == nullptr || user == nullptr || live == nullptr || localesFolder == nullptr ||
      idsChanged == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  std::vector<UserWordDetail> details;
  EngineResult result = user->listAllWords(&details);
  // With no user words there is nothing to migrate, and the tables stay empty as
  // remapDictionaryWords left them. The locale files are not read and no save takes place on this
  // path.
  if (result == kResultNotFound) return kResultSuccess;
  if (result != kResultSuccess) return report(result, __LINE__);
  // The texts are copied: deleting a word from the user dictionary may free its text.
  userWords_.clear();
  userWordTexts_.clear();
  try {
    for (const UserWordDetail& detail : details) {
      // Dropping lengths of zero or less also makes the unsigned cast below safe from negative
      // values.
      if (detail.text == nullptr || detail.length <= 0) continue;
      const auto length = static_cast<uint32_t>(detail.length);
      // The start is kept as an offset because the text vector may move its storage as it grows,
      // which would break pointers. Words of 5 and 7 characters start at 0 and 5, with no zero
      // between them, so readers must go by the length.
      userWords_.push_back({detail.id, detail.flags, userWordTexts_.size(), length});
      userWordTexts_.insert(userWordTexts_.end(), detail.text, detail.text + length);
    }
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }

  LocaleRegistry registry;
  result = registry.loadFolder(localesFolder, "*.abn");
  if (result != kResultSuccess) return reportWithText(result, __LINE__, localesFolder);
  uint64_t prefixCount = 0;
  const LocaleStringItem* prefixes = registry.stringTable(&prefixCount);
  // A count of zero is fine and just means that no word can be split; a count without a table is
  // an error.
  if (prefixCount != 0 && prefixes == nullptr) return report(kResultMissingObject, __LINE__);

  const uint8_t* order = nullptr;
  int32_t orderCount = 0;
  result = live->getProfileOrder(&order, &orderCount);
  if (result != kResultSuccess) return result;

  // The walk uses the snapshot because migrateUserWord deletes words from the user dictionary and
  // may add new ones to it.
  for (const UserWordItem& word : userWords_) {
    bool moved = false;
    result =
        migrateUserWord(newDictionary, user, prefixes, prefixCount, others, order, orderCount,
                        keepDroppedWords, word, userWordTexts_.data() + word.textStart, &moved);
    if (result != kResultSuccess) return result;
    if (moved) *idsChanged = 1;
  }
  // The words are gone from the user dictionary in memory only until this write: a run that
  // cannot write it must restore rather than go on.
  result = live->saveUserDictionary();
  if (result != kResultSuccess) return report(result, __LINE__);
  return kResultSuccess;
}

// Tries three outcomes in order: the whole word exists in the new dictionary, the word splits at a
// known prefix, or it stays a user word. Each outcome records the id in its own table, and moved
// is set for the first two, where the old user id stops being valid.
EngineResult DataPackageInstaller::migrateUserWord(
    CompressedDictionary* newDictionary, UserDictionary* user, const LocaleStringItem* prefixes,
    uint64_t prefixCount, const std::vector<DictionaryBase*>& others, const uint8_t* order,
    int32_t orderCount, uint8_t keepDroppedWords, const UserWordItem& word, const char16_t* text,
    bool* moved) {
  *moved = false;
  WordId newId = 0;
  EngineResult result = newDictionary->lookupWord(text, word.length, &newId);
  if (result == kResultSuccess) {
    result = newDictionary->checkWordAccess(text, word.length, newId, word.attribute, 1);
    if (result != kResultSuccess) return report(result, __LINE__);
    try {
      movedUserWords_.push_back({word.id, newId});
    } catch (const std::bad_alloc&) {
      return report(kResultOutOfMemory, __LINE__);
    }
    result = user->deleteWord(word.id, 1);
    if (result != kResultSuccess) return report(result, __LINE__);
    *moved = true;
    return kResultSuccess;
  }
  if (!isAbsent(result)) return report(result, __LINE__);

  // The first prefix that matches and whose elided form is in the new dictionary wins; later ones
  // are not tried.
  for (uint64_t p = 0; p < prefixCount; ++p) {
    const LocaleStringItem& item = prefixes[p];
    const uint32_t prefixLength = item.length;
    // The length test comes before the character test so that the index stays inside the word. For
    // "l'homme" and the prefix "l", 1 is less than 7 and character 1 is the apostrophe.
    if (item.text == nullptr || prefixLength >= word.length || text[prefixLength] != kApostrophe) {
      continue;
    }
    bool same = true;
    for (uint32_t i = 0; i < prefixLength && same; ++i) same = text[i] == item.text[i];
    if (!same) continue;
    WordId prefixId = 0;
    // The apostrophe belongs to the prefix word, so 1 + 1 characters, "l'", are looked up. The
    // remainder cannot be empty once this succeeds: the prefix would then be the whole word, which
    // was already found absent.
    result = newDictionary->lookupWord(text, prefixLength + 1, &prefixId);
    if (isAbsent(result)) continue;
    if (result != kResultSuccess) return report(result, __LINE__);
    result = newDictionary->checkWordAccess(text, prefixLength + 1, prefixId, word.attribute, 1);
    if (result != kResultSuccess) return report(result, __LINE__);
    const char16_t* rest = text + prefixLength + 1;
    // For "l'homme" this gives 7 - 1 - 1 = 5, the length of "homme".
    const uint64_t restLength = word.length - prefixLength - 1;
    WordId restId = 0;
    // The remainder is resolved before the user word is deleted, so an unexpected error here
    // leaves the word in place. Not finding it is acceptable and is dealt with below.
    const EngineResult resolved =
        resolveWordId(rest, restLength, newDictionary, user, others, order, orderCount, &restId);
    if (resolved != kResultSuccess && resolved != kResultNotFound) {
      return report(resolved, __LINE__);
    }
    result = user->deleteWord(word.id, 1);
    if (result != kResultSuccess) return report(result, __LINE__);
    *moved = true;
    if (resolved != kResultSuccess) {
      restId = 0;
      // A remainder that no dictionary knows becomes a user word of its own if dropped words are
      // kept. Otherwise, or if it is refused, the split is still recorded with a rest id of 0.
      if (keepDroppedWords != 0) {
        result = user->addWord(rest, restLength, &restId, 0, 0);
        if (result == kResultRefused) {
          restId = 0;
        } else if (result != kResultSuccess) {
          return report(result, __LINE__);
        }
      }
    }
    try {
      splitUserWords_.push_back({word.id, prefixId, restId});
    } catch (const std::bad_alloc&) {
      return report(kResultOutOfMemory, __LINE__);
    }
    return kResultSuccess;
  }
  try {
    // The id of a kept word does not change. translateWordId does not search this table and
    // answers kResultNotFound for such an id.
    keptUserWords_.push_back(word.id);
  } catch (const std::bad_alloc&) {
    return report(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

// Searches the new dictionary, then the other dictionaries, and the user dictionary last, if none
// of the others has the word. When several others have it, the profile order decides between them.
EngineResult DataPackageInstaller::resolveWordId(const char16_t* text, uint64_t length,
                                                 CompressedDictionary* newDictionary,
                                                 UserDictionary* user,
                                                 const std::vector<DictionaryBase*>& others,
                                                 const uint8_t* order, int32_t orderCount,
                                                 WordId* out) {
  if (text == nullptr || newDictionary == nullptr || out == nullptr) {
    return report(kResultMissingObject, __LINE__);
  }
  if (length == 0) return report(kResultBadArgument, __LINE__);
  if (length > kLongestWord) return kResultNotFound;
  *out = 0;
  WordId id = 0;
  EngineResult result = newDictionary->lookupWord(text, length, &id);
  if (result == kResultSuccess) {
    *out = id;
    return kResultSuccess;
  }
  std::vector<WordId> found;
  for (DictionaryBase* other : others) {
    if (other == nullptr) continue;
    result = other->lookupWordOfLength(text, length, &id);
    if (result == kResultSuccess) {
      try {
        found.push_back(id);
      } catch (const std::bad_alloc&) {
        return report(kResultOutOfMemory, __LINE__);
      }
    } else if (!isAbsent(result)) {
      return report(result, __LINE__);
    }
  }
  if (found.empty()) {
    if (user == nullptr) return kResultNotFound;
    // findWord gets no length, so it needs text that ends in a zero; the input may be a slice of a
    // longer buffer. The length check above guarantees that the copy fits.
    char16_t copy[kLongestWord + 1];
    for (uint64_t i = 0; i < length; ++i) copy[i] = text[i];
    copy[length] = 0;
    result = user->findWord(copy, &id);
    if (result == kResultSuccess) *out = id;
    if (result != kResultSuccess && result != kResultNotFound) return report(result, __LINE__);
    return result;
  }
  // The profile order is the outer loop, so rank beats the sequence in which hits were collected:
  // with an order of 5, 2 and hits in both slots, the hit in slot 5 is returned. Hits that lie in
  // no listed slot give kResultNotFound.
  for (int32_t i = 0; i < orderCount && order != nullptr; ++i) {
    for (WordId hit : found) {
      if (wordIdInSlot(hit, order[i])) {
        *out = hit;
        return kResultSuccess;
      }
    }
  }
  return kResultNotFound;
}

// Checks the entry map, then the moved words, then the split ones; only a split fills second.
// Success with a first id of 0 means a known old entry without a new word, which differs from
// kResultNotFound for an id that no table covers.
EngineResult DataPackageInstaller::translateWordId(WordId id, WordId* first, WordId* second) const {
  *first = 0;
  *second = 0;
  // The test for an empty map must come first. An empty old dictionary starting at 0 would have
  // wrapped bounds that accept any id, and the index would then run outside the map.
  if (!entryMap_.empty() && id >= firstOldEntry_ && id <= lastOldEntry_) {
    *first = entryMap_[id - firstOldEntry_];
    return kResultSuccess;
  }
  for (const MovedUserWord& moved : movedUserWords_) {
    if (moved.oldId == id) {
      *first = moved.newId;
      return kResultSuccess;
    }
  }
  for (const SplitUserWord& split : splitUserWords_) {
    if (split.oldId == id) {
      *first = split.prefixId;
      *second = split.restId;
      return kResultSuccess;
    }
  }
  return kResultNotFound;
}

// Both ids are translated even if the first is unknown, so all four outputs are written. The pair
// counts as found when at least one side is; an unknown side leaves zeros in its outputs.
EngineResult DataPackageInstaller::translateWordIdPair(WordId a, WordId b, WordId* a1, WordId* b1,
                                                       WordId* a2, WordId* b2) const {
  const EngineResult first = translateWordId(a, a1, a2);
  const EngineResult second = translateWordId(b, b1, b2);
  return first == kResultNotFound && second == kResultNotFound ? kResultNotFound : kResultSuccess;
}
