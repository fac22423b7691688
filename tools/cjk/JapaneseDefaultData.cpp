#include "JapaneseDefaultData.h"

#include <iconv.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PhraseTableWriter.h"
#include "RomajiTable.h"

namespace cjktable {

namespace {

// One EUC-JP line as UTF-8; false when it does not convert.
bool eucToUtf8(iconv_t converter, const std::string& line, std::string* out) {
  out->assign(line.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(line.data());
  size_t inLeft = line.size();
  char* to = out->data();
  size_t toLeft = out->size();
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) return false;
  out->resize(out->size() - toLeft);
  return true;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, ',')) fields.push_back(field);
  return fields;
}

}  // namespace

bool readIpadic(const std::string& folder, std::vector<IpadicEntry>* out,
                std::vector<std::string>* filesRead, std::string& error) {
  std::vector<std::filesystem::path> files;
  std::error_code code;
  for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
    if (entry.path().extension() == ".csv") files.push_back(entry.path());
  }
  if (code || files.empty()) {
    error = "no CSV files in " + folder;
    return false;
  }
  std::sort(files.begin(), files.end());
  iconv_t converter = iconv_open("UTF-8", "EUC-JP");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    error = "no EUC-JP converter";
    return false;
  }
  bool ok = true;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot read " + path.string();
      ok = false;
      break;
    }
    filesRead->push_back(path.string());
    std::string line;
    std::string utf8;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!eucToUtf8(converter, line, &utf8)) continue;
      const std::vector<std::string> fields = splitFields(utf8);
      if (fields.size() < 12 || fields[11] == "*" || fields[0].empty()) continue;
      const auto surface = decodeUtf8(fields[0]);
      const auto reading = decodeUtf8(fields[11]);
      if (!surface || !reading || reading->empty()) continue;
      char* end = nullptr;
      const long cost = std::strtol(fields[3].c_str(), &end, 10);
      if (end == fields[3].c_str()) continue;
      out->push_back({*surface, toHiragana(*reading), static_cast<int32_t>(cost)});
    }
  }
  iconv_close(converter);
  return ok;
}

std::vector<std::u16string> fixedJapaneseWords() {
  std::vector<std::u16string> words;
  for (const RomajiSegment& segment : romajiTable()) {
    words.push_back(segment.hiragana);
    words.push_back(segment.katakana);
  }
  for (char16_t c = u'0'; c <= u'9'; ++c) words.emplace_back(1, c);
  for (char16_t c = u'０'; c <= u'９'; ++c) words.emplace_back(1, c);
  for (char16_t c : std::u16string(u"〇一二三四五六七八九十百千万億壱弐参拾，‚")) {
    words.emplace_back(1, c);
  }
  return words;
}

}  // namespace cjktable
