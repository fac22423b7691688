// ".trn" transliteration table. All integers little-endian; offsets from the start of the file.
//
// Header, 84 bytes:
//   0  52  not interpreted by the engine
//   52  4  end offset of the expansion section
//   56  4  not interpreted
//   60  4  end offset of the consonant rule section
//   64  4  end offset of the vowel rule section
//   68  4  end offset of the syllable section
//   72  4  end offset of the word-id section
//   76  2  joiner unit (UTF-16)
//   78  1  not interpreted
//   79  1  number of consonant rules
//   80  1  number of vowel rules
//   81  1  language id (dictionary id byte)
//   82  1  syllable section present (non-zero)
//   83  1  not interpreted
// Sections, in this order, each read while the position is below its end offset:
//   1. expansions: {u32 WordId; u8 n; n x {u32 trie key id; u32 value}}; a later record of a
//      WordId replaces an earlier one.
//   2. consonant rules, 3. vowel rules: 60 bytes each: key, first form, second form (16 bytes
//      each: UTF-16, at most 7 units, NUL-terminated), u32 start state, u32 reserved, u32
//      condition code.
//   4. only when byte 82 is set: u32 (not interpreted), then {u8 n (at most 254); n UTF-16
//      units; u16 value} per known syllable.
//   5. u32 (not interpreted), then {u32 trie key id; u8 (ignored); u16 entry index} per target
//      word; its WordId is the entry index with the language id in bits 24-31.
//   6. the trie of the target words (UTF-8 keys): a succinct-trie image without its 16-byte
//      header, to the end of the file.
#include "cjk/TrnWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "DescriptionTokens.h"
#include "UtfConversion.h"
#include "trie/SuccinctTrie.h"

namespace trnfile {
namespace {

constexpr size_t kTrieHeaderBytes = 16;

bool parseText(const std::string& word, std::u16string* out) {
  out->clear();
  if (word == "-") return true;
  std::string plain;
  for (size_t i = 0; i < word.size();) {
    if (word.compare(i, 2, "\\u") == 0 && i + 6 <= word.size()) {
      if (!plain.empty()) {
        std::u16string converted;
        if (!parseText(plain, &converted)) return false;
        *out += converted;
        plain.clear();
      }
      char* end = nullptr;
      const std::string hex = word.substr(i + 2, 4);
      const unsigned long unit = std::strtoul(hex.c_str(), &end, 16);
      if (end != hex.c_str() + 4) return false;
      out->push_back(static_cast<char16_t>(unit));
      i += 6;
    } else {
      plain.push_back(word[i++]);
    }
  }
  if (plain.empty()) return true;
  std::vector<char16_t> units(plain.size() + 1);
  const uint8_t* src = reinterpret_cast<const uint8_t*>(plain.data());
  char16_t* dst = units.data();
  if (utf8ToUtf16(&src, src + plain.size(), &dst, units.data() + units.size(), true) !=
      kResultSuccess)
    return false;
  out->append(units.data(), dst);
  return true;
}

bool toUtf8(const std::u16string& text, std::string* out) {
  std::vector<uint8_t> bytes(text.size() * 3 + 1);
  const char16_t* src = text.data();
  uint8_t* dst = bytes.data();
  if (utf16ToUtf8(&src, src + text.size(), &dst, bytes.data() + bytes.size(), true) !=
      kResultSuccess)
    return false;
  out->assign(reinterpret_cast<const char*>(bytes.data()), static_cast<size_t>(dst - bytes.data()));
  return true;
}

bool parseNumber(const std::string& word, uint64_t limit, uint64_t* out) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(word.c_str(), &end, 0);
  if (word.empty() || *end != '\0' || value > limit) return false;
  *out = value;
  return true;
}

bool parseRule(const std::vector<std::string>& t, TrnRule* rule) {
  if (t.size() < 4 || t.size() > 7) return false;
  *rule = TrnRule{};
  rule->startState = 5;
  rule->reserved = 2;
  rule->condition = 4;
  char16_t* fields[] = {rule->key, rule->first, rule->second};
  for (size_t f = 0; f < 3; ++f) {
    std::u16string text;
    if (!parseText(t[f + 1], &text) || text.size() >= kTrnRuleUnits) return false;
    std::copy(text.begin(), text.end(), fields[f]);
  }
  uint32_t* numbers[] = {&rule->condition, &rule->startState, &rule->reserved};
  for (size_t i = 4; i < t.size(); ++i) {
    uint64_t value = 0;
    if (!parseNumber(t[i], UINT32_MAX, &value)) return false;
    *numbers[i - 4] = static_cast<uint32_t>(value);
  }
  return true;
}

bool parseLine(const std::vector<std::string>& t, TrnDescription* d) {
  const std::string& what = t[0];
  uint64_t n = 0;
  uint64_t m = 0;
  std::u16string text;
  if (what == "language" && t.size() == 2) {
    if (!parseNumber(t[1], 255, &n)) return false;
    d->languageId = static_cast<uint8_t>(n);
  } else if (what == "joiner" && t.size() == 2) {
    if (!parseText(t[1], &text) || text.size() != 1) return false;
    d->joiner = text[0];
  } else if (what == "syllables" && t.size() == 2 && (t[1] == "yes" || t[1] == "no")) {
    d->syllableSection = t[1] == "yes";
  } else if (what == "header" && t.size() == 3) {
    if (!parseNumber(t[1], kTrnHeaderBytes - 1, &n) || !parseNumber(t[2], 255, &m)) return false;
    d->headerBytes.emplace_back(n, static_cast<uint8_t>(m));
  } else if (what == "consonant" || what == "vowel") {
    TrnRule rule;
    if (!parseRule(t, &rule)) return false;
    (what == "consonant" ? d->consonants : d->vowels).push_back(rule);
  } else if (what == "syllable" && t.size() == 3) {
    if (!parseText(t[1], &text) || text.empty() || text.size() > 254 ||
        !parseNumber(t[2], UINT16_MAX, &n))
      return false;
    d->syllables.emplace_back(text, static_cast<uint16_t>(n));
  } else if (what == "word" && (t.size() == 3 || t.size() == 4)) {
    WordRecord word;
    if (!parseText(t[1], &word.text) || word.text.empty() || !parseNumber(t[2], UINT16_MAX, &n))
      return false;
    word.entryIndex = static_cast<uint16_t>(n);
    if (t.size() == 4) {
      if (!parseNumber(t[3], 255, &m)) return false;
      word.firstByte = static_cast<uint8_t>(m);
    }
    d->words.push_back(word);
  } else if (what == "target" && t.size() == 2) {
    if (!parseText(t[1], &text) || text.empty()) return false;
    d->targets.push_back(text);
  } else if (what == "expansion" && t.size() >= 2 && t.size() <= 257) {
    ExpansionRecord record;
    if (!parseNumber(t[1], UINT32_MAX, &n)) return false;
    record.wordId = static_cast<uint32_t>(n);
    for (size_t i = 2; i < t.size(); ++i) {
      const size_t equals = t[i].find('=');
      uint64_t value = 0;
      if (equals != std::string::npos && !parseNumber(t[i].substr(equals + 1), UINT32_MAX, &value))
        return false;
      if (!parseText(t[i].substr(0, equals), &text) || text.empty()) return false;
      record.forms.emplace_back(text, static_cast<uint32_t>(value));
    }
    d->expansions.push_back(record);
  } else {
    return false;
  }
  return true;
}

// Every target text once, in order of first mention.
std::vector<std::u16string> targetTexts(const TrnDescription& d) {
  std::vector<std::u16string> texts;
  auto add = [&texts](const std::u16string& text) {
    if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
  };
  for (const WordRecord& w : d.words) add(w.text);
  for (const std::u16string& t : d.targets) add(t);
  for (const ExpansionRecord& e : d.expansions) {
    for (const auto& form : e.forms) add(form.first);
  }
  return texts;
}

bool buildTrie(const TrnDescription& d, SuccinctTrie* trie,
               std::map<std::u16string, uint32_t>* ids) {
  const std::vector<std::u16string> texts = targetTexts(d);
  TrieKeyBatch batch;
  for (const std::u16string& text : texts) {
    std::string utf8;
    if (!toUtf8(text, &utf8) || !batch.push(utf8.data(), utf8.size(), 1.0f)) return false;
  }
  if (trie->build(batch, 0) != kTrieSuccess) return false;
  for (size_t i = 0; i < texts.size(); ++i) (*ids)[texts[i]] = static_cast<uint32_t>(batch[i].id());
  return true;
}

bool headerlessImage(const SuccinctTrie& trie, std::vector<uint8_t>* out) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::tmpfile(), std::fclose);
  if (file == nullptr || trie.write(file.get()) != kTrieSuccess) return false;
  const long size = std::ftell(file.get());
  if (size < static_cast<long>(kTrieHeaderBytes) ||
      std::fseek(file.get(), kTrieHeaderBytes, SEEK_SET) != 0)
    return false;
  const size_t bytes = static_cast<size_t>(size) - kTrieHeaderBytes;
  const size_t start = out->size();
  out->resize(start + bytes);
  return std::fread(out->data() + start, 1, bytes, file.get()) == bytes;
}

void put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

void set32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void putRule(std::vector<uint8_t>* out, const TrnRule& rule) {
  for (const char16_t* field : {rule.key, rule.first, rule.second}) {
    for (size_t u = 0; u < kTrnRuleUnits; ++u) put16(out, field[u]);
  }
  put32(out, rule.startState);
  put32(out, rule.reserved);
  put32(out, rule.condition);
}

}  // namespace

bool parseTrnDescription(const std::string& text, TrnDescription* out, std::string* error) {
  *out = TrnDescription{};
  size_t lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    ++lineNumber;
    const std::vector<std::string> tokens = descriptionTokens(text.substr(start, end - start));
    if (!tokens.empty() && !parseLine(tokens, out)) {
      *error = "line " + std::to_string(lineNumber) + ": cannot read \"" + tokens[0] + "\"";
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool writeTrnImage(const TrnDescription& d, std::vector<uint8_t>* image, std::string* error,
                   TrnSections* sections) {
  if (d.consonants.size() > 255 || d.vowels.size() > 255) {
    *error = "more than 255 rules of one kind";
    return false;
  }
  SuccinctTrie trie;
  std::map<std::u16string, uint32_t> ids;
  if (!buildTrie(d, &trie, &ids)) {
    *error = "the target words cannot be built into a trie";
    return false;
  }
  std::vector<uint8_t>& out = *image;
  out.assign(kTrnHeaderBytes, 0);
  for (const auto& [offset, value] : d.headerBytes) out[offset] = value;
  TrnSections s;
  for (const ExpansionRecord& e : d.expansions) {
    put32(&out, e.wordId);
    out.push_back(static_cast<uint8_t>(e.forms.size()));
    for (const auto& [text, value] : e.forms) {
      put32(&out, ids.at(text));
      put32(&out, value);
    }
  }
  s.expansionsEnd = static_cast<uint32_t>(out.size());
  for (const TrnRule& rule : d.consonants) putRule(&out, rule);
  s.consonantsEnd = static_cast<uint32_t>(out.size());
  for (const TrnRule& rule : d.vowels) putRule(&out, rule);
  s.vowelsEnd = static_cast<uint32_t>(out.size());
  if (d.syllableSection) {
    put32(&out, 0);
    for (const auto& [text, value] : d.syllables) {
      out.push_back(static_cast<uint8_t>(text.size()));
      for (char16_t unit : text) put16(&out, unit);
      put16(&out, value);
    }
  }
  s.syllablesEnd = static_cast<uint32_t>(out.size());
  put32(&out, 0);
  for (const WordRecord& w : d.words) {
    put32(&out, ids.at(w.text));
    out.push_back(w.firstByte);
    put16(&out, w.entryIndex);
  }
  s.wordsEnd = static_cast<uint32_t>(out.size());
  if (!headerlessImage(trie, &out)) {
    *error = "the trie image cannot be written";
    return false;
  }
  set32(&out, 52, s.expansionsEnd);
  set32(&out, 60, s.consonantsEnd);
  set32(&out, 64, s.vowelsEnd);
  set32(&out, 68, s.syllablesEnd);
  set32(&out, 72, s.wordsEnd);
  out[76] = static_cast<uint8_t>(d.joiner);
  out[77] = static_cast<uint8_t>(d.joiner >> 8);
  out[79] = static_cast<uint8_t>(d.consonants.size());
  out[80] = static_cast<uint8_t>(d.vowels.size());
  out[81] = d.languageId;
  out[82] = d.syllableSection ? 1 : 0;
  if (sections != nullptr) *sections = s;
  return true;
}

int64_t trnKeyId(const TrnDescription& description, const std::u16string& text) {
  SuccinctTrie trie;
  std::map<std::u16string, uint32_t> ids;
  if (!buildTrie(description, &trie, &ids)) return -1;
  const auto found = ids.find(text);
  return found == ids.end() ? -1 : found->second;
}

}  // namespace trnfile
