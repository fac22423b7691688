/*
 * Stands in for the engine's session and core so that tests can see which operations are asked for
 * and choose the answers. Recorded operations go through one helper that logs the name, runs the
 * test's hook and looks up the result; the session and its core share a single script, where most
 * of their state lives. Input and composition calls are passed to the script's input session or to
 * an idle one. Sessions reach an engine through a service table installed for a limited time, or
 * are made directly for one component. The rest prepares a data folder and creation options, whose
 * text pointers become valid only when the options are fetched.
 */
#include "support/ScriptedSession.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/base/EngineAllocation.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/command/LanguageFileWriter.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "support/IdleSession.h"
#include "engine/input/TokenNode.h"

namespace test {
namespace {

// The service table's functions carry no context argument, so they find the script here. It must
// be set whenever one of them runs. Sessions keep their own script pointer and don't read this
// one.
EngineScript* gScript = nullptr;

// Both names are joined to the data folder by plain concatenation, so the folder string must bring
// its own trailing separator: "/tmp/d/" gives "/tmp/d/ScriptedUser.txt", but "/tmp/d" gives
// "/tmp/dScriptedUser.txt".
constexpr const char* kUserFile = "ScriptedUser.txt";
constexpr const char* kProfileFile = "ScriptedProfile.txt";

// The whole string is the key, arguments included. A result scripted for "session.setOption"
// doesn't apply to "session.setOption 12".
EngineResult record(EngineScript* script, const std::string& operation) {
  script->calls.push_back(operation);
  if (script->onCall) script->onCall(operation);
  // Looked up only after the hook, so onCall can still script or change the answer to the very
  // call it is told about.
  const auto scripted = script->results.find(operation);
  return scripted != script->results.end() ? scripted->second : kResultSuccess;
}

// Keeps the low byte of each UTF-16 unit, so ASCII survives but other text changes: U+3042 comes
// out as 0x42, "B". Operation names with such tokens have to be expected in that form.
std::string narrowed(const char16_t* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) out += static_cast<char>(text[i]);
  return out;
}

// Records the operation; on success *result is a new entry with the script's linked text.
EngineResult linked(EngineScript* script, const std::string& operation, SuggestionEntry** result) {
  *result = nullptr;
  const EngineResult answer = record(script, operation);
  // Success with a null linkedText leaves *result null, so a success answer alone doesn't promise
  // an entry. The text is read after recording, so onCall may still replace it.
  if (answer == kResultSuccess && script->linkedText != nullptr) {
    const std::u16string text = script->linkedText;
    *result = new SuggestionEntry(4, text.data(), text.size(), 0);
  }
  return answer;
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so a read
// that follows finds the text flushed.
void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// An engine core that was never initialised, whose operations the framework calls are scripted.
class ScriptedCore final : public EngineCore {
 public:
  ScriptedCore(EngineScript* script, std::string dataFolder)
      : script_(script), dataFolder_(std::move(dataFolder)) {}

  EngineResult loadKeyMap() override { return record(script_, "core.loadKeyMap"); }
  EngineResult getIntents(IntentResultList* list, uint32_t, uint8_t, uint8_t, uint8_t,
                          uint8_t) override {
    // Filled before recording and whatever the scripted result is: a failing answer still delivers
    // the intents, and a change made by onCall shows only in the next call.
    if (list != nullptr) list->results = script_->intents;
    return record(script_, "core.getIntents");
  }
  EngineResult resetIntents() override { return record(script_, "core.resetIntents"); }
  EngineResult buildLinkFiles(TokenNode* first, uint32_t firstOffset, TokenNode* last,
                              uint32_t lastOffset, uint32_t direction, uint32_t value,
                              SuggestionEntry** result) override {
    // Joins the token texts from first to last, both included, with no separator. Tokens "new" and
    // "york" with offsets 0 and 4, direction 1 and value 2 are recorded as "core.buildLinkFiles
    // newyork 0 4 1 2". A null first leaves the words empty, which puts two spaces in a row in the
    // name.
    std::string words;
    for (TokenNode* node = first; node != nullptr; node = node->next()) {
      words += narrowed(node->token()->textData(), node->token()->textLength());
      // Tested after the text is added, so last is included and a single node given as both ends
      // counts once. If last isn't in the chain, the walk ends at the chain's end.
      if (node == last) break;
    }
    return linked(script_,
                  "core.buildLinkFiles " + words + " " + std::to_string(firstOffset) + " " +
                      std::to_string(lastOffset) + " " + std::to_string(direction) + " " +
                      std::to_string(value),
                  result);
  }
  EngineResult openUserData() override { return record(script_, "core.openUserData"); }
  EngineResult saveUserDictionary() override { return record(script_, "core.saveUserDictionary"); }
  EngineResult saveProfile() override {
    const EngineResult result = record(script_, "core.saveProfile");
    // A scripted failure leaves the disk untouched, so a test can tell a refused save from a
    // completed one by the file.
    if (result == kResultSuccess) writeProfile();
    return result;
  }
  EngineResult getOptions(CoreOptionRecord* options) override {
    const EngineResult result = record(script_, "core.getOptions");
    // On failure *options keeps what the caller had in it. Only the flags come from the script;
    // the other three fields are zero.
    if (result == kResultSuccess) *options = CoreOptionRecord{script_->coreOptionFlags, 0, 0, 0};
    return result;
  }
  EngineResult setOptions(const CoreOptionRecord* options) override {
    const EngineResult result = record(script_, "core.setOptions");
    // Keeps bits 4 to 8 and drops the rest: flags of 0x7F are stored as 0x70. The store follows
    // recording, so onCall still sees the old flags, and a failure keeps them.
    if (result == kResultSuccess) script_->coreOptionFlags = options->flags & 0x1F0;
    return result;
  }
  EngineResult getModeByte(uint8_t* value) override {
    const EngineResult result = record(script_, "core.getModeByte");
    *value = script_->modeByte;
    return result;
  }
  // Unlike setOptions, the value is stored first and stays even when the scripted result is a
  // failure; onCall already sees the new byte.
  EngineResult setModeByte(uint8_t value) override {
    script_->modeByte = value;
    return record(script_, "core.setModeByte");
  }

  EngineResult clearWordLists() override { return record(script_, "core.clearWordLists"); }
  // No file is copied. The folder becomes part of the recorded name, so it must not be null, and a
  // scripted result has to name the same folder.
  EngineResult copyUserFilesTo(const char* folder) override {
    return record(script_, std::string("core.copyUserFilesTo ") + folder);
  }
  EngineResult copyUserFilesFrom(const char* folder) override {
    return record(script_, std::string("core.copyUserFilesFrom ") + folder);
  }
  EngineResult addNaviSelection(uint32_t, const char16_t*) override {
    return record(script_, "core.addNaviSelection");
  }
  EngineResult removeLastNaviCharacter() override {
    return record(script_, "core.removeLastNaviCharacter");
  }
  EngineResult clearNaviEntries() override { return record(script_, "core.clearNaviEntries"); }
  // Leaves no entry in the call list, unlike the session's operation of the same name, so a test
  // can't wait for it or make it fail.
  EngineResult getDataFolder(NarrowString* folder) override {
    folder->assign(dataFolder_.c_str());
    return kResultSuccess;
  }
  // Both accessors return the same table, so states changed through one are seen through the
  // other.
  DictionaryStateTable* dictionaryStateTable() override { return &script_->stateTable; }
  DictionaryStateTable* dictionaryStateTable2() override { return &script_->stateTable; }
  EngineResult applyDictionaryStates() override {
    return record(script_, "core.applyDictionaryStates");
  }
  // The word id is written before recording, so it is delivered on failure too, and an onCall that
  // changes it affects only later calls.
  EngineResult lookupWordForLanguage(WordId* word, const WideString*, uint32_t mode) override {
    *word = script_->wordId;
    return record(script_, "core.lookupWordForLanguage " + std::to_string(mode));
  }

  // Doesn't record anything. The session calls it directly during shutdown, so a profile written
  // there appears on disk without a "core.saveProfile" entry.
  void writeProfile() { writeText(dataFolder_ + kProfileFile, "profile"); }

 private:
  // Not owned. The script must outlive the core and the session, whose destructor still updates
  // liveSessions.
  EngineScript* script_;
  std::string dataFolder_;
};

class ScriptedSession final : public SessionOperations {
 public:
  ScriptedSession(EngineScript* script, const std::string& dataFolder)
      : script_(script), dataFolder_(dataFolder), core_(script, dataFolder) {
    // Paired with the decrement in the destructor, so a count above zero after an engine is gone
    // reveals a session that was never destroyed.
    ++script_->liveSessions;
  }
  ~ScriptedSession() override { --script_->liveSessions; }

  EngineResult status() override {
    const EngineResult result = record(script_, "session.status");
    // Follows the latest status call: a failure after an earlier success clears it again, and
    // shutdownCore then writes no profile.
    initialised_ = result == kResultSuccess;
    return result;
  }
  EngineInterface* core() override { return &core_; }
  EngineResult setDataFolder(const char*) override {
    return record(script_, "session.setDataFolder");
  }
  EngineResult openDictionaries() override {
    const EngineResult result = record(script_, "session.openDictionaries");
    // The file is read after recording, so onCall can create or remove it first, and it is read
    // even when the scripted result is a failure.
    std::ifstream file(dataFolder_ + kUserFile, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    // A file that can't be opened and an empty one both give an empty text, which also replaces
    // whatever an earlier open had loaded.
    script_->loadedUserText = file ? text.str() : "";
    return result;
  }
  EngineResult saveUserData() override {
    const EngineResult result = record(script_, "session.saveUserData");
    if (result == kResultSuccess) writeText(dataFolder_ + kUserFile, script_->userText);
    return result;
  }
  // The profile is written before the call is recorded, so it is already on disk when onCall runs,
  // and a scripted failure doesn't prevent it.
  EngineResult shutdownCore() override {
    // An initialised core told to save its profile on exit does so when it closes.
    if (initialised_ && (script_->coreOptionFlags & kCoreOptionSaveProfile) != 0)
      core_.writeProfile();
    return record(script_, "session.shutdownCore");
  }
  bool resetUserDataOnShutdown() override {
    // The scripted result is dropped here, since the answer is a bool taken from resetUserData.
    // Scripting a result for this name has no effect.
    record(script_, "session.resetUserDataOnShutdown");
    return script_->resetUserData;
  }
  EngineResult getDataFolder(NarrowString* folder) override {
    folder->assign(dataFolder_.c_str());
    return record(script_, "session.getDataFolder");
  }
  EngineResult getRestoreSourceFolder(NarrowString* folder) override {
    folder->assign(script_->restoreFolder.c_str());
    return record(script_, "session.getRestoreSourceFolder");
  }
  EngineResult setRestoreSourceFolder(const char* path) override {
    // Kept even when the scripted result is a failure, and handed back by getRestoreSourceFolder.
    // The path must not be null, because a string is assigned from it.
    script_->restoreFolder = path;
    return record(script_, "session.setRestoreSourceFolder");
  }
  EngineResult deleteNaviFrequencyFiles(const char*) override {
    return record(script_, "session.deleteNaviFrequencyFiles");
  }
  void resetInputSequence() override { record(script_, "session.resetInputSequence"); }
  // Only the id is recorded; size and value are dropped. The option isn't passed to the input
  // session either, although getOption reads from there, so a value set here can't be read back
  // through it.
  EngineResult setOption(uint32_t id, uint32_t, const void*) override {
    return record(script_, "session.setOption " + std::to_string(id));
  }
  EngineResult dumpDebugState(uint32_t kind) override {
    return record(script_, "session.dumpDebugState " + std::to_string(kind));
  }
  // The input side is the script's input session when it has one, else a session without one.
  EngineResult getInputState(InputStateRecord* record) override {
    // The parameter hides the recording function of the same name. Calls that are merely
    // forwarded, like this one, leave no entry in script.calls and take no scripted result; the
    // input session alone decides the answer.
    return in().getInputState(record);
  }
  EngineResult getCurrentNode(TokenNode** out) const override { return in().getCurrentNode(out); }
  EngineResult currentLanguageId(uint8_t* out) override { return in().currentLanguageId(out); }
  uint32_t compositionMode() const override { return in().compositionMode(); }
  int32_t getCompositionState() const override { return in().getCompositionState(); }
  bool hasCommits() const override { return in().hasCommits(); }
  uint64_t segmentCount() const override { return in().segmentCount(); }
  EngineResult getTextLength(uint64_t* out) const override { return in().getTextLength(out); }
  EngineResult getCursorPosition(uint64_t* out) const override {
    return in().getCursorPosition(out);
  }
  EngineResult getCompositionCursor(uint64_t* out) const override {
    return in().getCompositionCursor(out);
  }
  EngineResult getCompositionLength(uint64_t* out) const override {
    return in().getCompositionLength(out);
  }
  EngineResult emojiTokenLength(uint64_t* out) const override { return in().emojiTokenLength(out); }
  EngineResult getInputText(WideString* out) const override { return in().getInputText(out); }
  EngineResult getTextUpToCursor(WideString* out) const override {
    return in().getTextUpToCursor(out);
  }
  EngineResult getSpelling(char16_t* keys, size_t keyCapacity, char16_t* composition,
                           size_t compositionCapacity, uint64_t* length, uint64_t* start) override {
    return in().getSpelling(keys, keyCapacity, composition, compositionCapacity, length, start);
  }
  TextContext* textContext() const override { return in().textContext(); }
  EngineResult getOption(uint32_t id, uint32_t size, void* value) override {
    return in().getOption(id, size, value);
  }
  void setCrLfMode(uint8_t flag) override { in().setCrLfMode(flag); }
  EngineResult setCjkInputOption(uint32_t value) override { return in().setCjkInputOption(value); }
  EngineResult setEnglishMix(uint32_t value) override { return in().setEnglishMix(value); }
  EngineResult setLanguageOption(uint32_t value) override { return in().setLanguageOption(value); }
  EngineResult setVietnameseMode(uint32_t mode) override { return in().setVietnameseMode(mode); }
  void setWordLanguageOverride(uint32_t value) override { in().setWordLanguageOverride(value); }
  EngineResult processKey(KeyEvent* key, int32_t kind, KeyInputResult* result) override {
    return in().processKey(key, kind, result);
  }
  EngineResult insertText(const TextInsertion* request) override {
    return in().insertText(request);
  }
  EngineResult setContextText(const char16_t* text, uint8_t learn, uint8_t option) override {
    return in().setContextText(text, learn, option);
  }
  EngineResult replaceText(const WideString& text, uint64_t position, uint32_t mark) override {
    return in().replaceText(text, position, mark);
  }
  EngineResult deleteAround(uint64_t before, uint64_t after, uint8_t learnPairs) override {
    return in().deleteAround(before, after, learnPairs);
  }
  EngineResult deleteAroundCursor(uint64_t before, uint64_t after) override {
    return in().deleteAroundCursor(before, after);
  }
  EngineResult setCursorPosition(uint64_t position) override {
    return in().setCursorPosition(position);
  }
  EngineResult finishWordAfterMove(const uint32_t* keyFlags) override {
    return in().finishWordAfterMove(keyFlags);
  }
  EngineResult setCompositionCursor(uint64_t position) override {
    return in().setCompositionCursor(position);
  }
  EngineResult applyAttributeMasks(size_t index, size_t count, const uint8_t* setMasks,
                                   const uint8_t* clearMasks) override {
    return in().applyAttributeMasks(index, count, setMasks, clearMasks);
  }
  EngineResult matchCase(char16_t* text) override { return in().matchCase(text); }
  EngineResult setCompositionState(int32_t state) override {
    return in().setCompositionState(state);
  }
  EngineResult finishCurrentWord(uint32_t how) override { return in().finishCurrentWord(how); }
  EngineResult endIfEmpty() override { return in().endIfEmpty(); }
  void resetCandidateState() override { in().resetCandidateState(); }
  void clearSegments() override { in().clearSegments(); }
  void clearJamoCount() override { in().clearJamoCount(); }
  const std::map<char16_t, char16_t>& kanaVariantsTable() const override {
    return in().kanaVariantsTable();
  }
  char16_t keyBeforeCursor() const override { return in().keyBeforeCursor(); }
  char16_t replaceKeyBeforeCursor(uint64_t* index, char16_t character) override {
    return in().replaceKeyBeforeCursor(index, character);
  }
  EngineResult loadNaviDatabase(const char* folder, char** headerText, uint16_t* length) override {
    return in().loadNaviDatabase(folder, headerText, length);
  }
  EngineResult setNaviState(uint8_t state) override { return in().setNaviState(state); }
  // So is the key input list's and the commit's share of the candidate side.
  bool isWordLanguageAOrI(const TokenNode* node) override { return in().isWordLanguageAOrI(node); }
  bool punctuationSpacing(char16_t character, char16_t* text, size_t capacity,
                          uint8_t* spaceBefore) override {
    return in().punctuationSpacing(character, text, capacity, spaceBefore);
  }
  EngineResult prepareCandidateCommit(KeyInputResult* selection) override {
    return in().prepareCandidateCommit(selection);
  }
  EngineResult commitCandidate(KeyInputResult* selection) override {
    return in().commitCandidate(selection);
  }
  // Recorded rather than forwarded, unlike the two commit operations above. The request is left as
  // it came, so no candidates are produced.
  EngineResult buildDefaultCandidates(CandidateRequest*) override {
    return record(script_, "session.buildDefaultCandidates");
  }
  EngineResult linkWords(uint64_t first, uint64_t second, uint32_t direction, uint32_t value,
                         SuggestionEntry** result) override {
    return linked(script_,
                  "session.linkWords " + std::to_string(first) + " " + std::to_string(second) +
                      " " + std::to_string(direction) + " " + std::to_string(value),
                  result);
  }
  bool isOpen() override { return script_->dictionariesOpen; }
  EngineResult getDictionaryList(DictionaryListRecord** list, uint32_t* count) override {
    const auto& dictionaries = script_->dictionaries;
    *list = nullptr;
    *count = 0;
    // No dictionaries is a success with a null list and a count of zero, so callers must not take
    // the null list for an error.
    if (dictionaries.empty()) return kResultSuccess;
    DictionaryListRecord* records = newDictionaryListRecords(dictionaries.size());
    if (records == nullptr) return kResultOutOfMemory;
    for (size_t i = 0; i < dictionaries.size(); ++i) {
      const std::string& name = dictionaries[i].name;
      // The extra zeroed element serves as the terminator, since memcpy copies only the
      // characters. These are C allocations, so they have to be released with free rather than
      // delete.
      records[i].name = static_cast<char*>(std::calloc(name.size() + 1, 1));
      std::memcpy(records[i].name, name.data(), name.size());
      records[i].displayName = static_cast<char16_t*>(std::calloc(name.size() + 1, 2));
      // Widens one char at a time, which is exact for ASCII names only.
      for (size_t k = 0; k < name.size(); ++k) records[i].displayName[k] = name[k];
      records[i].dictionaryId = dictionaries[i].id;
      records[i].dataVersion = dictionaries[i].information;
      // The one-based position in the engine's order: the first record gets 1, the third gets 3.
      records[i].extraValue2 = i + 1;
    }
    *list = records;
    *count = static_cast<uint32_t>(dictionaries.size());
    return kResultSuccess;
  }
  EngineResult setDictionaryStates(const DictionaryListRecord* list, uint32_t count) override {
    // Rebuilt apart from the script's list, which the inner loop is still reading. With installed
    // ids 3, 5, 7 and a given list of 7, 3, the result is 7, 3: an id left out is dropped, and an
    // unknown one is skipped. A count of zero empties the list.
    std::vector<ScriptedDictionary> ordered;
    for (uint32_t i = 0; i < count; ++i) {
      for (const ScriptedDictionary& d : script_->dictionaries) {
        if (d.id == list[i].dictionaryId) ordered.push_back(d);
      }
    }
    // Takes effect before recording, so onCall sees the new order and a scripted failure doesn't
    // undo it.
    script_->dictionaries = ordered;
    return record(script_, "session.setDictionaryStates");
  }
  EngineResult setInputMode(uint32_t mode) override {
    const EngineResult result = record(script_, "session.setInputMode " + std::to_string(mode));
    // The one operation that is both recorded and passed on. A scripted failure stops it before
    // the input session, and with no input session the scripted result is the answer. Otherwise
    // the input session's own result is returned.
    if (result != kResultSuccess || script_->input == nullptr) return result;
    return script_->input->setInputMode(mode);
  }
  void onLanguageChanged() override { record(script_, "session.onLanguageChanged"); }
  EngineResult buildDataPath(NarrowString* out, const char* name) override {
    out->assign((dataFolder_ + name).c_str());
    return kResultSuccess;
  }
  uint32_t getFlags() override {
    record(script_, "session.getFlags");
    return script_->sessionFlags;
  }
  void setFlags(uint32_t set, uint32_t clear) override {
    // Clearing comes last and wins for a bit in both masks: flags 0x1 with set 0x6 and clear 0x2
    // become 0x5.
    script_->sessionFlags = (script_->sessionFlags | set) & ~clear;
    record(script_, "session.setFlags");
  }
  EngineResult listAutoTexts(AutoTextListing* list) override {
    list->entries = script_->autoTexts;
    return record(script_, "session.listAutoTexts");
  }

 private:
  // Chosen anew for each call, so a test may attach or remove the input session while this session
  // lives. The idle session is mutable because const operations also need a non-const reference.
  SessionOperations& in() const { return script_->input != nullptr ? *script_->input : noInput_; }

  EngineScript* script_;
  std::string dataFolder_;
  ScriptedCore core_;
  bool initialised_ = false;
  mutable IdleSession noInput_;
};

SessionOperations* createScriptedSession(const char* dataFolder, const EngineCreateSettings*) {
  gScript->dataFolder = dataFolder;
  // Recorded before failCreate is tested, so a failed attempt is logged too and onCall can still
  // decide it. The scripted result is ignored; failCreate is the way to make creation fail.
  record(gScript, "services.create");
  if (gScript->failCreate) return nullptr;
  return new (kEngineAlloc) ScriptedSession(gScript, dataFolder);
}

// Neither this nor the delete function below touches the disk or records its paths. Files written
// by earlier saves stay where they are unless onCall changes them.
EngineResult restoreScriptedUserData(const char*, const char*) {
  return record(gScript, "services.restoreUserDataFolders");
}

EngineResult deleteScriptedUserFiles(const char*) {
  return record(gScript, "services.deleteUserDataFiles");
}

// The order must match the fields of SessionServices. It has static storage because its address is
// handed to setSessionServices.
constexpr SessionServices kScriptedServices = {createScriptedSession, restoreScriptedUserData,
                                               deleteScriptedUserFiles};

}  // namespace

// Compares whole names, arguments included: after "session.setInputMode 2", a search for
// "session.setInputMode" gives -1. Comparing two indexes checks order, but only between first
// occurrences.
int EngineScript::indexOf(const std::string& operation) const {
  const auto found = std::find(calls.begin(), calls.end(), operation);
  return found != calls.end() ? static_cast<int>(found - calls.begin()) : -1;
}

ScriptedSessionServices::ScriptedSessionServices(EngineScript* script) {
  // Set before the services are installed, so the factory can't run without a script. There is a
  // single global, so keep one instance alive at a time: a second takes over the script, and
  // destroying either clears it.
  gScript = script;
  setSessionServices(&kScriptedServices);
}

ScriptedSessionServices::~ScriptedSessionServices() {
  // Withdrawn before the script pointer is cleared, the reverse of the constructor.
  setSessionServices(nullptr);
  gScript = nullptr;
}

// Works without installed services. It bypasses the factory, so "services.create" isn't recorded,
// failCreate isn't consulted and script.dataFolder stays unset.
std::unique_ptr<SessionOperations> makeScriptedSession(EngineScript* script,
                                                       const std::string& dataFolder) {
  return std::make_unique<ScriptedSession>(script, dataFolder);
}

void prepareEngineDataFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  // Overwriting lets the same folder be prepared again. A missing source file throws instead of
  // leaving a half-made folder unnoticed.
  std::filesystem::copy_file(IME_UNICODE_DATA_FILE, folder / "ZOMUnicodeData.bin",
                             std::filesystem::copy_options::overwrite_existing);
  const LanguageFileRecord language = {65, u"en-US", "en-US-x-dict-general", "Latn"};
  // The size is asked for first, so the buffer fits the record exactly before the writer fills it.
  std::vector<uint8_t> image(languageFileSize(&language, 1));
  writeLanguageFile(&language, 1, image.data(), image.size());
  std::ofstream(folder / "language.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
}

EngineOptions& EngineOptions::add(uint64_t key, uint64_t value, uint32_t tag) {
  entries_.push_back({ZOMEngineOption{tag, 0, key, value}, -1});
  return *this;
}

EngineOptions& EngineOptions::add(uint64_t key, const std::string& text, uint32_t tag) {
  texts_.push_back(text);
  // Stores an index, 0 for the first text, rather than a pointer: adding more texts can move the
  // strings, and a copied object has its own.
  entries_.push_back({ZOMEngineOption{tag, 0, key, 0}, static_cast<int>(texts_.size()) - 1});
  return *this;
}

// Rebuilds the items on each call. The result points into this object, so call it again after
// adding options, and keep the object alive and unmoved while the result is in use.
const ZOMEngineOptions* EngineOptions::get() {
  items_.clear();
  for (const auto& [item, text] : entries_) {
    items_.push_back(item);
    if (text >= 0) items_.back().value = reinterpret_cast<uintptr_t>(texts_[text].c_str());
  }
  // The item pointer is taken after the loop, because growing the vector can move its storage.
  options_ = ZOMEngineOptions{items_.data(), items_.size()};
  return &options_;
}

// Returned without calling get(), whose pointers would refer to this local object; the caller
// calls it on the object it keeps.
EngineOptions engineOptionsFor(const std::filesystem::path& dataFolder, bool serialized) {
  EngineOptions options;
  options.add(kEngineOptionSerialized, serialized ? 1 : 0);
  options.add(kEngineOptionDataFolder, dataFolder.string());
  return options;
}

}  // namespace test
