// The default emoji data: English words find their emoji, and so does a keyword of each other
// language, read from the annotation file the data was made from.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "emoji/EmojiSources.h"
#include "engine/core/EmojiFinder.h"

namespace {

// Emoji values have 16 bits, so both constants are the code point less 0x10000: 0x1F431 becomes
// 0xF431.
constexpr uint16_t kCatFace = 0xF431;  // U+1F431
constexpr uint16_t kCat = 0xF408;      // U+1F408

// EXPECT is used because ASSERT cannot return from a function with a result; after a failed lookup
// the caller gets whatever the vector holds.
std::vector<uint16_t> emojiFor(EmojiFinder& finder, const std::u16string& word) {
  std::vector<uint16_t> values;
  EXPECT_EQ(finder.findEmojiForWords({WideString(word.c_str())}, &values), kResultSuccess);
  return values;
}

bool holds(const std::vector<uint16_t>& values, uint16_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The UTF-16 text of a UTF-8 one.
std::u16string wide(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The lead byte alone gives the length, so the text must be well-formed UTF-8.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask drops the length bits of the lead: for n = 3 it is 0x0F, so 0xE7 gives 7.
    uint32_t code = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t j = 1; j < n; ++j) code = (code << 6) | (static_cast<uint8_t>(text[i + j]) & 0x3F);
    if (code >= 0x10000) {
      // For U+1F431 the rest is 0xF431: its upper bits 0x3D give 0xD83D, its lower ten bits 0x31
      // give 0xDC31.
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += n;
  }
  return out;
}

class DefaultEmojiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(finder_.loadEmojiData(IME_DEFAULT_EMOJI_FILE), kResultSuccess);
  }
  EmojiFinder finder_;
};

TEST_F(DefaultEmojiTest, CatFindsTheCatFaceAndTheCat) {
  const std::vector<uint16_t> values = emojiFor(finder_, u"cat");
  EXPECT_TRUE(holds(values, kCatFace));
  EXPECT_TRUE(holds(values, kCat));
}

TEST_F(DefaultEmojiTest, AKeywordOfEachLanguageFindsTheCatFace) {
  for (const char* language : {"zh_Hant", "ja", "ko"}) {
    std::map<uint32_t, emojisource::Annotation> annotations;
    std::string error;
    ASSERT_TRUE(emojisource::readAnnotations(
        std::string(IME_CLDR_ANNOTATIONS_DIR) + "/" + language + ".xml", &annotations, &error))
        << error;
    // operator[] adds an empty annotation when the file has none for the cat face, so the next
    // assertion reports it.
    const emojisource::Annotation& catFace = annotations[0x1F431];
    ASSERT_FALSE(catFace.keywords.empty()) << language;
    const std::string& keyword = catFace.keywords.front();
    EXPECT_TRUE(holds(emojiFor(finder_, wide(keyword)), kCatFace)) << language << " " << keyword;
  }
}

}  // namespace
