/*
 * Plays the engine core for a session from a CoreScript that the test owns, doing no language work
 * of its own. Most overrides build an operation name, pass it to record() and return the scripted
 * answer; a few answer without leaving a trace in the call list. Side effects sit on either side
 * of record(): what is set before it is visible to onCall and happens even on a scripted failure,
 * while what follows may depend on the answer. The factories at the end put the same script behind
 * each core they create.
 */
#include "support/RecordingCore.h"

#include <algorithm>

#include "EngineAllocation.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/ContextWordList.h"

namespace test {

// Finds the first occurrence only, so comparing two results gives the order in which the
// operations first ran. The name must be whole, arguments included.
int CoreScript::indexOf(const std::string& operation) const {
  const auto found = std::find(calls.begin(), calls.end(), operation);
  return found == calls.end() ? -1 : static_cast<int>(found - calls.begin());
}

// Matches whole names: "setOption 1" does not count a recorded "setOption 114".
int CoreScript::count(const std::string& operation) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), operation));
}

// The pointer is kept and written to until the destructor has run, so the script must outlive the
// core.
RecordingCore::RecordingCore(CoreScript* script) : script_(script) { ++script_->liveCores; }

RecordingCore::~RecordingCore() {
  // Goes straight into the list, not through record(), so onCall does not run for it.
  script_->calls.push_back("destroyed");
  --script_->liveCores;
}

EngineResult RecordingCore::record(const std::string& operation) {
  script_->calls.push_back(operation);
  if (script_->onCall) script_->onCall(operation);
  // Looked up after onCall, so the hook can still change the answer to the call in progress. Since
  // names carry arguments, "setOption 114" can be made to fail while other ids succeed.
  const auto found = script_->results.find(operation);
  return found != script_->results.end() ? found->second : kResultSuccess;
}

EngineResult RecordingCore::initialize(void*, const char* dataFolder, const EngineCreateSettings*) {
  // Set before the answer is known: a scripted failure still leaves the new folder in the script.
  // Null keeps the previous one.
  if (dataFolder != nullptr) script_->dataFolder = dataFolder;
  return record("initialize");
}

EngineResult RecordingCore::attachLocaleRegistry(LocaleRegistry*) {
  return record("attachLocaleRegistry");
}

EngineResult RecordingCore::loadKeyMap() { return record("loadKeyMap"); }

EngineResult RecordingCore::openUserData() { return record("openUserData"); }

EngineResult RecordingCore::saveProfile() { return record("saveProfile"); }

EngineResult RecordingCore::changeDataFolder(const char* folder) {
  const EngineResult result = record("changeDataFolder");
  // Unlike in initialize, the folder moves only on success, and onCall still sees the old one.
  if (result == kResultSuccess && folder != nullptr) script_->dataFolder = folder;
  return result;
}

EngineResult RecordingCore::openLanguageData(uint8_t*, uint32_t) {
  const EngineResult result = record("openLanguageData");
  // onCall runs before this, so it still finds the previous open state. The caller's output byte
  // is not written.
  if (result == kResultSuccess) script_->open = 1;
  return result;
}

EngineResult RecordingCore::unloadLanguageData() {
  // Cleared first and whatever the answer, so the core reads as closed inside onCall and after a
  // scripted failure too.
  script_->open = 0;
  return record("unloadLanguageData");
}

EngineResult RecordingCore::close() { return record("close"); }

EngineResult RecordingCore::saveUserData(uint8_t force) {
  return record("saveUserData " + std::to_string(force));
}

EngineResult RecordingCore::getOptions(CoreOptionRecord* record) {
  // The parameter hides the method of the same name, hence this->.
  const EngineResult result = this->record("getOptions");
  if (result == kResultSuccess && record != nullptr) *record = script_->options;
  return result;
}

EngineResult RecordingCore::setOptions(const CoreOptionRecord* record) {
  const EngineResult result = this->record("setOptions");
  if (record != nullptr) {
    // Noted for refused calls as well, whereas the stored options are replaced, as a whole, only
    // on success.
    script_->optionFlagsSet.push_back(record->flags);
    if (result == kResultSuccess) script_->options = *record;
  }
  return result;
}

EngineResult RecordingCore::getDataFolder(NarrowString* folder) {
  const EngineResult result = record("getDataFolder");
  if (result != kResultSuccess) return result;
  // A scripted failure has already returned; a null target or a failed assign is reported as out
  // of memory.
  return folder != nullptr && folder->assign(script_->dataFolder.c_str()) ? kResultSuccess
                                                                          : kResultOutOfMemory;
}

EngineResult RecordingCore::setRestoreSourceFolder(const char*) {
  return record("setRestoreSourceFolder");
}

EngineResult RecordingCore::deleteNaviFrequencyFiles(const char*) {
  return record("deleteNaviFrequencyFiles");
}

EngineResult RecordingCore::setInputMode(uint32_t mode) {
  return record("setInputMode " + std::to_string(mode));
}

EngineResult RecordingCore::setOption(uint32_t id, uint32_t, const void*) {
  return record("setOption " + std::to_string(id));
}

// The value buffer is left untouched, even on success.
EngineResult RecordingCore::getOption(uint32_t id, uint32_t, void*) {
  return record("getOption " + std::to_string(id));
}

EngineResult RecordingCore::setEnglishMix(uint32_t) { return record("setEnglishMix"); }

EngineResult RecordingCore::resetRequestState() { return record("resetRequestState"); }

EngineResult RecordingCore::cjkBridgeLookup(InputRecord*, uint64_t, uint32_t, uint16_t* mark) {
  record("cjkBridgeLookup");
  // The remaining marks decide the outcome, not the scripted result. With two marks, the first two
  // calls succeed in order and the third finds nothing, leaving mark unwritten.
  if (script_->toneMarks.empty()) return kResultNotFound;
  *mark = script_->toneMarks.front();
  script_->toneMarks.erase(script_->toneMarks.begin());
  return kResultSuccess;
}

EngineResult RecordingCore::buildKanaReading(InputRecord* input) {
  const EngineResult result = record("buildKanaReading");
  // Keeps one unit for the closing zero: a longer reading is cut to kInputBufferUnits - 1 units.
  // The reading is written even when the scripted answer is a failure.
  const size_t n = std::min(script_->kanaReading.size(), kInputBufferUnits - 1);
  std::copy_n(script_->kanaReading.data(), n, input->kanaReading);
  input->kanaReading[n] = 0;
  return result;
}

EngineResult RecordingCore::lookupWordIdFromText(WordId* word, const WideString*, uint8_t) {
  if (word != nullptr) *word = 0;
  return kResultNotFound;
}

namespace {

void appendTexts(const std::vector<std::u16string>& texts, SuggestionEntryList* list) {
  for (const std::u16string& text : texts) {
    list->push_back(new SuggestionEntry(1, text.data(), text.size(), 0));
  }
}

// Copies the text, so the script can be read after the nodes are gone. A null node gives kind 0,
// and a node without a token keeps its kind with no text.
std::pair<uint8_t, std::u16string> kindAndText(const TokenNode* node) {
  if (node == nullptr) return {0, u""};
  const Token* token = node->token();
  return {node->kind(), token != nullptr ? std::u16string(token->textData(), token->textLength())
                                         : std::u16string()};
}

// Stores the newest first: for a chain A, B, C, D given at D, the list becomes D, C, B. A null
// node leaves it empty.
void noteNodes(TokenNode* node, CoreScript* script) {
  script->givenNodes.clear();
  for (int i = 0; i < 3 && node != nullptr; ++i, node = node->previous()) {
    script->givenNodes.push_back(kindAndText(node));
  }
}

}  // namespace

EngineResult RecordingCore::buildCandidates(InputRecord*, TokenNode**, uint32_t,
                                            CandidateRequest* request) {
  // Noted before record() so that onCall can read them; a null request leaves the values of the
  // call before.
  if (request != nullptr) {
    script_->givenMode = request->headWord;
    script_->givenWanted = request->wantedCount;
    script_->givenFlags = request->flags;
  }
  const EngineResult result = record("buildCandidates");
  if (result != kResultSuccess || request == nullptr || request->candidates == nullptr) {
    return result;
  }
  appendTexts(script_->candidateTexts, request->candidates);
  return result;
}

EngineResult RecordingCore::buildSuggestions(TokenNode* node, CandidateRequest* request) {
  noteNodes(node, script_);
  // Reset to 0 for a null request, so no count from an earlier call lingers.
  script_->givenWordCount = request != nullptr ? request->phraseWordCount : 0;
  const EngineResult result = record("buildSuggestions");
  if (result == kResultSuccess && request != nullptr && request->candidates != nullptr) {
    appendTexts(script_->candidateTexts, request->candidates);
  }
  return result;
}

EngineResult RecordingCore::buildWordSuggestions(TokenNode* node, uint32_t position,
                                                 KeySuggestionRequest* request) {
  noteNodes(node, script_);
  script_->givenPosition = position;
  const EngineResult result = record("buildWordSuggestions");
  if (result == kResultSuccess && request != nullptr && request->candidates != nullptr) {
    appendTexts(script_->candidateTexts, request->candidates);
  }
  return result;
}

EngineResult RecordingCore::completeInSecondaryLanguage(const uint16_t*, uint16_t count, TokenNode*,
                                                        CandidateRequest*) {
  return record("completeInSecondaryLanguage " + std::to_string(count));
}

EngineResult RecordingCore::restrictDictionaries(const CandidateRequest* request) {
  // Needs both the flag and at least one id. Otherwise it returns before record(), and the call
  // list shows nothing.
  if (request == nullptr || (request->flags & kRequestRestrictDictionaries) == 0 ||
      request->restrictIdCount == 0) {
    return kResultNotFound;
  }
  return record("restrictDictionaries");
}

EngineResult RecordingCore::enableAllDictionaries() { return record("enableAllDictionaries"); }

EngineResult RecordingCore::selectCasingForWord(uint8_t, WordId) {
  return record("selectCasingForWord");
}

EngineResult RecordingCore::learnCommittedWord(TokenNode* node) {
  // Grows on each call, even one scripted to fail; a null node counts as kTokenCleared.
  script_->learnedKinds.push_back(node != nullptr ? node->kind() : kTokenCleared);
  return record("learnCommittedWord");
}

EngineResult RecordingCore::getWordSource(WordId word, DictionaryInterface** source) {
  // Kept in a list of its own: the call list gets no entry for this operation.
  script_->wordSourcesAsked.push_back(word);
  if (source != nullptr) *source = nullptr;
  return kResultNotFound;
}

EngineResult RecordingCore::setCjkInputOption(uint32_t value) {
  return record("setCjkInputOption " + std::to_string(value));
}

EngineResult RecordingCore::collectContextWords(TokenNode* node, ContextWordList* words,
                                                uint8_t force) {
  if (node != nullptr && node->token() != nullptr && words != nullptr) {
    // Added before the answer is looked up, so the text reaches the list on a scripted failure
    // too.
    words->words.push_back(node->token()->text());
  }
  return record("collectContextWords " + std::to_string(force));
}

EngineResult RecordingCore::learnForIntentsA(TokenNode*) { return record("learnForIntentsA"); }

EngineResult RecordingCore::learnForIntentsB(TokenNode* node, uint8_t option) {
  script_->intentsNode = kindAndText(node);
  return record("learnForIntentsB " + std::to_string(option));
}

EngineResult RecordingCore::learnForIntentsC(TokenNode* node, void* argument) {
  script_->intentsNode = kindAndText(node);
  // The untyped argument must point to a double; it is written whatever the scripted answer.
  if (argument != nullptr) *static_cast<double*>(argument) = 0.5;
  return record("learnForIntentsC");
}

EngineResult RecordingCore::loadIntentsWithOptions(const char*, const char*, const char*,
                                                   uint8_t compiledOnly) {
  return record("loadIntentsWithOptions " + std::to_string(compiledOnly));
}

EngineResult RecordingCore::matchCase(char16_t*) { return record("matchCase"); }

EngineResult RecordingCore::learnCjkWord(const char16_t*, uint64_t, const uint8_t*, const char16_t*,
                                         int32_t* known) {
  if (known != nullptr) *known = 0;
  return record("learnCjkWord");
}

EngineResult RecordingCore::addCjkUserWord(const char16_t*, const char16_t*,
                                           const uint8_t* keyLengths) {
  // The key lengths are read as a C string, so they must end in a zero byte. Bytes 0x32 0x33 0
  // give "addCjkUserWord 23".
  return record(keyLengths != nullptr
                    ? "addCjkUserWord " + std::string(reinterpret_cast<const char*>(keyLengths))
                    : std::string("addCjkUserWord"));
}

EngineResult RecordingCore::convertReadingToSentence(const char16_t*, uint64_t count, char16_t*,
                                                     uint64_t) {
  return record("convertReadingToSentence " + std::to_string(count));
}

EngineResult RecordingCore::phraseUse(uint32_t index, uint8_t userFlag, uint32_t count) {
  // Index 7, flag 1 and count 3 are recorded as "phraseUse 7 1 3".
  return record("phraseUse " + std::to_string(index) + " " + std::to_string(userFlag) + " " +
                std::to_string(count));
}

EngineResult RecordingCore::findContextLanguage(TokenNode*, uint8_t* languageId) {
  *languageId = 0;
  // Not recorded and not scriptable; languageId must not be null.
  return kResultFalse;
}

EngineResult RecordingCore::loadNaviDatabase(const char*, char**, uint16_t*) {
  return record("loadNaviDatabase");
}

EngineResult RecordingCore::setNaviState(uint8_t) { return record("setNaviState"); }

namespace {

EngineCore* createRecordingCore(void* context) {
  // The context is the script pointer that recordingFactories stored, so the types must stay in
  // step.
  auto* script = static_cast<CoreScript*>(context);
  if (script->failCreate) return nullptr;
  return createEngineObject<RecordingCore>(script);
}

ZOMStatus createLock(ZOMCritSection** section) { return ZOMCritSection_Create(section, nullptr); }

// Makes the lock fail without calling the system layer, and leaves the caller a null section.
ZOMStatus refuseLock(ZOMCritSection** section) {
  *section = nullptr;
  return 0xC00C000A;
}

}  // namespace

// The script travels as the factories' context and must outlive the sessions using them. Cores
// made from one script share its call list, so their operations interleave there.
SessionFactories recordingFactories(CoreScript* script, bool failLock) {
  return {createRecordingCore, script, failLock ? refuseLock : createLock};
}

}  // namespace test
