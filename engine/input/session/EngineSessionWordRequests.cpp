// Candidate requests that do not follow the typed input: a request built from a few options,
// suggestions for a given sequence of keys, and suggestions that follow a chosen word.
#include <algorithm>

#include "engine/core/CandidateRequest.h"
#include "input/TextContext.h"
#include "input/session/EngineSession.h"

namespace {

// Turns three kinds of request into calls on the candidate builders. Options are packed into a
// CandidateRequest; key codes are typed into a scratch input list, from which a context is rebuilt
// to supply the word node; a chosen entry is written into the session's own token nodes, and the
// words after it are built from there. The scratch list, scratch context and token nodes are
// reused from call to call, so a request has to empty or refill them itself.
constexpr uint32_t kOptionsRequestFlags = 0x28;
constexpr uint32_t kOptionA = 0x02;
constexpr uint32_t kOptionB = 0x01;
// An entry whose text begins with a companion word: its length in the flags' top byte.
constexpr uint32_t kEntryFlagCompanion = 0x04;
constexpr uint32_t kEntryFlagNoFollowing = 0x800;
constexpr int32_t kWordRequestCount = 1;
// Besides dictionary words, the other kind of chosen entry that following words complete.
constexpr int32_t kSuggestionFollowable = 24;
constexpr uint64_t kMostFollowingWords = 3;

bool isWordOrBreakKind(uint8_t kind) {
  return kind == kTokenWord || kind == kTokenLineBreak || kind == kTokenComposition;
}

}  // namespace

// Both numbers are sign-extended, so a maximum of -1 arrives as the largest 64-bit value rather
// than 0xFFFFFFFF. The options count only as zero or not: a and b both set give flags 0x2B.
EngineResult EngineSession::buildCandidatesWithOptions(int32_t mode, int32_t maximum, uint8_t a,
                                                       uint8_t b, SuggestionEntryList* list) {
  CandidateRequest request;
  request.headWord = static_cast<uint64_t>(static_cast<int64_t>(mode));
  request.wantedCount = static_cast<uint64_t>(static_cast<int64_t>(maximum));
  request.flags = kOptionsRequestFlags | (a != 0 ? kOptionA : 0) | (b != 0 ? kOptionB : 0);
  request.candidates = list;
  return buildCandidates(&request);
}

EngineResult EngineSession::buildCandidatesForKeys(KeySuggestionRequest* request) {
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  if (engineCore_ == nullptr) return kResultMissingObject;
  if (scratchInputList_ == nullptr || scratchContext_ == nullptr) return kResultNoManager;
  // Needed on every way out once typing has begun; keys left in the list would otherwise stand in
  // front of the next request's keys.
  const auto clearScratch = [this] {
    scratchContext_->reset();
    scratchInputList_->clear();
  };
  // A null keyCodes counts as no keys whatever keyCount says, and the request still goes on to the
  // builder with an empty list.
  const uint32_t count = request->keyCodes != nullptr ? request->keyCount : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const EngineResult typed = scratchInputList_->addCharacter(
        static_cast<char16_t>(request->keyCodes[i]), 0, nullptr, 0, -1);
    if (typed != kResultSuccess) {
      clearScratch();
      return typed;
    }
  }
  // A failed rebuild skips the builder but still falls through to the clearing below.
  EngineResult result = rebuildContextAround(scratchContext_, cursorContextLimits_);
  if (result == kResultSuccess) {
    result = engineCore_->buildWordSuggestions(scratchContext_->cursorWord().node,
                                               cursorWordPosition(*scratchContext_, request->flags),
                                               request);
  }
  clearScratch();
  return result;
}

// Writes the chosen entry into wordTokenNode_, and into commitTokenNode_ when it has a companion,
// linked after the node that should precede it at the cursor. Flags 0x02000004 with a text of 5
// units give a companion of 2 units and a word of 3. With the companion flag set but a top byte of
// 0, the whole text becomes one line-break token. The word id is set only after the texts were
// copied.
EngineResult EngineSession::prepareWordNodes(const SuggestionEntry* entry) {
  if (wordTokenNode_ == nullptr || commitTokenNode_ == nullptr) return kResultOutOfMemory;
  if (entry == nullptr) return kResultBadArgument;
  Token& word = wordTokenNode_->embedded();
  Token& companion = commitTokenNode_->embedded();
  word.clear();
  TokenNode* current = context_ != nullptr ? context_->cursorWord().node : nullptr;
  TokenNode* previous = current != nullptr ? current->previous() : nullptr;
  if (entry->text.isEmpty()) return kResultNotInitialised;
  const char16_t* text = entry->text.data();
  const size_t length = entry->text.length();
  const uint32_t companionUnits = entry->flags >> 24;
  bool assigned = true;
  if ((entry->flags & kEntryFlagCompanion) != 0 && companionUnits != 0) {
    // The companion's length comes with the entry: it never reaches past the entry's text.
    const size_t split = std::min<size_t>(companionUnits, length);
    // The companion is itself a line-break token, so one already standing before the cursor word
    // is stepped over and the companion takes its place.
    TokenNode* before = previous != nullptr && previous->kind() == kTokenLineBreak
                            ? previous->previous()
                            : previous;
    commitTokenNode_->linkAside(before, wordTokenNode_);
    wordTokenNode_->linkAside(commitTokenNode_, nullptr);
    assigned = companion.assign(kTokenLineBreak, text, split) &&
               word.assign(kTokenWord, text + split, length - split);
  } else {
    // A cursor word of these kinds is replaced by the chosen word, which therefore follows its
    // predecessor; after another kind of token the chosen word follows the token itself.
    TokenNode* before =
        current != nullptr && isWordOrBreakKind(current->kind()) ? previous : current;
    wordTokenNode_->linkAside(before, nullptr);
    const uint8_t kind = (entry->flags & kEntryFlagCompanion) != 0 ? kTokenLineBreak : kTokenWord;
    assigned = word.assign(kind, text, length);
  }
  if (!assigned) return kResultOutOfMemory;
  word.setWordId(static_cast<uint32_t>(entry->wordId));
  return kResultSuccess;
}

// Prepares the nodes for the chosen entry, builds the words that follow it, then gives each result
// its casing from that entry. Preparation comes before the dictionaries are restricted, so its
// early return has nothing to restore.
EngineResult EngineSession::buildCandidatesForWord(WordSuggestionRequest* request) {
  if (request == nullptr || request->candidates == nullptr || request->entry == nullptr ||
      (request->entry->flags & kEntryFlagNoFollowing) != 0 ||
      (request->entry->kind != kSuggestionDictionaryWord &&
       request->entry->kind != kSuggestionFollowable)) {
    return kResultBadArgument;
  }
  if (engineCore_ == nullptr) return kResultMissingObject;
  CandidateRequest words;
  words.headWord = 1;
  words.reserved = request->kind;
  // A count of 2 stays 2, while 0 or 5 becomes 3; for other kinds phraseWordCount keeps its
  // default.
  if (request->kind == kWordRequestCount) {
    words.phraseWordCount = request->count == 0 || request->count > kMostFollowingWords
                                ? kMostFollowingWords
                                : request->count;
  }
  words.flags = request->flags;
  words.candidates = request->candidates;
  words.restrictIdCount = request->restrictIdCount;
  words.restrictIds = request->restrictIds;
  EngineResult result = prepareWordNodes(request->entry);
  if (result != kResultSuccess) return result;
  // Remembered so that the dictionaries are enabled again only if this call restricted them. From
  // here to that point errors must not return directly, which is why the loop below breaks.
  const bool restricted = engineCore_->restrictDictionaries(&words) == kResultSuccess;
  result = engineCore_->buildSuggestions(wordTokenNode_, &words);
  if (result == kResultSuccess) {
    for (SuggestionEntry* entry : *request->candidates) {
      if (entry == nullptr) continue;
      result = copyWordCasing(request->entry, entry, request->flags);
      if (result != kResultSuccess) break;
    }
  }
  if (restricted) engineCore_->enableAllDictionaries();
  return result;
}
