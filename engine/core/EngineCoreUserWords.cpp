// The engine core's user-word, auto-text and autocorrection operations: each needs the prediction
// core (18, reported, without it) and forwards to it, which keeps the user dictionary, the
// auto-text store and the context caches consistent.
#include "EngineStatus.h"
#include "WideString.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/core/UserWordRecords.h"

namespace {

// Adapts caller records and raw arguments to the calls of the prediction core's user-word and
// correction parts, keeping nothing between calls itself. Each method tests predictionCore_ first
// and, when it is null, passes on its own line number, so the report tells which operation was
// refused. Only then are the records that must be dereferenced tested, and a null one gives
// kResultBadArgument without a report. Plain text pointers go through as given, so the callee
// decides what a null text means. Past these tests the callee's result is returned unchanged.
EngineResult missing(uint32_t line) { return corereports::reported(kResultMissingObject, line); }

// Takes the address of the handle inside the caller's listing rather than a copy, so the listing
// has to stay alive during the call. It dereferences request.listing, which is why both callers
// test the request and its listing first. extraCount is not part of the page and travels as a
// separate argument.
PageRequest pageOf(const UserWordPageRequest& request) {
  return {&request.listing->handle, request.first,  request.last,
          request.pointers,         request.buffer, request.count};
}

}  // namespace

EngineResult EngineCore::learnKeySubstitution(const char16_t* typed, uint64_t typedLength,
                                              const char16_t* intended, uint64_t intendedLength) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().learnKeySubstitution(typed, typedLength, intended,
                                                           intendedLength);
}

// User words.

EngineResult EngineCore::listUserWords(UserWordList* list) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // A null list is not refused here: it is forwarded as position 0, count 0 and no place for
  // records, and the callee's result stands.
  if (list == nullptr) return predictionCore_->userWords().listUserWords(0, 0, nullptr);
  // The address of the list's records is handed over, so the result lands in the caller's own
  // list.
  return predictionCore_->userWords().listUserWords(list->position, list->count, &list->records);
}

EngineResult EngineCore::deleteUserWordById(WordId word) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().deleteUserWordById(word);
}

EngineResult EngineCore::deleteUserWord(const char16_t* text, WordId* word) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().deleteUserWord(text, word);
}

EngineResult EngineCore::addUserWord(const char16_t* text, WordId* word) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().addUserWord(text, word);
}

EngineResult EngineCore::addUserWordChecked(const char16_t* text, WordId* word, uint32_t option) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().addUserWordChecked(text, word, option);
}

EngineResult EngineCore::removeUserWords(uint8_t selector) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().removeUserWords(selector);
}

EngineResult EngineCore::unsupportedOperation() {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->unsupportedOperation();
}

EngineResult EngineCore::exportUserWords(const char* path) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().exportUserWords(path);
}

EngineResult EngineCore::importUserWords(const char* path) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().importUserWords(path);
}

// Releases the handle of a listing; no range is selected. Only the handle is passed on, not the
// record that holds it.
EngineResult EngineCore::selectUserWordRange(UserWordListing* handle) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  if (handle == nullptr) return kResultBadArgument;
  return predictionCore_->userWords().releaseUserWordListHandle(handle->handle);
}

// Asks whether the user words have changed since the handle's listing, with the answer going to
// stale. It does not tell whether there are any user words.
EngineResult EngineCore::hasUserWords(UserWordListing* handle, uint8_t* stale) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  if (handle == nullptr) return kResultBadArgument;
  return predictionCore_->userWords().userWordsChangedSince(handle->handle, stale);
}

EngineResult EngineCore::findUserWordsByText(UserWordPageRequest* request) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // pageOf reads through both pointers, so this test has to come before it.
  if (request == nullptr || request->listing == nullptr) return kResultBadArgument;
  return predictionCore_->listUserWordTextsByText(pageOf(*request), request->extraCount);
}

EngineResult EngineCore::findUserWordsById(UserWordPageRequest* request) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  if (request == nullptr || request->listing == nullptr) return kResultBadArgument;
  // Differs from findUserWordsByText only in the call it makes, by id instead of by text; the page
  // is built the same way.
  return predictionCore_->listUserWordTextsById(pageOf(*request), request->extraCount);
}

// Auto-texts.

EngineResult EngineCore::addAutoText(const char16_t* shortcut, const char16_t* expansion) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().addAutoText(shortcut, expansion);
}

EngineResult EngineCore::removeAutoText(const char16_t* shortcut) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().removeAutoText(shortcut);
}

// *entry is the caller's record; it receives the store's own expansion text.
EngineResult EngineCore::getAutoText(const char16_t* shortcut, AutoTextResult** entry,
                                     uint32_t* value) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // Both levels are tested because the record itself, *entry, is what the store fills; the
  // caller's pointer is not replaced.
  if (entry == nullptr || *entry == nullptr) return kResultBadArgument;
  // Starts at 0 so that value receives 0, not an undefined number, when the lookup sets no id.
  WordId id = 0;
  const EngineResult result = predictionCore_->userWords().getAutoText(shortcut, *entry, &id);
  // Written whatever the result is, so a caller has to look at the result before using the id.
  if (value != nullptr) *value = id;
  return result;
}

EngineResult EngineCore::clearAutoTexts() {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  return predictionCore_->userWords().clearAutoTexts();
}

EngineResult EngineCore::listAutoTexts(AutoTextListing* list) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  if (list != nullptr) list->entries.clear();
  return predictionCore_->userWords().listAutoTexts();
}

EngineResult EngineCore::countAutoTextUse(const char16_t* shortcut, uint32_t increment) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // The callee takes a signed step: an increment of 1 stays 1, while 0xFFFFFFFF arrives as -1.
  return predictionCore_->userWords().countAutoTextUse(shortcut, static_cast<int32_t>(increment));
}

// Autocorrection.

EngineResult EngineCore::applyAutoCorrection(const char16_t* typed, uint64_t typedLength,
                                             const char16_t* candidate, uint64_t candidateLength,
                                             int32_t* editKind, double* score) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // Only checks the pair: both texts are const here, and the outcome comes back through editKind
  // and score.
  return predictionCore_->corrections().checkCorrectionPair(typed, typedLength, candidate,
                                                            candidateLength, editKind, score);
}

EngineResult EngineCore::findAutoCorrection(const WideString* typed, const WideString* accepted,
                                            int8_t slot) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // Both strings are passed on by reference, so a null pointer has to be refused before it is
  // dereferenced.
  if (typed == nullptr || accepted == nullptr) return kResultBadArgument;
  // Teaches the correction part from the typed and accepted texts; nothing is looked up for the
  // caller. The slot is reinterpreted as unsigned, so -1 arrives as 255.
  return predictionCore_->corrections().learnCorrectionKind(*typed, *accepted,
                                                            static_cast<uint8_t>(slot));
}

EngineResult EngineCore::getAutoCorrectionText(const char16_t* text, uint64_t length,
                                               const char16_t** first, const char16_t** second) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // Both outputs are cleared before the call, so text the callee does not supply reads as null
  // instead of a pointer left from earlier. Without a prediction core the method has already
  // returned and the outputs keep their old values.
  if (first != nullptr) *first = nullptr;
  if (second != nullptr) *second = nullptr;
  return predictionCore_->corrections().correctionTextsFor(text, length, first, second);
}

EngineResult EngineCore::matchCase(char16_t* text) {
  if (predictionCore_ == nullptr) return missing(__LINE__);
  // The text is writable and goes without a length, so the callee has to find its end from the
  // text itself.
  return predictionCore_->mapTextCharacters(text);
}
