// The engine session's part in the dictionary lists: the installed dictionaries and their states
// pass through to the core, and a change of the current language makes the typed words be looked
// up again.
#include "engine/core/EngineCore.h"
#include "input/session/EngineSession.h"

EngineResult EngineSession::getDictionaryList(DictionaryListRecord** list, uint32_t* count) {
  if (engineCore_ == nullptr || list == nullptr || count == nullptr) return kResultMissingObject;
  return engineCore_->getDictionaryList(list, count);
}

EngineResult EngineSession::setDictionaryStates(const DictionaryListRecord* list, uint32_t count) {
  if (engineCore_ == nullptr) return kResultMissingObject;
  const uint8_t before = engineCore_->currentLanguageId();
  const EngineResult result = engineCore_->setDictionaryStates(list, count);
  if (result != kResultSuccess) return result;
  const uint8_t after = engineCore_->currentLanguageId();
  if (after != 0 && after != before) onLanguageChanged();
  return engineCore_->setLanguageOption(languageOption_);
}

void EngineSession::onLanguageChanged() {
  if (inputList_ != nullptr) {
    for (TokenNode* node = inputList_->current(); node != nullptr; node = node->previous()) {
      if (node->kind() == kTokenSpace) continue;
      if (node->token() != nullptr) node->token()->setRefreshFlag(1);
      break;
    }
  }
  resetContextCursor();
  if (compositionMode_ != kModeAlphabetic && engineCore_ != nullptr) {
    engineCore_->resetSentenceLattice();
    setCompositionState(8);
  }
}
