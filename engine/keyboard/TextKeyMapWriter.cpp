#include "TextKeyMapWriter.h"

#include <cstdarg>

#include "KeyMapFileWrite.h"
#include "ZOMPal.h"
#include "zomsysmem/zomsystemcontext.h"

namespace {

constexpr uint32_t kSpecialCodeAttribute = 8;  // bit 0x80000 of a code line

// Formats one line into the file; false once a write fails or a line does not fit.
class LineWriter {
 public:
  LineWriter(ZOMPalContext* context, ZOMPalFile* file) : context_(context), file_(file) {}

  __attribute__((format(printf, 2, 3))) void line(const char* format, ...) {
    if (!ok_) return;
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    const uint64_t length = ZOMSystem_FormatV8(text, sizeof text, format, arguments);
    va_end(arguments);
    ok_ = length + 1 < sizeof text &&
          ZOMPal_Write(context_, file_, static_cast<uint32_t>(length), text) == kResultSuccess;
  }

  bool ok() const { return ok_; }

 private:
  ZOMPalContext* context_;
  ZOMPalFile* file_;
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
    out.line("0x%X\n",
             key.keyCode |
                 ((layoutFlagsToKeyMapAttributes(key.keyFlags) | kSpecialCodeAttribute) << 16));
    for (uint64_t c = 0; c < key.codeCount; ++c) {
      out.line("0x%X\n",
               (layoutFlagsToKeyMapAttributes(key.codes[c].flags) << 16) | key.codes[c].character);
    }
  }
}

}  // namespace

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
  return writeFileAside(path, [record](ZOMPalContext* context, ZOMPalFile* file) {
    LineWriter out(context, file);
    writeKeys(out, *record);
    return out.ok();
  });
}
