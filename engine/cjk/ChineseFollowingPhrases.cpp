// Following-phrase prediction: after a commit, the phrases of the tables whose reading begins with
// the committed phrase's key and whose first characters are the committed ones offer what follows
// them: one next character (a phrase one character longer) or the rest of a longer phrase. The
// user dictionary adds its own continuations. The vectors are not ranked here.
#include <algorithm>

#include "ChineseConverter.h"
#include "WordId.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/input/session/SessionRecords.h"

namespace {

// Turns each key id of a commit into its reading, searches the phrase tables for longer phrases
// under that reading, and sorts the rows that fit the history into two candidate lists.
// followingReading supplies the text and may change the committed count, which then decides how
// rows are compared and split. The user dictionary is searched with the same reading and count and
// adds to the same lists. Matches pass through workBuffers_[1], so they last only until the next
// search that fills it.
constexpr uint64_t kMaxHistory = 19;
constexpr uint8_t kUserSlot = 0xFF;

}  // namespace

bool ChineseConverter::phraseStartsWithHistory(const PhraseTableEntry& entry, uint16_t row,
                                               const uint32_t* history, uint64_t count,
                                               uint8_t dictionaryId) const {
  if (history == nullptr || count > entry.length) return false;
  // Codes lie row after row, entry.length cells each: with length 3, row 2 starts at cell 6. A
  // history word carries the dictionary id in its top byte, so id 2 and code 0x0105 must equal
  // 0x02000105. A count of 0 matches any row.
  const PhraseCells<uint16_t> codes = entry.codes + size_t{row} * entry.length;
  for (uint64_t w = 0; w < count; ++w) {
    if ((uint32_t{dictionaryId} << 24 | codes[w]) != history[w]) return false;
  }
  return true;
}

// The reading of key id k: the user's entry when the last commit came from the user dictionary
// under k, else the key text of the tries (which may say the committed count differently).
EngineResult ChineseConverter::followingReading(uint64_t keyId, const InputRecord& record,
                                                int32_t startTrie, uint32_t phraseFlag,
                                                uint16_t code, char16_t* text, uint64_t* length,
                                                uint64_t* count) {
  *length = 0;
  // The sign is tested before the cast, since a negative id would turn into a huge unsigned one.
  // In this branch count stays as the caller set it, and a failed user lookup still succeeds with
  // an empty reading.
  if (record.userWordFlag == 1 && record.lastCommittedKeyId >= 0 &&
      static_cast<uint64_t>(record.lastCommittedKeyId) == keyId) {
    UserDictionary* user =
        dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
    char16_t word[kPhraseTextCapacity] = {};
    if (user != nullptr && user->getWord(makeWordId(static_cast<uint32_t>(keyId), kUserSlot), word,
                                         nullptr) == kResultSuccess) {
      while (*length < kPhraseTextCapacity - 1 && word[*length] != 0) {
        text[*length] = word[*length];
        ++*length;
      }
    }
    text[*length] = 0;
    return kResultSuccess;
  }
  // The clamp keeps a key id above INT64_MAX from turning negative in the signed parameter.
  return keyTextForCode(static_cast<int64_t>(std::min<uint64_t>(keyId, INT64_MAX)), phraseFlag,
                        startTrie, text, kPhraseTextCapacity, length, code, count);
}

EngineResult ChineseConverter::predictFollowingPhrases(const std::vector<uint64_t>* keyIds,
                                                       const uint32_t* history, InputRecord* record,
                                                       WordCandidateList* next,
                                                       WordCandidateList* longer, uint32_t code,
                                                       uint8_t dictionaryId,
                                                       uint32_t historyComplete) {
  if (next != nullptr) next->clear();
  if (longer != nullptr) longer->clear();
  if (record == nullptr || keyIds == nullptr || next == nullptr || longer == nullptr) {
    return kResultNotServed;
  }
  ConversionWorkBuffer& buffer = workBuffers_[1];
  if (!buffer.isReady()) {
    const EngineResult made = buffer.init();
    if (made != kResultSuccess) return made;
  }
  const uint64_t historyCount = record->contextWordCount;
  if (historyCount < 1 || historyCount > kMaxHistory) return kResultNotServed;
  const uint32_t phraseFlag = historyCount > 1 ? 1 : 0;
  // The start trie is one less than the history count, capped at trieCount_: three committed
  // characters start at trie 2 if there are that many, a single one at 0.
  const auto startTrie =
      static_cast<int32_t>(phraseFlag != 0 ? std::min<uint64_t>(historyCount - 1, trieCount_) : 0);
  UserDictionary* user =
      dictionaryManager_ != nullptr ? dictionaryManager_->userDictionary() : nullptr;
  EngineResult status = kResultNotFound;
  bool found = false;
  for (const uint64_t k : *keyIds) {
    // h starts afresh for each key id, because followingReading may overwrite it.
    uint64_t h = historyCount;
    char16_t reading[kPhraseTextCapacity + 1] = {};
    uint64_t readingLength = 0;
    status = followingReading(k, *record, startTrie, phraseFlag, static_cast<uint16_t>(code),
                              reading, &readingLength, &h);
    if (status != kResultSuccess) break;
    // A corrected count beyond the history would compare past its end.
    const bool comparable = h <= historyCount;
    int32_t trie = -1;
    // An empty reading skips the tables but still reaches the user dictionary below.
    if (readingLength > 0 && h < tableCount_ &&
        findReadingMatches(reading, readingLength, &buffer, 1, 0, static_cast<int32_t>(h), &trie,
                           nullptr, 1, 0, 1, 0) != 0) {
      const WorkItemList* items = buffer.lists[ConversionWorkBuffer::kPhraseCompletions];
      for (uint64_t i = 0; items != nullptr && i < items->count; ++i) {
        const ReadingMatch& match = items->items[i];
        const std::optional<PhraseTableEntry> entry = entryAt(match.trieIndex, match.keyId);
        // An entry no longer than h has nothing left to offer after the committed characters.
        if (!entry || entry->codes == nullptr || entry->length <= h) continue;
        if (entry->length >= tableCount_) return kResultBadFileHeader;
        // With h = 2, a phrase of length 3 goes to next and one of length 4 or more to longer.
        const bool oneMore = entry->length == h + 1;
        if (oneMore && historyComplete == 0) continue;
        for (uint16_t row = 0; row < entry->count; ++row) {
          // With historyComplete 0 the rows of longer phrases are taken by reading alone, without
          // looking at history. Otherwise a null history or a count that is not comparable rejects
          // the row.
          if (historyComplete != 0 &&
              (!comparable || !phraseStartsWithHistory(*entry, row, history, h, dictionaryId))) {
            continue;
          }
          WordCandidate candidate;
          const EngineResult made = phraseCandidate(*entry, row, static_cast<uint8_t>(h),
                                                    match.keyId, dictionaryId, &candidate);
          if (made != kResultSuccess) return made;
          if (!(oneMore ? next : longer)->append(candidate)) return kResultOutOfMemory;
          found = true;
        }
      }
    }
    // The search's own result is kept in a member, apart from its return value. A failure there
    // ends the whole request, though candidates already appended stay in the lists.
    if (matchListResult_ != kResultSuccess) return matchListResult_;
    if (user != nullptr && history != nullptr) {
      const EngineResult searched = user->searchReadings(history, reading, readingLength, next,
                                                         longer, static_cast<uint32_t>(h));
      if (searched == kResultSuccess) found = true;
      // Finding nothing in the user dictionary counts as success, so that it does not replace the
      // status of candidates the tables have already given.
      status = searched == kResultNotFound ? kResultSuccess : searched;
    }
  }
  // Once something was found, the last status is returned, so a failure at a later key id is
  // reported alongside the candidates gathered before it. With nothing found, a failure that ended
  // the loop shows as kResultNotFound.
  return found ? status : kResultNotFound;
}
