// A scripted stand-in for the engine behind its C entry points (engine/api/ZOMEngine.h).
// Linking the fake_engine library gives a test, or a test build of the service, the five entry
// points; the fake records every call with its arguments and answers from the small engine state
// below, which a test sets directly or a script file fills (loadScript).
//
// Behaviour, as far as the service relies on it: without ZOMEngine_Create (or with
// `languageLoaded` false) every command answers 0xC1010007, except ZOM_CMD_SAVE_STATE, which
// needs only creation. Typed keys collect in `keys` (the spelling, the inline text before the
// cursor and the buffer text); deleting before an empty input fails with reason 7; clearing the
// context or committing empties the input; a selection commits the candidate, after checking
// its list id and candidate id. In input method 1 a space or an ASCII punctuation key ends the
// word (0xFFFFFFFF). The input-mode record reports method 2048 for method 1 while a Korean
// dictionary is the active one. Candidates come from `candidates`, by the tag of the active
// dictionary (the last one enabled at priority 0) or "*" for any.
//
// Result blocks are real heap blocks with the engine's 40-byte header; ZOMEngine_FreeResult
// releases them and clears the handle. liveResultBlocks() counts those not yet released, and the
// leak checker reports any that a test leaves behind.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"

namespace test {

struct FakeDictionary {
  std::string tag;  // empty: a dictionary without a language
  uint32_t dictionaryId = 1;
};

struct FakeLayout {
  std::string languageTag;  // empty: an incomplete descriptor
  uint32_t id = 0;
};

struct FakeEngine {
  // ---- Scripted answers.
  // A command's status instead of its own answer. A failure (negative, other than 0xFFFFFFFF)
  // is returned without any effect; 0, a positive value or 0xFFFFFFFF after the command acted.
  std::map<uint32_t, ZOMCommandStatus> statuses;
  std::optional<ZOMCommandStatus> createStatus;  // answered after recording the options
  std::optional<ZOMCommandStatus> destroyStatus;
  uint16_t version[4] = {0, 62, 0, 0};
  std::vector<FakeDictionary> dictionaries;
  std::vector<FakeLayout> layouts;
  std::map<std::string, std::vector<std::u16string>> candidates;        // by tag, "*" for any
  std::map<std::string, std::vector<std::u16string>> searchCandidates;  // by tag, "*" for any
  // The inline text before the cursor instead of `keys`, with a length that may differ from the
  // text's own (the engine keeps the uncomposed length of composed Korean text).
  std::optional<std::u16string> inlineBefore;
  std::optional<uint64_t> inlineBeforeLength;
  // Navigation word lists: the version text a successful load hands back (none when empty), and
  // the file names (the path after its last '/') whose load fails with 0xC1020019.
  std::string naviVersion;
  std::vector<std::string> naviRefused;

  // ---- Engine state.
  bool created = false;
  bool languageLoaded = true;  // state bit 4 once created
  std::u16string keys;         // the typed input
  std::u16string committed;    // committed text and the context before the cursor
  ZOMInputManagerConfig inputMode{0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0};
  int64_t searchMode = 1;
  uint64_t learning = 1;
  uint64_t userDataReset = 0;
  std::string activeTag;  // tag of the last dictionary enabled at priority 0
  uint32_t revision = 1;  // the id of the current candidate list; every input change bumps it

  // ---- What the calls handed over.
  std::vector<ZOMEngineOption> options;  // ZOMEngine_Create, as given
  std::vector<std::string> optionTexts;  // the texts that option values 2, 3 and 4 point at
  std::vector<ZOMDictionaryState> dictionaryStates;  // the last ZOM_CMD_SET_DICTIONARY_STATES
  std::optional<ZOMSuggestionConfig> suggestionConfig;
  std::optional<ZOMInputManagerConfig> inputModeSet;  // the last record of a set, as given
  std::optional<ZOMSelectionRequest> selection;
  std::optional<ZOMUserDictionaryState> userDictionaryState;
  std::u16string contextText;  // the last context text given
  int contextFlag = -1;        // its flag; -1 when cleared without a text
  std::vector<uint32_t> commitActions;
  std::vector<std::string> activatedLayouts;  // "<tag>/<id>" of each ZOM_CMD_ACTIVATE_KEYMAPS

  // One line per call, such as "PROCESS_KEY character=97 flags=0 keyId=0" or "Create".
  std::vector<std::string> calls;
  // When set, each call line is also appended to this file.
  std::string logPath;

  // Back to a fresh engine that was never created, without script and without calls; result
  // blocks still out stay valid and counted.
  void reset();
  // Reads a script (one instruction per line, "#" starts a comment):
  //   dictionary <tag> [id]          layout <language tag> <id>
  //   candidates <tag or *> <text>|<text>...   search-candidates <tag or *> <text>|...
  //   status <opcode> <status>       version <a>.<b>.<c>.<d>       create-status <status>
  // Opcodes and statuses in decimal or 0x hexadecimal. False with a message for a bad line.
  bool loadScript(const std::string& script, std::string* error);
  bool called(const std::string& prefix) const;  // a call line that starts with `prefix`
  size_t callCount(const std::string& prefix) const;
};

// The process-wide fake; every entry point holds one lock while it works on it. A service linked
// with it reads the script named by IME_FAKE_ENGINE_SCRIPT and logs its calls to the file named by
// IME_FAKE_ENGINE_LOG whenever the engine is created.
FakeEngine& fakeEngine();

// Result blocks handed out and not yet released, over the whole process.
int64_t liveResultBlocks();

// UTF-8 to UTF-16 and back for tests; invalid input gives an empty text.
std::u16string utf16(const std::string& text);
std::string utf8(const std::u16string& text);

}  // namespace test
