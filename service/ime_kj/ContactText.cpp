#include "ime_kj/ContactText.h"

#include <algorithm>
#include <limits>

#include "Hangul.h"
#include "ZOMPal.h"
#include "ime_kj/ImeConstants.h"

namespace zomwrap {

namespace {

// A syllable with a compound vowel and a compound final is five jamo: the most one unit becomes.
constexpr size_t kJamoPerUnit = 5;

constexpr size_t kLargestConversion = std::numeric_limits<uint32_t>::max();

// The text up to its first zero byte, as a C string would end.
std::string_view beforeZero(const std::string& text) {
  return std::string_view(text.c_str(), std::char_traits<char>::length(text.c_str()));
}

// `units` (without zero units) decomposed by the base library into a destination sized for any
// text of that length, so a name of any length stays inside it.
std::u16string decomposed(std::u16string_view units) {
  const std::u16string source(units);  // the base library reads up to the terminator
  std::u16string out(source.size() * kJamoPerUnit + 1, u'\0');
  hangulDecomposeSyllables(source.c_str(), out.data());
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

bool isComposing(int32_t language) { return language == ime::kZhTw || language == ime::kJaJp; }

// The maximal runs of bytes that belong to a run, in order; a skipped byte neither ends a run nor
// joins it.
template <typename InRun, typename Skipped = bool (*)(unsigned char)>
std::vector<std::string> runsOf(
    std::string_view text, InRun inRun, Skipped skipped = [](unsigned char) { return false; }) {
  std::vector<std::string> runs;
  std::string run;
  for (const char byte : text) {
    if (skipped(byte)) continue;
    if (inRun(byte)) {
      run += byte;
    } else if (!run.empty()) {
      runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(std::move(run));
  return runs;
}

}  // namespace

bool toUtf16Units(std::string_view text, size_t maxUnits, std::u16string* out) {
  out->clear();
  if (text.empty()) return true;
  if (text.size() > kLargestConversion) return false;
  // A UTF-8 text never has more UTF-16 units than bytes.
  out->resize(std::min(maxUnits, text.size()));
  uint32_t written = 0;
  if (ZOMPal_Utf8ToUtf16(text.data(), static_cast<uint32_t>(text.size()), out->data(),
                         static_cast<uint32_t>(out->size()), &written) != kResultSuccess) {
    return false;
  }
  out->resize(written);
  return true;
}

bool toUtf8Bytes(std::u16string_view units, size_t maxBytes, std::string* out) {
  out->clear();
  if (units.empty()) return true;
  if (units.size() > kLargestConversion) return false;
  constexpr size_t kMostBytesPerUnit = 3;  // a surrogate pair is four bytes for two units
  out->resize(std::min(maxBytes, units.size() * kMostBytesPerUnit));
  uint32_t written = 0;
  if (ZOMPal_Utf16ToUtf8(units.data(), static_cast<uint32_t>(units.size()), out->data(),
                         static_cast<uint32_t>(out->size()), &written) != kResultSuccess) {
    return false;
  }
  out->resize(written);
  return true;
}

std::string toLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& byte : lower) byte = static_cast<char>(lowerAsciiByte(byte));
  return lower;
}

// Word by word between spaces: a word that would take the form past its bound is left out.
std::string decomposeHangulText(const std::string& text) {
  std::u16string units;
  if (!toUtf16Units(beforeZero(text), kContactNameUnits, &units) || units.empty()) return text;
  std::u16string form;
  for (size_t start = 0;;) {
    const size_t end = std::min(units.find(u' ', start), units.size());
    const std::u16string word = decomposed(std::u16string_view(units).substr(start, end - start));
    if (form.size() + word.size() <= kContactFormUnits) form += word;
    if (end == units.size()) break;
    if (form.size() < kContactFormUnits) form += u' ';
    start = end + 1;
  }
  std::string bytes;
  return toUtf8Bytes(form, kContactFormBytes, &bytes) ? bytes : text;
}

std::string hangulInitials(const std::string& text) {
  std::u16string units;
  if (!toUtf16Units(beforeZero(text), kContactNameUnits, &units) || units.empty()) return text;
  std::u16string initials;
  for (const char16_t unit : units) {
    if (unit == u' ') continue;
    const char16_t single[2] = {unit, u'\0'};
    char16_t jamo[kJamoPerUnit + 1] = {};
    hangulDecomposeSyllables(single, jamo);
    initials += jamo[0];
  }
  std::string bytes;
  return toUtf8Bytes(initials, kContactFormBytes, &bytes) ? bytes : text;
}

std::vector<std::string> splitAlnumWords(std::string_view text) {
  return runsOf(text, [](unsigned char byte) { return isAsciiAlnum(byte); });
}

std::vector<std::string> splitNonAsciiPieces(std::string_view text, int32_t language) {
  const bool keepSpacesInPieces =
      isComposing(language) &&
      std::any_of(text.begin(), text.end(), [](char byte) { return isAsciiAlnum(byte); });
  return runsOf(
      text, [](unsigned char byte) { return !isPrintableAscii(byte); },
      [keepSpacesInPieces](unsigned char byte) { return keepSpacesInPieces && byte == ' '; });
}

}  // namespace zomwrap
