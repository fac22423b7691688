// Writes the Unicode tables of the engine's base library as one C++ source file.
//
// Usage: unicode_table_generator <folder of the Unicode Character Database> <output .cpp>
//
// The build runs this on Debian's unicode-data package (/usr/share/unicode), which at the time of
// writing holds Unicode 15.0.0 (package 15.0.0-1); the version read from the database's ReadMe.txt
// is written into the output. Row and range counts follow from that version.
//
// Every table covers the Basic Multilingual Plane only and is sorted by code:
//
// Case, from UnicodeData.txt (simple mappings) and SpecialCasing.txt (unconditional full ones):
//   kUnicodeCaseTable2  {code, first, second, flags}: a lower-case letter (Ll) whose full upper
//                       case is two units, flags 0x60; a character whose full lower case is two
//                       units (U+0130), flags 0xA0.
//   kUnicodeCaseTable   {code, mapping, flags}: every other code with a simple lower-case mapping
//                       (upper case, flags 0x80) or else a simple upper-case mapping (lower case,
//                       flags 0x40). Title-case letters have both and count as upper case. Codes
//                       of the two-unit table are left out, so that a lookup finds their
//                       two-unit row.
// Width, from the <narrow> and <wide> compatibility decompositions:
//   kUnicodeWidthTable  {code, mapping}: U+0021..U+007E and U+FF01..U+FF5E swap (U+FF3F has no
//                       row, it stays itself); U+FF61..U+FF9F and their full-width forms swap,
//                       except that U+3001 becomes U+002C; U+FFE5 becomes U+00A5.
//   kUnicodeWidthTable2 {code, first, second}: the katakana U+30AC..U+30DD that decompose into a
//                       plain katakana and the (semi-)voiced sound mark become the plain
//                       half-width katakana and U+FF9E or U+FF9F.
// Character classes, from the general categories, as sorted boundary lists b0 < b1 < ... that
// stand for the half-open ranges [b0, b1), [b2, b3), ...:
//   letter              Lu Ll Lt Lm Lo, without the ideographs U+3400..U+4DBF, U+4E00..U+9FFF
//                       and U+F900..U+FA6D;
//   punctuation         Pc Pd Ps Pe Pi Pf Po;
//   combining mark      Mn Mc Me;
//   digit               Nd and Nl, with the Ethiopic numbers U+1369..U+137C.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zomsystem/zomfilereplace.h"

namespace {

constexpr uint32_t kPlaneEnd = 0x10000;

struct CharData {
  std::string category;
  std::string decomposition;  // as in the file, tag included
  uint32_t upper = 0;         // simple mappings, 0 when none
  uint32_t lower = 0;
};

struct SpecialCasing {
  std::vector<uint32_t> lower;
  std::vector<uint32_t> upper;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "unicode_table_generator: " << message << "\n";
  std::exit(1);
}

std::vector<std::string> splitFields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

uint32_t parseCode(const std::string& text) {
  const std::string hex = trim(text);
  if (hex.empty()) return 0;
  return static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
}

std::vector<uint32_t> parseCodes(const std::string& text) {
  std::vector<uint32_t> codes;
  std::istringstream in(text);
  std::string hex;
  while (in >> hex) codes.push_back(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
  return codes;
}

// Reads UnicodeData.txt, expanding the "<..., First>" / "<..., Last>" pairs into every code of
// their range. Only the Basic Multilingual Plane is kept.
std::map<uint32_t, CharData> readUnicodeData(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::map<uint32_t, CharData> data;
  bool inRange = false;
  uint32_t rangeStart = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto fields = splitFields(line, ';');
    if (fields.size() < 14) fail("short line in UnicodeData.txt: " + line);
    const uint32_t code = parseCode(fields[0]);
    CharData entry;
    entry.category = fields[2];
    entry.decomposition = fields[5];
    entry.upper = parseCode(fields[12]);
    entry.lower = parseCode(fields[13]);
    const std::string& name = fields[1];
    if (name.size() > 8 && name.compare(name.size() - 8, 8, ", First>") == 0) {
      inRange = true;
      rangeStart = code;
      continue;
    }
    const uint32_t first = inRange ? rangeStart : code;
    inRange = false;
    for (uint32_t c = first; c <= code && c < kPlaneEnd; ++c) data[c] = entry;
  }
  return data;
}

// The unconditional rows of SpecialCasing.txt (rows with a condition list are left out).
std::map<uint32_t, SpecialCasing> readSpecialCasing(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::map<uint32_t, SpecialCasing> rows;
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (trim(line).empty()) continue;
    const auto fields = splitFields(line, ';');
    if (fields.size() < 4) fail("short line in SpecialCasing.txt: " + line);
    if (fields.size() > 5 || (fields.size() == 5 && !trim(fields[4]).empty())) continue;
    const uint32_t code = parseCode(fields[0]);
    if (code >= kPlaneEnd) continue;
    rows[code] = SpecialCasing{parseCodes(fields[1]), parseCodes(fields[3])};
  }
  return rows;
}

std::string readVersion(const std::string& folder) {
  std::ifstream in(folder + "/ReadMe.txt");
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("Version ");
    if (at == std::string::npos) continue;
    std::string version;
    for (size_t i = at + 8; i < line.size() && (isdigit(line[i]) || line[i] == '.'); ++i) {
      version += line[i];
    }
    while (!version.empty() && version.back() == '.') version.pop_back();
    if (!version.empty()) return version;
  }
  return "unknown";
}

bool isBmp(const std::vector<uint32_t>& codes) {
  return std::all_of(codes.begin(), codes.end(), [](uint32_t c) { return c < kPlaneEnd; });
}

struct CaseRow {
  uint32_t code, mapping, flags;
};
struct CaseRow2 {
  uint32_t code, first, second, flags;
};
struct WidthRow {
  uint32_t code, mapping;
};
struct WidthRow2 {
  uint32_t code, first, second;
};

struct Tables {
  std::vector<CaseRow> caseRows;
  std::vector<CaseRow2> caseRows2;
  std::vector<WidthRow> widthRows;
  std::vector<WidthRow2> widthRows2;
  std::vector<uint32_t> letters, punctuation, marks, digits;  // boundary lists
};

void buildCaseTables(const std::map<uint32_t, CharData>& data,
                     const std::map<uint32_t, SpecialCasing>& special, Tables& tables) {
  std::set<uint32_t> twoUnit;
  for (const auto& [code, row] : special) {
    const auto found = data.find(code);
    const bool lowerCaseLetter = found != data.end() && found->second.category == "Ll";
    if (lowerCaseLetter && row.upper.size() == 2 && isBmp(row.upper)) {
      tables.caseRows2.push_back({code, row.upper[0], row.upper[1], 0x60});
      twoUnit.insert(code);
    } else if (row.lower.size() == 2 && isBmp(row.lower)) {
      tables.caseRows2.push_back({code, row.lower[0], row.lower[1], 0xA0});
      twoUnit.insert(code);
    }
  }
  std::sort(tables.caseRows2.begin(), tables.caseRows2.end(),
            [](const CaseRow2& a, const CaseRow2& b) { return a.code < b.code; });
  for (const auto& [code, entry] : data) {
    if (twoUnit.count(code) != 0) continue;
    if (entry.lower != 0 && entry.lower < kPlaneEnd) {
      tables.caseRows.push_back({code, entry.lower, 0x80});
    } else if (entry.upper != 0 && entry.upper < kPlaneEnd) {
      tables.caseRows.push_back({code, entry.upper, 0x40});
    }
  }
}

// The code that a "<tag> XXXX" decomposition names, when it has that tag and one code.
std::optional<uint32_t> compatibilityTarget(const CharData& entry, const std::string& tag) {
  const std::string prefix = tag + " ";
  if (entry.decomposition.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const auto codes = parseCodes(entry.decomposition.substr(prefix.size()));
  if (codes.size() != 1) return std::nullopt;
  return codes[0];
}

void buildWidthTables(const std::map<uint32_t, CharData>& data, Tables& tables) {
  std::map<uint32_t, uint32_t> width;
  for (uint32_t c = 0x21; c <= 0x7E; ++c) width[c] = c + 0xFEE0;
  for (uint32_t c = 0xFF01; c <= 0xFF5E; ++c) {
    if (c != 0xFF3F) width[c] = c - 0xFEE0;
  }
  std::map<uint32_t, uint32_t> halfOf;  // full-width form -> half-width katakana or mark
  for (uint32_t c = 0xFF61; c <= 0xFF9F; ++c) {
    const auto found = data.find(c);
    const auto target =
        found == data.end() ? std::nullopt : compatibilityTarget(found->second, "<narrow>");
    if (!target) fail("no <narrow> decomposition for a half-width katakana");
    width[c] = *target;
    halfOf[*target] = c;
  }
  for (const auto& [full, half] : halfOf) {
    if (width.count(full) != 0) fail("a full-width form has two width rows");
    width[full] = full == 0x3001 ? 0x2C : half;
  }
  const auto yen = data.find(0xFFE5);
  if (yen == data.end() || compatibilityTarget(yen->second, "<wide>") != 0xA5u) {
    fail("U+FFE5 is not the wide form of U+00A5");
  }
  width[0xFFE5] = 0xA5;
  for (const auto& [code, mapping] : width) tables.widthRows.push_back({code, mapping});

  for (uint32_t c = 0x30AC; c <= 0x30DD; ++c) {
    const auto found = data.find(c);
    if (found == data.end()) continue;
    const auto parts = parseCodes(found->second.decomposition);
    if (parts.size() != 2 || (parts[1] != 0x3099 && parts[1] != 0x309A)) continue;
    if (halfOf.count(parts[0]) == 0) continue;
    tables.widthRows2.push_back({c, halfOf[parts[0]], halfOf[parts[1]]});
  }
}

// Boundary list of the codes for which the predicate holds.
template <typename Predicate>
std::vector<uint32_t> rangesOf(const std::map<uint32_t, CharData>& data, Predicate inClass) {
  std::vector<uint32_t> bounds;
  bool inside = false;
  for (uint32_t c = 0; c < kPlaneEnd; ++c) {
    const auto found = data.find(c);
    const bool member = found != data.end() && inClass(c, found->second);
    if (member != inside) {
      bounds.push_back(c);
      inside = member;
    }
  }
  if (inside) fail("a class reaches U+FFFF, which a 16-bit boundary list cannot end");
  return bounds;
}

bool inAny(uint32_t c, std::initializer_list<std::pair<uint32_t, uint32_t>> ranges) {
  for (const auto& [first, last] : ranges) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

void buildClassTables(const std::map<uint32_t, CharData>& data, Tables& tables) {
  tables.letters = rangesOf(data, [](uint32_t c, const CharData& e) {
    return e.category[0] == 'L' &&
           !inAny(c, {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFA6D}});
  });
  tables.punctuation =
      rangesOf(data, [](uint32_t, const CharData& e) { return e.category[0] == 'P'; });
  tables.marks = rangesOf(data, [](uint32_t, const CharData& e) { return e.category[0] == 'M'; });
  tables.digits = rangesOf(data, [](uint32_t c, const CharData& e) {
    return e.category == "Nd" || e.category == "Nl" || (c >= 0x1369 && c <= 0x137C);
  });
}

std::string hex(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

void writeBoundaries(std::ostream& out, const std::string& name, const std::vector<uint32_t>& b) {
  out << "const uint16_t " << name << "[] = {";
  for (size_t i = 0; i < b.size(); ++i) out << (i % 10 == 0 ? "\n    " : " ") << hex(b[i]) << ",";
  out << "};\nconst size_t " << name << "Count = " << b.size() << ";\n\n";
}

void writeTables(std::ostream& out, const Tables& t, const std::string& version) {
  out << "// Generated by tools/unicode/UnicodeTableGenerator.cpp from the Unicode Character\n"
         "// Database, version "
      << version << ". Do not edit.\n"
      << "#include \"UnicodeTables.h\"\n\n"
      << "const char kUnicodeTablesVersion[] = \"" << version << "\";\n\n";
  out << "const UnicodeCaseEntry kUnicodeCaseTable[] = {";
  for (size_t i = 0; i < t.caseRows.size(); ++i) {
    const auto& r = t.caseRows[i];
    out << (i % 4 == 0 ? "\n    " : " ") << "{" << hex(r.code) << ", " << hex(r.mapping) << ", "
        << hex(r.flags) << "},";
  }
  out << "};\nconst size_t kUnicodeCaseTableSize = " << t.caseRows.size() << ";\n\n";
  out << "const UnicodeCaseEntry2 kUnicodeCaseTable2[] = {";
  for (const auto& r : t.caseRows2) {
    out << "\n    {" << hex(r.code) << ", " << hex(r.first) << ", " << hex(r.second) << ", "
        << hex(r.flags) << "},";
  }
  out << "};\nconst size_t kUnicodeCaseTable2Size = " << t.caseRows2.size() << ";\n\n";
  out << "const UnicodeWidthEntry kUnicodeWidthTable[] = {";
  for (size_t i = 0; i < t.widthRows.size(); ++i) {
    const auto& r = t.widthRows[i];
    out << (i % 5 == 0 ? "\n    " : " ") << "{" << hex(r.code) << ", " << hex(r.mapping) << "},";
  }
  out << "};\nconst size_t kUnicodeWidthTableSize = " << t.widthRows.size() << ";\n\n";
  out << "const UnicodeWidthEntry2 kUnicodeWidthTable2[] = {";
  for (const auto& r : t.widthRows2) {
    out << "\n    {" << hex(r.code) << ", " << hex(r.first) << ", " << hex(r.second) << "},";
  }
  out << "};\nconst size_t kUnicodeWidthTable2Size = " << t.widthRows2.size() << ";\n\n";
  writeBoundaries(out, "kCharClassLetterRanges", t.letters);
  writeBoundaries(out, "kCharClassPunctuationRanges", t.punctuation);
  writeBoundaries(out, "kCharClassCombiningMarkRanges", t.marks);
  writeBoundaries(out, "kCharClassDigitRanges", t.digits);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) fail("usage: unicode_table_generator <unicode data folder> <output .cpp>");
  const std::string folder = argv[1];
  const auto data = readUnicodeData(folder + "/UnicodeData.txt");
  const auto special = readSpecialCasing(folder + "/SpecialCasing.txt");
  Tables tables;
  buildCaseTables(data, special, tables);
  buildWidthTables(data, tables);
  buildClassTables(data, tables);

  // Replaced safely, so that an interrupted run never leaves half a table behind.
  std::ostringstream out;
  writeTables(out, tables, readVersion(folder));
  const std::string text = out.str();
  if (!ZOMReplaceFileBytes(argv[2], text.data(), text.size()).ok()) {
    fail(std::string("cannot write ") + argv[2]);
  }
  return 0;
}
