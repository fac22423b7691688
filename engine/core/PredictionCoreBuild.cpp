// The candidate build request: which words before the cursor form the context, the sentence-start
// marker, the trace decoder, and the one builder family that fills the output list. Nothing is
// ranked here.
#include <algorithm>
#include <new>
#include <string>

#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/DictionaryBase.h"
#include "input/KeyedToken.h"
#include "input/TokenNode.h"

namespace {

constexpr auto reported = reportedBy<kStatusModulePredictionCore>;

constexpr EngineResult kResultInputTooLong = 119;
constexpr int32_t kMaxCursorOffset = 254;
// A kana reading takes one segment per syllable: a Japanese sentence runs to the longest reading
// the Japanese builder still segments phrase by phrase. A Chinese reading of any length reaches
// its builder, which converts as many of its first segments as one conversion takes.
constexpr uint64_t kMaxJapaneseSegments = 29;
constexpr uint64_t kMaxTracedWordUnits = 30;
constexpr uint8_t kContextLanguageOpen = 65;
constexpr char16_t kSentenceStartWord[] = u"XXY";
constexpr size_t kSyllableLengthCapacity = sizeof(SentenceCandidate::syllableLengths);

bool isChinese(uint8_t id) { return id == 68 || id == 69 || id == 195; }
// The service's Japanese method 1024 counts as romaji (512).
bool isJapaneseType(uint32_t type) { return type == 256 || type == 512 || type == 1024; }
bool isSentenceType(uint32_t type) { return type == 64 || type == 128; }
bool isKorean(uint8_t id) { return id == 66 || id == 83; }
bool closesWordAtCursor(uint8_t kind) { return kind == 3 || kind == 5 || kind == 6 || kind == 9; }

bool tracedInputType(uint32_t type) {
  switch (type) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 32:
    case 256:
    case 512:
      return true;
    default:
      return false;
  }
}

WordId tokenWordId(TokenNode* node) {
  return node != nullptr && node->token() != nullptr ? node->token()->wordId() : 0;
}

// Replaces the first keyCursor units of the key buffer and the composition text by text; the
// buffers hold 254 units, so a longer text is refused (119) before anything is written.
EngineResult writeKeysBack(InputRecord* input, const WideString& text) {
  if (text.length() >= kInputBufferUnits) return kResultInputTooLong;
  std::copy_n(text.data(), text.length(), input->keyBuffer);
  input->keyBuffer[text.length()] = 0;
  if (!input->compositionText.assign(text.data(), text.length())) return kResultOutOfMemory;
  input->keyCount = text.length();
  input->keyCursor = std::min<uint64_t>(input->keyCursor, text.length());
  input->compositionLength = text.length();
  return kResultSuccess;
}

// Shows where each syllable of a Pinyin reading starts: its first letter upper-cased, the
// apostrophes between syllables passed over. Lengths beyond the text are ignored.
void capitaliseSyllables(std::u16string* text, const uint8_t* lengths) {
  size_t at = 0;
  for (size_t i = 0; i < kSyllableLengthCapacity && lengths[i] != 0; ++i) {
    while (at < text->size() && (*text)[at] == u'\'') ++at;
    if (at >= text->size()) return;
    char16_t upper[2] = {};
    if (unicodeToUpperChar((*text)[at], upper) == 1) (*text)[at] = upper[0];
    size_t letters = 0;
    while (at < text->size() && letters < lengths[i]) {
      if ((*text)[at] != u'\'') ++letters;
      ++at;
    }
  }
}

// Keys, composition, segments and positions emptied; typing starts again.
void clearTypedInput(InputRecord* input) {
  input->keyBuffer[0] = 0;
  input->keyCount = input->keyCursor = 0;
  input->compositionText.clear();
  input->compositionLength = input->compositionCursor = 0;
  input->segments.segmentCount = input->segments.secondCount = 0;
  input->selectedSegment = -1;
  input->compositionState = kCompositionTyping;
}

}  // namespace

// The words the build works out before it hands the request to a builder.
struct PredictionCore::BuildWords {
  TokenNode* current = nullptr;
  TokenNode* previous = nullptr;
  WordId previousId = 0;
  TokenNode* earlier = nullptr;
  WordId earlierId = 0;
  uint8_t contextLanguage = 0;
  bool closed = false;
  WordId following = 0;
};

EngineResult PredictionCore::findContextWordsFrom(TokenNode* from, BuildWords* words) {
  CandidateBuilders& builders = candidateBuilders();
  uint8_t id = 0;
  words->previous = nullptr;
  words->previousId = 0;
  words->earlier = nullptr;
  words->earlierId = 0;
  EngineResult result =
      builders.findPreviousWord(*this, from, &words->previousId, &id, &words->previous);
  if (result == kResultNotFound || words->previous == nullptr) {
    words->previous = nullptr;
    words->previousId = 0;
    return result == kResultNotFound ? kResultSuccess : result;
  }
  if (result != kResultSuccess) return result;
  result = builders.findPreviousWord(*this, words->previous->previous(), &words->earlierId, &id,
                                     &words->earlier);
  if (result == kResultNotFound || words->earlier == nullptr) {
    words->earlier = nullptr;
    words->earlierId = 0;
    return result == kResultNotFound ? kResultSuccess : result;
  }
  return result;
}

EngineResult PredictionCore::updateSentenceStartContext(TokenNode* previous, TokenNode* earlier) {
  // The word after a sentence end starts a sentence as the first word of a text does: the words
  // before the end are no context for it. So does a Korean word after a comma or other mark: it
  // opens a clause (안녕하세요, 처음 ...), and no pair follows a mark, so the list would be empty.
  if (previous != nullptr && previous->token() != nullptr &&
      (previous->kind() == kTokenSentenceEnd ||
       (previous->kind() == kTokenPunctuation && isKorean(words_.currentLanguageId())))) {
    previous = earlier = nullptr;
  }
  sentenceStartWordId_ = 0;
  atSentenceStart_ = previous == nullptr && earlier == nullptr ? 1 : 0;
  oneContextWord_ = previous != nullptr && earlier == nullptr ? 1 : 0;
  state_.sources.noContextWords = atSentenceStart_;
  if (atSentenceStart_ == 0 && oneContextWord_ == 0) return kResultSuccess;
  DictionaryBase* dictionary = words_.currentLanguageDictionary();
  if (dictionary == nullptr) return kResultSuccess;
  WordId marker = 0;
  if (dictionary->findWord(kSentenceStartWord, &marker) == kResultSuccess)
    sentenceStartWordId_ = marker;
  return kResultSuccess;
}

// Is the word being typed closed by its language? Looks it up, keeps the WordId in the token.
EngineResult PredictionCore::closedByLanguage(Token* token, bool* closed) {
  WordId found = 0;
  uint8_t foundLanguage = 0;
  const EngineResult result =
      words_.lookupWordIdInDictionary(token->text().data(), &found, &foundLanguage);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  if (result != kResultSuccess) return kResultSuccess;  // an unknown word names no language
  token->setWordId(found);
  foundLanguage = wordIdSlotByte(found);
  const uint8_t current = words_.currentLanguageId();
  if (token->refreshFlag() == 0 || foundLanguage != current) {
    *closed = token->refreshFlag() == 0 ? isChinese(foundLanguage) : true;
    return kResultSuccess;
  }
  WordId own = 0;
  const bool inCurrent =
      words_.lookupWordInCurrentLanguage(token->text().data(), &own, current) == kResultSuccess;
  const bool openLanguage = current == kContextLanguageOpen || current == 73 || isKorean(current);
  *closed = (!inCurrent && openLanguage) || isChinese(foundLanguage);
  return kResultSuccess;
}

EngineResult PredictionCore::placeContextWords(TokenNode** node, int32_t offset, uint32_t type,
                                               BuildWords* words) {
  TokenNode* current = words->current;
  Token* token = current != nullptr ? current->token() : nullptr;
  if (current != nullptr && current->state() == kWordStateLeft &&
      (static_cast<size_t>(offset) == current->length() || current->flag() == 0)) {
    words->current = nullptr;
    *node = nullptr;
    return findContextWordsFrom(current, words);
  }
  const bool japanese = isJapaneseType(type);
  if (japanese && current != nullptr) {
    words->previous = current->previous();
    words->previousId = tokenWordId(words->previous);
    words->earlier = words->previous != nullptr ? words->previous->previous() : nullptr;
    words->earlierId = tokenWordId(words->earlier);
  }
  if (token != nullptr) {
    if (offset > 0 && closesWordAtCursor(token->kind())) {
      words->closed = true;
    } else if (requestState_.japaneseConversion != 0 || requestState_.cjkConversion != 0) {
      words->closed = true;
    } else if (!japanese && token->hasText()) {
      const EngineResult result = closedByLanguage(token, &words->closed);
      if (result != kResultSuccess) return result;
    }
  }
  if (japanese) {
    updateSentenceStartContext(words->previous, words->earlier);
    if (words->contextLanguage == 0) words->contextLanguage = words_.currentLanguageId();
  }
  if (current == nullptr) return kResultSuccess;
  const bool atEnd = static_cast<size_t>(offset) == current->length();
  EngineResult result = kResultSuccess;
  if (words->closed &&
      (!japanese || atEnd || (token != nullptr && token->kind() == kTokenSentenceEnd))) {
    words->closed = false;
    words->current = nullptr;
    result = findContextWordsFrom(current, words);
  } else {
    if (japanese) words->closed = false;
    result = findContextWordsFrom(current->previous(), words);
  }
  if (result != kResultSuccess) return result;
  if (isChinese(words->contextLanguage) && type == kInputTypeAlphabetic) {
    words->previous = words->earlier = nullptr;
    words->previousId = words->earlierId = 0;
    words->contextLanguage = words_.currentLanguageId();
  }
  if (words->closed && words->current != nullptr) {
    words->earlier = words->previous;
    words->earlierId = words->previousId;
    words->previous = words->current;
    words->previousId = tokenWordId(words->current);
    words->current = nullptr;
  }
  return kResultSuccess;
}

EngineResult PredictionCore::findFollowingWord(TokenNode* current, WordId* following) {
  *following = 0;
  for (TokenNode* n = current != nullptr ? current->next() : nullptr; n != nullptr; n = n->next()) {
    Token* token = n->token();
    if (token == nullptr || token->kind() != kTokenWord) continue;
    *following = token->wordId();
    if (*following != 0 || !token->hasText()) return kResultSuccess;
    uint8_t id = 0;
    const EngineResult result =
        words_.lookupWordIdInDictionary(token->text().data(), following, &id);
    if (result != kResultSuccess && result != kResultNotFound) return result;
    if (result != kResultSuccess) *following = 0;
    return kResultSuccess;
  }
  return kResultSuccess;
}

// The partly typed word into the local node: its first offset units.
EngineResult PredictionCore::fillLocalWord(TokenNode* current, int32_t offset,
                                           PooledKeyedTokenNode* local) {
  const Token& token = *current->token();
  KeyedToken& copy = local->embedded();
  const EngineResult copied = fillKeyedCopy(token, static_cast<size_t>(offset), false, local);
  if (copied != kResultSuccess) return copied;
  if (token.kind() != kTokenAbbreviation) return kResultSuccess;
  if (static_cast<size_t>(offset) < token.textLength()) {
    copy.setKind(kTokenWord);
    return kResultSuccess;
  }
  WordId word = 0;
  EngineResult result = words_.lookupWordId(token.textData(), token.textLength(), &word);
  if (result == kResultAmbiguousWord) {
    uint8_t id = 0;
    result = words_.lookupWordIdInDictionary(token.text().data(), &word, &id);
  }
  if (result == kResultNotFound) {
    copy.setKind(kTokenWord);
    return kResultSuccess;
  }
  if (result != kResultSuccess) return reported(result, __LINE__);
  char16_t text[kWordTextUnits] = {};
  uint8_t attribute = 0;
  result = words_.getWordText(word, text, &attribute);
  if (result != kResultSuccess) return reported(result, __LINE__);
  copy.setWordId(word);
  if ((attribute & 0x10) == 0) copy.setKind(kTokenWord);
  return kResultSuccess;
}

EngineResult PredictionCore::runSuggestionBuilders(BuildContext& context, TokenNode* naviNode) {
  CandidateBuilders& builders = candidateBuilders();
  if (isKorean(words_.currentLanguageId()) && navigation_.naviSearchActive() != 0) {
    BuildContext navi = context;
    navi.current = naviNode;
    const EngineResult result = builders.buildNaviWordCandidates(*this, navi);
    if (requestState_.producedCount >= context.request->wantedCount) return result;
    // Before a key the next words of a destination are the navigation list's alone: the general
    // pairs after a place name are what people wrote after it elsewhere (부산 국제 영화제에서).
    const auto typed = [](const TokenNode* node) {
      return node != nullptr && node->token() != nullptr && node->token()->hasText();
    };
    if (!typed(naviNode) && !typed(context.current)) return result;
  }
  return builders.generateSuggestions(*this, context);
}

EngineResult PredictionCore::buildCandidates(InputRecord* input, TokenNode** node, int32_t offset,
                                             CandidateRequest* request) {
  if (request == nullptr || dictionaryManager() == nullptr || userDictionary() == nullptr)
    return reported(kResultMissingObject, __LINE__);
  if (offset > kMaxCursorOffset) return kResultSuccess;
  if (offset < 0) offset = 0;
  requestState_.producedCount = 0;
  // The navigation words of an earlier request are not this one's: a stale count would keep the
  // general builder from offering the words the list held.
  navigation_.clearNaviResultCount();
  CandidateBuilders& builders = candidateBuilders();
  const uint32_t type = builders.inputType(*this);
  if (isJapaneseType(type) && input != nullptr &&
      input->segments.segmentCount > kMaxJapaneseSegments)
    return kResultInputTooLong;

  const bool conversionBit = (request->flags & kRequestConversion) != 0;
  requestState_.japaneseConversion = 0;
  if (isJapaneseType(type)) {
    requestState_.japaneseConversion = conversionBit ? 1 : 0;
  } else {
    requestState_.cjkConversion = conversionBit && type != kInputTypeAlphabetic ? 1 : 0;
  }
  const bool converting = requestState_.japaneseConversion != 0 || requestState_.cjkConversion != 0;
  BuildWords words;
  words.current = node != nullptr ? *node : nullptr;
  if (!converting && words.current != nullptr && words.current->kind() == kTokenEmoji)
    return kResultSuccess;
  requestState_.copyFrom(request->flags, ~0u);
  state_.sources.groupFilter = requestDictionaryIds(request->restrictIdCount, request->restrictIds);
  // Auto-text words met among the cache predictions belong to the request that met them.
  state_.sources.autoTextIds.clear();

  if (words.current != nullptr && words.current->state() == kWordStateProcessed &&
      type == kInputTypeAlphabetic) {
    words.current = nullptr;
    *node = nullptr;
    offset = 0;
  }
  if (words.current != nullptr && words.current->state() == kWordStateClosed) words.closed = true;

  EngineResult result = findFollowingWord(words.current, &words.following);
  if (result != kResultSuccess) return result;

  const uint8_t current = words_.currentLanguageId();
  if (builders.findContextLanguage(*this, words.current, &words.contextLanguage) !=
          kResultSuccess ||
      words.contextLanguage == 0 || words.contextLanguage == current) {
    // A kana reading is typed apart from the text: the word a selection left at the cursor is
    // committed, not open, and an open context language would send the reading to the Chinese
    // conversion.
    const bool open =
        words.current != nullptr && words.current->state() != 0 && !isJapaneseType(type);
    words.contextLanguage = open ? kContextLanguageOpen : current;
  }
  result = placeContextWords(node, offset, type, &words);
  if (result != kResultSuccess) return result;
  updateSentenceStartContext(words.previous, words.earlier);

  BuildContext context;
  context.earlier = words.earlier;
  context.earlierId = words.earlierId;
  context.previous = words.previous;
  context.previousId = words.previousId;
  context.contextLanguage = words.contextLanguage;
  context.following = words.following;
  context.option = suggestionOption_;
  context.request = request;
  context.input = input;

  bool traced = false;
  if ((request->flags & kRequestTraceBits) != 0 && request->trace != nullptr &&
      request->page == 0 && cjkBridge_ != nullptr && tracedInputType(type)) {
    BuildContext trace = context;
    trace.contextLanguage = words_.currentLanguageId();
    result = builders.decodeTrace(*this, trace);
    if (result == kResultSuccess && words_.transliterationEnabled() == 1)
      result = builders.transliterateCandidates(*this, request);
    if (result != kResultSuccess || requestState_.cjkConversion == 0) return result;
    traced = true;
  }

  PooledKeyedTokenNode local;
  TokenNode* typed = words.current;
  const bool partlyTyped = !traced && typed != nullptr &&
                           builders.isContextToken(typed->token(), false) &&
                           typed->token()->hasText() && offset >= 1;
  const bool bothJapanese =
      words.contextLanguage == kLanguageJapanese && words_.currentLanguageId() == kLanguageJapanese;
  if (partlyTyped && !bothJapanese) {
    local.linkAside(words.previous, typed->next());
    result = fillLocalWord(typed, offset, &local);
    if (result != kResultSuccess) return result;
    context.current = &local;
    return runSuggestionBuilders(context, &local);
  }
  if (!traced && offset == 0) {
    context.previous = nullptr;
    context.previousId = 0;
  }
  if (!converting) return runSuggestionBuilders(context, &local);
  return convertCandidates(context, typed, offset, traced, type, &local);
}

namespace {

// Owns the sentences of one conversion build until they move into the output list.
struct TemporarySentences {
  SentenceCandidateList list;
  ~TemporarySentences() {
    for (SentenceCandidate* sentence : list) delete sentence;
  }
};

bool startsWithCaseless(const WideString& text, const char16_t* reading, uint64_t length) {
  if (text.length() < length) return false;
  for (uint64_t i = 0; i < length; ++i) {
    if (unicodeToLowerChar(text.data()[i]) != unicodeToLowerChar(reading[i])) return false;
  }
  return true;
}

}  // namespace

// The first sentence of the input record with the typed keys beyond it becomes the keys and the
// composition; without one the typed keys stay and no sentence counts as found.
EngineResult PredictionCore::writeSentenceBack(InputRecord* input, uint32_t type) {
  SentenceCandidateList& sentences = input->sentenceCandidates;
  if (!sentences.empty() && sentences[0] != nullptr &&
      sentences[0]->text.length() != input->keyCursor) {
    for (SentenceCandidate* sentence : sentences) delete sentence;
    sentences.clear();
  }
  if (sentences.empty() || sentences[0] == nullptr) {
    input->sentenceState = 0;
    return kResultSuccess;
  }
  WideString text;
  const WideString& first = sentences[0]->text;
  const uint64_t typed = std::min<uint64_t>(input->keyCount, kInputBufferUnits - 1);
  if (type == kInputTypePinyinSentence) {
    std::u16string shown(first.data(), first.length());
    capitaliseSyllables(&shown, sentences[0]->syllableLengths);
    if (!text.assign(shown.data(), shown.size())) return reported(kResultOutOfMemory, __LINE__);
  } else if (!text.assign(first.data(), first.length())) {
    return reported(kResultOutOfMemory, __LINE__);
  }
  if (typed > first.length() &&
      !text.append(input->keyBuffer + first.length(), typed - first.length()))
    return reported(kResultOutOfMemory, __LINE__);
  return writeKeysBack(input, text);
}

// The entry's reading with the typed keys beyond it becomes the keys and the composition.
EngineResult PredictionCore::writeReadingBack(InputRecord* input, const SuggestionEntry& entry) {
  const uint64_t length = std::min<uint64_t>(entry.readingLength, kSuggestionReadingUnits - 1);
  WideString text;
  if (!text.assign(entry.reading, length)) return reported(kResultOutOfMemory, __LINE__);
  const uint64_t typed = std::min<uint64_t>(input->keyCount, kInputBufferUnits - 1);
  if (typed > length && !text.append(input->keyBuffer + length, typed - length))
    return reported(kResultOutOfMemory, __LINE__);
  const uint64_t cursor = input->keyCursor;
  const EngineResult result = writeKeysBack(input, text);
  input->keyCursor = std::min<uint64_t>(cursor, text.length());
  return result;
}

EngineResult PredictionCore::writeTraceBack(InputRecord* input, CandidateRequest* request) {
  const SuggestionEntry* first = request->candidates->front();
  if (first == nullptr) return reported(kResultMissingObject, __LINE__);
  if (first->text.length() >= kMaxTracedWordUnits) return kResultInputTooLong;
  clearTypedInput(input);
  conversionWorkingState().resetPhraseSlots(0);
  EngineResult result = writeKeysBack(input, first->text);
  if (result != kResultSuccess) return result;
  input->keyCursor = first->text.length();
  input->compositionState = kCompositionTyping;
  if ((request->flags & kRequestTraceAnchor) != 0) input->prefixLength = first->text.length();
  conversionWorkingState().resetConversionState();
  return candidateBuilders().resetSegmentation(*this, input, input->keepSegmentation);
}

// The final-page byte of the last entry and the paging marks after a conversion builder ran. A
// failed build, or a Japanese list whose builder marked its end, ends at the pages delivered so
// far; otherwise the marks follow from what the conversion lists still hold. The byte is the end
// mark only on the last page.
void PredictionCore::updatePaging(EngineResult built, const BuildContext& context) {
  constexpr uint16_t kNoLastPage = 0xFFFF;
  CandidateRequest* request = context.request;
  SuggestionEntryList* output = request->candidates;
  CandidateBuilders& builders = candidateBuilders();
  ConversionCandidateState& marks = state_.conversion;
  const bool japanese = context.contextLanguage == kLanguageJapanese;
  const bool lastMarked = output != nullptr && !output->empty() && output->back() != nullptr &&
                          output->back()->entryFlag != 0;
  if (built != kResultSuccess || (japanese && lastMarked)) {
    marks.lastPageReached = 1;
    marks.lastPageNumber = static_cast<uint16_t>(builders.pageCounter(*this));
  } else {
    builders.resetPaging(*this);
  }
  if (output == nullptr || output->empty() || output->back() == nullptr) return;
  const uint16_t limit = marks.lastPageNumber;
  output->back()->entryFlag =
      limit == kNoLastPage || limit <= request->page + 1 ? marks.lastPageReached : 0;
  if (japanese && output->size() < request->listLimit) output->back()->entryFlag = 1;
}

// The sentences of a sentence input type after the first entry's reading, appended as entries.
EngineResult PredictionCore::appendSentenceEntries(InputRecord* input, CandidateRequest* request) {
  SuggestionEntryList& output = *request->candidates;
  const SuggestionEntry* first = output.front();
  SentenceCandidateList& sentences = input->sentenceCandidates;
  for (size_t i = 0; i < sentences.size(); ++i) {
    if (sentences[i] == nullptr) return kResultMissingObject;
    if (startsWithCaseless(sentences[i]->text, first->reading, first->readingLength)) {
      std::rotate(sentences.begin(), sentences.begin() + static_cast<std::ptrdiff_t>(i),
                  sentences.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      break;
    }
  }
  if (input->keepSegmentation != 0) return kResultSuccess;
  for (const SentenceCandidate* sentence : sentences) {
    if (sentence == nullptr) return kResultMissingObject;
    auto* entry =
        new (std::nothrow) SuggestionEntry(18, sentence->text.data(), sentence->text.length(), 0);
    if (entry == nullptr) return reported(kResultOutOfMemory, __LINE__);
    entry->flags = 0x400;
    output.push_back(entry);
  }
  return kResultSuccess;
}

EngineResult PredictionCore::convertCandidates(BuildContext& context, TokenNode* typed,
                                               int32_t offset, bool traced, uint32_t type,
                                               PooledKeyedTokenNode* local) {
  InputRecord* input = context.input;
  CandidateRequest* request = context.request;
  if (input == nullptr || request->candidates == nullptr)
    return reported(kResultMissingObject, __LINE__);
  CandidateBuilders& builders = candidateBuilders();
  if (!isSentenceType(type)) {
    if (input->keepSegmentation != 0) conversionWorkingState().resetSentenceCandidates();
    input->keepSegmentation = 0;
  }
  TemporarySentences temporary;
  requestState_.sentenceListSwitches[0] = requestState_.sentenceListSwitches[1] = 0;

  EngineResult result = kResultSuccess;
  if (isSentenceType(type) && input->compositionType == 1 && request->page == 0 &&
      input->keyCount > 0 && input->keyCursor > 0 && input->keyCursor > input->prefixLength &&
      input->keepSegmentation == 0) {
    result = builders.convertSentenceLattice(*this, input, &temporary.list);
  } else if (input->compositionType == 6 && request->page == 0) {
    conversionWorkingState().resetSentenceCandidates();
    result = builders.reconvertSentence(*this, input);
    if (result == kResultSuccess) result = writeSentenceBack(input, type);
  }
  if (result != kResultSuccess) return result;
  if (traced && (type == 2 || type == 4 || type == 8 || type == 32) && request->page == 0 &&
      !request->candidates->empty()) {
    result = writeTraceBack(input, request);
    if (result != kResultSuccess) return result;
  }

  Token* token = typed != nullptr ? typed->token() : nullptr;
  const bool japanese = context.contextLanguage == kLanguageJapanese;
  if (offset >= 1 && japanese && token != nullptr &&
      static_cast<size_t>(offset) != token->textLength() && token->kind() != kTokenSpace) {
    if (!local->embedded().assignFromPrefix(*token, offset))
      return reported(kResultOutOfMemory, __LINE__);
    context.current = local;
    result = builders.buildJapaneseConversion(*this, context);
  } else if (japanese && isJapaneseType(type)) {
    context.current = nullptr;
    result = builders.buildJapaneseConversion(*this, context);
  } else {
    result = builders.buildCjkConversion(*this, context);
    // Zhuyin, Cangjie and quick Cangjie candidates are offered in the transliteration's script too.
    if (result == kResultSuccess && words_.transliterationEnabled() == 1 &&
        (type == kInputTypeZhuyin || type == kInputTypeCangjie || type == kInputTypeQuickCangjie))
      result = builders.transliterateCandidates(*this, request);
  }
  updatePaging(result, context);

  if (request->page == 0 && isSentenceType(type) && !request->candidates->empty() &&
      input->keyCursor > 0) {
    if (request->candidates->front() == nullptr) return kResultMissingObject;
    const EngineResult appended = appendSentenceEntries(input, request);
    if (appended != kResultSuccess) return appended;
    // Without the CJK input option the first entry's reading becomes the typed keys again.
    const SuggestionEntry* first = request->candidates->front();
    if (cjkBridge_ != nullptr && cjkBridge_->fuzzyMask() == 0 &&
        first->kind != kSuggestionKeySequence) {
      const uint64_t cursor = input->keyCursor;
      const EngineResult written = writeReadingBack(input, *first);
      if (written != kResultSuccess) return written;
      if (cursor < first->readingLength && input->keepSegmentation == 0) return kResultFalse;
    }
  }
  if (requestState_.discardSentences == 0) {
    for (SentenceCandidate*& sentence : temporary.list) {
      auto* entry =
          new (std::nothrow) SuggestionEntry(18, sentence->text.data(), sentence->text.length(), 0);
      if (entry == nullptr) return reported(kResultOutOfMemory, __LINE__);
      request->candidates->push_back(entry);
    }
    if (!temporary.list.empty() && request->candidates->back() != nullptr)
      request->candidates->back()->entryFlag = state_.conversion.lastPageReached;
  }
  return result;
}
