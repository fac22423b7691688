// Everyday typing replayed from the HMI console against the service on the real engine over a copy
// of the default data set: readings with marks, spaces, digits and Latin letters inside, picks in
// the middle, a deletion after a pick, learning and a restart, in the four languages. The rows are
// in typed_text_kept.tsv beside this file; each is also checked, step by step, to keep every typed
// key in a picked candidate's text or in the spelling, or to have it refused with a notice
// (support/KeptKeys.h).
//
// A row is `setting TAB keys TAB expected TAB state TAB note`; lines starting with # are comments.
// A fixed row must pass; a row marked "open" is a fault not yet mended, counted and listed with
// what it does now, but not failing, so that the table can hold a fault before its mend.
// - setting: zh-TW (Zhuyin), ja-kana, ja-romaji, ko-KR or en-US.
// - keys: each character is one key, ␠ the Space key (U+0020) and {U+XXXX} the key of that code
//   point; ⌫ is a removeSymbol and ⟳ a restart of the service (the setting is made again). {word}
//   picks the candidate with that text from the first page, {} the first candidate, and {*} the
//   first candidate in turn until the spelling is empty. The text the HMI holds is the picked
//   candidates' texts one after the other.
// - expected, after the keys:
//     text HELD           the HMI holds HELD and the spelling is empty
//     text HELD|SPELLING  the HMI holds HELD and the spelling is SPELLING
//     kept                only the step-by-step check
//     converted           no Zhuyin, and in romaji no Latin letter, is left in the held text
//     refused STATUS      the last key was refused with the error notice STATUS
//     once WORD           WORD is at most once in the held text and the spelling together
//     first WORD          WORD is the first candidate of a build
//     not first WORD      WORD is not the first candidate
//     offers WORD         WORD is on the first page
//     not offered WORD    WORD is not on the first page
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "EngineServiceTest.h"
#include "StateTable.h"
#include "support/KeptKeys.h"

namespace typedtextkept {
namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::string>;

struct Setting {
  int language;
  int mode;  // set after the initialize when not negative
};
const std::map<std::string, Setting> kSettings = {
    {"zh-TW", {0, -1}}, {"ja-kana", {1, 9}}, {"ja-romaji", {1, 8}},
    {"ko-KR", {2, -1}}, {"en-US", {3, -1}},
};

using Row = test::TableRow;

std::vector<Row> readTable(const std::string& path) {
  return test::readStateTable(
      path, "setting, keys, expected, state, note",
      [](const std::string& setting) { return kSettings.count(setting) != 0; });
}

// The code point of one UTF-8 character.
char32_t codePoint(const std::string& character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  char32_t c = lead < 0x80   ? lead
               : lead < 0xE0 ? lead & 0x1F
               : lead < 0xF0 ? lead & 0x0F
                             : lead & 7;
  for (size_t i = 1; i < character.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  }
  return c;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (text[i + 1] == 'x' && i + 3 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
        i += 3;
        continue;
      }
      ++i;
    }
    out += text[i];
  }
  return out;
}

std::string shown(const Words& page) {
  std::string text = "page";
  for (const std::string& word : page) text += " \"" + word + "\"";
  return text;
}

size_t occurrences(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

class TypedTextKeptTest : public test::EngineServiceTest {
 protected:
  // Replays the rows of `setting` in table order on one service, and fails on every fixed row
  // that does not pass.
  void replay(const std::string& setting) {
    setting_ = kSettings.at(setting);
    choose();
    int openRows = 0;
    int openFailing = 0;
    for (const Row& row : readTable(IME_TYPED_TEXT_KEPT_TABLE)) {
      if (row.what != setting) continue;
      repliesTo("clear");
      held_.clear();
      spelling_ = spelling();
      checker_ = keptkeys::Checker(keptkeys::readingOf(setting_.language, setting_.mode));
      const std::string failure = outcome(row);
      const std::string described = setting + ":" + std::to_string(row.line) + " " + row.keys +
                                    " → " + row.expected + " (" + row.note + ")";
      if (row.open) {
        ++openRows;
        if (!failure.empty()) ++openFailing;
        std::cout << "[ open ] " << described << ": "
                  << (failure.empty() ? "passes now, mark it fixed" : failure) << "\n";
      } else {
        EXPECT_EQ(failure, "") << described;
      }
    }
    std::cout << setting << ": " << openFailing << " of " << openRows << " open rows still fail\n";
  }

 private:
  void choose() {
    initialize(setting_.language);
    if (setting_.mode >= 0) {
      ASSERT_EQ(repliesTo("setIntParameter 1 " + std::to_string(setting_.mode)),
                (Lines{"setIntParameterResult (2010): parameter=1 value=" +
                       std::to_string(setting_.mode) + " result=0"}));
    }
  }

  // What went wrong with `row`; empty when it passes.
  std::string outcome(const Row& row) {
    std::string failure = typeKeys(row.keys);
    if (!failure.empty()) return failure;
    const std::string& expected = row.expected;
    const auto argument = [&](const char* kind) {
      const std::string prefix = std::string(kind) + " ";
      return expected.rfind(prefix, 0) == 0 ? expected.substr(prefix.size()) : std::string();
    };
    const std::string now = "holds \"" + held_ + "\", spelling \"" + spelling_ + "\"";
    if (expected == "kept") return "";
    if (expected == "converted") {
      for (const std::string& c : test::characters(held_)) {
        const char32_t code = codePoint(c);
        const bool zhuyin = code >= 0x3105 && code <= 0x312F;
        const bool latin = setting_.mode == 8 && ((code | 0x20) >= U'a' && (code | 0x20) <= U'z');
        if (zhuyin || latin) return "unconverted: " + now;
      }
      return "";
    }
    if (const std::string text = argument("text"); !text.empty()) {
      const size_t bar = text.find('|');
      const std::string wantHeld = text.substr(0, bar);
      const std::string wantSpelling = bar == std::string::npos ? "" : text.substr(bar + 1);
      return held_ == wantHeld && spelling_ == wantSpelling ? "" : now;
    }
    if (const std::string status = argument("refused"); !status.empty()) {
      return lastNotice_ == "indicateErrorStatus (3000): errorStatus=" + status
                 ? ""
                 : "the last key got \"" + lastNotice_ + "\", " + now;
    }
    if (const std::string word = argument("once"); !word.empty()) {
      return occurrences(held_ + spelling_, word) <= 1 ? "" : "twice: " + now;
    }
    const Words page = candidates();
    const std::string listed = shown(page);
    const auto onPage = [&](const std::string& word) {
      return std::find(page.begin(), page.end(), word) != page.end();
    };
    const std::string firstWord = page.empty() ? "" : page.front();
    if (const std::string word = argument("first"); !word.empty()) {
      return firstWord == word ? "" : listed;
    }
    if (const std::string word = argument("not first"); !word.empty()) {
      return firstWord == word ? listed : "";
    }
    if (const std::string word = argument("offers"); !word.empty()) {
      return onPage(word) ? "" : listed;
    }
    if (const std::string word = argument("not offered"); !word.empty()) {
      return onPage(word) ? listed : "";
    }
    return "unknown expectation " + expected;
  }

  // Types the keys of a row; what broke the kept property or a pick, empty when nothing did.
  std::string typeKeys(const std::string& keys) {
    std::string fault;
    for (size_t at = 0; at < keys.size() && fault.empty();) {
      if (keys[at] == '{') {
        const size_t end = keys.find('}', at);
        if (end == std::string::npos) return "unclosed {";
        fault = braced(keys.substr(at + 1, end - at - 1));
        at = end + 1;
        continue;
      }
      const std::string key = test::characters(keys.substr(at))[0];
      at += key.size();
      if (key == "⌫") {
        fault = removal();
      } else if (key == "⟳") {
        restart();
        choose();
        spelling_ = spelling();
      } else {
        fault = type(key == "␠" ? U' ' : codePoint(key));
      }
    }
    return fault;
  }

  std::string braced(const std::string& inside) {
    if (inside.rfind("U+", 0) == 0) return type(std::stoul(inside.substr(2), nullptr, 16));
    if (inside == "*") {
      for (int taken = 0; taken < 32 && !spelling_.empty(); ++taken) {
        const std::string fault = pick(candidates(), "");
        if (!fault.empty()) return fault;
      }
      return spelling_.empty() ? "" : "the spelling \"" + spelling_ + "\" is never used up";
    }
    return pick(candidates(), inside);
  }

  std::string type(char32_t key) {
    char symbol[16];
    std::snprintf(symbol, sizeof symbol, "U+%04X", static_cast<unsigned>(key));
    const Lines replies = repliesTo(std::string("addSymbol ") + symbol);
    lastNotice_ = replies.empty() ? "" : replies.front();
    const bool ended = lastNotice_ == "indicateErrorStatus (3000): errorStatus=49";
    const int result = replies.empty() ? 0 : ended ? keptkeys::kEndedWord : 1;
    const std::string before = spelling_;
    const std::string fault = step(checker_.key(key, result, spelling_, spelling()));
    // The word ended: the HMI keeps the spelling it showed and writes the key after it.
    if (ended && fault.empty() && spelling_.empty()) held_ += before + keptkeys::encode({key});
    return fault;
  }

  // The candidate with text `word` (the first one when empty) from `page`.
  std::string pick(const Words& page, const std::string& word) {
    const auto found = word.empty() ? page.begin() : std::find(page.begin(), page.end(), word);
    if (found == page.end()) {
      return (word.empty() ? "no candidate" : word + " not") + std::string(" on the ") +
             shown(page) + " after \"" + held_ + "\"";
    }
    const std::string index = std::to_string(found - page.begin());
    const Lines replies = repliesTo("selectCandidate " + index);
    const bool accepted =
        replies == Lines{"selectedCandidate (2014): index=" + index + " result=0"};
    const std::string text = unescaped(*found);
    if (accepted) held_ += text;
    return step(checker_.pick(text, accepted ? 0 : 1, spelling_, spelling()));
  }

  // removeSymbol has no reply: a deletion is judged by what it did to the spelling. Right after a
  // pick it opens the picked word again as the spelling, which the HMI takes off its text.
  std::string removal() {
    repliesTo("removeSymbol");
    const bool afterPick = spelling_.empty();
    const std::string fault = step(checker_.removal(0, spelling_, spelling()));
    if (afterPick && !spelling_.empty() && held_.size() >= spelling_.size() &&
        held_.compare(held_.size() - spelling_.size(), spelling_.size(), spelling_) == 0) {
      held_.erase(held_.size() - spelling_.size());
    }
    return fault;
  }

  // Keeps the spelling after a step and passes on what the step lost.
  std::string step(const std::string& fault) {
    spelling_ = lastSpelling_;
    return fault.empty() ? "" : fault + " (holding \"" + held_ + "\")";
  }

  std::string spelling() {
    lastSpelling_ = unescaped(EngineServiceTest::spelling());
    return lastSpelling_;
  }

  Setting setting_{};
  keptkeys::Checker checker_{keptkeys::Reading::kLatin};
  std::string held_;
  std::string spelling_;
  std::string lastSpelling_;
  std::string lastNotice_;  // the reply to the last key: its error notice, if any
};

TEST_F(TypedTextKeptTest, TraditionalChineseZhuyin) { replay("zh-TW"); }

TEST_F(TypedTextKeptTest, JapaneseKana) { replay("ja-kana"); }

TEST_F(TypedTextKeptTest, JapaneseRomaji) { replay("ja-romaji"); }

TEST_F(TypedTextKeptTest, Korean) { replay("ko-KR"); }

TEST_F(TypedTextKeptTest, English) { replay("en-US"); }

}  // namespace
}  // namespace typedtextkept
