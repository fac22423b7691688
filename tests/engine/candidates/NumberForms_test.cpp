// Number forms of typed digits and of spoken number readings, converted by a Japanese converter
// over a small data set: grouped digits, the two kanji numbers, kanji digits and the once-per-input
// bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreCandidateForms.h"

namespace conversiontest {
namespace {

// Runs the number forms on a core whose CJK bridge is the Japanese one. The forms collect in list_
// as raw pointers that the fixture owns and has to delete.
class NumberFormsTest : public ConversionCore {
 protected:
  void SetUp() override {
    // The base fixture is set up before the bridge is attached to its core_.
    ConversionCore::SetUp();
    core_.setCjkBridge(&japanese_.bridge);
  }
  void TearDown() override {
    // The entries are freed before the base class takes its own state down.
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    ConversionCore::TearDown();
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_)
      out.emplace_back(entry->text.data(), entry->text.length());
    return out;
  }
  EngineResult typed(const std::u16string& keys, uint64_t limit = 20) {
    // The input record lives only for this one call.
    auto input = std::make_unique<InputRecord>();
    EXPECT_TRUE(input->keyText.assign(keys.c_str(), keys.size()));
    uint8_t samePage = 0;
    return CoreNumberForms(core_).addNumberFormCandidates(&list_, input.get(), limit, &samePage,
                                                          31);
  }
  void newInput() {
    // Both halves are needed between cases: the reset makes forms that were already offered
    // available again, and emptying the list keeps the forms of the previous case out of texts().
    core_.sourceState().resetForNewInput();
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }

  JapaneseInput japanese_;
  SuggestionEntryList list_;
};

TEST_F(NumberFormsTest, TypedDigitsGiveGroupedKanjiAndDigitForms) {
  struct Case {
    const char* name;
    std::u16string keys;
    // The plain kanji number drops the one before hundred, ten and a lone hundred million, but
    // keeps it before ten thousand; the full form writes it everywhere. Digits are taken in groups
    // of four: 1200000 is 120|0000, so 百二十 and 万, and 300000012 is 3|0000|0012, where the empty
    // middle group leaves no 万.
    std::vector<std::u16string> leading;  // the first forms, in order
  };
  const Case cases[] = {
      {"ten-thousands place: both kanji numbers write the one",
       u"12345",
       {u"１２，３４５", u"12,345", u"一万二千三百四十五", u"壱万弐千参百四拾五", u"一二三四五"}},
      {"ones before hundred and ten only in the full form",
       u"112",
       {u"１１２", u"112", u"百十二", u"壱百壱拾弐", u"一一二"}},
      {"one hundred million: the one only in the full form",
       u"100000000",
       {u"１００，０００，０００", u"100,000,000", u"億", u"壱億", u"一〇〇〇〇〇〇〇〇"}},
      {"seven digits by four-digit groups",
       u"1200000",
       {u"１，２００，０００", u"1,200,000", u"百二十万", u"壱百弐拾万", u"一二〇〇〇〇〇"}},
      {"groups with a zero group left out",
       u"300000012",
       {u"３００，０００，０１２", u"300,000,012", u"三億十二", u"参億壱拾弐",
        u"三〇〇〇〇〇〇一二"}},
      {"digits mixed with a letter: grouped forms only", u"3F", {u"３F", u"3Ｆ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    newInput();
    typed(c.keys);
    const std::vector<std::u16string> got = texts();
    // Must be fatal: the next line steps leading.size() entries into got, which would run past the
    // end of a shorter list.
    ASSERT_GE(got.size(), c.leading.size());
    EXPECT_EQ(std::vector<std::u16string>(got.begin(), got.begin() + c.leading.size()), c.leading);
  }
}

TEST_F(NumberFormsTest, MixedTextAndLongNumbersGetNoKanjiNumber) {
  for (const std::u16string keys : {u"3F", u"1234567890123"}) {
    newInput();
    typed(keys);
    for (const std::u16string& text : texts()) {
      // The set holds the unit signs and the full-form one, but not 一, 二 or 三, so a plain
      // digit-by-digit kanji form of the long number would still pass.
      EXPECT_EQ(text.find_first_of(u"万億十百千拾壱"), std::u16string::npos)
          << std::string(keys.begin(), keys.end());
    }
  }
}

TEST_F(NumberFormsTest, EachFormOncePerInputAndWithinTheLimit) {
  ASSERT_EQ(typed(u"12345"), kResultSuccess);
  const size_t first = list_.size();
  ASSERT_GT(first, 0u);
  // There is no newInput() in between, so the core still remembers the forms as offered and the
  // list keeps its size.
  typed(u"12345");
  EXPECT_EQ(list_.size(), first) << "a second call adds nothing";
  EXPECT_EQ(CoreNumberForms(core_).addNumberReadingCandidates(u"にじゅうさん", &list_, 9, 10, 0),
            kResultSuccess)
      << "the kanji digits were offered: the reading forms are not looked at";
  EXPECT_EQ(list_.size(), first);

  // Without this reset the forms would be held back as already offered, and the limit of 2 would
  // not be what is tested.
  newInput();
  typed(u"12345", 2);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"１２，３４５", u"12,345"}));
}

TEST_F(NumberFormsTest, ReadingsOfNumbers) {
  struct Case {
    const char* name;
    std::u16string reading;
    EngineResult result;
    // Readings are added up by place: にじゅうさん is 2 * 10 + 3 = 23, and いちまんにせん is 10000 + 2 * 1000 =
    // 12000. Here the full kanji form comes before the plain one, the reverse of typed digits. The
    // half-width grouped form uses U+201A as its separator, not the ASCII comma, so retyping it
    // with a comma breaks the comparison.
    std::vector<std::u16string> forms;
  };
  const Case cases[] = {
      {"two ten three: no grouped forms",
       u"にじゅうさん",
       kResultSuccess,
       {u"23", u"２３", u"弐拾参", u"二十三", u"二三"}},
      {"one ten-thousand two thousand",
       u"いちまんにせん",
       kResultSuccess,
       {u"12000", u"１２０００", u"１２，０００", u"12‚000", u"壱万弐千", u"一万二千",
        u"一二〇〇〇"}},
      {"two digits in a row", u"にさん", 89, {}},
      {"not a number", u"ねこ", 89, {}},
      {"longer than fourteen units", u"いちいちいちいちいちいちいちい", 89, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    newInput();
    EXPECT_EQ(
        CoreNumberForms(core_).addNumberReadingCandidates(c.reading.c_str(), &list_, 9, 20, 0),
        c.result);
    EXPECT_EQ(texts(), c.forms);
    // The kind passed to the call is stamped on the entries it adds.
    for (const SuggestionEntry* entry : list_) EXPECT_EQ(entry->kind, 9);
  }
  newInput();
  // A limit of 0 gives the same code as a reading that is no number.
  EXPECT_EQ(CoreNumberForms(core_).addNumberReadingCandidates(u"にじゅうさん", &list_, 9, 0, 0), 89)
      << "limit 0";
  // No newInput() comes before this call, so it also shows that the one with limit 0 used up none
  // of the forms.
  EXPECT_EQ(CoreNumberForms(core_).addNumberReadingCandidates(u"にじゅうさん", &list_, 9, 2, 0),
            kResultSuccess);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"23", u"２３"})) << "the limit counts down";
  EXPECT_EQ(CoreNumberForms(core_).addNumberReadingCandidates(nullptr, &list_, 9, 2, 0),
            kResultNullText);
}

}  // namespace
}  // namespace conversiontest
