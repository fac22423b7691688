// Navigation data files written by the project's own writer (tools/navi) into a temporary
// folder, and a database loaded from them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/cjk/NaviWordDatabase.h"
#include "input/SuggestionEntry.h"
#include "navi/NaviDataWriter.h"
#include "support/TempDir.h"

namespace navitest {

// Ten destination names: some share words, one pair (대한민국 서울) is continued by 역.
inline const char kKoreanNames[] =
    "서울 특별시\n서울 역\n대한민국 서울\n대한민국 서울 역\n서귀포 시\n"
    "부산 역\n부산 해운대\n수원 역\n서울 시청\n대전 역\n";

// Japanese: 大阪 is in two names and 大津 in one, both read おお...; 駅 follows 大阪 directly in one
// name and two words on in another.
inline const char kJapaneseNames[] =
    "おおつ/大津 えき/駅\nとうきょう/東京 たわー/タワー\nとうきょう/東京 と/都 ちょう/庁\n"
    "きょうと/京都 えき/駅\nとう/塔\nとうきょう/東京 えき/駅 まえ/前\nおおさか/大阪 えき/駅\n"
    "と/都 ちょう/庁\nにほん/日本 とうきょう/東京 えき/駅\nおおさか/大阪 じょう/城 えき/駅\n";

inline std::vector<uint8_t> koreanImage(const std::string& text, const std::string& version = "") {
  std::vector<navifile::KoreanName> names;
  std::vector<uint8_t> image;
  std::string error;
  navifile::Head head;
  head.version = version;
  EXPECT_TRUE(navifile::parseKoreanText(text, &names, &error)) << error;
  EXPECT_TRUE(navifile::writeKorean(head, names, &image, &error)) << error;
  return image;
}

inline std::vector<uint8_t> japaneseImage(const std::string& text) {
  std::vector<navifile::JapaneseName> names;
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(navifile::parseJapaneseText(text, &names, &error)) << error;
  EXPECT_TRUE(navifile::writeJapanese(navifile::Head{}, names, &image, &error)) << error;
  return image;
}

inline std::string writeImage(const test::TempDir& dir, const std::string& name,
                              const std::vector<uint8_t>& image) {
  return dir.write(name, std::string(image.begin(), image.end())).string();
}

inline std::u16string utf16(const std::string& utf8) {
  std::u16string text;
  EXPECT_TRUE(navifile::toUtf16(utf8, &text));
  return text;
}

inline std::string utf8(const std::u16string& text) {
  std::string out;
  EXPECT_TRUE(navifile::toUtf8(text, &out));
  return out;
}

// The candidate list a search fills; owns its entries.
struct CandidateList {
  std::vector<SuggestionEntry*> entries;
  ~CandidateList() { clear(); }
  void clear() {
    for (SuggestionEntry* entry : entries) delete entry;
    entries.clear();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const SuggestionEntry* entry : entries)
      out.push_back(utf8(std::u16string(entry->text.data(), entry->text.length())));
    return out;
  }
};

}  // namespace navitest
