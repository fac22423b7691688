/*
 * Serialises auto-text contents into bytes and reads the text form of a language file.
 * plainImage() writes the header and then the records in order, and fileImage() scrambles that
 * result. parseDescription() fills in records only, so the header fields keep what the caller set.
 */
#include "dictionary/AutoTextFileWriter.h"

#include <sstream>

#include "BigEndianWriter.h"
#include "dictionary/DictionaryDescription.h"
#include "dictionary/ScrambledImage.h"

namespace autotextfile {
namespace {

void putText(BigEndianWriter& out, uint32_t version, const std::u16string& text,
             std::optional<uint32_t> length) {
  // An override changes the length field alone; the text's units are still all written after it.
  const uint32_t written = length.value_or(static_cast<uint32_t>(text.size()));
  if (version >= 4) {
    out.u16(written);
  } else {
    out.u8(written);
  }
  for (char16_t unit : text) {
    // Units go low byte first, unlike the big-endian numbers around them: U+0041 is written as 41
    // 00.
    out.u8(unit & 0xFF);
    out.u8(unit >> 8);
  }
}

}  // namespace

std::vector<uint8_t> plainImage(const Contents& c) {
  BigEndianWriter out;
  out.u32(c.magic);
  out.u32(c.version);
  out.u32(c.valueA);
  out.u16(c.valueB);
  out.u32(c.idCounter);
  out.u32(c.recordCount.value_or(static_cast<uint32_t>(c.records.size())));
  for (const Record& r : c.records) {
    if (c.withIds) out.u32(r.id);
    out.u8(r.userFlag);
    out.u32(r.useCount);
    putText(out, c.version, r.shortcut, r.shortcutLength);
    putText(out, c.version, r.expansion, r.expansionLength);
  }
  return out.take();
}

std::vector<uint8_t> fileImage(const Contents& contents) {
  return scrambledImage(plainImage(contents));
}

bool parseDescription(const std::string& text, Contents* out, std::string& error) {
  std::istringstream in(text);
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first tab separates the two texts, so further tabs belong to the expansion.
    const size_t tab = line.find('\t');
    Record record;
    if (tab == std::string::npos ||
        !dictionaryfile::decodeUtf8(line.substr(0, tab), &record.shortcut) ||
        !dictionaryfile::decodeUtf8(line.substr(tab + 1), &record.expansion)) {
      error = "line " + std::to_string(number) + ": expected UTF-8 \"shortcut<TAB>expansion\"";
      return false;
    }
    // Records are appended, and those of earlier lines stay in out when a later line fails.
    out->records.push_back(std::move(record));
  }
  return true;
}

}  // namespace autotextfile
