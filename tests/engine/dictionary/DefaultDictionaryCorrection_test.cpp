// Corrections over the default English dictionary with the QWERTY key map of the default data
// set: typing further keys rescores the ranges the first three keys collected, and must answer as
// a search that starts afresh at every key.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/EnglishCorrection.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// EditDistanceMatrix::destroy takes the address of a pointer, so the deleter passes the address of
// its own by-value parameter; the pointer inside the unique_ptr is left as it was.
struct MatrixDeleter {
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};

// One search copied out into plain values. The fixture reuses the same two ranked lists for each
// search, so without the copies a second search would wipe the answer it is to be compared with.
struct Answer {
  EngineResult result;
  std::vector<std::tuple<int32_t, uint64_t, uint64_t>> within;
  std::vector<std::tuple<int32_t, uint64_t, uint64_t>> others;
  std::vector<std::pair<uint32_t, uint32_t>> runs;
};

// Walks exactly count nodes from the head instead of running to a null link. The order of the
// nodes is kept, so comparing two results also compares the ranking.
std::vector<std::tuple<int32_t, uint64_t, uint64_t>> entries(const RankedList& list) {
  std::vector<std::tuple<int32_t, uint64_t, uint64_t>> out;
  const RankedListNode* node = list.head;
  for (uint16_t i = 0; i < list.count; ++i, node = node->next) {
    out.emplace_back(node->item, node->primaryKey, node->secondaryKey);
  }
  return out;
}

class DefaultDictionaryCorrectionTest : public testing::Test {
 protected:
  // Opens the data and then ties the matrix to the key map. The ASSERT on open stops the setup
  // before anything is built on data that did not load.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(setup_.open(
        {IME_ENGLISH_DICTIONARY_FILE, IME_ENGLISH_PREFIX_INDEX_FILE,
         IME_DEFAULT_DATA_DIR "/keymap_01.vqm", IME_ENGLISH_WORD_COUNTS_FILE, dir_ / "engUS.vqn"},
        &error))
        << error;
    EditDistanceMatrix* matrix = nullptr;
    ASSERT_EQ(EditDistanceMatrix::create(&matrix), kResultSuccess);
    matrix_.reset(matrix);
    matrix_->setKeyMap(&setup_.keyMap());
    ASSERT_EQ(within_.create(32), kResultSuccess);
    ASSERT_EQ(others_.create(32), kResultSuccess);
  }

  // With the candidates null, the results list serves as the candidate list too.
  Answer search(const std::u16string& typed, std::vector<PhraseKeyRecord>* candidates,
                uint8_t* state, std::vector<PhraseKeyRecord>* shared = nullptr) {
    // Emptied before each search, so that what passes from one key to the next is limited to the
    // candidate list and the state byte.
    within_.clear();
    others_.clear();
    std::vector<PhraseKeyRecord> own;
    std::vector<PhraseKeyRecord>& results = shared != nullptr ? *shared : own;
    // The caller's candidates argument is replaced here, so in shared mode the same vector goes in
    // twice, once as candidates and once as results.
    if (shared != nullptr) candidates = shared;
    Answer answer;
    answer.result = setup_.dictionary().findCorrections(
        typed.data(), typed.size(), 0, matrix_.get(), 0, candidates, &results, &within_, &others_,
        &setup_.counts(), state);
    answer.within = entries(within_);
    answer.others = entries(others_);
    for (const PhraseKeyRecord& run : results) answer.runs.emplace_back(run.firstId, run.lastId);
    return answer;
  }

  zomtest::ScopedSystemContext system_;
  zomtest::TempDir dir_;
  englishcorrection::Setup setup_;
  // Declared after setup_ and so destroyed before it: the matrix holds a pointer to the key map
  // that setup_ owns.
  std::unique_ptr<EditDistanceMatrix, MatrixDeleter> matrix_;
  RankedList within_;
  RankedList others_;
};

// Typing key by key with the state carried, through a candidate list of its own and through the
// results list serving as the candidate list.
TEST_F(DefaultDictionaryCorrectionTest, RescoringUnderTheStateFlagEqualsAFreshSearch) {
  for (const bool shared : {false, true}) {
    for (const std::u16string typed :
         {u"helllo", u"wprlding", u"keybaords", u"intersting", u"abbreviatoin", u"thsi"}) {
      std::vector<PhraseKeyRecord> carried;
      // Zeroed once per word, outside the loop over lengths; each longer prefix gets back the byte
      // its predecessor left.
      uint8_t state = 0;
      for (size_t length = 1; length <= typed.size(); ++length) {
        const std::u16string prefix = typed.substr(0, length);
        const std::string where =
            std::string(prefix.begin(), prefix.end()) + (shared ? " (shared list)" : " (own list)");
        const Answer rescored =
            shared ? search(prefix, nullptr, &state, &carried) : search(prefix, &carried, &state);
        // The expected side starts with no candidates and a zero state at each length, so nothing
        // of the earlier keys can reach it.
        std::vector<PhraseKeyRecord> fresh;
        uint8_t freshState = 0;
        const Answer expected = search(prefix, &fresh, &freshState);
        EXPECT_EQ(rescored.result, expected.result) << where;
        EXPECT_EQ(rescored.within, expected.within) << where;
        EXPECT_EQ(rescored.others, expected.others) << where;
        // The ranked lists must agree at each length, the runs only from the fourth key on. For
        // helllo that means runs are compared for hell, helll and helllo.
        if (length > 3) {
          EXPECT_EQ(rescored.runs, expected.runs) << where;
        }
      }
    }
  }
}

TEST_F(DefaultDictionaryCorrectionTest, FindsTheIntendedWordFirst) {
  struct Case {
    std::u16string typed;
    std::u16string intended;
  } cases[] = {{u"helllo", u"hello"}, {u"wprld", u"world"}, {u"keybaord", u"keyboard"}};
  for (const Case& c : cases) {
    std::vector<PhraseKeyRecord> candidates;
    uint8_t state = 0;
    // The whole word is searched in one call from a zero state, without the key-by-key steps of
    // the other test.
    const Answer answer = search(c.typed, &candidates, &state);
    ASSERT_EQ(answer.result, kResultSuccess);
    // Must come before the next line, which indexes the first element; on an empty vector that
    // would be undefined.
    ASSERT_FALSE(answer.within.empty());
    EXPECT_EQ(setup_.word(static_cast<WordId>(std::get<0>(answer.within[0]))), c.intended)
        << std::string(c.typed.begin(), c.typed.end());
  }
}

}  // namespace
