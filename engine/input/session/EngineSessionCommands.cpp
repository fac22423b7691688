// The dictionary, user-word, auto-text, package and navigation commands, forwarded to the core.
//
// Whatever can change which dictionary a word belongs to (removing user words, installing or
// removing packages, changing dictionary states) leaves no token with a WordId it may no longer
// have: the WordIds are cleared and the text context is reset.
#include "EngineStatus.h"
#include "input/session/EngineSession.h"

namespace {

constexpr EngineResult kResultReopened = 75;

// mapInstallResult records these codes through setEngineResult; a failure not listed here goes to
// setEngineError.
bool isInstallOutcome(EngineResult result) {
  return result == kResultNoPackages || result == 58 || result == 85 || result == 100 ||
         result == 103;
}

}  // namespace

// A WordId of 0 stands for no word. The context cursor is reset along with the tokens, so that
// later requests do not work from a context gathered under the old ids.
void EngineSession::clearWordIds() {
  if (inputList_ != nullptr) inputList_->setAllWordIds(0);
  resetContextCursor();
}

void EngineSession::clearWordId(WordId word) {
  if (inputList_ != nullptr) inputList_->replaceWordId(word, 0);
  resetContextCursor();
}

// Only the companion is required: null or empty, it is refused, while a word without data still
// goes to the core.
EngineResult EngineSession::storeWordPair(const WideString& word, const WideString& companion) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  if (companion.length() == 0 || companion.data() == nullptr) return kResultBadArgument;
  return engineCore_->setReplacementText(word.data() != nullptr ? word.data() : u"",
                                         companion.data());
}

EngineResult EngineSession::learnKeySubstitution(const char16_t* typed, uint64_t typedLength,
                                                 const char16_t* chosen, uint64_t chosenLength) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->learnKeySubstitution(typed, typedLength, chosen, chosenLength);
}

EngineResult EngineSession::addNaviSelection(uint32_t entryId, const char16_t* text) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->addNaviSelection(entryId, text);
}

EngineResult EngineSession::removeLastNaviCharacter() {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->removeLastNaviCharacter();
}

EngineResult EngineSession::clearNaviEntries() {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->clearNaviEntries();
}

EngineResult EngineSession::fillWordList(WordListRequest* request) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  if (request == nullptr || request->candidates == nullptr) return kResultBadArgument;
  return engineCore_->fillWordList(request);
}

// Null output pointers are reported as kResultMissingObject here, not as the kResultBadArgument
// that fillWordList returns for its argument.
EngineResult EngineSession::getDictionaryList(DictionaryListEntry** list, uint32_t* count) {
  if (engineCore_ == nullptr || list == nullptr || count == nullptr) return kResultMissingObject;
  return engineCore_->getDictionaryList(list, count);
}

EngineResult EngineSession::listUserWords(UserWordList* list) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->listUserWords(list);
}

EngineResult EngineSession::deleteUserWordById(WordId word) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  const EngineResult result = engineCore_->deleteUserWordById(word);
  // The id is known beforehand, so it is cleared from the tokens whatever the core returned.
  // deleteUserWord learns the id from the core and clears it only after success.
  clearWordId(word);
  return result;
}

// The core writes to a local, so word may be null. The local starts at 0, which is what the caller
// receives if the core sets no id.
EngineResult EngineSession::deleteUserWord(const char16_t* text, WordId* word) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  WordId deleted = 0;
  const EngineResult result = engineCore_->deleteUserWord(text, &deleted);
  if (word != nullptr) *word = deleted;
  if (result == kResultSuccess) clearWordId(deleted);
  return result;
}

// Unlike the deletions, adding a word clears no WordIds and leaves the context as it is.
EngineResult EngineSession::addUserWord(const char16_t* text, WordId* word) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->addUserWord(text, word);
}

EngineResult EngineSession::addUserWordChecked(const char16_t* text, WordId* word,
                                               uint32_t option) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->addUserWordChecked(text, word, option);
}

EngineResult EngineSession::learnWordPair(const char16_t* previous, const char16_t* next) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->learnWordPair(previous, next);
}

EngineResult EngineSession::getWordDetails(WordId word, WordDetails* details) {
  // An id of 0 succeeds even without a core and leaves details untouched, so a caller cannot take
  // success as proof that details was filled.
  if (word == 0) return kResultSuccess;
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->getWordDetails(word, details);
}

EngineResult EngineSession::findWordInActiveDictionaries(const char16_t* word, char16_t* shortText,
                                                         uint8_t* found) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->findWordInActiveDictionaries(word, shortText, found);
}

// The auto-text commands from here to countAutoTextUse only forward to the core; they touch
// neither the tokens' WordIds nor the context.
EngineResult EngineSession::addAutoText(const char16_t* shortcut, const char16_t* expansion) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->addAutoText(shortcut, expansion);
}

EngineResult EngineSession::removeAutoText(const char16_t* shortcut) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->removeAutoText(shortcut);
}

EngineResult EngineSession::getAutoText(const char16_t* shortcut, AutoTextResult** entry,
                                        uint32_t* value) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->getAutoText(shortcut, entry, value);
}

EngineResult EngineSession::clearAutoTexts() {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->clearAutoTexts();
}

EngineResult EngineSession::listAutoTexts(AutoTextListing* list) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->listAutoTexts(list);
}

EngineResult EngineSession::countAutoTextUse(const char16_t* shortcut, uint32_t increment) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->countAutoTextUse(shortcut, increment);
}

EngineResult EngineSession::removeUserWords(uint8_t selector) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  const EngineResult result = engineCore_->removeUserWords(selector);
  // The core does not say which words it removed, so every token loses its WordId, even after a
  // failed call.
  clearWordIds();
  return result;
}

// Requests no removal from the core: tokens carrying the id lose it, and the caller gets the
// result of unsupportedOperation.
EngineResult EngineSession::removeUserWordByIdUnsupported(WordId word) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  clearWordId(word);
  return engineCore_->unsupportedOperation();
}

EngineResult EngineSession::readPackageInfo(const char* path, uint32_t* recordValue,
                                            uint32_t* headerValue, void** recordData) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->readPackageInfo(path, recordValue, headerValue, recordData);
}

EngineResult EngineSession::installPackageFile(const char* folder, PackageHeaderInfo** list,
                                               uint32_t* count) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->installPackageFile(folder, list, count);
}

EngineResult EngineSession::getDictionaryFileList(DictionaryFileList* list) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->getDictionaryFileList(list);
}

// Freeing goes through the core as well, so a list from getDictionaryFileList has to be handed
// back while the session still has its core.
EngineResult EngineSession::freeDictionaryFileList(DictionaryFileList* list) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->freeDictionaryFileList(list);
}

EngineResult EngineSession::setIntentsValue(uint32_t value) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->setIntentsValue(value);
}

EngineResult EngineSession::setAutoTextEnabled(uint32_t value) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->setAutoTextEnabled(value);
}

EngineResult EngineSession::setInputTypeOption(uint32_t value) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  return engineCore_->setInputTypeOption(value);
}

// --- Installation and removal.

EngineResult EngineSession::mapInstallResult(EngineResult result, uint8_t reopened) {
  // A kResultReopened that comes straight from the core is passed on without being recorded as a
  // result or an error.
  if (result == kResultReopened) return result;
  // The reopened byte matters only on success: success with the byte at 1 becomes 75, while a
  // failure keeps its own code whatever the byte says.
  if (result == kResultSuccess) return reopened != 0 ? kResultReopened : kResultSuccess;
  if (isInstallOutcome(result)) {
    setEngineResult(result);
    return result;
  }
  setEngineError(result);
  return result;
}

namespace {

// The core's install operations after the path: the file adapter value, the request-reopen
// byte, the folders where they take them, and the byte the core sets when it reopened.
template <typename Run>
EngineResult runInstall(EngineCore* core, EngineSession& session, Run run) {
  if (core == nullptr) return kResultMissingObject;
  // reopen is preset to 1 as the request to the core. reopened starts at 0, so a core call that
  // leaves it alone counts as not reopened.
  uint8_t reopen = 1;
  uint8_t reopened = 0;
  const EngineResult result = run(&reopen, &reopened);
  const EngineResult mapped = EngineSession::mapInstallResult(result, reopened);
  // Not tied to success: a run that failed partway may also have changed the dictionaries, and a
  // kept WordId could then name the wrong word.
  session.clearWordIds();
  return mapped;
}

}  // namespace

// Capturing by reference works because runInstall calls the lambda before it returns. The upgrade
// and restore commands below take the same path, so a change to the result mapping or the WordId
// clearing in runInstall reaches them too.
EngineResult EngineSession::installData(const char* path) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    return engineCore_->installData(path, 0, reopen, reopened);
  });
}

EngineResult EngineSession::installDataWithOptions(const char* path, const CoreFolderSet* folders) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    return engineCore_->installDataWithOptions(path, 0, reopen, folders, reopened);
  });
}

EngineResult EngineSession::upgradeData(const char* path) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    return engineCore_->upgradeData(path, 0, reopen, reopened);
  });
}

EngineResult EngineSession::upgradeDataWithOptions(const char* path, const CoreFolderSet* folders) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    return engineCore_->upgradeDataWithOptions(path, 0, reopen, folders, reopened);
  });
}

EngineResult EngineSession::restoreData(const char* path) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    return engineCore_->restoreData(path, 0, reopen, reopened);
  });
}

EngineResult EngineSession::restoreDataWithOptions(const char* path, const CoreFolderSet* folders) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    return engineCore_->restoreDataWithOptions(path, 0, reopen, folders, reopened);
  });
}

// The lambda ignores the reopen byte, which this core call is not given; the reopened byte still
// reaches mapInstallResult.
EngineResult EngineSession::installDataRequest(const InstallRequest* request) {
  return runInstall(engineCore_, *this, [&](uint8_t*, uint8_t* reopened) {
    return engineCore_->installDataRequest(request, 0, 0, reopened);
  });
}

// This core call has no reopened output. The byte stays 0, so success maps to plain
// kResultSuccess, and 75 comes back only if the core returns it itself.
EngineResult EngineSession::removePackage(uint8_t id, uint16_t value) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    *reopened = 0;
    return engineCore_->removePackage(id, value, reopen);
  });
}

// As in removePackage, reopened stays 0. The core gets a fixed 1 where removePackage passes its
// value argument.
EngineResult EngineSession::removePackageWithFolder(uint8_t id, const CoreFolderSet* folders) {
  return runInstall(engineCore_, *this, [&](uint8_t* reopen, uint8_t* reopened) {
    *reopened = 0;
    return engineCore_->removePackageWithFolder(id, 1, reopen, folders);
  });
}

// --- Language and dictionary states, word links.

void EngineSession::onLanguageChanged() {
  // Flags the nearest token at or before the cursor that is not a space, as the point where the
  // language changed. expireLanguageRefresh later looks for this flag to end the refresh. The loop
  // stops at the first match, so one change flags one token.
  for (TokenNode* n = inputList_ != nullptr ? inputList_->current() : nullptr; n != nullptr;
       n = n->previous()) {
    if (n->kind() != kTokenSpace && n->token() != nullptr) {
      n->token()->setRefreshFlag(1);
      break;
    }
  }
  refreshPending_ = 1;
  resetContextCursor();
  // The lattice, the composition and the per-key data belong to the previous language, so outside
  // alphabetic mode unfinished input is dropped instead of carried over.
  if (compositionMode_ != kModeAlphabetic && engineCore_ != nullptr) {
    engineCore_->resetSentenceLattice();
    setCompositionState(kCompositionDrop);
    input_.keyAlternatives.clear();
    input_.keyAttributes.clear();
  }
}

EngineResult EngineSession::setDictionaryStates(const DictionaryListEntry* entries,
                                                uint32_t count) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  // Comes before the change and is not undone: if the core refuses the new states, the tokens
  // still stay without WordIds.
  clearWordIds();
  const uint8_t before = engineCore_->currentLanguageId();
  const EngineResult result = engineCore_->setDictionaryStates(entries, count);
  if (result != kResultSuccess) return result;
  const uint8_t after = engineCore_->currentLanguageId();
  // An id of 0 is not treated as a language: going from 5 to 7 calls onLanguageChanged, going from
  // 5 to 0 does not.
  if (after != 0 && after != before) onLanguageChanged();
  // Applied again after each successful change, even when the language stayed the same, and its
  // result is the one the caller gets.
  return engineCore_->setLanguageOption(languageOption_);
}

// Has the core build link files for the words at the offsets first and second. It borrows the
// list's cursor and the context's option for this, so both are saved before the work and put back
// after it. An empty text is refused, as it has no words to link.
EngineResult EngineSession::linkWords(uint64_t first, uint64_t second, uint32_t a, uint32_t b,
                                      SuggestionEntry** data) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  if (inputList_ == nullptr || context_ == nullptr || inputList_->isEmpty()) {
    return kResultNotInitialised;
  }
  const uint64_t cursor = inputList_->cursor();
  const uint32_t option = context_->option();
  TextPosition firstWord;
  TextPosition secondWord;
  // A lambda, so that each early return inside still reaches the restoring lines after the call.
  auto link = [&]() {
    EngineResult result = inputList_->moveCursorTo(second);
    if (result == kResultSuccess) result = context_->describeCurrentToken(&secondWord);
    if (result == kResultSuccess) result = inputList_->moveCursorTo(first);
    if (result == kResultSuccess) result = context_->describeCurrentToken(&firstWord);
    if (result != kResultSuccess) return result;
    TextPosition start;
    result = context_->findRangeStart(firstWord, RangeLimits{3, 3}, &start);
    if (result == kResultSuccess) result = changeAmbiguity(0x4);
    if (result != kResultSuccess) return result;
    context_->exchangeOption(1);
    result = context_->setRange(start, secondWord, firstWord, activeLanguageCode());
    // setRange has just given the context a new range, so both positions are read from it again;
    // the ones found earlier describe the state before it.
    if (result == kResultSuccess) result = context_->moveCursorTo(first, &firstWord);
    if (result == kResultSuccess) result = context_->moveCursorTo(second, &secondWord);
    if (result != kResultSuccess) return result;
    return engineCore_->buildLinkFiles(
        firstWord.node, static_cast<uint32_t>(firstWord.offsetInToken), secondWord.node,
        static_cast<uint32_t>(secondWord.offsetInToken), a, b, data);
  };
  const EngineResult result = link();
  // Reached on failure too, even if the option was never exchanged; then the saved value is simply
  // written back. The result of setCursorPosition is dropped so that the caller learns how the
  // linking went.
  context_->exchangeOption(option);
  setCursorPosition(cursor);
  return result;
}
