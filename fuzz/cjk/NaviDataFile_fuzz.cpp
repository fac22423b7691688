// Loads arbitrary bytes as a navigation data file, Korean and Japanese, and when a file loads
// runs every search over it. A damaged file must be refused or read safely: no read outside the
// file, no id or name number used past its table, no word text past its 20 units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "input/SuggestionEntry.h"

namespace {

struct Candidates {
  std::vector<SuggestionEntry*> entries;
  ~Candidates() {
    for (SuggestionEntry* entry : entries) delete entry;
  }
  void check() const {
    CHECK(entries.size() <= kNaviMaxCandidates);
    for (const SuggestionEntry* entry : entries) CHECK(entry->text.length() < kNaviTextUnits);
  }
};

void searchKorean(NaviWordDatabase& db) {
  const char16_t* queries[] = {u"\u3131", u"\u3145\u3153", u"\u3145\u3147", u"\u3134\u314F"};
  for (int32_t previous = -1; previous < 3; ++previous) {
    for (const char16_t* query : queries) {
      Candidates found;
      db.findKorean(previous - 1, previous, query, &found.entries);
      found.check();
    }
    Candidates next;
    db.predictKoreanNextWords(previous - 1, previous, &next.entries);
    next.check();
    db.addSelection(previous, u"\uc11c\uc6b8");
  }
}

void searchJapanese(NaviWordDatabase& db) {
  const char16_t* readings[] = {u"\u3068", u"\u3068\u3046", u"a"};
  for (const char16_t* reading : readings) {
    Candidates found;
    db.findJapanese(nullptr, nullptr, reading, &found.entries);
    found.check();
  }
  for (int32_t reading = 0; reading < 3; ++reading) {
    char16_t written[kNaviTextUnits] = {};
    db.japaneseWrittenText(reading, written);
    Candidates next;
    db.predictJapaneseNextWords(u"x", written[0] != 0 ? written : u"y", reading, &next.entries);
    next.check();
    db.addSelection(reading, written[0] != 0 ? written : u"y");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzTempFolder folder;
  if (!folder.ok()) return 0;
  const std::string input = folder.file("NaviData.bin");
  if (!FuzzTempFolder::write(input, data, size)) return 0;
  NaviWordDatabase db;
  char* version = nullptr;
  uint16_t length = 0;
  if (db.readVersion(input.c_str(), &version, &length) == kResultSuccess && version != nullptr)
    CHECK(length < kNaviHeadTextBytes && version[length] == '\0');
  std::free(version);
  if (db.loadKorean(input.c_str(), true) == kResultSuccess) searchKorean(db);
  if (db.loadJapanese(input.c_str(), true) == kResultSuccess) searchJapanese(db);
  return 0;
}
