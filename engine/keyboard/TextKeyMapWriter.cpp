/*
 * Turns a key map record into the line-based text form and stores it at a path. writeTextKeyMap
 * has writeKeys format the whole text in memory through LineWriter, then compares it with the
 * present file and writes only when they differ. No file is touched until the text is complete, so
 * a formatting failure leaves the old one as it was.
 */
#include "TextKeyMapWriter.h"

#include <cstdarg>
#include <cstring>

#include "ByteArray.h"
#include "KeyMapFileWrite.h"
#include "ZOMPal.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint32_t kSpecialCodeAttribute = 8;  // bit 0x80000 of a code line

// Formats one line onto the text; false once a line does not fit or memory runs out.
class LineWriter {
 public:
  explicit LineWriter(ByteArray* text) : text_(text) {}

  __attribute__((format(printf, 2, 3))) void line(const char* format, ...) {
    // A failure sticks, so callers can emit many lines and ask ok() once at the end.
    if (!ok_) return;
    char line[64];
    va_list arguments;
    va_start(arguments, format);
    const uint64_t length = ZOMSystem_FormatV8(line, sizeof line, format, arguments);
    va_end(arguments);
    // Accepts at most 62 characters: a length of 63 gives 64, which is not below the buffer size.
    ok_ = length + 1 < sizeof line &&
          text_->append(reinterpret_cast<const uint8_t*>(line), static_cast<size_t>(length));
  }

  bool ok() const { return ok_; }

 private:
  ByteArray* text_;
  bool ok_ = true;
};

void writeKeys(LineWriter& out, const TextKeyMapRecord& record) {
  uint64_t largest = 0;
  for (uint64_t k = 0; k < record.keyCount; ++k) {
    if (record.keys[k].codeCount > largest) largest = record.keys[k].codeCount;
  }
  out.line("%d\n", 5);
  out.line("API-Converted\n");
  out.line("0x%08X\n", record.id);
  out.line("%d\n", static_cast<int32_t>(record.id));
  // One more than the largest code count, because each key's own line is counted with its codes;
  // without keys it is 1.
  out.line("%d\n", static_cast<int32_t>(largest + 1));
  out.line("%d\n", static_cast<int32_t>(record.keyboardType));
  out.line("%d\n", 1);
  out.line("%d\n", 1);
  out.line("%d\n", static_cast<int32_t>(record.keyCount));
  for (uint64_t k = 0; k < record.keyCount && out.ok(); ++k) {
    const LayoutKey& key = record.keys[k];
    out.line("%d\n", static_cast<int32_t>(key.keyId));
    out.line("%u,%u\n", key.geometry[0], key.geometry[1]);
    out.line("%d\n", static_cast<int32_t>(key.codeCount + 1));
    // Key code 0x51 with key flags 0x10000 gives (0x10 | 0x8) << 16 | 0x51 = 0x180051. The code
    // lines below lack the 0x8.
    out.line("0x%X\n",
             key.keyCode |
                 ((layoutFlagsToKeyMapAttributes(key.keyFlags) | kSpecialCodeAttribute) << 16));
    for (uint64_t c = 0; c < key.codeCount; ++c) {
      out.line("0x%X\n",
               (layoutFlagsToKeyMapAttributes(key.codes[c].flags) << 16) | key.codes[c].character);
    }
  }
}

// Whether the file at path holds exactly text.
bool fileHolds(const char* path, const ByteArray& text) {
  ZOMPalContext context;
  ZOMPal_InitContext(&context);
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context, path);
  if (file == nullptr) return false;
  uint32_t size = 0;
  const uint8_t* bytes = nullptr;
  // Sizes are compared first, so the bytes are fetched only when they could match. A failed read
  // counts as different and leads to a write.
  const bool same =
      ZOMPal_GetFileSize(&context, file, &size) == kResultSuccess && size == text.length() &&
      (size == 0 || (ZOMPal_GetDataAt(&context, file, 0, size, &bytes) == kResultSuccess &&
                     std::memcmp(bytes, text.data(), size) == 0));
  ZOMPal_CloseFileNoCommit(&context, file);
  ZOMPal_ReleaseContext(&context);
  return same;
}

}  // namespace

// Maps four flag bits and drops the rest: 0x50000 becomes 0x2 | 0x10 = 0x12, while 0x80000 gives
// 0.
uint32_t layoutFlagsToKeyMapAttributes(uint32_t flags) {
  uint32_t attributes = 0;
  if ((flags & 0x1) != 0) attributes |= 0x1;
  if ((flags & 0x40000) != 0) attributes |= 0x2;
  if ((flags & 0x10000) != 0) attributes |= 0x10;
  if ((flags & 0x20000) != 0) attributes |= 0x20;
  return attributes;
}

KeyMapStatus writeTextKeyMap(const TextKeyMapRecord* record, const char* path) {
  if (record == nullptr || path == nullptr || (record->keyCount != 0 && record->keys == nullptr)) {
    return kKeyMapBadArgument;
  }
  ByteArray text;
  LineWriter out(&text);
  writeKeys(out, *record);
  if (!out.ok()) return kKeyMapWriteFailed;
  // The same key map is activated at every start: a file that holds it already is left alone,
  // which spares the flash a write and lets a data folder that cannot be written keep it.
  if (fileHolds(path, text)) return kKeyMapOk;
  return writeFileAside(path, [&text](ZOMPalContext* context, ZOMPalFile* file) {
    return ZOMPal_Write(context, file, static_cast<uint32_t>(text.length()), text.data()) ==
           kResultSuccess;
  });
}
