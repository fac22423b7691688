// A fixture for the engine adapter's tests: the adapter over the fake engine, created as the
// service creates it, with the adapter's process-wide state (cached language, last candidate
// list, remembered contact context) brought back to a known point before each test. Every result
// block the engine hands out must be released by the end of the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ime_kj/ZOMWrap.h"
#include "support/FakeEngine.h"

namespace test {

class AdapterTest : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  void SetUp() override {
    blocksBefore_ = liveResultBlocks();
    fake.reset();
    fake.searchMode = 2;
    ASSERT_EQ(ZOMWrap_CreateFramework("/data", "/backup"), 0);
    ZOMWrap_GetCandidates();           // an empty list: nothing left to select
    ZOMWrap_ClearPredictionContext();  // in search mode 2: no contact context
    fake.searchMode = 1;
    fake.calls.clear();
  }

  void TearDown() override {
    EXPECT_EQ(liveResultBlocks(), blocksBefore_) << "result blocks not released";
  }

  // The four service languages' dictionaries, in service language order.
  void installDictionaries() {
    fake.dictionaries = {{"zh-TW-x-dict-general", 1},
                         {"ja-JP-x-dict-general", 2},
                         {"ko-KR-x-dict-general", 3},
                         {"en-US-x-dict-general", 4}};
  }

  FakeEngine& fake = fakeEngine();

 private:
  int64_t blocksBefore_ = 0;
};

}  // namespace test
