#include "corpus/MessageCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace jacorpus {
namespace messagecataloguetest {
namespace {

// A catalogue of the given originals and translations in either byte order: the header, the
// two tables, then the strings, each ended by a NUL.
std::string catalogue(const std::vector<std::pair<std::string, std::string>>& messages,
                      bool bigEndian) {
  std::string bytes;
  const auto word = [&](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    }
  };
  const auto count = static_cast<uint32_t>(messages.size());
  const uint32_t originals = 28;
  const uint32_t translations = originals + 8 * count;
  word(0x950412de);
  word(0);
  word(count);
  word(originals);
  word(translations);
  word(0);
  word(0);
  std::string strings;
  uint32_t at = translations + 8 * count;
  std::vector<std::pair<uint32_t, uint32_t>> entries[2];
  for (int table = 0; table < 2; ++table) {
    for (const auto& message : messages) {
      const std::string& text = table == 0 ? message.first : message.second;
      entries[table].emplace_back(static_cast<uint32_t>(text.size()), at);
      strings += text;
      strings.push_back('\0');
      at += static_cast<uint32_t>(text.size()) + 1;
    }
  }
  for (const auto& table : entries) {
    for (const auto& [length, offset] : table) {
      word(length);
      word(offset);
    }
  }
  return bytes + strings;
}

// A literal with NULs within it, whole.
template <size_t N>
std::string bytesOf(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

const std::vector<std::pair<std::string, std::string>> kMessages = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"~File", "檔案(~F)"},
    {bytesOf("One file\0%1 files"), bytesOf("一個檔案\0%1 個檔案")},
};

// Either byte order; the catalogue's header is no message, and each plural form is one.
TEST(MessageCatalogue, ReadsTheTranslationsInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    std::vector<std::string> translations;
    std::string error;
    ASSERT_TRUE(
        messageCatalogueTranslations(catalogue(kMessages, bigEndian), &translations, &error))
        << error;
    EXPECT_EQ(translations, (std::vector<std::string>{"檔案(~F)", "一個檔案", "%1 個檔案"}));
  }
}

// A file that is no catalogue, or whose strings or tables lie beyond its end, is refused.
TEST(MessageCatalogue, RefusesWhatIsNoWholeCatalogue) {
  const std::string whole = catalogue(kMessages, false);
  std::string badMagic = whole;
  badMagic[0] = 'x';
  std::string beyond = whole;
  beyond[28 + 8 * 3 + 8 * 2 + 7] = '\x7f';  // the top byte of the last translation's offset
  for (const std::string& bytes :
       {std::string(), whole.substr(0, 27), badMagic, whole.substr(0, whole.size() - 1),
        whole.substr(0, 28 + 8), beyond}) {
    std::vector<std::string> translations;
    std::string error;
    EXPECT_FALSE(messageCatalogueTranslations(bytes, &translations, &error)) << bytes.size();
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(translations.empty());
  }
}

}  // namespace
}  // namespace messagecataloguetest
}  // namespace jacorpus
