// The writer of compressed dictionary files (".vqd"), the read-only word dictionaries of the
// engine. The layout is described at the top of DictionaryWriter.cpp; the engine only reads these
// files. dictionary_tool, the default data set, tests and fuzz seeds make them through this class.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dictionaryfile {

inline constexpr uint32_t kMinFormatVersion = 1;
inline constexpr uint32_t kMaxFormatVersion = 3;
// From this format version on, codec types 1, 4 and 8 hold their suffix text compact.
inline constexpr uint32_t kCompactTextFormatVersion = 3;

inline constexpr size_t kHeaderBytes = 70;
inline constexpr size_t kBlockRecordBytes = 10;
inline constexpr size_t kBlockHeaderBytes = 4;
inline constexpr size_t kSubBlockRecordBytes = 10;
inline constexpr size_t kSubBlockFixedBytes = 5;  // attribute and word count

inline constexpr size_t kDisplayNameUnits = 16;  // and a NUL in a field of 17
inline constexpr size_t kLanguageCodeUnits = 5;  // and a NUL in a field of 6
// The engine returns and compares words in buffers of 254 units and a NUL.
inline constexpr size_t kMaxWordUnits = 254;
// Entry indexes share a word id with the dictionary id byte: 24 bits.
inline constexpr uint32_t kMaxEntryCount = 0xFFFFFF;
inline constexpr uint32_t kMaxTableCount = 0xFFFF;  // blocks, and sub-blocks of one block

// Bits of a word's attribute byte.
enum WordAttribute : uint8_t {
  kAttributeForceFirstUpper = 0x01,
  kAttributeFirstUsedLower = 0x02,
  kAttributeFirstUsedUpper = 0x04,
  kAttributeValidWord = 0x08,  // in block and sub-block attributes: their short word exists
  kAttributeElisionWord = 0x10,
  kAttributeLigatureWord = 0x40,
  kAttributeCapitalWord = 0x80,
};

// Dictionary ids that name no language dictionary: 0 (no file opened), the auto-text entries'
// word ids and the user dictionary.
inline constexpr uint8_t kReservedDictionaryIds[] = {0, 125, 255};

struct DictionaryHeader {
  uint32_t formatVersion = kMaxFormatVersion;
  uint32_t dataVersion = 0;  // high 16 bits the contents' version, low 16 bits a revision
  uint8_t dictionaryId = 0;
  std::u16string displayName;   // at most kDisplayNameUnits
  std::u16string languageCode;  // five ASCII letters, the first three naming the language
};

// Which codec type each block's sub-blocks are coded with.
struct CodecRule {
  // Every block takes the type among these whose coded sub-blocks come out smallest (the lower
  // type on a tie), or 0 (uncoded) when none is smaller than the uncoded text.
  std::vector<uint32_t> candidates = {1, 2, 4, 6, 8, 10};
  // When set, every block takes this type whatever the sizes: readers' tests of one codec.
  std::optional<uint32_t> forcedType;

  static CodecRule smallestOf(std::vector<uint32_t> types) { return {std::move(types), {}}; }
  static CodecRule forced(uint32_t type) { return {{}, type}; }
};

struct DictionaryWord {
  std::u16string text;
  uint8_t attribute = 0;
};

// Where the writer put each part of the image: for tests that damage one field.
struct SubBlockPlacement {
  char16_t second = 0;
  uint32_t recordOffset = 0;  // its 10-byte record after the block header
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  uint32_t firstEntry = 0;
  uint32_t wordCount = 0;  // N: words after the two-character word
};

struct BlockPlacement {
  char16_t first = 0;
  uint32_t recordOffset = 0;  // its 10-byte record in the block index
  uint32_t headerOffset = 0;  // the block offset
  uint32_t firstEntry = 0;
  uint8_t codecType = 0;
  std::vector<SubBlockPlacement> subBlocks;
};

struct DictionaryLayout {
  std::vector<BlockPlacement> blocks;
  uint32_t sentinelRecordOffset = 0;
  uint32_t dataEnd = 0;               // the sentinel's block offset
  uint32_t specialSectionOffset = 0;  // 0 without the section
  uint32_t imageSize = 0;
};

// Collects the words and tables of one dictionary and writes its image (Reset/Add/Finish in the
// manner of a block builder). Words may be added in any order; finish sorts them by their UTF-16
// units, which is the order of their entry indexes. A refusal leaves an explanation in error().
class DictionaryWriter {
 public:
  explicit DictionaryWriter(DictionaryHeader header, CodecRule rule = {});

  // Refuses an empty word, one longer than kMaxWordUnits, one holding U+0000, and any word after
  // finish.
  bool addWord(std::u16string_view text, uint8_t attribute);
  // A special-character row: the alternatives (accented and other forms) of a base character, in
  // the order spelling variants try them. Refuses a second row of one base character.
  bool addSpecialRow(char16_t base, std::u16string_view alternatives);
  void addElisionCharacter(char16_t character);
  // Writes the special-character section even when it has no row and no elision character.
  void keepEmptySpecialSection() { keepEmptySpecialSection_ = true; }

  // Writes the image, unscrambled, into `*image`. Refuses (image untouched) a bad header (format
  // version, reserved dictionary id, display name, language code), no words, a word given twice,
  // more words or tables than the fields hold, and a codec that cannot code a block (forced type
  // or not one of 1, 2, 4, 6, 8, 10). Only the first call does anything.
  bool finish(std::vector<uint8_t>* image);

  // Forgets every word and table, keeping the header and the codec rule.
  void reset();

  const std::string& error() const { return error_; }
  // After a successful finish: the words in entry order (entry index = position + 1) and where
  // everything went.
  const std::vector<DictionaryWord>& entries() const { return words_; }
  const DictionaryLayout& layout() const { return layout_; }
  // After a successful finish: the fingerprint of the entry numbering, as the engine's
  // CompressedDictionary::entryFingerprint gives it for the file.
  uint32_t entryFingerprint() const;

 private:
  bool fail(std::string message);
  bool checkHeader();
  bool checkWords();

  DictionaryHeader header_;
  CodecRule rule_;
  std::vector<DictionaryWord> words_;
  std::vector<std::pair<char16_t, std::u16string>> rows_;
  std::u16string elisions_;
  bool keepEmptySpecialSection_ = false;
  bool finished_ = false;
  std::string error_;
  DictionaryLayout layout_;
};

// Scrambles a finished image with the file adapter's scheme (0 or 1; any other leaves it as it
// is), as the engine descrambles it when it opens the file.
std::vector<uint8_t> scrambleImage(std::span<const uint8_t> image, int32_t scheme);

// Scrambles the image with the scheme and writes it to `path` through a file beside it renamed
// into place. False with a message in `*error` when the file cannot be written.
bool writeDictionaryFile(const std::string& path, std::span<const uint8_t> image, int32_t scheme,
                         std::string* error);

}  // namespace dictionaryfile
