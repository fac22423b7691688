// The quality tables (tests/quality/<language>.tsv) replayed from the HMI console against the
// service on the real engine: every conversion or prediction a user reported, typed as that
// user types it. A fixed row must keep passing; a row marked "open" is a known fault not yet
// mended, counted and listed but not failing, so that a table can hold a fault before its mend.
//
// A row is `check TAB keys TAB expected TAB state TAB note`; lines starting with # are comments.
// - keys: each character is one key and a space the Space key (0x20); `{word}` chooses that word
//   among the candidates of what was typed so far. In English and Korean the space ends the word
//   and is answered with the notice 49, as the HMI inserts it itself.
// - check "first": the first candidates taken in turn until the spelling is empty commit
//   `expected`, as a user converts phrase by phrase.
// - check "within N": `expected` is among the first N candidates.
// - check "none": no word of `expected` (separated by spaces) is on the first page.
// - check "navigation in order": in the navigation search (the data set's lists), every word of
//   `expected` is on the first page, in that order (other words may stand between them).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "EngineServiceTest.h"
#include "StateTable.h"
#include "cjk/TextFields.h"

namespace {

using Lines = std::vector<std::string>;

using Row = test::TableRow;

std::vector<Row> readTable(const std::string& path) {
  return test::readStateTable(path, "check, keys, expected, state, note",
                              [](const std::string&) { return true; });
}

class QualityTableTest : public test::EngineServiceTest {
 protected:
  // Replays the table of `language` (the file name without .tsv) in input mode `mode` (none when
  // negative) and fails on every fixed row that does not pass.
  void replay(const std::string& table, int language, int mode) {
    initialize(language);
    spaceEndsWord_ = language == 2 || language == 3;
    if (mode >= 0) repliesTo("setIntParameter 1 " + std::to_string(mode));
    const std::string path = std::string(IME_QUALITY_DIR) + "/" + table + ".tsv";
    int openRows = 0;
    int openFailing = 0;
    for (const Row& row : readTable(path)) {
      repliesTo("clear");
      const std::string failure = outcome(row);
      if (row.open) {
        ++openRows;
        if (!failure.empty()) ++openFailing;
        std::cout << "[ open ] " << table << ":" << row.line << " " << row.keys << " → "
                  << row.expected << ": "
                  << (failure.empty() ? "passes now, mark it fixed" : failure) << "\n";
      } else {
        EXPECT_EQ(failure, "") << table << ":" << row.line << " " << row.what << " " << row.keys
                               << " → " << row.expected << " (" << row.note << ")";
      }
    }
    std::cout << table << ": " << openFailing << " of " << openRows << " open rows still fail\n";
  }

 private:
  // What went wrong with `row`; empty when it passes.
  std::string outcome(const Row& row) {
    const bool navigation = row.what.rfind("navigation ", 0) == 0;
    if (navigation) {
      const std::string folder = (dataDir() / "Navi").string();
      if (repliesTo("setAdditionalWordDatabases " + folder + " 0").size() != 1)
        return "the navigation lists do not load";
    }
    std::string failure = typeKeys(row.keys);
    if (!failure.empty()) return failure;
    if (row.what == "first") return firstCandidatesCommit(row.expected);
    const std::vector<std::string> expected = cjktable::splitFields(row.expected, ' ');
    std::vector<std::string> words = candidates();
    // The lists load on a thread of their own: builds are repeated until the last word shows.
    // The deadline only keeps a broken build from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (navigation && std::find(words.begin(), words.end(), expected.back()) == words.end() &&
           std::chrono::steady_clock::now() < deadline) {
      words = candidates();
    }
    const std::string page = ::testing::PrintToString(words);
    if (row.what.rfind("within ", 0) == 0) {
      const size_t within = std::stoul(row.what.substr(7));
      const auto at = std::find(words.begin(), words.end(), row.expected);
      return static_cast<size_t>(at - words.begin()) < within ? "" : "page " + page;
    }
    if (row.what == "navigation in order") {
      auto from = words.begin();
      for (const std::string& word : expected) {
        from = std::find(from, words.end(), word);
        if (from == words.end()) return word + " out of order on " + page;
      }
      return "";
    }
    if (row.what == "none") {
      for (const std::string& word : cjktable::splitFields(row.expected, ' ')) {
        if (std::find(words.begin(), words.end(), word) != words.end()) return "page " + page;
      }
      return "";
    }
    return "unknown check " + row.what;
  }

  std::string typeKeys(const std::string& keys) {
    for (size_t at = 0; at < keys.size();) {
      if (keys[at] == '{') {
        const size_t end = keys.find('}', at);
        if (end == std::string::npos) return "unclosed {";
        const std::string word = keys.substr(at + 1, end - at - 1);
        const std::vector<std::string> words = candidates();
        const auto found = std::find(words.begin(), words.end(), word);
        if (found == words.end()) return word + " not on " + ::testing::PrintToString(words);
        repliesTo("selectCandidate " + std::to_string(found - words.begin()));
        at = end + 1;
        continue;
      }
      const size_t next = std::min(keys.find('{', at), keys.size());
      for (const std::string& key : test::characters(keys.substr(at, next - at))) {
        if (key != " ") {
          type({key});
        } else if (spaceEndsWord_) {
          typeWordEnd("0x20");
        } else {
          type({"0x20"});
        }
      }
      at = next;
    }
    return "";
  }

  bool spaceEndsWord_ = false;

  std::string firstCandidatesCommit(const std::string& expected) {
    std::string committed;
    for (int taken = 0; taken < 32 && !spelling().empty(); ++taken) {
      const std::vector<std::string> words = candidates();
      if (words.empty()) return "no candidate after " + committed;
      if (repliesTo("selectCandidate 0") != Lines{"selectedCandidate (2014): index=0 result=0"}) {
        return "selection refused after " + committed;
      }
      committed += words[0];
    }
    return committed == expected ? "" : "committed " + committed;
  }
};

TEST_F(QualityTableTest, TraditionalChineseZhuyin) { replay("zh-TW", 0, 0); }

TEST_F(QualityTableTest, JapaneseKana) { replay("ja-JP", 1, 9); }

TEST_F(QualityTableTest, JapaneseRomaji) { replay("ja-JP-romaji", 1, 8); }

TEST_F(QualityTableTest, Korean) { replay("ko-KR", 2, -1); }

}  // namespace
