// The engine's builder set hands the prediction core's navigation words to the request: after
// what the list already holds, owned by the list, counted as produced.
#include "engine/candidates/SuggestionBuilders.h"

#include <gtest/gtest.h>

#include <string>

#include "../core/CoreCandidates.h"
#include "../core/CoreFakes.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/PredictionCore.h"

namespace {

// Runs buildNaviWordCandidates against a core whose navigation database is a fake, with Korean as
// its one language. The fixture links request to list, and each test hands the builder a context
// that names the request. One test reads the resulting list and the core's produced count, the
// other the error code and the fake's record of searches.
constexpr uint8_t kKorean = 66;

class NaviWordBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(core_.setLanguageList(&language_, 1, 0), kResultSuccess);
    core_.attachNaviWordDatabase(&database_);
    core_.setNaviEnabled(1);
    core_.setNaviDatabaseLoaded(1);
    request_.wantedCount = 5;
    request_.candidates = &list_;
  }
  void TearDown() override {
    // The list holds raw pointers, so entries pushed by a test and entries added by the builder
    // are both freed here.
    for (SuggestionEntry* entry : list_) delete entry;
  }
  std::u16string text(size_t i) const {
    return std::u16string(list_[i]->text.data(), list_[i]->text.length());
  }

  uint8_t language_ = kKorean;
  coretest::FakeNaviWordDatabase database_;
  PredictionCore core_;
  SuggestionEntryList list_;
  CandidateRequest request_;
  SuggestionBuilders builders_;
};

TEST_F(NaviWordBuilderTest, NavigationWordsFollowTheListsEntriesAndCountAsProduced) {
  list_.push_back(new SuggestionEntry(1, u"first", 5, 0));
  // Starts the count at zero, so the final 1 stands for the built entry alone, not the one pushed
  // by hand.
  core_.requestState().producedCount = 0;
  const auto typed = coretest::nodeOf(u"\uAC00");
  BuildContext context;
  context.current = typed.get();
  context.request = &request_;
  ASSERT_EQ(builders_.buildNaviWordCandidates(core_, context), kResultSuccess);
  ASSERT_EQ(list_.size(), 2u);
  EXPECT_EQ(text(0), u"first");
  // The typed syllable U+AC00 shows up in the result as its separate letters U+3131 and U+314F.
  EXPECT_EQ(text(1), u"find \u3131\u314F -1 -1");
  EXPECT_EQ(core_.requestState().producedCount, 1u);
}

TEST_F(NaviWordBuilderTest, ARequestWithoutAListIsRefused) {
  BuildContext context;
  EXPECT_EQ(builders_.buildNaviWordCandidates(core_, context), kResultMissingObject);
  CandidateRequest bare;
  context.request = &bare;
  EXPECT_EQ(builders_.buildNaviWordCandidates(core_, context), kResultMissingObject);
  // Both refusals, without a request and without a list, come before the database is searched.
  EXPECT_TRUE(database_.searches.empty());
}

}  // namespace
