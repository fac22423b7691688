// The learning switch: keeps the session's learning flag (bit 0 of its flag word) and the
// configuration's LearnConfig_options in step. The stored value restores the flag whenever the
// language data are loaded; every successful switch and every save write the flag back into it,
// so "ConfigSettings.dat" records the learning state in force.
#pragma once

#include <cstdint>

#include "engine/command/ComponentBase.h"

inline constexpr uint8_t kCommandModuleLearning = 0x08;

class LearningSwitchComponent final : public ComponentBase {
 public:
  LearningSwitchComponent() = default;
  virtual ~LearningSwitchComponent() = default;

  // 1 when learning is on, else 0. 0xC1080005 for a null out value, 0xC1080007 while no session
  // is attached.
  CommandStatus getLearning(uint32_t* learning);
  // Writes the current state to previous when given, then switches learning off (0) or on (1);
  // 0xC1080005 for any other value, which changes nothing; 0xC1080007 while no session is
  // attached, writing nothing.
  CommandStatus setLearning(uint32_t value, uint32_t* previous);

  void bindSettings(ConfigurationRecord* configuration) override;
  void attachSession(SessionOperations* session) override { session_ = session; }
  void detachSession() override { session_ = nullptr; }
  void onSessionStarted() override { applyStoredOption(); }
  void onKeymapsChanged(const KeymapFolderRecord*) override { applyStoredOption(); }
  void onLanguageDataLoaded(const LanguageDataRecord*) override { applyStoredOption(); }
  void onSave() override;

 private:
  void applyStoredOption();

  SessionOperations* session_ = nullptr;
  uint32_t* learnOption_ = nullptr;  // LearnConfig_options of the bound configuration
};
