// A key map reloaded in the middle of sentence input, through an engine session with the engine's
// own core on a copy of the default data set: the typed keys' alternatives, which the sentence
// lattice reads, must point into the index now loaded and never into the one that was freed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DefaultDataSession.h"
#include "engine/core/CandidateRequest.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace sessionkeymapreload {
namespace {

constexpr uint8_t kSimplifiedChinese = 68;
constexpr uint8_t kTraditionalChinese = 69;
constexpr uint32_t kEngineRequestFlags = 0x14023;  // as the engine's candidate command asks

class SessionKeyMapReloadTest : public testing::Test {
 protected:
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    engine_.reset();
  }
  EngineResult build() {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    CandidateRequest request;
    request.wantedCount = 8;
    request.listLimit = 8;
    request.flags = kEngineRequestFlags;
    request.candidates = &list_;
    return engine_->session().buildCandidates(&request);
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> engine_ =
      std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
  SuggestionEntryList list_;
};

// What the sentence lattice reads of each typed key: its entry in the key-map index now loaded.
void expectKeysInCurrentIndex(EngineSession& session) {
  InputRecord& input = session.input();
  ASSERT_EQ(input.keyAlternatives.size(), input.keyCount);
  for (uint64_t i = 0; i < input.keyCount; ++i) {
    const KeyMapIndexEntry* entry = input.keyAlternatives[i];
    EXPECT_EQ(entry, session.engineCore()->getKeyAlternatives(input.keyBuffer[i], 0)) << i;
    if (entry != nullptr && entry->key != nullptr) {
      EXPECT_NE(entry->key->codeCount, 0u) << i;
    }
  }
}

TEST_F(SessionKeyMapReloadTest, SentenceKeysFollowTheKeyMapThatIsReloadedUnderThem) {
  const struct {
    const char* name;
    uint8_t language;
    uint32_t mode;
    std::u16string before;
    std::u16string after;
  } cases[] = {
      {"Pinyin sentence", kSimplifiedChinese, kModePinyinSentence, u"women", u"shi"},
      {"Zhuyin sentence", kTraditionalChinese, kModeZhuyinSentence, u"jisu", u"ai"},
  };
  ASSERT_EQ(engine_->open(), kResultSuccess);
  EngineSession& session = engine_->session();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine_->chooseLanguage(c.language), kResultSuccess);
    ASSERT_EQ(session.setInputMode(c.mode), kResultSuccess);
    for (char16_t key : c.before) ASSERT_EQ(session.typeAmbiguousCharacter(key), kResultSuccess);
    ASSERT_EQ(build(), kResultSuccess);
    ASSERT_FALSE(session.input().keyAlternatives.empty());
    // Each variant loads the key map again into a new index; the old one is gone.
    for (uint32_t variant : {1u, 0u}) {
      ASSERT_EQ(session.setOption(kOptionKeyMapVariant, sizeof variant, &variant), kResultSuccess);
      expectKeysInCurrentIndex(session);
      EXPECT_EQ(build(), kResultSuccess);
    }
    for (char16_t key : c.after) ASSERT_EQ(session.typeAmbiguousCharacter(key), kResultSuccess);
    expectKeysInCurrentIndex(session);
    EXPECT_EQ(build(), kResultSuccess);
  }
}

}  // namespace
}  // namespace sessionkeymapreload
