// The engine's 176-byte configuration record: suggestion, input-manager and learning settings,
// owned by the framework and shared with the components that read and change them. Its layout is
// part of the command interface (callers copy the two sub-records whole), so the offsets below
// never change. "ConfigSettings.dat" keeps 25 of its fields (ConfigSettingsFile.h).
#pragma once

#include <cstddef>
#include <cstdint>

// The first 120 bytes: suggestion settings.
struct SuggestionConfig {
  uint32_t SuggConfig_fieldMask;
  uint32_t reserved;
  uint64_t SuggConfig_maxNumSuggestions;
  uint64_t SuggConfig_maxPhraseWords;
  uint64_t SuggConfig_numElisionCompletions;
  uint32_t SuggConfig_suggestionThreshold;
  uint32_t SuggConfig_includePunctSpaceInPhrase;
  uint32_t SuggConfig_errorCorrectionOn;
  uint32_t SuggConfig_completionOn;
  uint32_t SuggConfig_useStoredCaps;
  uint32_t SuggConfig_forceLower;
  uint32_t SuggConfig_forceUpper;
  uint32_t SuggConfig_useSentenceCase;
  uint32_t SuggConfig_honourUserCaps;
  uint32_t SuggConfig_pageSize;
  uint32_t SuggConfig_numPinyinECCandidates;
  uint32_t SuggConfig_intentsValue;
  uint32_t SuggConfig_autoTextEnabled;
  uint32_t SuggConfig_requestBit80;
  uint32_t SuggConfig_requestBit10000;
  uint32_t SuggConfig_segmentMode;
  uint64_t SuggConfig_requestWord;
  uint32_t SuggConfig_associationOn;
  uint32_t SuggConfig_requestBit20000000;
  uint32_t SuggConfig_intentsEnabled;
  uint32_t SuggConfig_inputTypeOption;
};
static_assert(sizeof(SuggestionConfig) == 120);
static_assert(offsetof(SuggestionConfig, SuggConfig_requestWord) == 96);

// The next 44 bytes: input-manager settings.
struct InputManagerConfig {
  uint32_t InpMgrConfig_fieldMask;
  uint32_t InpMgrConfig_mergeCRLFOn;
  uint32_t InpMgrConfig_spaceCorrectionOn;
  uint32_t InpMgrConfig_errorCorrectionOn;
  uint32_t InpMgrConfig_errorCorrectionMode;
  uint32_t InpMgrConfig_composeWindowMode;
  uint32_t InpMgrConfig_FuzzyByte;
  uint32_t InpMgrConfig_getEnglishForCJK;
  uint32_t InpMgrConfig_languageOption;
  uint32_t InpMgrConfig_learnNumbers;
  uint32_t InpMgrConfig_vietnameseMode;
};
static_assert(sizeof(InputManagerConfig) == 44);

struct ConfigurationRecord {
  SuggestionConfig suggestion;
  InputManagerConfig inputManager;
  uint32_t LearnConfig_options;  // the learning switch
  uint64_t searchMode;           // 1 normal, 2 contact search; never stored in the file

  // The built-in settings; every field not set here is 0.
  static ConfigurationRecord defaults();
};
static_assert(sizeof(ConfigurationRecord) == 176);
static_assert(offsetof(ConfigurationRecord, inputManager) == 120);
static_assert(offsetof(ConfigurationRecord, LearnConfig_options) == 164);
static_assert(offsetof(ConfigurationRecord, searchMode) == 168);

inline ConfigurationRecord ConfigurationRecord::defaults() {
  ConfigurationRecord record{};
  record.suggestion.SuggConfig_fieldMask = 0xFF3;
  record.suggestion.SuggConfig_maxNumSuggestions = 20;
  record.suggestion.SuggConfig_completionOn = 1;
  record.suggestion.SuggConfig_useStoredCaps = 1;
  record.suggestion.SuggConfig_useSentenceCase = 1;
  record.suggestion.SuggConfig_honourUserCaps = 1;
  record.inputManager.InpMgrConfig_fieldMask = 0x39F;
  record.inputManager.InpMgrConfig_mergeCRLFOn = 1;
  record.inputManager.InpMgrConfig_errorCorrectionMode = 1;
  record.inputManager.InpMgrConfig_composeWindowMode = 1;
  record.inputManager.InpMgrConfig_vietnameseMode = 1;
  record.LearnConfig_options = 1;
  return record;
}
