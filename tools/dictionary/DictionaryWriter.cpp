// Compressed dictionary file (".vqd"), as written here and before scrambling with the file's
// scheme. Numbers (u16, u32) are big-endian; characters (UTF-16 units: first and second
// characters, display name, language code, uncoded suffix text) are little-endian.
//
//   offset  size          contents
//   0       70            header
//             0   u32       format version, 1 to 3
//             4   u32       data version: high 16 bits the contents' version, low 16 a revision
//             8   u8        dictionary id (the high byte of the dictionary's word ids)
//             9   u16[17]   display name, NUL-terminated, the rest of the field zero
//             43  u16[6]    language code: five letters and a NUL ("engUS")
//             55  u32       entry count: the number of words, at least 1
//             59  u16       block count B, at least 1
//             61  u8        1 when the special-character section is present, else 0
//             62  u32       reserved, 0
//             66  u32       offset of the special-character section, 0 when absent
//   70      10 x (B + 1)  block index, ascending by first character; each record
//                           u16 first character, u32 first entry index, u32 block offset.
//                         Record B is a sentinel {0, entry count + 1, end of the last block's
//                         data}: it bounds the last sub-block of block B - 1.
//   then every block, in order of its record:
//           4             block header: u8 attribute of the block's one-character word (with
//                         0x08 when that word exists, else 0), u8 codec type, u16 sub-block
//                         count S (0 when the block holds its one-character word only)
//           10 x S        sub-block records, ascending by second character; each
//                           u16 second character, u32 data offset, u32 first entry index
//           ...           the S sub-blocks' data, back to back: each ends where the next one
//                         begins, the last where the next block's header begins
//   then the special-character section, when present (every number a u32; characters in the
//   low 16 bits): R; R rows of {base character, A, A alternatives}, ascending by base character;
//   E; E elision characters.
//
// Sub-block data: the words of the block that share its second character.
//   0       u8            attribute of the two-character word (0x08 set when it exists, else 0)
//   1       u32           N: the number of longer words
//   5       N x u8        each word's suffix length: its units after the first two (1 to 252)
//   5 + N   N x u8        each word's attribute byte
//   5 + 2N  ...           the suffixes, concatenated in word order. Codec type 0: the units, two
//                         bytes each, low byte first. Other types: one block of that codec
//                         (engine/dictionary/BlockCodec.h) holding the suffix stream: with format
//                         version 3 or later and types 1, 4 and 8 compact (a unit U+0001 to
//                         U+00FF as one byte, any other as 0, high byte, low byte), else two
//                         bytes per unit, low byte first. Nothing follows when N is 0.
//
// Invariants the reader relies on: words ascend by their UTF-16 units (unsigned) through the
// whole file, and entry indexes count them from 1 in that order: a block's one-character word
// first, then each sub-block's two-character word and its N words. Every offset lies inside the
// image and the offsets ascend in file order. A sub-block always holds a two-character word or at
// least one longer word.

#include "dictionary/DictionaryWriter.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "BigEndianWriter.h"
#include "FileOutput.h"
#include "FileScrambler.h"
#include "engine/dictionary/BlockCodec.h"
#include "engine/dictionary/BlockEncoder.h"
#include "engine/dictionary/CompressedDictionary.h"

namespace dictionaryfile {
namespace {

constexpr uint8_t kSpecialSectionPresent = 1;
constexpr uint32_t kUncoded = 0;
// Blocks are coded in parallel, but by no more threads than a build runs jobs.
constexpr unsigned kMaxCodingThreads = 4;

// Characters are stored little-endian, unlike the numbers.
class ImageWriter : public BigEndianWriter {
 public:
  void unit(char16_t value) {
    u8(value);
    u8(value >> 8);
  }
  // The units, then zero units up to `fieldUnits`.
  void unitField(const std::u16string& text, size_t fieldUnits) {
    for (size_t i = 0; i < fieldUnits; ++i) unit(i < text.size() ? text[i] : 0);
  }
};

bool compactText(uint32_t type, uint32_t formatVersion) {
  return type != kUncoded && (type & 0x02) == 0 && formatVersion >= kCompactTextFormatVersion;
}

// The words of one sub-block after its two-character word.
struct SuffixWord {
  std::u16string_view suffix;
  uint8_t attribute;
};

struct PendingSubBlock {
  char16_t second = 0;
  uint32_t firstEntry = 0;
  uint8_t attribute = 0;
  std::vector<SuffixWord> words;
};

struct PendingBlock {
  char16_t first = 0;
  uint32_t firstEntry = 0;
  uint8_t attribute = 0;
  uint8_t codecType = kUncoded;
  std::vector<PendingSubBlock> subBlocks;
  std::vector<std::vector<uint8_t>> subBlockData;  // filled once the codec is chosen
};

// Groups the sorted words by their first and second units.
std::vector<PendingBlock> groupWords(const std::vector<DictionaryWord>& words) {
  std::vector<PendingBlock> blocks;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::u16string& text = words[i].text;
    const uint32_t entry = static_cast<uint32_t>(i + 1);
    if (blocks.empty() || blocks.back().first != text[0]) {
      blocks.emplace_back();
      blocks.back().first = text[0];
      blocks.back().firstEntry = entry;
    }
    PendingBlock& block = blocks.back();
    if (text.size() == 1) {
      block.attribute = words[i].attribute | kAttributeValidWord;
      continue;
    }
    if (block.subBlocks.empty() || block.subBlocks.back().second != text[1]) {
      block.subBlocks.emplace_back();
      block.subBlocks.back().second = text[1];
      block.subBlocks.back().firstEntry = entry;
    }
    PendingSubBlock& subBlock = block.subBlocks.back();
    if (text.size() == 2) {
      subBlock.attribute = words[i].attribute | kAttributeValidWord;
    } else {
      subBlock.words.push_back({std::u16string_view(text).substr(2), words[i].attribute});
    }
  }
  return blocks;
}

std::vector<uint8_t> suffixStream(const PendingSubBlock& subBlock, bool compact) {
  std::vector<uint8_t> stream;
  for (const SuffixWord& word : subBlock.words) {
    for (char16_t unit : word.suffix) {
      if (compact && unit != 0 && unit < 0x100) {
        stream.push_back(static_cast<uint8_t>(unit));
      } else if (compact) {
        stream.insert(stream.end(),
                      {0, static_cast<uint8_t>(unit >> 8), static_cast<uint8_t>(unit)});
      } else {
        stream.insert(stream.end(), {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)});
      }
    }
  }
  return stream;
}

// The sub-block's data with its suffix text in codec `type`; false when the codec cannot code it.
bool subBlockData(const PendingSubBlock& subBlock, uint32_t type, uint32_t formatVersion,
                  std::vector<uint8_t>* data) {
  BigEndianWriter out;
  out.u8(subBlock.attribute);
  out.u32(static_cast<uint32_t>(subBlock.words.size()));
  for (const SuffixWord& word : subBlock.words) out.u8(static_cast<uint32_t>(word.suffix.size()));
  for (const SuffixWord& word : subBlock.words) out.u8(word.attribute);
  if (!subBlock.words.empty()) {
    const std::vector<uint8_t> stream = suffixStream(subBlock, compactText(type, formatVersion));
    std::vector<uint8_t> coded;
    if (type != kUncoded && !encodeBlock(type, stream, &coded)) return false;
    out.bytes(type == kUncoded ? stream : coded);
  }
  *data = out.take();
  return true;
}

bool codeBlock(const PendingBlock& block, uint32_t type, uint32_t formatVersion,
               std::vector<std::vector<uint8_t>>* data, uint64_t* size) {
  data->assign(block.subBlocks.size(), {});
  *size = 0;
  for (size_t i = 0; i < block.subBlocks.size(); ++i) {
    if (!subBlockData(block.subBlocks[i], type, formatVersion, &(*data)[i])) return false;
    *size += (*data)[i].size();
  }
  return true;
}

// One way of coding a block: the type and, when the codec could code every sub-block, their data.
struct CodedBlock {
  uint32_t type = kUncoded;
  bool coded = false;
  uint64_t size = 0;
  std::vector<std::vector<uint8_t>> data;
};

// The types each block is coded with: the forced one, or uncoded (the size to beat) and then the
// candidates in ascending order, so that the lower type wins a tie.
std::vector<uint32_t> typesToTry(const CodecRule& rule) {
  if (rule.forcedType) return {*rule.forcedType};
  std::vector<uint32_t> types = rule.candidates;
  types.push_back(kUncoded);
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  return types;
}

// Codes every block in every type, spread over a few threads. No coding depends on another, so
// the result is the same in any order.
std::vector<std::vector<CodedBlock>> codeBlocks(const std::vector<PendingBlock>& blocks,
                                                const std::vector<uint32_t>& types,
                                                uint32_t formatVersion) {
  std::vector<std::vector<CodedBlock>> forms(blocks.size(), std::vector<CodedBlock>(types.size()));
  const size_t tasks = blocks.size() * types.size();
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t task; (task = next++) < tasks;) {
      const size_t b = task / types.size();
      CodedBlock& form = forms[b][task % types.size()];
      form.type = types[task % types.size()];
      form.coded = codeBlock(blocks[b], form.type, formatVersion, &form.data, &form.size);
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxCodingThreads);
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads && i < tasks; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  return forms;
}

// Gives the block the first form (the forced one, or uncoded) unless a later one is smaller;
// false when the first form could not be coded.
bool takeSmallest(std::vector<CodedBlock>& forms, PendingBlock* block) {
  CodedBlock* best = &forms.front();
  if (!best->coded) return false;
  for (CodedBlock& form : forms) {
    if (form.coded && form.size < best->size) best = &form;
  }
  block->codecType = static_cast<uint8_t>(best->type);
  block->subBlockData = std::move(best->data);
  return true;
}

uint64_t specialSectionSize(const std::vector<std::pair<char16_t, std::u16string>>& rows,
                            const std::u16string& elisions) {
  uint64_t size = 4 + 4 + 4 * uint64_t{elisions.size()};
  for (const auto& row : rows) size += 8 + 4 * uint64_t{row.second.size()};
  return size;
}

// Places the blocks after the block index; false when an offset would not fit 32 bits.
bool placeBlocks(const std::vector<PendingBlock>& blocks, DictionaryLayout* layout) {
  uint64_t offset = kHeaderBytes + kBlockRecordBytes * (blocks.size() + 1);
  layout->blocks.clear();
  for (size_t b = 0; b < blocks.size(); ++b) {
    const PendingBlock& block = blocks[b];
    BlockPlacement placed;
    placed.first = block.first;
    placed.recordOffset = static_cast<uint32_t>(kHeaderBytes + kBlockRecordBytes * b);
    placed.headerOffset = static_cast<uint32_t>(offset);
    placed.firstEntry = block.firstEntry;
    placed.codecType = block.codecType;
    uint64_t recordOffset = offset + kBlockHeaderBytes;
    offset = recordOffset + kSubBlockRecordBytes * block.subBlocks.size();
    for (size_t s = 0; s < block.subBlocks.size(); ++s) {
      const uint64_t length = block.subBlockData[s].size();
      placed.subBlocks.push_back(
          {.second = block.subBlocks[s].second,
           .recordOffset = static_cast<uint32_t>(recordOffset),
           .dataOffset = static_cast<uint32_t>(offset),
           .dataLength = static_cast<uint32_t>(length),
           .firstEntry = block.subBlocks[s].firstEntry,
           .wordCount = static_cast<uint32_t>(block.subBlocks[s].words.size())});
      recordOffset += kSubBlockRecordBytes;
      offset += length;
      if (offset > UINT32_MAX) return false;
    }
    layout->blocks.push_back(std::move(placed));
  }
  layout->sentinelRecordOffset =
      static_cast<uint32_t>(kHeaderBytes + kBlockRecordBytes * blocks.size());
  layout->dataEnd = static_cast<uint32_t>(offset);
  return true;
}

void writeHeader(const DictionaryHeader& header, uint32_t entryCount, uint32_t blockCount,
                 uint32_t specialOffset, ImageWriter& out) {
  out.u32(header.formatVersion);
  out.u32(header.dataVersion);
  out.u8(header.dictionaryId);
  out.unitField(header.displayName, kDisplayNameUnits + 1);
  out.unitField(header.languageCode, kLanguageCodeUnits + 1);
  out.u32(entryCount);
  out.u16(blockCount);
  out.u8(specialOffset != 0 ? kSpecialSectionPresent : 0);
  out.u32(0);
  out.u32(specialOffset);
}

void writeBlocks(const std::vector<PendingBlock>& blocks, const DictionaryLayout& layout,
                 uint32_t entryCount, ImageWriter& out) {
  for (const BlockPlacement& block : layout.blocks) {
    out.unit(block.first);
    out.u32(block.firstEntry);
    out.u32(block.headerOffset);
  }
  out.unit(0);
  out.u32(entryCount + 1);
  out.u32(layout.dataEnd);
  for (size_t b = 0; b < blocks.size(); ++b) {
    out.u8(blocks[b].attribute);
    out.u8(blocks[b].codecType);
    out.u16(static_cast<uint32_t>(blocks[b].subBlocks.size()));
    for (const SubBlockPlacement& subBlock : layout.blocks[b].subBlocks) {
      out.unit(subBlock.second);
      out.u32(subBlock.dataOffset);
      out.u32(subBlock.firstEntry);
    }
    for (const std::vector<uint8_t>& data : blocks[b].subBlockData) out.bytes(data);
  }
}

void writeSpecialSection(const std::vector<std::pair<char16_t, std::u16string>>& rows,
                         const std::u16string& elisions, ImageWriter& out) {
  out.u32(static_cast<uint32_t>(rows.size()));
  for (const auto& [base, alternatives] : rows) {
    out.u32(base);
    out.u32(static_cast<uint32_t>(alternatives.size()));
    for (char16_t alternative : alternatives) out.u32(alternative);
  }
  out.u32(static_cast<uint32_t>(elisions.size()));
  for (char16_t character : elisions) out.u32(character);
}

bool isAsciiLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

}  // namespace

DictionaryWriter::DictionaryWriter(DictionaryHeader header, CodecRule rule)
    : header_(std::move(header)), rule_(std::move(rule)) {}

bool DictionaryWriter::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool DictionaryWriter::addWord(std::u16string_view text, uint8_t attribute) {
  if (finished_) return fail("the dictionary is already written");
  if (text.empty()) return fail("an empty word");
  if (text.size() > kMaxWordUnits) {
    return fail("a word of " + std::to_string(text.size()) + " units (at most " +
                std::to_string(kMaxWordUnits) + ")");
  }
  if (text.find(u'\0') != std::u16string_view::npos) return fail("a word holding U+0000");
  words_.push_back({std::u16string(text), attribute});
  return true;
}

bool DictionaryWriter::addSpecialRow(char16_t base, std::u16string_view alternatives) {
  for (const auto& row : rows_) {
    if (row.first == base) return fail("a second special-character row for one base character");
  }
  rows_.emplace_back(base, std::u16string(alternatives));
  return true;
}

void DictionaryWriter::addElisionCharacter(char16_t character) { elisions_.push_back(character); }

void DictionaryWriter::reset() {
  words_.clear();
  rows_.clear();
  elisions_.clear();
  keepEmptySpecialSection_ = false;
  finished_ = false;
  error_.clear();
  layout_ = {};
}

bool DictionaryWriter::checkHeader() {
  if (header_.formatVersion < kMinFormatVersion || header_.formatVersion > kMaxFormatVersion) {
    return fail("format version " + std::to_string(header_.formatVersion) + " (1 to 3)");
  }
  for (uint8_t reserved : kReservedDictionaryIds) {
    if (header_.dictionaryId == reserved) {
      return fail("dictionary id " + std::to_string(reserved) + " names no language dictionary");
    }
  }
  if (header_.displayName.size() > kDisplayNameUnits ||
      header_.displayName.find(u'\0') != std::u16string::npos) {
    return fail("a display name of more than 16 units or holding U+0000");
  }
  if (header_.languageCode.size() != kLanguageCodeUnits ||
      !std::all_of(header_.languageCode.begin(), header_.languageCode.end(), isAsciiLetter)) {
    return fail("a language code other than five letters");
  }
  if (rule_.forcedType
          ? !isBlockCodecType(*rule_.forcedType)
          : !std::all_of(rule_.candidates.begin(), rule_.candidates.end(), isBlockCodecType)) {
    return fail("a codec type other than 0, 1, 2, 4, 6, 8 or 10");
  }
  return true;
}

bool DictionaryWriter::checkWords() {
  if (words_.empty()) return fail("no words");
  if (words_.size() > kMaxEntryCount) return fail("more than 16777215 words");
  std::stable_sort(
      words_.begin(), words_.end(),
      [](const DictionaryWord& a, const DictionaryWord& b) { return a.text < b.text; });
  const auto twice = std::adjacent_find(
      words_.begin(), words_.end(),
      [](const DictionaryWord& a, const DictionaryWord& b) { return a.text == b.text; });
  if (twice != words_.end()) return fail("a word given twice");
  return true;
}

bool DictionaryWriter::finish(std::vector<uint8_t>* image) {
  if (finished_) return fail("the dictionary is already written");
  if (!checkHeader() || !checkWords()) return false;
  std::vector<PendingBlock> blocks = groupWords(words_);
  if (blocks.size() > kMaxTableCount) return fail("more than 65535 first characters");
  for (const PendingBlock& block : blocks) {
    if (block.subBlocks.size() > kMaxTableCount) {
      return fail("more than 65535 second characters after one first character");
    }
  }
  std::vector<std::vector<CodedBlock>> forms =
      codeBlocks(blocks, typesToTry(rule_), header_.formatVersion);
  for (size_t b = 0; b < blocks.size(); ++b) {
    if (!takeSmallest(forms[b], &blocks[b])) {
      return fail("codec type " + std::to_string(forms[b].front().type) + " cannot code a block");
    }
  }
  std::sort(rows_.begin(), rows_.end());
  DictionaryLayout layout;
  const bool special = !rows_.empty() || !elisions_.empty() || keepEmptySpecialSection_;
  if (!placeBlocks(blocks, &layout) ||
      uint64_t{layout.dataEnd} + (special ? specialSectionSize(rows_, elisions_) : 0) >
          UINT32_MAX) {
    return fail("an image of more than 4 GiB");
  }
  layout.specialSectionOffset = special ? layout.dataEnd : 0;

  ImageWriter out;
  const uint32_t entryCount = static_cast<uint32_t>(words_.size());
  writeHeader(header_, entryCount, static_cast<uint32_t>(blocks.size()),
              layout.specialSectionOffset, out);
  writeBlocks(blocks, layout, entryCount, out);
  if (special) writeSpecialSection(rows_, elisions_, out);
  layout.imageSize = static_cast<uint32_t>(out.size());
  layout_ = std::move(layout);
  *image = out.take();
  finished_ = true;
  return true;
}

uint32_t DictionaryWriter::entryFingerprint() const {
  DictionaryEntryFingerprint fingerprint(static_cast<uint32_t>(words_.size()));
  for (const BlockPlacement& block : layout_.blocks) {
    fingerprint.add(block.first, block.firstEntry, block.headerOffset);
    for (const SubBlockPlacement& subBlock : block.subBlocks) {
      fingerprint.add(subBlock.second, subBlock.firstEntry, subBlock.dataOffset);
    }
  }
  return fingerprint.value();
}

std::vector<uint8_t> scrambleImage(std::span<const uint8_t> image, int32_t scheme) {
  std::vector<uint8_t> scrambled(image.begin(), image.end());
  if (scheme == 0) {
    FileScrambler scrambler;
    scrambler.rollingXor(scrambled.data(), scrambled.size());
  } else if (scheme == 1) {
    FileScrambler::xorWords(scrambled.data(), scrambled.size(), 0, 0);
  }
  return scrambled;
}

bool writeDictionaryFile(const std::string& path, std::span<const uint8_t> image, int32_t scheme,
                         std::string* error) {
  if (writeFileAside(path, scrambleImage(image, scheme))) return true;
  *error = "cannot write " + path;
  return false;
}

}  // namespace dictionaryfile
