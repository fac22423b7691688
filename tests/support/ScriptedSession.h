// A scripted engine session and core behind the framework's session factory, for tests of the
// engine's entry points, dispatcher and framework (and the dispatch benchmark). The core is an
// engine core that is never initialised, with the operations the framework calls scripted.
//
// Installing ScriptedSessionServices makes every engine created from then on get a ScriptedSession
// that answers from the EngineScript: each operation returns script.results[name] (1 when not
// scripted) and is appended to script.calls, as "session.saveUserData", "core.saveProfile",
// "services.deleteUserDataFiles" and so on. Besides, the session keeps just enough state to show
// what reaches the disk:
//   - saveUserData writes script.userText to "ScriptedUser.txt" in the data folder, and
//     openDictionaries reads that file back into script.loadedUserText;
//   - saveProfile, and shutdownCore while the core's save-profile option bit is set (after a
//     status of 1: the core is initialised), write "ScriptedProfile.txt";
//   - the core's option flags, mode byte and the session's flag word live in the script.
// script.onCall, when set, runs after an operation is recorded and before it answers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/EngineOperations.h"
#include "engine/command/SessionFactory.h"
#include "engine/core/UserWordRecords.h"
#include "engine/dictionary/DictionaryStateTable.h"
#include "engine/intents/IntentResult.h"

namespace test {

// One installed dictionary as the scripted session lists it.
struct ScriptedDictionary {
  uint8_t id;
  uint32_t information;  // the dictionary's 32-bit information value
  std::string name;
};

struct EngineScript {
  std::map<std::string, EngineResult> results;
  bool failCreate = false;  // the factory returns null, as when memory runs out
  bool resetUserData = false;
  std::string userText;
  std::string loadedUserText;
  std::string restoreFolder;
  std::string dataFolder;  // what the factory was given
  uint32_t sessionFlags = 0;
  uint32_t coreOptionFlags = 0x70;  // a core saves everything on exit until told otherwise
  uint8_t modeByte = 0;
  std::vector<std::string> calls;
  std::function<void(const std::string& operation)> onCall;
  int liveSessions = 0;
  // What the core's getIntents answers (whatever the maximum).
  std::vector<IntentResult> intents;
  // The session the scripted one hands its key input, composition and inline text operations
  // to (null: it answers them as a session without an input side).
  SessionOperations* input = nullptr;
  // The installed dictionaries in the engine's order: getDictionaryList lists them and
  // setDictionaryStates ("session.setDictionaryStates") takes the order of the list it is given.
  // isOpen answers dictionariesOpen; the core's dictionary state table is stateTable, and
  // "core.applyDictionaryStates" is recorded. setInputMode and onLanguageChanged are recorded as
  // "session.setInputMode <mode>" and "session.onLanguageChanged".
  std::vector<ScriptedDictionary> dictionaries;
  bool dictionariesOpen = true;
  DictionaryStateTable stateTable;
  // What the core's lookupWordForLanguage writes ("core.lookupWordForLanguage <mode>").
  WordId wordId = 0;
  // The entries listAutoTexts hands out ("session.listAutoTexts").
  std::vector<AutoTextListEntry> autoTexts;
  // The text of the entry the session's linkWords and the core's buildLinkFiles hand back
  // ("session.linkWords <first> <second> <direction> <value>", "core.buildLinkFiles <the tokens'
  // texts> <first offset> <last offset> <direction> <value>"); null: none.
  const char16_t* linkedText = u"linked";

  // The index of the first call with that name, or -1.
  int indexOf(const std::string& operation) const;
  bool called(const std::string& operation) const { return indexOf(operation) >= 0; }
};

// Installs the scripted services while it lives.
class ScriptedSessionServices {
 public:
  explicit ScriptedSessionServices(EngineScript* script);
  ~ScriptedSessionServices();
  ScriptedSessionServices(const ScriptedSessionServices&) = delete;
  ScriptedSessionServices& operator=(const ScriptedSessionServices&) = delete;
};

// A scripted session of its own, outside any engine (for tests of a single component).
std::unique_ptr<SessionOperations> makeScriptedSession(EngineScript* script,
                                                       const std::string& dataFolder);

// Makes folder a data folder an engine can be created in: the system layer's Unicode data file
// and a "language.bin" of one language.
void prepareEngineDataFolder(const std::filesystem::path& folder);

// Creation options as the service passes them, and more. The texts stay owned by the object; get()
// points the items at them.
class EngineOptions {
 public:
  EngineOptions& add(uint64_t key, uint64_t value, uint32_t tag = 257);
  EngineOptions& add(uint64_t key, const std::string& text, uint32_t tag = 257);
  const ZOMEngineOptions* get();

 private:
  std::vector<std::pair<ZOMEngineOption, int>> entries_;  // with the index of its text, or -1
  std::vector<std::string> texts_;
  std::vector<ZOMEngineOption> items_;
  ZOMEngineOptions options_{};
};

// The options for a data folder, serialised or plain.
EngineOptions engineOptionsFor(const std::filesystem::path& dataFolder, bool serialized = true);

}  // namespace test
