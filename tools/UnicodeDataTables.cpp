// Builds the tables of "ZOMUnicodeData.bin" from the Unicode Character Database.
//
// Built and checked against Unicode 15.0.0 (Debian unicode-data 15.0.0); the version the files
// name is carried along and printed by the writer, and files of different versions are refused.
//
// The engine answers every question by binary searches in a fixed order over these tables
// (zomunicodemanager/zomunicode.h), and several tables answer more than one question: a unit in
// the first column of the lower/upper table is both mapped to upper case and reported lower case.
// So each character goes into the one table whose searches give all of its standard answers:
//
//   upper, title, lower: the full mappings of SpecialCasing.txt without conditions where they
//       have one or two units, else the simple mappings of UnicodeData.txt; lower case is always
//       the simple mapping (one unit). The conditional and language mappings of SpecialCasing.txt
//       are the engine's own Turkish and Greek rules and are not in the tables.
//   IsUpper, IsLower: the derived properties Uppercase and Lowercase (DerivedCoreProperties.txt),
//       which also cover the cased non-letters such as U+2160 and U+24D0.
//   IsTitle: general category Lt.
//
//   lowercase; upper form = title form, one unit ....... table 0   (a, A)
//   lowercase; other upper form ......................... table 7   (U+00DF, S, S)
//   lowercase; other title form of one unit ............. table 4   (U+01C6, U+01C5)
//   lowercase; other title form of two units ............ table 8   (U+00DF, S, s)
//   lowercase without any mapping ....................... table 4   (U+00AA, U+00AA)
//   uppercase ........................................... table 3   (A, a), (U+2102, U+2102)
//   uppercase with a titlecase letter as title form ..... table 6   (U+01C4, U+01C5); its
//       second column also gives that titlecase letter's upper form
//   titlecase ........................................... table 5   (U+01C5, U+01C6)
//
// Table 1 would make its letters both upper and title case, and table 2 would make its first
// units upper and lower case at once; no character is either, so each holds only U+FFFF with
// itself, the one entry a table must have. U+FFFF is a noncharacter that never appears in text;
// it is the one unit whose IsUpper, IsLower and IsTitle answers are not the standard ones.
//
// Forms that cannot be expressed keep the simple mapping, which UnicodeData.txt gives as the
// character itself in every such case: full forms of three units (U+0390, U+FB03, ...), and the
// two-unit upper forms of the 27 titlecase Greek letters with prosgegrammeni (U+1F88, ...):
// a two-unit upper form comes only from table 7, whose first column is reported lower case.
//
// Classes (general categories of UnicodeData.txt; white space from PropList.txt):
//   9 letters L*, 10 digits Nd, 11 punctuation P*, 12 symbols S* (the engine gives table 12 no
//   meaning of its own), 13 White_Space, 14 controls Cc. A range excludes its end boundary, a
//   u16, so U+FFFF lies in none.
// 15 paired characters: the bracket pairs of BidiBrackets.txt, each as (lower unit, higher
//   unit). The pair U+298D/U+2990 encloses the pair U+298E/U+298F, which the search of table 15
//   cannot tell apart, so the enclosing pair is left out.
// 16 Greek upper-case forms (language 3): Greek letters with accents or breathings, lower or
//   upper case, map to the capital letter without them; the dialytika stays (U+0390 to U+03AA).
//   Letters with ypogegrammeni or prosgegrammeni, macron or breve keep their standard forms.
// 17 Greek comparison forms (language 3): the characters whose simple case folding
//   (CaseFolding.txt, status C and S) is a Greek letter other than their lower-case form, with
//   that letter: final sigma, the symbol variants U+03D0 ... U+03F5, U+00B5, U+0345, U+1FBE.
//
// Every table is sorted as its searches require and checked with ZOMUnicode_IsTableOrdered.
#include "UnicodeDataTables.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace unicodedata {
namespace {

constexpr uint32_t kUnitCount = 0x10000;
constexpr uint16_t kSentinel = 0xFFFF;
constexpr uint32_t kCombiningDialytika = 0x0308;
// Accents and breathings, which Greek capitals drop.
constexpr uint32_t kGreekAccents[] = {0x0300, 0x0301, 0x0313, 0x0314, 0x0342, 0x0343};

using Form = std::vector<uint32_t>;
using UnitSet = std::bitset<kUnitCount>;

struct Failure {
  std::string message;
};

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(trim(field));
  if (!line.empty() && line.back() == separator) fields.push_back("");
  return fields;
}

uint32_t parseCode(const std::string& text) {
  size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 16);
  } catch (...) {
    used = 0;
  }
  if (text.empty() || used != text.size() || value > 0x10FFFF) {
    throw Failure{"bad code point '" + text + "'"};
  }
  return static_cast<uint32_t>(value);
}

Form parseCodes(const std::string& text) {
  Form codes;
  std::istringstream in(text);
  std::string word;
  while (in >> word) codes.push_back(parseCode(word));
  return codes;
}

// One database file: its data lines without comments, and the version its first line names.
struct DataFile {
  std::vector<std::string> lines;
  std::string version;
};

DataFile readDataFile(const std::string& directory, const std::string& name) {
  std::ifstream in(directory + "/" + name);
  if (!in) throw Failure{"cannot read " + directory + "/" + name};
  DataFile file;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (first) {
      // "# DerivedCoreProperties-15.0.0.txt"
      const std::string prefix = "# " + name.substr(0, name.size() - 4) + "-";
      if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + 4) {
        file.version = line.substr(prefix.size(), line.size() - prefix.size() - 4);
      }
      first = false;
    }
    line = trim(line.substr(0, line.find('#')));
    if (!line.empty()) file.lines.push_back(line);
  }
  return file;
}

// "0041..005A" or "0041": the BMP part of the range.
void forEachInRange(const std::string& range, const std::function<void(uint32_t)>& visit) {
  const size_t dots = range.find("..");
  const uint32_t first = parseCode(range.substr(0, dots));
  const uint32_t last = dots == std::string::npos ? first : parseCode(range.substr(dots + 2));
  for (uint32_t c = first; c <= last && c < kUnitCount; ++c) visit(c);
}

UnitSet readProperty(const DataFile& file, const std::string& property) {
  UnitSet set;
  for (const std::string& line : file.lines) {
    const std::vector<std::string> fields = split(line, ';');
    if (fields.size() >= 2 && fields[1] == property) {
      forEachInRange(fields[0], [&](uint32_t c) { set.set(c); });
    }
  }
  return set;
}

// What the database says about the BMP.
struct Database {
  std::vector<std::string> category = std::vector<std::string>(kUnitCount, "Cn");
  std::vector<uint32_t> upper, lower, title;      // simple mappings
  std::vector<Form> decomposition;                // canonical, one level
  std::map<uint32_t, Form> fullUpper, fullTitle;  // SpecialCasing.txt without conditions
  std::map<uint32_t, uint32_t> folding;           // CaseFolding.txt C and S
  std::vector<std::pair<uint32_t, uint32_t>> brackets;
  UnitSet uppercase, lowercase, whiteSpace;
  std::string version;

  Database() : upper(kUnitCount), lower(kUnitCount), title(kUnitCount), decomposition(kUnitCount) {
    for (uint32_t c = 0; c < kUnitCount; ++c) upper[c] = lower[c] = title[c] = c;
  }
};

void readUnicodeData(const DataFile& file, Database* db) {
  std::optional<uint32_t> rangeStart;
  for (const std::string& line : file.lines) {
    const std::vector<std::string> f = split(line, ';');
    if (f.size() < 15) throw Failure{"short UnicodeData.txt line: " + line};
    const uint32_t c = parseCode(f[0]);
    if (f[1].find(", First>") != std::string::npos) {
      rangeStart = c;
      continue;
    }
    const uint32_t first =
        (rangeStart && f[1].find(", Last>") != std::string::npos) ? *rangeStart : c;
    rangeStart.reset();
    for (uint32_t u = first; u <= c && u < kUnitCount; ++u) db->category[u] = f[2];
    if (c >= kUnitCount || first != c) continue;
    if (!f[12].empty()) db->upper[c] = parseCode(f[12]);
    if (!f[13].empty()) db->lower[c] = parseCode(f[13]);
    // An empty title field means the upper-case mapping.
    db->title[c] = f[14].empty() ? db->upper[c] : parseCode(f[14]);
    if (!f[5].empty() && f[5][0] != '<') db->decomposition[c] = parseCodes(f[5]);
  }
}

void readSpecialCasing(const DataFile& file, Database* db) {
  for (const std::string& line : file.lines) {
    const std::vector<std::string> f = split(line, ';');
    if (f.size() < 4) throw Failure{"short SpecialCasing.txt line: " + line};
    if (f.size() > 4 && !f[4].empty()) continue;  // conditional or language-specific
    const uint32_t c = parseCode(f[0]);
    if (c >= kUnitCount) continue;
    db->fullTitle[c] = parseCodes(f[2]);
    db->fullUpper[c] = parseCodes(f[3]);
  }
}

void readCaseFolding(const DataFile& file, Database* db) {
  for (const std::string& line : file.lines) {
    const std::vector<std::string> f = split(line, ';');
    if (f.size() < 3) throw Failure{"short CaseFolding.txt line: " + line};
    if (f[1] != "C" && f[1] != "S") continue;
    const uint32_t c = parseCode(f[0]);
    if (c < kUnitCount) db->folding[c] = parseCode(f[2]);
  }
}

void readBrackets(const DataFile& file, Database* db) {
  for (const std::string& line : file.lines) {
    const std::vector<std::string> f = split(line, ';');
    if (f.size() < 3) throw Failure{"short BidiBrackets.txt line: " + line};
    if (f[2] != "o") continue;
    const uint32_t open = parseCode(f[0]);
    const uint32_t close = parseCode(f[1]);
    if (open < kUnitCount && close < kUnitCount) db->brackets.emplace_back(open, close);
  }
}

Database readDatabase(const std::string& directory) {
  Database db;
  readUnicodeData(readDataFile(directory, "UnicodeData.txt"), &db);
  const DataFile special = readDataFile(directory, "SpecialCasing.txt");
  const DataFile core = readDataFile(directory, "DerivedCoreProperties.txt");
  const DataFile props = readDataFile(directory, "PropList.txt");
  const DataFile folding = readDataFile(directory, "CaseFolding.txt");
  const DataFile brackets = readDataFile(directory, "BidiBrackets.txt");
  db.version = core.version;
  for (const DataFile* file : {&special, &props, &folding, &brackets}) {
    if (file->version.empty() || file->version != db.version) {
      throw Failure{"the database files are not all of Unicode " + db.version};
    }
  }
  readSpecialCasing(special, &db);
  readCaseFolding(folding, &db);
  readBrackets(brackets, &db);
  db.uppercase = readProperty(core, "Uppercase");
  db.lowercase = readProperty(core, "Lowercase");
  db.whiteSpace = readProperty(props, "White_Space");
  return db;
}

bool fitsTable(const Form& form) {
  return !form.empty() && form.size() <= 2 &&
         std::all_of(form.begin(), form.end(), [](uint32_t u) { return u > 0 && u < kUnitCount; });
}

// The full form where the tables can hold it, else the simple mapping.
Form caseForm(const std::map<uint32_t, Form>& full, uint32_t c, uint32_t simple) {
  const auto it = full.find(c);
  if (it != full.end() && fitsTable(it->second)) return it->second;
  return Form{simple};
}

std::string hex(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", c);
  return text;
}

class Builder {
 public:
  explicit Builder(const Database& db) : db_(db) {}

  Tables build() {
    for (uint32_t c = 0; c < kSentinel; ++c) addCase(c);
    add(kZOMUnicodeUpperTitleLower, {kSentinel, kSentinel});
    add(kZOMUnicodeTwoWay, {kSentinel, kSentinel});
    addClasses();
    addPairs();
    addGreek();
    for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) sortTable(id);
    tables_.unicodeVersion = db_.version;
    return tables_;
  }

 private:
  void add(uint32_t table, std::initializer_list<uint32_t> units) {
    for (uint32_t u : units) {
      if (u >= kUnitCount) throw Failure{hex(u) + " is no UTF-16 code unit"};
      tables_.units[table].push_back(static_cast<uint16_t>(u));
    }
  }

  void addForm(uint32_t pairTable, uint32_t formTable, uint32_t c, const Form& form) {
    if (form.size() == 1) {
      add(pairTable, {c, form[0]});
    } else {
      add(formTable, {c, form[0], form[1]});
    }
  }

  void addCase(uint32_t c) {
    Form upper = caseForm(db_.fullUpper, c, db_.upper[c]);
    const Form title = caseForm(db_.fullTitle, c, db_.title[c]);
    const uint32_t lower = db_.lower[c];
    const Form self{c};
    if (db_.lowercase[c]) {
      if (lower != c) throw Failure{hex(c) + " is lowercase but has a lower-case mapping"};
      if (upper == title && upper.size() == 1 && upper != self) {
        add(kZOMUnicodeLowerUpper, {c, upper[0]});
        return;
      }
      if (upper != self)
        add(kZOMUnicodeLowerUpperForm, {c, upper[0], upper.size() > 1 ? upper[1] : 0});
      if (title != self || upper == self)
        addForm(kZOMUnicodeLowerTitle, kZOMUnicodeLowerTitleForm, c, title);
    } else if (db_.uppercase[c]) {
      if (upper != self) throw Failure{hex(c) + " is uppercase but has an upper-case mapping"};
      add(kZOMUnicodeUpperLower, {c, lower});
      if (title != self) addUpperTitle(c, title);
    } else if (db_.category[c] == "Lt") {
      if (title != self) throw Failure{hex(c) + " is titlecase but has a title-case mapping"};
      if (lower != c) add(kZOMUnicodeTitleLower, {c, lower});
      // The upper form comes from table 6 by its second column, which the upper-case letter's
      // entry provides (see addUpperTitle); a two-unit form falls back to the simple mapping.
      if (upper.size() > 1) upper = Form{db_.upper[c]};
      if (upper != self && !(db_.title[upper[0]] == c && db_.uppercase[upper[0]])) {
        throw Failure{"the upper form of titlecase " + hex(c) + " cannot be expressed"};
      }
    } else if (upper != self || title != self || lower != c) {
      throw Failure{hex(c) + " has case mappings but is not cased"};
    }
  }

  // An uppercase letter whose title form is a titlecase letter of which it is the upper form.
  void addUpperTitle(uint32_t c, const Form& title) {
    if (title.size() != 1 || db_.category[title[0]] != "Lt" || db_.upper[title[0]] != c) {
      throw Failure{"the title form of uppercase " + hex(c) + " cannot be expressed"};
    }
    add(kZOMUnicodeUpperTitle, {c, title[0]});
  }

  void addRanges(uint32_t table, const std::function<bool(uint32_t)>& inside) {
    bool open = false;
    for (uint32_t c = 0; c < kSentinel; ++c) {
      if (inside(c) != open) {
        add(table, {c});
        open = !open;
      }
    }
    if (open) add(table, {kSentinel});
  }

  void addClasses() {
    const auto category = [this](uint32_t c) { return db_.category[c]; };
    addRanges(kZOMUnicodeLetters, [&](uint32_t c) { return category(c)[0] == 'L'; });
    addRanges(kZOMUnicodeDigits, [&](uint32_t c) { return category(c) == "Nd"; });
    addRanges(kZOMUnicodePunctuation, [&](uint32_t c) { return category(c)[0] == 'P'; });
    addRanges(kZOMUnicodeTable12, [&](uint32_t c) { return category(c)[0] == 'S'; });
    addRanges(kZOMUnicodeSpaces, [&](uint32_t c) { return db_.whiteSpace[c]; });
    addRanges(kZOMUnicodeControls, [&](uint32_t c) { return category(c) == "Cc"; });
  }

  // Bracket pairs as (lower, higher); a pair that encloses a unit of another pair is left out.
  void addPairs() {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::set<uint32_t> units;
    for (const auto& [open, close] : db_.brackets) {
      pairs.emplace_back(std::min(open, close), std::max(open, close));
      units.insert(open);
      units.insert(close);
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (const auto& [first, second] : pairs) {
      if (units.upper_bound(first) == units.lower_bound(second))
        add(kZOMUnicodePairs, {first, second});
    }
  }

  // The canonical decomposition of c, fully applied.
  Form decompose(uint32_t c) const {
    if (db_.decomposition[c].empty()) return Form{c};
    Form result;
    for (uint32_t part : db_.decomposition[c]) {
      const Form more = part < kUnitCount ? decompose(part) : Form{part};
      result.insert(result.end(), more.begin(), more.end());
    }
    return result;
  }

  // The character whose decomposition is exactly these two code points, if any.
  std::optional<uint32_t> compose(uint32_t base, uint32_t mark) const {
    for (uint32_t c = 0; c < kUnitCount; ++c) {
      if (db_.decomposition[c] == Form{base, mark}) return c;
    }
    return std::nullopt;
  }

  static bool isGreekBlock(uint32_t c) {
    return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF);
  }

  // Capital without accents or breathings, keeping the dialytika; none for letters without
  // accents or breathings, or with other marks (iota subscript, macron, breve), which keep their
  // standard forms.
  std::optional<uint32_t> greekCapital(uint32_t c) const {
    const Form parts = decompose(c);
    const uint32_t base = parts[0];
    if (parts.size() < 2 || base < 0x0370 || base > 0x03FF || db_.category[base][0] != 'L') {
      return std::nullopt;
    }
    bool dialytika = false;
    bool accent = false;
    for (size_t i = 1; i < parts.size(); ++i) {
      const bool isAccent = std::find(std::begin(kGreekAccents), std::end(kGreekAccents),
                                      parts[i]) != std::end(kGreekAccents);
      if (!isAccent && parts[i] != kCombiningDialytika) return std::nullopt;
      accent = accent || isAccent;
      dialytika = dialytika || parts[i] == kCombiningDialytika;
    }
    if (!accent) return std::nullopt;
    const uint32_t capital = db_.upper[base];
    return dialytika ? compose(capital, kCombiningDialytika) : std::optional<uint32_t>(capital);
  }

  void addGreek() {
    for (uint32_t c = 0; c < kSentinel; ++c) {
      if (!isGreekBlock(c)) continue;
      const std::optional<uint32_t> capital = greekCapital(c);
      if (capital && Form{*capital} != caseForm(db_.fullUpper, c, db_.upper[c])) {
        add(kZOMUnicodeGreekUpper, {c, *capital});
      }
    }
    for (const auto& [c, folded] : db_.folding) {
      if (folded >= 0x0370 && folded <= 0x03FF && folded != db_.lower[c]) {
        add(kZOMUnicodeGreekCompare, {c, folded});
      }
    }
  }

  void sortTable(uint32_t id) {
    std::vector<uint16_t>& units = tables_.units[id];
    const uint32_t width = ZOMUnicode_UnitsPerEntry(id);
    if (width > 1) {
      std::vector<std::vector<uint16_t>> entries;
      for (size_t i = 0; i < units.size(); i += width) {
        entries.emplace_back(units.begin() + i, units.begin() + i + width);
      }
      std::sort(entries.begin(), entries.end());
      units.clear();
      for (const auto& entry : entries) units.insert(units.end(), entry.begin(), entry.end());
    }
    if (ZOMUnicode_IsTableOrdered(id, units.data(), units.size() / width) == 0) {
      throw Failure{"table " + std::to_string(id) + " is empty or breaks its order"};
    }
  }

  const Database& db_;
  Tables tables_;
};

}  // namespace

bool buildTables(const std::string& ucdDirectory, Tables* tables, std::string* error) {
  try {
    *tables = Builder(readDatabase(ucdDirectory)).build();
    return true;
  } catch (const Failure& failure) {
    *error = failure.message;
  } catch (const std::exception& exception) {
    *error = exception.what();
  }
  return false;
}

std::vector<uint8_t> payloadOf(const Tables& tables) {
  std::vector<uint8_t> payload;
  const auto put = [&payload](uint32_t value) {
    payload.push_back(static_cast<uint8_t>(value & 0xFF));
    payload.push_back(static_cast<uint8_t>(value >> 8));
  };
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    const std::vector<uint16_t>& units = tables.units[id];
    put(static_cast<uint32_t>(units.size() / ZOMUnicode_UnitsPerEntry(id)));
    for (uint16_t unit : units) put(unit);
  }
  return payload;
}

}  // namespace unicodedata
