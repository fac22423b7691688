// A user dictionary with CJK readings behind a dictionary manager, for the converter's calls of
// the user's reading prediction.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../dictionary/UserDictionaryFixtures.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"

namespace cjktest {

class UserReadings {
 public:
  UserReadings() {
    files_.write(usertest::Contents{});
    files_.writeReadings({});
    user_ = files_.open();
    manager_.reset(DictionaryManager::create(nullptr));
    EXPECT_EQ(manager_->addDictionary(user_.get()), kResultSuccess);
  }
  ~UserReadings() { manager_.reset(); }

  // One user word: the reading, and one code and reading length per character.
  void add(const std::u16string& reading, std::vector<int32_t> codes, std::vector<uint8_t> lengths,
           int32_t inputType, uint8_t dictionaryId) {
    lengths.push_back(0);
    EXPECT_EQ(user_->addCjkWord(reading.c_str(), reading.size(), codes.data(), lengths.data(),
                                dictionaryId, static_cast<uint8_t>(codes.size()), 0, -1, inputType),
              kResultSuccess);
  }

  DictionaryManager* manager() { return manager_.get(); }

 private:
  zomtest::ScopedSystemContext context_;
  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  std::unique_ptr<DictionaryManager> manager_;
};

inline size_t userCandidates(const WordCandidateList& list) {
  size_t n = 0;
  for (const WordCandidate& candidate : list) n += candidate.readingBacked != 0 ? 1 : 0;
  return n;
}

}  // namespace cjktest
