// An engine core that records the calls the engine session makes and answers from a script, and
// the session factories that give it to a session (directly, or through the framework with
// setSessionFactories).
//
// Each recorded operation is appended to CoreScript::calls by name ("openLanguageData",
// "setOption 114", ...) and answers CoreScript::results[name], 1 when not scripted; onCall runs
// after the call is recorded and before it answers. Queries (isInitialised, isOpen, keyMapIndex,
// currentLanguageId) are answered from the script without being recorded. The core's option
// record, its data folder and its open state live in the script, so a test can see them change.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineCore.h"
#include "input/session/EngineSession.h"

namespace test {

struct CoreScript {
  std::map<std::string, EngineResult> results;
  std::vector<std::string> calls;
  std::function<void(const std::string& operation)> onCall;
  bool failCreate = false;  // the factory answers null, as when memory runs out
  uint8_t initialised = 1;  // once initialize answered 1
  uint8_t open = 0;         // set by a successful openLanguageData, cleared by unloadLanguageData
  std::string dataFolder = "/data";
  CoreOptionRecord options{};
  std::vector<uint32_t> optionFlagsSet;  // every record setOptions was given, by its flags
  KeyMapIndex* keyMapIndex = nullptr;
  uint8_t languageId = 0;
  std::vector<uint16_t> toneMarks;       // cjkBridgeLookup's answers in turn; none left: 3
  std::u16string kanaReading;            // what buildKanaReading writes
  std::vector<uint8_t> learnedKinds;     // the token kind of each node learnCommittedWord was given
  std::vector<WordId> wordSourcesAsked;  // each WordId getWordSource was asked about
  int liveCores = 0;
  std::vector<std::u16string> candidateTexts;  // buildCandidates appends them as kind-1 entries
  // What the last buildSuggestions or buildWordSuggestions was given: the node's kind and text,
  // then those of the nodes before it (up to two), the position, and the request's word count.
  std::vector<std::pair<uint8_t, std::u16string>> givenNodes;
  uint32_t givenPosition = 0;
  uint64_t givenWordCount = 0;
  // The last buildCandidates request's mode, maximum and flags as the core saw them.
  uint64_t givenMode = 0;
  uint64_t givenWanted = 0;
  uint32_t givenFlags = 0;
  // The kind and text of the node the last learnForIntentsB or learnForIntentsC was given.
  std::pair<uint8_t, std::u16string> intentsNode;

  int indexOf(const std::string& operation) const;
  bool called(const std::string& operation) const { return indexOf(operation) >= 0; }
  int count(const std::string& operation) const;
};

class RecordingCore : public EngineCore {
 public:
  explicit RecordingCore(CoreScript* script);
  ~RecordingCore() override;

  EngineResult initialize(void* hostContext, const char* dataFolder,
                          const EngineCreateSettings* settings) override;
  uint8_t isInitialised() override { return script_->initialised; }
  uint8_t isOpen() override { return script_->open; }
  KeyMapIndex* keyMapIndex() override { return script_->keyMapIndex; }
  uint8_t currentLanguageId() override { return script_->languageId; }
  EngineResult attachLocaleRegistry(LocaleRegistry* registry) override;
  EngineResult loadKeyMap() override;
  EngineResult openUserData() override;
  EngineResult saveProfile() override;
  EngineResult changeDataFolder(const char* folder) override;
  EngineResult openLanguageData(uint8_t* opened, uint32_t value) override;
  EngineResult unloadLanguageData() override;
  EngineResult close() override;
  EngineResult saveUserData(uint8_t force) override;
  EngineResult getOptions(CoreOptionRecord* record) override;
  EngineResult setOptions(const CoreOptionRecord* record) override;
  EngineResult getDataFolder(NarrowString* folder) override;
  EngineResult setRestoreSourceFolder(const char* folder) override;
  EngineResult deleteNaviFrequencyFiles(const char* dataFolder) override;
  EngineResult setInputMode(uint32_t mode) override;
  EngineResult setOption(uint32_t id, uint32_t size, const void* value) override;
  EngineResult getOption(uint32_t id, uint32_t size, void* value) override;
  EngineResult setEnglishMix(uint32_t value) override;
  EngineResult resetRequestState() override;
  EngineResult loadNaviDatabase(const char* path, char** headerText, uint16_t* length) override;
  EngineResult setNaviState(uint8_t state) override;
  EngineResult cjkBridgeLookup(InputRecord* input, uint64_t keyPosition, uint32_t toneState,
                               uint16_t* mark) override;
  EngineResult buildKanaReading(InputRecord* input) override;
  EngineResult lookupWordIdFromText(WordId* word, const WideString* text, uint8_t flag) override;
  EngineResult selectCasingForWord(uint8_t id, WordId word) override;
  // Records the WordId; no dictionary answers (3).
  EngineResult getWordSource(WordId word, DictionaryInterface** source) override;
  EngineResult resetCaseFolding() override { return kResultSuccess; }
  EngineResult buildCandidates(InputRecord* input, TokenNode** node, uint32_t offset,
                               CandidateRequest* request) override;
  EngineResult learnCommittedWord(TokenNode* node) override;
  EngineResult findContextLanguage(TokenNode* node, uint8_t* languageId) override;
  // The forwarded intent and CJK operations record their name; collectContextWords appends the
  // node's text, learnForIntentsC writes 0.5 into its argument.
  EngineResult setCjkInputOption(uint32_t value) override;
  EngineResult collectContextWords(TokenNode* node, ContextWordList* words, uint8_t force) override;
  EngineResult learnForIntentsA(TokenNode* last) override;
  EngineResult learnForIntentsB(TokenNode* last, uint8_t option) override;
  EngineResult learnForIntentsC(TokenNode* last, void* argument) override;
  EngineResult loadIntentsWithOptions(const char* folder, const char* dictionaryVersion,
                                      const char* fileVersion, uint8_t compiledOnly) override;
  EngineResult matchCase(char16_t* text) override;
  EngineResult learnCjkWord(const char16_t* spelling, uint64_t length, const uint8_t* keyLengths,
                            const char16_t* characters, int32_t* known) override;
  EngineResult addCjkUserWord(const char16_t* spelling, const char16_t* characters,
                              const uint8_t* keyLengths) override;
  EngineResult convertReadingToSentence(const char16_t* keys, uint64_t count, char16_t* sentence,
                                        uint64_t capacity) override;
  EngineResult phraseUse(uint32_t index, uint8_t userFlag, uint32_t count) override;
  // The suggestion builds record their name, note what they were given (givenNodes) and append
  // candidateTexts as buildCandidates does.
  EngineResult buildSuggestions(TokenNode* node, CandidateRequest* request) override;
  EngineResult buildWordSuggestions(TokenNode* node, uint32_t position,
                                    KeySuggestionRequest* request) override;
  EngineResult completeInSecondaryLanguage(const uint16_t* keyCodes, uint16_t count,
                                           TokenNode* node, CandidateRequest* request) override;
  // As the engine's core: a request with flag 0x200 and dictionary ids restricts (1, recorded).
  EngineResult restrictDictionaries(const CandidateRequest* request) override;
  EngineResult enableAllDictionaries() override;

 private:
  EngineResult record(const std::string& operation);

  CoreScript* script_;
};

// Factories whose core is a RecordingCore on script (null when script->failCreate) and whose
// lock is the system layer's, or one that cannot be made when failLock is set.
SessionFactories recordingFactories(CoreScript* script, bool failLock = false);

}  // namespace test
