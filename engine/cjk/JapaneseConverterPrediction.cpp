// Next-phrase prediction of the Japanese converter: after the user committed words, the phrase
// keys of the KN set that continue the reading of the last of them offer the words that follow,
// and the user dictionary adds its own continuations.
#include <algorithm>

#include "JapaneseConverter.h"
#include "WordId.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/input/session/SessionRecords.h"

namespace {

// A longer or an empty history is refused with kResultNotServed, so n - 1 below cannot wrap under
// zero.
constexpr uint64_t kMaxContextWords = 19;
constexpr uint8_t kUserSlot = 0xFF;

}  // namespace

// Recovers a key's text from its id by reverse lookup. With fromTrie set, the counter takes the
// word count of the key's entry; with fromTrie 0 it rises by one when code is not among the words
// the first trie lists for the key.
EngineResult JapaneseConverter::keyTextForCode(int64_t keyId, uint32_t fromTrie, int32_t trieIndex,
                                               char16_t* text, uint64_t capacity, uint64_t* length,
                                               uint32_t code, uint64_t* counter) {
  if (loaded_ != 1 || knTries_ == nullptr || trieIndex < 0 || trieIndex >= trieCount_ ||
      trieIndex >= arrayTrieCount_) {
    return kResultNotInitialised;
  }
  if (keyId == -1) return kResultNotFound;
  // The cursor takes a 32-bit id, so a larger one would wrap in the cast and name another key.
  if (keyId < 0 || keyId > INT32_MAX || text == nullptr || counter == nullptr) return kResultFalse;
  const SuccinctTrie& trie = knTries_[trieIndex];
  TrieCursor cursor;
  cursor.setQueryId(static_cast<int32_t>(keyId));
  bool found = trie.reverseLookup(cursor);
  if (fromTrie == 0) {
    bool hit = false;
    const std::optional<JapanesePhraseEntry> words =
        found ? entryOf(kKanaSet, 0, keyId) : std::nullopt;
    if (words && words->codes != nullptr) {
      // The top byte holds the dictionary id, which the stored codes lack: 0x05001234 is compared
      // as 0x001234.
      const uint32_t wanted = code & 0xFFFFFF;
      for (uint16_t i = 0; i < words->count && !hit; ++i) hit = words->codes[i] == wanted;
    }
    if (!hit) {
      cursor.setQueryId(static_cast<int32_t>(keyId));
      found = trie.reverseLookup(cursor);
      ++*counter;
    }
  }
  if (!found) return kResultFalse;
  if (fromTrie != 0) {
    const std::optional<JapanesePhraseEntry> entry = entryOf(kKanaSet, trieIndex, keyId);
    // An entry without rows leaves the caller's count as it was.
    if (entry && entry->codes != nullptr && entry->count > 0) *counter = entry->length;
  }
  uint64_t units = 0;
  if (!phrasefile::keyBytesToText(cursor.key().bytes(), cursor.key().length(), text, capacity,
                                  &units)) {
    return kResultFalse;
  }
  if (length != nullptr) *length = units;
  return kResultSuccess;
}

// Turns each committed key into its text, finds KN keys that continue it and appends the words
// after the first n. The last key's status is returned if something was found, otherwise
// kResultNotFound.
EngineResult JapaneseConverter::buildPhraseCandidates(const std::vector<uint64_t>* keyIds,
                                                      const uint32_t* history, InputRecord* record,
                                                      WordCandidateList* next,
                                                      WordCandidateList* longer, uint32_t code,
                                                      uint8_t dictionaryId, uint32_t checkHistory) {
  if (record == nullptr || keyIds == nullptr || next == nullptr || longer == nullptr) {
    return kResultNotServed;
  }
  // Cleared before the history check, so a refused call leaves no stale words behind.
  next->clear();
  longer->clear();
  const uint32_t tableSet = dictionaryId == kLanguageJapanese ? kKanaSet : kRomajiSet;
  // lookupReading uses this same buffer when workBufferChoice is 0, and matchKeys resets it for
  // every key, so its items must be consumed within one pass of the loop.
  ConversionWorkBuffer& buffer = workBuffers_[1];
  if (!buffer.isReady()) {
    const EngineResult made = buffer.init();
    if (made != kResultSuccess) return made;
  }
  const uint64_t historyCount = record->contextWordCount;
  if (historyCount < 1 || historyCount > kMaxContextWords) return kResultNotServed;
  const bool fullKey = historyCount > 1;
  // Phrases of w words live in trie w - 1, so three committed words give index 2. A history longer
  // than the tries gives trieCount_, which keyTextForCode refuses.
  const auto start =
      static_cast<int32_t>(fullKey ? std::min<uint64_t>(historyCount - 1, trieCount_) : 0);
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  EngineResult status = kResultNotFound;
  bool found = false;
  for (const uint64_t k : *keyIds) {
    // The key text may say the committed words count differently; the history still holds only
    // historyCount of them, so a row is never compared past its end.
    uint64_t n = historyCount;
    char16_t context[kPhraseTextCapacity + 1] = {};
    uint64_t contextLength = 0;
    // The sign is tested before the cast, since a negative id would become a huge unsigned one. If
    // the user dictionary has no such word the context stays empty: the trie search is skipped,
    // yet the user's readings are still searched.
    if (record->userWordFlag == 1 && record->lastCommittedKeyId >= 0 &&
        static_cast<uint64_t>(record->lastCommittedKeyId) == k) {
      char16_t word[kPhraseTextCapacity] = {};
      if (user != nullptr && user->getWord(makeWordId(static_cast<uint32_t>(k), kUserSlot), word,
                                           nullptr) == kResultSuccess) {
        while (contextLength < kPhraseTextCapacity - 1 && word[contextLength] != 0) {
          context[contextLength] = word[contextLength];
          ++contextLength;
        }
      }
      status = kResultSuccess;
    } else {
      // The clamp keeps a huge id from turning negative in the cast; keyTextForCode then refuses
      // it as too large.
      status =
          keyTextForCode(static_cast<int64_t>(std::min<uint64_t>(k, INT64_MAX)), fullKey ? 1 : 0,
                         start, context, kPhraseTextCapacity, &contextLength, code, &n);
    }
    // Rows of earlier keys stay in the lists, and this failing status is then what the caller
    // gets.
    if (status != kResultSuccess) break;
    int32_t matchedTrie = -1;
    // findKeys counts startTrie from one, so n = 3 passes 2 and begins at trie 1; phrases too
    // short to add a word are dropped by length below.
    if (contextLength > 0 &&
        matchKeys(context, contextLength, &buffer, static_cast<uint32_t>(n - 1), &matchedTrie,
                  kKanaSet, 0, 1, 1, 1)) {
      const WorkItemList* items = buffer.lists[ConversionWorkBuffer::kPhraseCompletions];
      for (uint64_t i = 0; i < items->count; ++i) {
        const ReadingMatch& item = items->items[i];
        const std::optional<JapanesePhraseEntry> entry =
            entryOf(tableSet, item.trieIndex, item.keyId);
        if (!entry || entry->codes == nullptr) continue;
        // Set before the length and history tests, so success can come with empty lists.
        found = true;
        // With n = 2, an entry of two words adds nothing, one of three goes to next and one of
        // four to longer.
        if (entry->length < n + 1) continue;
        if (entry->length > tableCount_) return kResultBadFileHeader;
        for (uint16_t row = 0; row < entry->count; ++row) {
          // Rows are packed end to end: with length 3, row 2 starts at cell 6.
          const PhraseCells<uint32_t> cells = entry->codes + size_t{row} * entry->length;
          if (checkHistory != 0) {
            // Without a history to compare against, a checked row is dropped rather than let
            // through.
            if (history == nullptr || n > historyCount) continue;
            bool same = true;
            for (uint64_t w = 0; w < n && same; ++w) {
              const uint32_t cell = tableSet == kKanaSet ? cells[w] : cells[w] & 0xFFFF;
              // History words carry the dictionary id in the top byte, so it is put back on the
              // cell first: id 5 and cell 0x1234 compare as 0x05001234.
              same = (uint32_t{dictionaryId} << 24 | cell) == history[w];
            }
            if (!same) continue;
          }
          const uint32_t usage = entry->usageIndexes != nullptr ? entry->usageIndexes[row] : 0;
          appendRow(*entry, row, item.keyId, usage, dictionaryId,
                    entry->length == n + 1 ? next : longer, static_cast<uint8_t>(n));
        }
      }
    }
    if (user != nullptr && history != nullptr) {
      const EngineResult searched = user->searchReadings(history, context, contextLength, next,
                                                         longer, static_cast<uint32_t>(n));
      if (searched == kResultSuccess) found = true;
      // Having no user continuation is no failure, so it must not hide the rows found in the
      // tries.
      status = searched == kResultNotFound ? kResultSuccess : searched;
    }
  }
  return found ? status : kResultNotFound;
}
