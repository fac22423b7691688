// Writes the seed corpora of auto_text_file, mixed_case_patterns and autocorrect_file with the
// tools' writers: sound files of every version and damaged ones (each seed is the plain image;
// the targets scramble it as the engine reads it).
//   dictionary_extras_corpus_writer fuzz/corpus/auto_text_file fuzz/corpus/mixed_case_patterns
//       fuzz/corpus/autocorrect_file
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dictionary/AutoTextFileWriter.h"
#include "dictionary/MixedCasePatternWriter.h"

namespace {

// The folder must already exist, since the stream creates none; a failed open leaves the stream
// failed, so the write does nothing and false comes back.
bool writeSeed(const std::string& folder, const std::string& name,
               const std::vector<uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The use count follows from the id, so records stay distinguishable: id 9 gives 27.
autotextfile::Record entry(std::u16string shortcut, std::u16string expansion, uint32_t id,
                           uint8_t user) {
  autotextfile::Record r;
  r.id = id;
  r.userFlag = user;
  r.useCount = id * 3;
  r.shortcut = std::move(shortcut);
  r.expansion = std::move(expansion);
  return r;
}

// Once a write fails, ok stays false and the && skips the later writes.
bool writeAutoTextSeeds(const std::string& folder) {
  autotextfile::Contents c;
  c.withIds = true;
  c.idCounter = 9;
  // Ids run out of order, "ab" occurs twice with different expansions, and "x" is a one-unit
  // shortcut.
  c.records = {entry(u"ab", u"alpha beta", 3, 1), entry(u"abc", u"a b c", 1, 0),
               entry(u"OMW", u"on my way", 9, 0), entry(u"x", u"too short", 4, 0),
               entry(u"ab", u"twin", 5, 0)};
  bool ok = true;
  for (uint32_t version = 1; version <= 5; ++version) {
    autotextfile::Contents v = c;
    v.version = version;
    // Versions 1 and 2 are written without ids, versions 3 to 5 with them.
    v.withIds = version >= 3;
    ok = ok && writeSeed(folder, "v" + std::to_string(version), autotextfile::plainImage(v));
  }
  autotextfile::Contents damaged = c;
  damaged.recordCount = 0xFFFFFFFF;
  ok = ok && writeSeed(folder, "huge-count", autotextfile::plainImage(damaged));
  // Starting again from c keeps each damaged seed to a single fault.
  damaged = c;
  damaged.records[1].expansionLength = 0xFFFF;
  ok = ok && writeSeed(folder, "long-length", autotextfile::plainImage(damaged));
  damaged = c;
  damaged.records[0].id = 0xFFFFFFFF;
  ok = ok && writeSeed(folder, "huge-id", autotextfile::plainImage(damaged));
  std::vector<uint8_t> cut = autotextfile::plainImage(c);
  cut.resize(cut.size() / 2);
  return ok && writeSeed(folder, "truncated", cut);
}

bool writePatternSeeds(const std::string& folder) {
  mixedcasefile::Contents c;
  c.slot = 2;
  // The numbers 7, 3 and 5 are out of order on purpose to exercise ordering: the fuzz target
  // checks that a loaded table is sorted by entry index.
  c.records = {mixedcasefile::recordOf(7, u"iPhone"), mixedcasefile::recordOf(3, u"McDonald"),
               mixedcasefile::recordOf(5, u"PhD")};
  bool ok = writeSeed(folder, "sound", mixedcasefile::plainImage(c));
  mixedcasefile::Contents odd = c;
  // By the target's rule of n / 8 + 1 bytes, 255 units need a 32-byte bitmap, while the six units
  // of "iPhone" need one.
  odd.records[0].unitCount = 255;
  ok = ok && writeSeed(folder, "short-bitmap", mixedcasefile::plainImage(odd));
  odd = c;
  odd.recordCount = 0xFFFFFFFF;
  ok = ok && writeSeed(folder, "huge-count", mixedcasefile::plainImage(odd));
  odd = c;
  // The target walks slots 1 to 254, so this one lies just past its range.
  odd.slot = 255;
  ok = ok && writeSeed(folder, "slot-255", mixedcasefile::plainImage(odd));
  std::vector<uint8_t> cut = mixedcasefile::plainImage(c);
  cut.resize(7);
  return ok && writeSeed(folder, "truncated", cut);
}

// Builds magic, version and n consecutive values, 8 + 4n bytes in all: 68 for n = 15, 36 for n =
// 7.
std::vector<uint8_t> counts(uint32_t magic, uint32_t version, uint32_t value, size_t n) {
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v) {
    // Most significant byte first: 0x98761234 becomes 98 76 12 34. The shift must be signed for
    // the loop to end at -8.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  put(magic);
  put(version);
  for (size_t i = 0; i < n; ++i) put(value + static_cast<uint32_t>(i));
  return out;
}

// Values 4 to 18 fill the sound seed; near-overflow runs from 0xFFFFF0 to 0xFFFFFE.
bool writeAutoCorrectSeeds(const std::string& folder) {
  return writeSeed(folder, "sound", counts(0x98761234, 1, 4, 15)) &&
         writeSeed(folder, "near-overflow", counts(0x98761234, 1, 0xFFFFF0, 15)) &&
         writeSeed(folder, "short", counts(0x98761234, 1, 4, 7)) &&
         writeSeed(folder, "bad-magic", counts(0x12345678, 1, 4, 15)) &&
         writeSeed(folder, "version-2", counts(0x98761234, 2, 4, 15));
}

}  // namespace

// Exits with 2 on wrong usage and 1 at the first corpus that fails, leaving later ones unwritten.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <auto-text corpus> <pattern corpus> <autocorrect corpus>\n",
                 argv[0]);
    return 2;
  }
  return writeAutoTextSeeds(argv[1]) && writePatternSeeds(argv[2]) && writeAutoCorrectSeeds(argv[3])
             ? 0
             : 1;
}
