/*
 * Supplies the steps that both conversion directions build on. The setters fill the dictionary
 * lists and load the link files, for which the reader list must already be set. A conversion then
 * calls beginTransform, which cuts the span into leading text, middle nodes and tail; it converts
 * the middle with the word lookups and appendText, and finishTransform adds the tail and wraps the
 * output in an entry. The output buffer and the LinkSpan carry the state between these steps.
 */
#include "engine/context/LinkTextTransformer.h"

#include <algorithm>
#include <new>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/context/LinkDataReader.h"
#include "engine/context/LinkFileManager.h"
#include "engine/context/SentenceCaseServices.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "input/SuggestionEntry.h"
#include "input/TokenNode.h"

namespace {

// Has no terminator, so it is appended with an explicit length of 2.
const char16_t kCrLf[] = {u'\r', u'\n'};

// Turkish casing is off again when a lookup returns, whichever way it returns.
class TurkishCasingGuard {
 public:
  TurkishCasingGuard() = default;
  // Switches the casing off outright instead of restoring an earlier setting, so code that wants
  // Turkish casing across a lookup must enable it again.
  ~TurkishCasingGuard() { unicodeDisableTurkishCasing(); }
  TurkishCasingGuard(const TurkishCasingGuard&) = delete;
  TurkishCasingGuard& operator=(const TurkishCasingGuard&) = delete;
};

}  // namespace

EngineResult LinkTextTransformer::reportFailure(EngineResult code, uint32_t line) {
  reportEngineStatus(code, kStatusModuleTextTransformer, line);
  return code;
}

// The target list is emptied first, so passing a transformer's own list back to its setter would
// leave it empty. A failure keeps the entries before the bad one: {a, null} leaves {a}. Since null
// is refused here, the lookups can use the entries without checking them.
EngineResult LinkTextTransformer::copyDictionaries(const LinkDictionaryList& from,
                                                   LinkDictionaryList* to) {
  to->clear();
  try {
    for (DictionaryBase* dictionary : from) {
      if (dictionary == nullptr) return reportFailure(kResultMissingObject, __LINE__);
      if (dictionary->typeTag() != CompressedDictionary::classTag())
        return reportFailure(kResultNotCompressedDictionary, __LINE__);
      to->push_back(dictionary);
    }
  } catch (const std::bad_alloc&) {
    return reportFailure(kResultOutOfMemory, __LINE__);
  }
  return kResultSuccess;
}

EngineResult LinkTextTransformer::setSourceDictionaries(const LinkDictionaryList& dictionaries) {
  return copyDictionaries(dictionaries, &sources_);
}

EngineResult LinkTextTransformer::setTargetDictionaries(const LinkDictionaryList& dictionaries) {
  return copyDictionaries(dictionaries, &targets_);
}

EngineResult LinkTextTransformer::setPhraseSourceDictionaries(
    const LinkDictionaryList& dictionaries) {
  return copyDictionaries(dictionaries, &phraseSources_);
}

EngineResult LinkTextTransformer::setPhraseTargetDictionaries(
    const LinkDictionaryList& dictionaries) {
  return copyDictionaries(dictionaries, &phraseTargets_);
}

EngineResult LinkTextTransformer::setLinkFiles(const std::vector<LinkFileEntry*>& entries) {
  linkFiles_.clear();
  if (readers_ == nullptr) return reportFailure(kResultMissingObject, __LINE__);
  try {
    for (const LinkFileEntry* entry : entries) {
      if (entry == nullptr || entry->path.cStr() == nullptr || entry->path.length() == 0)
        return reportFailure(kResultMissingObject, __LINE__);
      // Stores the pointer from cStr(), not a copy of the text, so it is good only while the entry
      // and its path stay unchanged.
      linkFiles_.push_back(entry->path.cStr());
    }
  } catch (const std::bad_alloc&) {
    return reportFailure(kResultOutOfMemory, __LINE__);
  }
  // addFiles takes a 16-bit count: 65535 files still fit, while 65536 would be cast to 0.
  if (linkFiles_.size() > UINT16_MAX) return reportFailure(kResultBadArgument, __LINE__);
  const EngineResult result =
      readers_->addFiles(linkFiles_.data(), static_cast<uint16_t>(linkFiles_.size()));
  if (result != kResultSuccess) return reportFailure(result, __LINE__);
  return kResultSuccess;
}

// Null is allowed: sentence starts are then reported as 0 and the tail keeps its case.
EngineResult LinkTextTransformer::setPredictionCore(SentenceCaseServices* services) {
  predictionCore_ = services;
  return kResultSuccess;
}

EngineResult LinkTextTransformer::setReaderList(LinkDataReaderList* readers) {
  readers_ = readers;
  return kResultSuccess;
}

// Lower-cases the word once for the ordinary dictionaries and again under Turkish casing for each
// Turkic one, then asks them in list order. A word that is not found is a normal outcome and is
// returned without a report. The buffers hold 254 units plus a terminator, because findWord is
// given no length.
EngineResult LinkTextTransformer::findWordId(const LinkDictionaryList& dictionaries,
                                             const char16_t* word, size_t length, WordId* out) {
  if (word == nullptr || out == nullptr) return reportFailure(kResultMissingObject, __LINE__);
  if (length == 0 || length > kLinkWordMaxUnits) return kResultWordNotLinked;
  char16_t lowered[kLinkWordMaxUnits + 1];
  if (unicodeToLowerBuffer(word, length, lowered, kLinkWordMaxUnits + 1) < 0)
    return reportFailure(kResultBadArgument, __LINE__);
  for (DictionaryBase* dictionary : dictionaries) {
    EngineResult result = kResultNotFound;
    if (dictionary->usesTurkicCasing() != 0) {
      char16_t turkic[kLinkWordMaxUnits + 1];
      // Turkish casing maps "I" to dotless "ı" instead of "i", so the ordinary lowered copy cannot
      // serve here. The guard covers the early return; the explicit disable below makes sure
      // findWord itself already runs with ordinary casing.
      const TurkishCasingGuard casingOff;
      unicodeEnableTurkishCasing();
      if (unicodeToLowerBuffer(word, length, turkic, kLinkWordMaxUnits + 1) < 0)
        return reportFailure(kResultBadArgument, __LINE__);
      unicodeDisableTurkishCasing();
      result = dictionary->findWord(turkic, out);
    } else {
      result = dictionary->findWord(lowered, out);
    }
    if (result == kResultSuccess) return result;
    // Only kResultNotFound moves on to the next dictionary; another failure ends the search, even
    // if a later dictionary holds the word.
    if (result != kResultNotFound) return reportFailure(result, __LINE__);
  }
  return kResultWordNotLinked;
}

EngineResult LinkTextTransformer::getWordText(const LinkDictionaryList& dictionaries, WordId word,
                                              WideString* text, uint8_t* attribute) {
  if (text == nullptr || attribute == nullptr) return reportFailure(kResultMissingObject, __LINE__);
  for (DictionaryBase* dictionary : dictionaries) {
    char16_t found[kLinkWordMaxUnits + 1] = {};
    const EngineResult result = dictionary->getWord(word, found, attribute);
    if (result == kResultSuccess) {
      // Forces a terminator into the last unit, so assign stops inside the buffer even when the
      // text fills it.
      found[kLinkWordMaxUnits] = 0;
      return text->assign(found) ? kResultSuccess : reportFailure(kResultOutOfMemory, __LINE__);
    }
    // Both 2 and kResultNotFound mean trying the next dictionary; other codes are reported and end
    // the search.
    if (result != 2 && result != kResultNotFound) return reportFailure(result, __LINE__);
  }
  return kResultNotFound;
}

EngineResult LinkTextTransformer::appendText(WideString* buffer, const char16_t* text,
                                             size_t length, size_t growth) {
  if (length == 0) return kResultSuccess;
  // Using >= keeps one unit free for a terminator. With capacity 257 and 247 units held, appending
  // 10 reaches 257 and grows; with 246 held it does not. At a growth of 255 the request is then
  // for 512 units. Failures are returned unreported.
  if (buffer->length() + length >= buffer->capacity() &&
      buffer->reserve(buffer->capacity() + std::max(length + 1, growth)) == nullptr)
    return kResultOutOfMemory;
  return buffer->append(text, length) ? kResultSuccess : kResultOutOfMemory;
}

EngineResult appendTokenPart(const TokenNode* node, size_t from, size_t to, WideString* out) {
  const Token* token = node->token();
  if (token == nullptr) return kResultSuccess;
  // Clips the end to the token's text, so a too large value is harmless and a start at or past the
  // end appends nothing. For the text "ab", U+2028, "c", the range 1 to 9 gives "b", CR LF, "c".
  to = std::min(to, token->textLength());
  for (size_t i = from; i < to; ++i) {
    const char16_t unit = token->textData()[i];
    const EngineResult result =
        unit == kLineSeparator ? LinkTextTransformer::appendText(out, kCrLf, 2, kLinkOutputUnits)
                               : LinkTextTransformer::appendText(out, &unit, 1, kLinkOutputUnits);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// Steps back over spaces to the nearest node before the span, then to the one before that, and
// asks the case services about this pair. The earlier node may be null. With nothing before the
// span the answer is 0, also at the very start of the text.
uint8_t LinkTextTransformer::sentenceStartBefore(TokenNode* first) {
  TokenNode* before = first->previous();
  while (before != nullptr && before->kind() == kTokenSpace) before = before->previous();
  if (before == nullptr || predictionCore_ == nullptr) return 0;
  TokenNode* earlier = before->previous();
  while (earlier != nullptr && earlier->kind() == kTokenSpace) earlier = earlier->previous();
  const WordId word = before->token() != nullptr ? before->token()->wordId() : 0;
  return predictionCore_->isSentenceStart(earlier, word) ? 1 : 0;
}

// Clips both offsets to their tokens, then sorts the span into output, middle and tail. In "hello
// world" from offset 2 to the end of "world", output receives "llo " and the middle is just
// "world".
EngineResult LinkTextTransformer::prepareSpan(TokenNode* first, uint32_t startOffset,
                                              TokenNode* last, uint32_t endOffset,
                                              WideString* output, LinkSpan* span) {
  if (first == nullptr || last == nullptr || output == nullptr || span == nullptr)
    return reportFailure(kResultMissingObject, __LINE__);
  output->clear();
  if (output->reserve(kLinkOutputUnits) == nullptr)
    return reportFailure(kResultOutOfMemory, __LINE__);
  // A last node that does not follow the first would let the conversion run past the span.
  const TokenNode* reach = first;
  while (reach != nullptr && reach != last) reach = reach->next();
  if (reach == nullptr) return reportFailure(kResultBadArgument, __LINE__);

  const size_t lastLength = last->length();
  const size_t end = std::min<size_t>(endOffset, lastLength);
  size_t start = std::min<size_t>(startOffset, first->length());
  // A start at the very end of the first token includes none of it, so the span begins at the next
  // node. This precedes the sentence check, which must look back from the node where the span
  // really begins.
  if (first != last && start == first->length()) {
    first = first->next();
    start = 0;
  }
  span->tail.clear();
  span->sentenceStart = sentenceStartBefore(first);
  // A whole single token does not enter here and is converted. Offsets 1 to 4 in "hello" give
  // "ell" and null bounds, so there is no middle to convert.
  if (first == last && (start > 0 || end < lastLength)) {
    // Inside one token: that part of it, unchanged.
    span->first = span->end = nullptr;
    return appendTokenPart(first, start, end, output);
  }
  if (start > 0) {
    const EngineResult result = appendTokenPart(first, start, first->length(), output);
    if (result != kResultSuccess) return result;
    // The middle now follows part of a word, so it can no longer open a sentence.
    span->sentenceStart = 0;
    first = first->next();
    // A space that is the last node is left alone, because the code below puts it into the middle
    // or the tail. Otherwise a further node exists, so the step past the space cannot give null.
    if (first != last && first->kind() == kTokenSpace) {
      const EngineResult space = appendTokenPart(first, 0, first->length(), output);
      if (space != kResultSuccess) return space;
      first = first->next();
    }
  }
  span->first = first;
  // The end node is exclusive. A fully included last token puts it one node further, which is null
  // at the end of the list; a partly included one is itself the end, and its leading units go to
  // the tail. End offset 3 in "world" gives the tail "wor"; offset 0 gives an empty tail.
  if (end == lastLength) {
    span->end = last->next();
  } else {
    span->end = last;
    const EngineResult result = appendTokenPart(last, 0, end, &span->tail);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult LinkTextTransformer::beginTransform(uint32_t module, TokenNode* first,
                                                 uint32_t startOffset, TokenNode* last,
                                                 uint32_t endOffset, SuggestionEntry** entry,
                                                 WideString* output, LinkSpan* span) {
  // Cleared before the checks, so the caller finds null after a failure. Missing arguments are
  // reported with the conversion's own module id, but failures that prepareSpan reports carry the
  // base's id.
  if (entry != nullptr) *entry = nullptr;
  if (readers_ == nullptr || first == nullptr || last == nullptr || first->token() == nullptr ||
      last->token() == nullptr || entry == nullptr) {
    reportEngineStatus(kResultMissingObject, module, __LINE__);
    return kResultMissingObject;
  }
  return prepareSpan(first, startOffset, last, endOffset, output, span);
}

// Takes sentenceStart as a separate argument because the state after the converted middle can
// differ from the one stored in the span. The steps share one result, so a failure skips the rest
// and is reported once at the end.
EngineResult LinkTextTransformer::finishTransform(uint32_t module, LinkSpan* span,
                                                  uint8_t sentenceStart, WideString* output,
                                                  SuggestionEntry** entry) {
  EngineResult result = kResultSuccess;
  if (span->tail.length() != 0) {
    // The case is applied to the tail while it is still separate, so the text already in output is
    // not touched.
    if (sentenceStart != 0 && predictionCore_ != nullptr)
      result = predictionCore_->applyCandidateCase(&span->tail, 0, sentenceStart);
    if (result == kResultSuccess)
      result = appendText(output, span->tail.data(), span->tail.length(), kLinkOutputUnits);
  }
  if (result == kResultSuccess) {
    *entry = createEngineObject<SuggestionEntry>(kLinkedTextEntryKind, output->data(),
                                                 output->length(), 0);
    if (*entry == nullptr) result = kResultOutOfMemory;
  }
  if (result != kResultSuccess) reportEngineStatus(result, module, __LINE__);
  return result;
}
