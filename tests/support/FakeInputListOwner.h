// An engine session as the typed input list sees it, with answers the test sets and a record of
// what the list asked it to learn.
#pragma once

#include <string>
#include <vector>

#include "input/InputListOwner.h"

namespace textmodel {

class FakeInputListOwner : public InputListOwner {
 public:
  struct Learned {
    std::u16string typed;
    std::u16string accepted;
    uint8_t slot;
  };

  bool isWordLanguageAOrI(const TokenNode*) override { return noSpace; }
  TextContext* mainTextContext() override { return context; }
  const char16_t* localeLanguageTag() override { return languageTag; }
  EngineResult lookupWordIdFromText(WordId* id, const WideString& text) override {
    const std::u16string word(text.data() != nullptr ? text.data() : u"", text.length());
    for (const auto& [known, knownId] : words) {
      if (known == word) {
        *id = knownId;
        return kResultSuccess;
      }
    }
    *id = 0;
    return kResultNotFound;
  }
  EngineResult learnMarkedWord(const WideString& typed, const WideString& accepted,
                               uint8_t slot) override {
    learned.push_back({std::u16string(typed.data(), typed.length()),
                       std::u16string(accepted.data(), accepted.length()), slot});
    return kResultSuccess;
  }

  bool noSpace = false;
  TextContext* context = nullptr;
  const char16_t* languageTag = nullptr;
  std::vector<std::pair<std::u16string, WordId>> words;
  std::vector<Learned> learned;
};

}  // namespace textmodel
