// The engine's 176-byte configuration record: suggestion, input-manager and learning settings,
// owned by the framework and shared with the components that read and change them. The two
// sub-records are the public records that callers copy whole, so the offsets below never change.
// "ConfigSettings.dat" keeps 25 of its fields (ConfigSettingsFile.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/ZOMEngine.h"

struct ConfigurationRecord {
  ZOMSuggestionConfig suggestion;      // the record of the suggestion configuration commands
  ZOMInputManagerConfig inputManager;  // the record of the input-mode commands
  uint32_t LearnConfig_options;        // the learning switch
  uint64_t searchMode;                 // 1 normal, 2 contact search; never stored in the file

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
