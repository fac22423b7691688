// Images of ".vqr" auto-text files: the store's own "User.vqr" (records with ids from version 3)
// and the language files that are merged into it (records without ids). The layout is the one
// engine/dictionary/AutoTextStoreFile.cpp reads; every field can be set, so that tests and fuzz
// seeds can make damaged files as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace autotextfile {

inline constexpr uint32_t kMagic = 0x23565152;  // "#VQR"

struct Record {
  uint32_t id = 0;  // written only with Contents::withIds
  uint8_t userFlag = 0;
  uint32_t useCount = 0;
  std::u16string shortcut;
  std::u16string expansion;
  // Written in place of the texts' real lengths when set.
  std::optional<uint32_t> shortcutLength;
  std::optional<uint32_t> expansionLength;
};

struct Contents {
  uint32_t magic = kMagic;
  uint32_t version = 4;  // lengths take 2 bytes from version 4, 1 before
  uint32_t valueA = 1000;
  uint16_t valueB = 1;
  uint32_t idCounter = 0;
  bool withIds = false;                 // the store's own file of version 3 or later
  std::optional<uint32_t> recordCount;  // written in place of records.size() when set
  std::vector<Record> records;
};

// The plain image (before scrambling).
std::vector<uint8_t> plainImage(const Contents& contents);
// The image as it is stored: scrambled with scheme 0.
std::vector<uint8_t> fileImage(const Contents& contents);

// A language file's contents from a description: one entry a line, "shortcut<TAB>expansion",
// UTF-8; empty lines and lines starting with '#' are skipped. False with a message for a line
// without a tab or with malformed UTF-8.
bool parseDescription(const std::string& text, Contents* out, std::string& error);

}  // namespace autotextfile
