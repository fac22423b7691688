// The ".mcp" file, as read through the scrambling adapter with scheme 0; 32-bit numbers
// big-endian through the byte-order converter:
//
//   0   1  dictionary slot S; 0 and 255: the file carries no patterns
//   1   4  N records
//   5   N records: 4 entry index | 1 n, units covered | n / 8 + 1 bytes of bitmap
//
// Every count is checked against the bytes left before anything is allocated for it, and no
// bitmap is read past its n / 8 + 1 bytes.
#include "engine/dictionary/MixedCasePatternTable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "EngineAllocation.h"
#include "UnicodeCase.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/dictionary/FolderFiles.h"

namespace {

constexpr char kPatternFilePattern[] = "*.mcp";
// Entry index, n and one bitmap byte.
constexpr uint32_t kSmallestRecord = 6;

bool comparePatternKeys(const std::unique_ptr<MixedCasePattern>& a,
                        const std::unique_ptr<MixedCasePattern>& b) {
  return a->entryIndex < b->entryIndex;
}

}  // namespace

MixedCasePatternTable* MixedCasePatternTable::create() {
  return createEngineObject<MixedCasePatternTable>();
}

MixedCasePatternTable::MixedCasePatternTable() {
  if (initSlots() != kResultFalse) gConstructionFailed = 1;
}

MixedCasePatternTable::~MixedCasePatternTable() = default;

EngineResult MixedCasePatternTable::initSlots() {
  try {
    slots_.resize(kSlotCount);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultFalse;
}

const MixedCasePatternTable::Table* MixedCasePatternTable::table(uint8_t slot) const {
  if (slot == 0 || slots_.size() < slot || slots_[slot - 1].empty()) return nullptr;
  return &slots_[slot - 1];
}

void MixedCasePatternTable::install(uint8_t slot, Table table) {
  std::sort(table.begin(), table.end(), comparePatternKeys);
  slots_[slot - 1] = std::move(table);
}

EngineResult MixedCasePatternTable::readImage(const uint8_t* data, uint32_t size) {
  FileOrderReader cursor(data, size);
  uint8_t slot = 0;
  uint32_t count = 0;
  if (!cursor.read8(&slot)) return kResultBadData;
  if (slot == 0 || slot == 0xFF) return kResultSuccess;
  if (!cursor.read32(&count)) return kResultBadData;
  if (slots_.size() < slot) return kResultOutOfMemory;
  Table table;
  try {
    table.reserve(std::min<uint64_t>(count, cursor.left() / kSmallestRecord));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  for (uint32_t r = 0; r < count; ++r) {
    uint32_t entryIndex = 0;
    if (!cursor.read32(&entryIndex)) {
      // The records read so far make the slot's table.
      install(slot, std::move(table));
      return kResultBadData;
    }
    uint8_t units = 0;
    if (!cursor.read8(&units)) return kResultBadData;
    const size_t bytes = units / 8 + 1;
    if (cursor.left() < bytes) return kResultBadData;
    try {
      auto pattern = std::make_unique<MixedCasePattern>();
      pattern->loadPosition = r;
      pattern->entryIndex = entryIndex & 0xFFFFFFu;
      pattern->unitCount = units;
      pattern->bitmap.resize(bytes);
      cursor.readBytes(pattern->bitmap.data(), bytes);
      table.push_back(std::move(pattern));
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
  }
  install(slot, std::move(table));
  return kResultSuccess;
}

EngineResult MixedCasePatternTable::loadFile(const char* path) {
  if (path == nullptr) return kPatternBadArgument;
  bool opened = false;
  const EngineResult result =
      readFileImage(fileAdapter_, path, &opened,
                    [this](const uint8_t* data, uint32_t size) { return readImage(data, size); });
  // A file that cannot be opened is skipped.
  return opened ? result : kResultSuccess;
}

EngineResult MixedCasePatternTable::loadFolder(const char* folder) {
  if (folder == nullptr) return kPatternBadArgument;
  std::vector<std::string> names;
  EngineResult result =
      listFolderFiles(fileAdapter_.context(), folder, kPatternFilePattern, &names);
  if (result == kResultNothingFound) return kResultSuccess;
  if (result != kResultSuccess) return result;
  // Every file is loaded, and the first failure is the answer: a damaged file stays visible
  // even when a good one is read after it.
  EngineResult firstFailure = kResultSuccess;
  for (const std::string& name : names) {
    std::string path;
    try {
      path = std::string(folder) + "/" + name;
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    if (path.size() >= kZOMPalPathCapacity) continue;
    result = loadFile(path.c_str());
    if (result != kResultSuccess && firstFailure == kResultSuccess) firstFailure = result;
  }
  return firstFailure;
}

EngineResult MixedCasePatternTable::applyPattern(WordId id, char16_t out[kPatternWordUnits],
                                                 const char16_t* in) const {
  if (out == nullptr || in == nullptr) return kResultNotFound;
  const uint8_t slot = wordIdSlotByte(id);
  if (slot == 0) return kPatternSlotZero;
  const Table* patterns = table(slot);
  if (patterns == nullptr) return kResultFalse;
  const uint32_t entryIndex = wordIdIndex(id);
  const auto it = std::lower_bound(patterns->begin(), patterns->end(), entryIndex,
                                   [](const std::unique_ptr<MixedCasePattern>& p, uint32_t wanted) {
                                     return p->entryIndex < wanted;
                                   });
  if (it == patterns->end() || (*it)->entryIndex != entryIndex) return kResultNotFound;
  const MixedCasePattern& pattern = **it;
  size_t length = 0;
  while (length < kPatternWordUnits - 1 && in[length] != 0) ++length;
  std::char_traits<char16_t>::copy(out, in, length);
  out[length] = 0;
  // Units past the record's n have no bit; they stay as they are.
  const size_t covered = std::min<size_t>(length, pattern.unitCount);
  for (size_t i = 0; i < covered; ++i) {
    if ((pattern.bitmap[i / 8] & (1u << (i % 8))) == 0) continue;
    char16_t upper[2];
    if (unicodeToUpperChar(out[i], upper) == 1) out[i] = upper[0];
  }
  return kResultSuccess;
}

EngineResult MixedCasePatternTable::clearSlot(uint8_t slot) {
  if (slot == 0) return kPatternNoSlot;
  if (slots_.size() >= slot) slots_[slot - 1].clear();
  return kResultSuccess;
}
