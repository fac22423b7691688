// The recording core with the operations commits, learning and the session's commands reach:
// each is recorded by name (with the text or numbers that matter) and answers from the script.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"
#include "support/RecordingCore.h"

namespace sessiontest {

// Joins a test and its CommitCore. The fields down to reopened are answers the test sets
// beforehand; the vectors after them are filled by the core. The fixture's helpers clear the list
// of calls but not these vectors, so they grow over a whole test.
struct CommitScript {
  std::vector<uint8_t> keyCounts;             // what cjkBridgeQuery gives; empty: nothing
  std::u16string reading = u"\u3042";         // what cjkBridgeConvert writes
  uint8_t languageId = 0;                     // currentLanguageId after setDictionaryStates
  WordId deletedWord = 0;                     // what deleteUserWord reports
  uint8_t reopened = 0;                       // what the install operations report
  std::vector<std::u16string> userWords;      // texts given to addUserWordChecked / addUserWord
  std::vector<std::u16string> learnedTokens;  // texts of the tokens learnCommittedTokens got
  // Reading and text of each addCjkUserWord, joined by a "=".
  std::vector<std::u16string> cjkWords;
};

// Keeps the low byte of each unit, which is exact for ASCII only: U+3042 would come out as B
// (0x42). Null gives an empty string.
inline std::string narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

class CommitCore : public test::RecordingCore {
 public:
  CommitCore(test::CoreScript* script, CommitScript* commit)
      : RecordingCore(script), script_(script), commit_(commit) {}

  // The counts are handed out with a zero after them, so {2, 1} arrives as 2, 1, 0. The pointer
  // leads into a member of this core and holds until the next query that has counts to give.
  const uint8_t* cjkBridgeQuery(uint32_t index, uint8_t, int32_t position) override {
    note("cjkBridgeQuery " + std::to_string(index) + " " + std::to_string(position));
    if (commit_->keyCounts.empty()) return nullptr;
    counts_.assign(commit_->keyCounts.begin(), commit_->keyCounts.end());
    counts_.push_back(0);
    return counts_.data();
  }
  EngineResult cjkBridgeConvert(uint32_t index, uint8_t, char16_t* buffer, uint32_t capacity,
                                uint32_t* written, uint32_t readingCount, uint32_t) override {
    const EngineResult result =
        note("cjkBridgeConvert " + std::to_string(index) + " " + std::to_string(readingCount));
    // Writes at most capacity units and no terminator, so the caller has to go by *written. Both
    // are filled in even when the scripted result is a failure.
    const size_t n = std::min<size_t>(commit_->reading.size(), capacity);
    std::memcpy(buffer, commit_->reading.data(), n * sizeof(char16_t));
    *written = static_cast<uint32_t>(n);
    return result;
  }
  EngineResult learnCommittedTokens(TokenNode* first, CountedWordList*, uint32_t mode, uint32_t,
                                    uint32_t source) override {
    // Follows the chain from first to its end and keeps the texts of word tokens only. A null
    // first token skips the loop and is recorded as endLearning, so its result must be scripted
    // under that name.
    for (TokenNode* n = first; n != nullptr; n = n->next()) {
      if (n->kind() == kTokenWord) commit_->learnedTokens.push_back(text(n));
    }
    return note(std::string(first != nullptr ? "learnCommittedTokens" : "endLearning") + " " +
                std::to_string(mode) + " " + std::to_string(source));
  }
  EngineResult learnWordTriple(WordId word, WordId previous, WordId earlier) override {
    return note("learnWordTriple " + std::to_string(word) + " " + std::to_string(previous) + " " +
                std::to_string(earlier));
  }
  EngineResult setLearningSuspended(uint8_t flag) override {
    return note("setLearningSuspended " + std::to_string(flag));
  }
  EngineResult addUserWord(const char16_t* text, WordId*) override {
    // Builds the string up to the terminating zero, so text must not be null. The WordId pointer
    // is left unwritten.
    commit_->userWords.emplace_back(text);
    return note("addUserWord " + narrow(text));
  }
  EngineResult addCjkUserWord(const char16_t* spelling, const char16_t* characters,
                              const uint8_t* keyLengths) override {
    // Keeps the spelling and characters for the test, then leaves the result to the base class.
    commit_->cjkWords.push_back(std::u16string(spelling) + u"=" + characters);
    return RecordingCore::addCjkUserWord(spelling, characters, keyLengths);
  }
  EngineResult addUserWordChecked(const char16_t* text, WordId*, uint32_t option) override {
    commit_->userWords.emplace_back(text);
    return note("addUserWordChecked " + std::to_string(option));
  }
  EngineResult deleteUserWordById(WordId) override { return note("deleteUserWordById"); }
  EngineResult deleteUserWord(const char16_t*, WordId* word) override {
    *word = commit_->deletedWord;
    return note("deleteUserWord");
  }
  EngineResult removeUserWords(uint8_t selector) override {
    return note("removeUserWords " + std::to_string(selector));
  }
  EngineResult unsupportedOperation() override {
    note("unsupportedOperation");
    // The return value of note is dropped, so a result scripted for this operation has no effect.
    return kResultNoHandler;
  }
  EngineResult setDictionaryStates(const DictionaryListEntry*, uint32_t) override {
    const EngineResult result = note("setDictionaryStates");
    // The language changes only after the call is recorded, so a test can see a session react to a
    // new language. It changes even when the scripted result is a failure.
    script_->languageId = commit_->languageId;
    return result;
  }
  EngineResult setLanguageOption(uint32_t value) override {
    return note("setLanguageOption " + std::to_string(value));
  }
  void resetSentenceLattice() override { note("resetSentenceLattice"); }
  EngineResult installData(const char*, uint32_t, uint8_t* reopen, uint8_t* reopened) override {
    *reopened = commit_->reopened;
    // The value behind reopen is read for the record, so the pointer must not be null.
    return note("installData " + std::to_string(*reopen));
  }
  EngineResult removePackage(uint8_t id, uint16_t, uint8_t*) override {
    return note("removePackage " + std::to_string(id));
  }
  EngineResult setReplacementText(const char16_t*, const char16_t*) override {
    return note("setReplacementText");
  }
  EngineResult buildLinkFiles(TokenNode*, uint32_t, TokenNode*, uint32_t, uint32_t, uint32_t,
                              SuggestionEntry**) override {
    return note("buildLinkFiles");
  }

 private:
  // Records the operation and looks up its result under the very same string. Numbers are part of
  // the key: a failure scripted for "setLanguageOption 1" does not touch a call with 2. Anything
  // not scripted succeeds.
  EngineResult note(const std::string& operation) {
    script_->calls.push_back(operation);
    const auto found = script_->results.find(operation);
    return found != script_->results.end() ? found->second : kResultSuccess;
  }
  static std::u16string text(const TokenNode* node) {
    const Token* token = node->token();
    return token != nullptr ? std::u16string(token->textData(), token->textLength())
                            : std::u16string();
  }

  test::CoreScript* script_;
  CommitScript* commit_;
  // A member and not a local, because cjkBridgeQuery returns a pointer into it.
  std::vector<uint8_t> counts_;
};

// A session over a CommitCore on the two scripts.
class CommitFixture : public ::testing::Test {
 protected:
  // The session's constructor takes the factories, so they must be complete before it runs. The
  // recording set comes first and then has its core factory replaced, which makes the session run
  // on a CommitCore.
  void SetUp() override {
    setSessionEnabledFlag(1);
    factories_ = test::recordingFactories(&script_);
    // The lambda captures nothing and gets the fixture back through coreContext, set below.
    factories_.createCore = [](void* context) -> EngineCore* {
      auto* fixture = static_cast<CommitFixture*>(context);
      // Read at each creation, so a test can set it and build another session to see one without a
      // core.
      if (fixture->script_.failCreate) return nullptr;
      return createEngineObject<CommitCore>(&fixture->script_, &fixture->commit_);
    };
    factories_.coreContext = this;
    session_ = std::make_unique<EngineSession>(nullptr, "/data", &settings_, factories_);
    // Forgets the calls made while the session was built, so a test sees only what it causes
    // itself.
    script_.calls.clear();
  }

  // The keys as typed, nothing converted yet, the cursor after the last key.
  void setKeys(uint32_t mode, const std::u16string& keys) {
    session_->setInputMode(mode);
    InputRecord& in = session_->input();
    // The whole buffer is zeroed first, so a short key string leaves nothing of a longer one
    // behind it. keys must fit the buffer, with one unit to spare if a zero is to end it.
    std::memset(in.keyBuffer, 0, sizeof in.keyBuffer);
    std::memcpy(in.keyBuffer, keys.data(), keys.size() * sizeof(char16_t));
    // Keys and composition get the same length, as each key still stands for one character: three
    // keys give 3 for both counts and both cursors.
    in.keyCount = in.keyCursor = keys.size();
    in.compositionText.assign(keys.data(), keys.size());
    in.compositionLength = in.compositionCursor = keys.size();
    in.compositionState = kCompositionTyping;
    script_.calls.clear();
  }
  // The text typed as context, nothing learned, the core's calls forgotten.
  void setText(const std::u16string& text) {
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(session_->setContextText(text.c_str(), 0, 0), kResultSuccess);
    script_.calls.clear();
  }
  std::u16string composition() const {
    const WideString& text = session_->input().compositionText;
    return std::u16string(text.data() != nullptr ? text.data() : u"", text.length());
  }
  std::u16string keys() const {
    const InputRecord& in = session_->input();
    // Goes by keyCount and not by a terminating zero.
    return std::u16string(in.keyBuffer, in.keyCount);
  }
  std::u16string typed() const {
    WideString text;
    // Asks the session for its text, where composition and keys read the input record directly.
    session_->getInputText(&text);
    return std::u16string(text.data() != nullptr ? text.data() : u"", text.length());
  }

  test::CoreScript script_;
  CommitScript commit_;
  SessionFactories factories_{};
  EngineCreateSettings settings_{};
  // Declared last and so destroyed first, while the scripts, settings and factories it was built
  // on still exist.
  std::unique_ptr<EngineSession> session_;
};

}  // namespace sessiontest
