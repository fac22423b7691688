// The intent engine on the build's English (India) data: the reference dictionary engIN.vqd, the
// compiled model english_in.qvr and the sentiment data english_in.asd, with an empty user
// dictionary. Texts are given as words separated by single spaces.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WideString.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "input/Token.h"
#include "intents/IntentEngine.h"
#include "support/MemoryDictionary.h"
#include "support/TempDir.h"
#include "support/ZOMTestContext.h"

namespace intentstest {

// Members are destroyed in reverse order, so declaration order matters: engine_ goes before
// manager_, the dictionaries and dir_, which it was given pointers or paths to. New members that
// the engine refers to belong above it.
class DefaultIntents {
 public:
  DefaultIntents() {
    // Both data files must be in the directory before load() and loadSentiment() look there.
    // copy_file throws if a source is absent, so that failure shows up before ready() is asked.
    std::filesystem::copy_file(IME_INTENTS_MODEL_FILE, dir_.path() / kIntentsModelFile);
    std::filesystem::copy_file(IME_INTENTS_SENTIMENT_FILE, dir_.path() / kSentimentCompiledFile);
    opened_ = reference_.open(IME_INTENTS_DICTIONARY_FILE);
    manager_.addDictionary(&reference_);
    manager_.addDictionary(&user_);
    engine_.setDataSources(&manager_, dir_.path().c_str(), nullptr);
    loaded_ = engine_.load(nullptr, 0, nullptr, nullptr);
    // Sentiment is loaded only once the model is in, so loaded_ keeps the first failure and a
    // later success cannot hide it.
    if (loaded_ == kResultSuccess) loaded_ = engine_.loadSentiment(nullptr, 0);
  }

  bool ready() const { return opened_ == kResultSuccess && loaded_ == kResultSuccess; }

  // The words of text as committed tokens with their WordIds in the reference dictionary.
  std::vector<const Token*> tokens(const std::u16string& text) {
    std::vector<const Token*> list;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(u' ', start);
      // The last word has no space after it and runs to the end of the text. In "call mom" the
      // words are 0 to 4 and 5 to 8; start then becomes 9 and ends the loop.
      if (end == std::u16string::npos) end = text.size();
      auto token = std::make_unique<Token>();
      token->assign(kTokenWord, text.c_str() + start, end - start);
      token->setWordId(wordId(text.substr(start, end - start)));
      list.push_back(token.get());
      // The list holds raw pointers, so owned_ keeps the tokens alive for the fixture's lifetime.
      // Moving the unique_ptr leaves the Token at the same address.
      owned_.push_back(std::move(token));
      start = end + 1;
    }
    return list;
  }
  WordId wordId(const std::u16string& word) {
    WideString lower;
    lower.assignLower(word.c_str(), word.size());
    // Stays 0 when findWord writes no id; its return value is not looked at.
    WordId id = 0;
    reference_.findWord(lower.data(), &id);
    return id;
  }
  EngineResult commit(const std::u16string& text) {
    return engine_.analyseCommittedText(tokens(text), &reference_);
  }
  EngineResult type(const std::u16string& text) {
    return engine_.analyseTypedText(tokens(text), &reference_, 0, 1);
  }
  double sentiment(const std::u16string& text) {
    // Starts outside the 0.5-centred scores the tests expect, so a call that writes no score
    // stands out.
    double value = -1;
    engine_.scoreSentiment(tokens(text), &value, &reference_);
    return value;
  }
  std::vector<IntentResult> intents(bool trending = false) {
    std::vector<IntentResult> out;
    engine_.getIntents(&out, 10, true, false, false, trending);
    return out;
  }

 protected:
  zomtest::ScopedSystemContext context_;
  test::TempDir dir_;
  CompressedDictionary reference_;
  test::MemoryUserDictionary user_{255};
  DictionaryManager manager_{nullptr, 150};
  IntentEngine engine_;
  EngineResult opened_ = 0;
  EngineResult loaded_ = 0;
  std::vector<std::unique_ptr<Token>> owned_;
};

// Cuts each UTF-16 unit down to one char, so it suits only the ASCII texts used in failure
// messages.
inline std::string narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

}  // namespace intentstest
