/*
 * Answers property questions by scanning the lines of two text files from one folder. readLines
 * loads a file the first time it is needed and the object keeps the lines, so categoryCharacters
 * and canonicalBases share one copy of UnicodeData.txt. characters picks the file by the form of
 * the property name, then sorts what the scan collected. Code points are parsed at full width and
 * limited to the Basic Multilingual Plane only when results are stored.
 */
#include "locale/UnicodeProperties.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace localefile {
namespace {

constexpr unsigned long kLastBmpCharacter = 0xFFFF;
constexpr int kMaxDecompositionDepth = 8;

std::string trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Empty fields are kept, so a field's index matches its column: "a;;b" gives three fields and an
// empty line gives one.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t semicolon; (semicolon = line.find(';', start)) != std::string::npos;
       start = semicolon + 1) {
    fields.push_back(line.substr(start, semicolon - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// The counter is wider than char16_t, so a range that ends at 0xFFFF stops instead of wrapping to
// 0. A range wholly above the plane adds nothing.
void addRange(unsigned long first, unsigned long last, std::vector<char16_t>& out) {
  for (unsigned long c = first; c <= last && c <= kLastBmpCharacter; ++c) {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

bool UnicodeProperties::readLines(const std::string& name, std::vector<std::string>& lines,
                                  std::string& error) {
  // Lines already present mean the file was read before. After a failed open they are still empty,
  // so the next call tries again.
  if (!lines.empty()) return true;
  std::ifstream in(folder_ + "/" + name);
  if (!in) {
    error = "cannot read " + folder_ + "/" + name;
    return false;
  }
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return true;
}

bool UnicodeProperties::characters(const std::string& property, std::vector<char16_t>& out,
                                   std::string& error) {
  out.clear();
  const bool found = property.rfind("gc=", 0) == 0
                         ? categoryCharacters(property.substr(3), out, error)
                         : binaryPropertyCharacters(property, out, error);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return found;
}

// UnicodeData.txt: code;name;category;...; a range is a "<..., First>" line and a "<..., Last>"
// line.
bool UnicodeProperties::categoryCharacters(const std::string& category, std::vector<char16_t>& out,
                                           std::string& error) {
  // An empty category would match every line in the prefix comparison below.
  if (category.empty() || category.size() > 2) {
    error = "unknown General Category " + category;
    return false;
  }
  if (!readLines("UnicodeData.txt", unicodeData_, error)) return false;
  unsigned long rangeStart = 0;
  bool known = false;
  for (const std::string& line : unicodeData_) {
    const std::vector<std::string> fields = splitFields(line);
    if (fields.size() < 3) continue;
    const unsigned long code = std::strtoul(fields[0].c_str(), nullptr, 16);
    // The first line of a range only leaves its start for the next one: AC00 and then D7A3 add all
    // of U+AC00..U+D7A3 at the second line.
    if (fields[1].find(", First>") != std::string::npos) {
      rangeStart = code;
      continue;
    }
    const bool last = fields[1].find(", Last>") != std::string::npos;
    // A prefix match: "P" takes Pd, Ps and Po, while "Pd" takes only itself.
    if (fields[2].compare(0, category.size(), category) != 0) continue;
    known = true;
    addRange(last ? rangeStart : code, code, out);
  }
  if (!known) error = "no character has General Category " + category;
  return known;
}

// UnicodeData.txt field 5: a canonical decomposition is a list of code points; a compatibility
// one begins with a "<tag>".
bool UnicodeProperties::canonicalBases(std::map<char16_t, char16_t>& out, std::string& error) {
  if (!readLines("UnicodeData.txt", unicodeData_, error)) return false;
  std::map<unsigned long, unsigned long> firstParts;
  for (const std::string& line : unicodeData_) {
    const std::vector<std::string> fields = splitFields(line);
    if (fields.size() < 6 || fields[5].empty() || fields[5][0] == '<') continue;
    // strtoul stops at the blank after the first code point, so "0065 0301" gives 0x65.
    firstParts[std::strtoul(fields[0].c_str(), nullptr, 16)] =
        std::strtoul(fields[5].c_str(), nullptr, 16);
  }
  out.clear();
  for (const auto& [code, part] : firstParts) {
    if (code > kLastBmpCharacter) continue;
    // Canonical decompositions nest a few levels deep; the bound keeps a damaged file finite.
    unsigned long base = part;
    // U+1EC7 starts with base U+1EB9; one step leads to U+0065, which has no entry, and the loop
    // ends.
    for (int depth = 0; depth < kMaxDecompositionDepth; ++depth) {
      const auto next = firstParts.find(base);
      if (next == firstParts.end()) break;
      base = next->second;
    }
    if (base <= kLastBmpCharacter) out[static_cast<char16_t>(code)] = static_cast<char16_t>(base);
  }
  return true;
}

// PropList.txt: "code(..code) ; Property # comment".
bool UnicodeProperties::binaryPropertyCharacters(const std::string& name,
                                                 std::vector<char16_t>& out, std::string& error) {
  if (!readLines("PropList.txt", propList_, error)) return false;
  bool known = false;
  for (const std::string& line : propList_) {
    // The comment is cut before the split, so a semicolon in it cannot add a field and get the
    // line skipped.
    const std::string data = line.substr(0, line.find('#'));
    const std::vector<std::string> fields = splitFields(data);
    if (fields.size() != 2 || trim(fields[1]) != name) continue;
    known = true;
    const std::string codes = trim(fields[0]);
    const size_t dots = codes.find("..");
    const unsigned long first = std::strtoul(codes.c_str(), nullptr, 16);
    const unsigned long last =
        dots == std::string::npos ? first : std::strtoul(codes.c_str() + dots + 2, nullptr, 16);
    addRange(first, last, out);
  }
  if (!known) error = "PropList.txt has no property " + name;
  return known;
}

}  // namespace localefile
