// The text import routines: the typographic map, file types and reading, and the two ways of
// taking a run of text (normalising it whole, or line by line), resumed after a full destination.
#include "engine/command/TextImport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace {

// The line break units used throughout; U+2029, the paragraph separator, is what mask bit 0x1
// turns line breaks into.
constexpr char16_t kCR = 0x0D;
constexpr char16_t kLF = 0x0A;
constexpr char16_t kPS = 0x2029;

TEST(TextImportTest, TypographicMapReplacesOnlyTheAskedClasses) {
  // Each row names a unit, its replacement and the one mask bit that enables it: 0x1 for line
  // breaks, 0x2 for the no-break space, 0x4 for apostrophe-like marks and 0x8 for the soft hyphen.
  struct Case {
    char16_t from;
    char16_t to;
    uint32_t bit;
  };
  const Case rows[] = {{0x000A, kPS, 0x1},   {0x00A0, u' ', 0x2},  {0x00AD, u'-', 0x8},
                       {0x02B9, u'\'', 0x4}, {0x02BC, u'\'', 0x4}, {0x02C8, u'\'', 0x4},
                       {0x2019, u'\'', 0x4}, {0x2028, kPS, 0x1},   {0x2032, u'\'', 0x4}};
  for (const Case& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.from));
    // The unit's own bit is enough, the other bits do not disturb it, and without its own bit the
    // unit passes unchanged. For U+2019 the third mask is 0xF without 0x4, which is 0xB.
    EXPECT_EQ(mapTypographic(row.from, row.bit), row.to);
    EXPECT_EQ(mapTypographic(row.from, 0xF), row.to);
    EXPECT_EQ(mapTypographic(row.from, 0xF & ~row.bit), row.from);
  }
  // These stay as they are with all four classes on. CR has no mapping of its own, since only the
  // run normaliser treats it, as half of a CR LF pair, and U+2029 is already a replacement.
  for (const char16_t other : {u'a', kCR, u'\'', char16_t{0x2029}, char16_t{0xFFFF}})
    EXPECT_EQ(mapTypographic(other, 0xF), other);
}

TEST(TextImportTest, FileTypesComeFromCaseSensitiveSuffixes) {
  test::TempDir dir;
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream((dir.path() / name).string(), std::ios::binary) << bytes;
    return (dir.path() / name).string();
  };
  // The bytes C3 A9 are the UTF-8 form of U+00E9, so two bytes of the file must come back as one
  // UTF-16 unit.
  const std::string notes = write("notes.txt", "caf\xC3\xA9 au lait");
  const std::string upper = write("NOTES.TXT", "x");
  const std::string other = write("notes.dat", "plain");
  struct Case {
    const char* name;
    std::string path;
    uint32_t type;
    CommandStatus status;
    std::u16string text;
  };
  // Type 1 depends on the name, which needs something before a lower-case .txt, while type 1003
  // reads a file whatever its suffix.
  const Case cases[] = {
      {"suffix .txt reads as UTF-16", notes, 1, 0, u"caf\u00E9 au lait"},
      {"upper-case suffix is unknown", upper, 1, kStatusTextUnknownType, u""},
      {"a name that is only the suffix", ".txt", 1, kStatusTextUnknownType, u""},
      {"type 1003 needs no suffix", other, 1003, 0, u"plain"},
      {"another type", other, 5, kStatusTextUnknownType, u""},
      {"a missing file", (dir.path() / "gone.txt").string(), 1, kStatusTextUnreadable, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deliberately unusable starting values: a failing call must still reset both outputs, or the
    // string built below would read 99 units from address 1 and std::free would get a bad pointer.
    char16_t* text = reinterpret_cast<char16_t*>(1);
    uint64_t length = 99;
    EXPECT_EQ(readTextFile(c.path.c_str(), c.type, &text, &length), c.status);
    EXPECT_EQ(std::u16string(text != nullptr ? text : u"", length), c.text);
    std::free(text);
  }
  uint32_t type = 0;
  EXPECT_EQ(fileTypeForName(nullptr, &type), kStatusTextNullArgument);
  EXPECT_EQ(fileTypeForName("a.txt", nullptr), kStatusTextNullArgument);
  char16_t* text = nullptr;
  uint64_t length = 0;
  EXPECT_EQ(readTextFile(nullptr, 1, &text, &length), kStatusTextNullArgument);
}

TEST(TextImportTest, ReadTextFileCommandHandsOutOneTextInAResultBlock) {
  test::TempDir dir;
  const std::string path = (dir.path() / "a.txt").string();
  std::ofstream(path, std::ios::binary) << "one\ntwo";
  const ZOMTextFileRequest request{path.c_str(), 0, 1};
  ZOMTextResultHandle handle{};
  ASSERT_EQ(
      textImportCommand(nullptr, ZOM_CMD_READ_TEXT_FILE, reinterpret_cast<uintptr_t>(&request),
                        reinterpret_cast<uintptr_t>(&handle)),
      0u);
  ASSERT_EQ(handle.count, 1u);
  EXPECT_EQ(std::u16string(handle.data->text, handle.data->length), u"one\ntwo");
  // Freeing also clears the handle, which lets the same handle be passed to the failing call below
  // without holding a stale block.
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
  EXPECT_EQ(handle.data, nullptr);
  EXPECT_EQ(handle.count, 0u);

  const ZOMTextFileRequest missing{"/nonexistent/a.txt", 0, 1};
  EXPECT_EQ(
      textImportCommand(nullptr, ZOM_CMD_READ_TEXT_FILE, reinterpret_cast<uintptr_t>(&missing),
                        reinterpret_cast<uintptr_t>(&handle)),
      kStatusTextUnreadable);
  EXPECT_EQ(handle.data, nullptr);
  EXPECT_EQ(
      textImportCommand(nullptr, ZOM_CMD_READ_TEXT_FILE, 0, reinterpret_cast<uintptr_t>(&handle)),
      kStatusTextBadRequest);
  EXPECT_EQ(
      textImportCommand(nullptr, ZOM_CMD_READ_TEXT_FILE, reinterpret_cast<uintptr_t>(&request), 0),
      kStatusTextBadRequest);
}

// The outcome of one call over source with a destination of capacity units.
struct RunOutcome {
  CommandStatus status;
  std::u16string written;
  // Source units consumed, which can exceed the units written: a CR LF pair takes two and writes
  // one, and skipped line breaks write none.
  size_t taken;
};

// Guard units after the destination catch any write past its end.
RunOutcome runOnce(CommandStatus (*take)(ZOMTextRunRequest*), const std::u16string& source,
                   uint32_t mask, size_t capacity) {
  // The four guard units also keep the vector from being empty at capacity 0, so the request still
  // has non-null destination pointers and is answered as full, not refused as malformed.
  std::vector<char16_t> buffer(capacity + 4, u'#');
  ZOMTextRunRequest request{source.data(), source.data() + source.size(),
                            buffer.data(), buffer.data() + capacity,
                            mask,          0};
  // The call advances source and destination inside the request, so their distances from the
  // starting pointers give the units taken and written.
  const CommandStatus status = take(&request);
  for (size_t i = capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], u'#') << "past the end";
  EXPECT_GE(request.source, source.data());
  EXPECT_LE(request.source, source.data() + source.size());
  return {status, std::u16string(buffer.data(), request.destination - buffer.data()),
          static_cast<size_t>(request.source - source.data())};
}

TEST(TextImportTest, NormalisingCopiesAndMapsARun) {
  struct Case {
    const char* name;
    std::u16string source;
    uint32_t mask;
    size_t capacity;
    RunOutcome expected;
  };
  const std::u16string crlf = {u'a', kCR, kLF, u'b'};
  // A CR is joined only with an LF in the same run. As the last unit it is copied as it is, so a
  // caller that cuts its source between the two gets a CR and then a separator. A full destination
  // is different: the call stops with source still at the CR, and the pair stays whole for the
  // next call. Mask 0xA is 0x2 and 0x8 together.
  const Case cases[] = {
      {"CR LF becomes one paragraph separator", crlf, 1, 8, {0, {u'a', kPS, u'b'}, 4}},
      {"mask 0 copies CR and LF", crlf, 0, 8, {0, crlf, 4}},
      {"apostrophe with mask 4", u"\u2019", 4, 8, {0, u"'", 1}},
      {"apostrophe stays with mask 2", u"\u2019", 2, 8, {0, u"\u2019", 1}},
      {"no-break space and soft hyphen", u"a\u00A0b\u00ADc", 0xA, 8, {0, u"a b-c", 5}},
      {"a CR at the end of the run is ordinary", {u'a', kCR}, 1, 8, {0, {u'a', kCR}, 2}},
      {"a lone LF maps by the table", {u'a', kLF}, 1, 8, {0, {u'a', kPS}, 2}},
      {"a full destination stops after what fits",
       u"abc",
       0,
       2,
       {kStatusTextDestinationFull, u"ab", 2}},
      {"resuming starts at the CR of a pair that did not fit",
       {u'a', u'b', kCR, kLF},
       1,
       2,
       {kStatusTextDestinationFull, u"ab", 2}},
      {"an empty destination takes nothing", u"ab", 0, 0, {kStatusTextDestinationFull, u"", 0}},
      {"an empty run", u"", 1, 4, {0, u"", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome got = runOnce(normalizeTextRun, c.source, c.mask, c.capacity);
    EXPECT_EQ(got.status, c.expected.status);
    EXPECT_EQ(got.written, c.expected.written);
    EXPECT_EQ(got.taken, c.expected.taken);
  }
}

TEST(TextImportTest, LinesAreTakenOneAtATime) {
  // The two leading line breaks are skipped without producing empty lines. The first call then
  // writes "ab" and a NUL and consumes the LF at index 4, leaving source at index 5.
  const std::u16string source = {kLF, kLF, u'a', u'b', kLF, u'c', u'd'};
  std::vector<char16_t> buffer(16, u'#');
  ZOMTextRunRequest request{source.data(),
                            source.data() + source.size(),
                            buffer.data(),
                            buffer.data() + buffer.size(),
                            0,
                            0};
  ASSERT_EQ(nextTextLine(&request), 0u);
  // The explicit length 3 is needed to keep the NUL in the expected string; without it the
  // constructor would stop at "ab".
  EXPECT_EQ(std::u16string(buffer.data(), request.destination - buffer.data()),
            std::u16string(u"ab\0", 3));
  EXPECT_EQ(request.source, source.data() + 5);
  // The second call carries on from the advanced pointers, so the lines gather in one buffer with
  // a NUL between them.
  char16_t* second = request.destination;
  ASSERT_EQ(nextTextLine(&request), 0u);
  EXPECT_EQ(std::u16string(second, request.destination - second), u"cd");
  EXPECT_EQ(request.source, source.data() + source.size());
  EXPECT_EQ(*request.destination, u'#') << "the last line has no NUL";

  struct Case {
    const char* name;
    std::u16string source;
    size_t capacity;
    RunOutcome expected;
  };
  // A line that ends in a break needs room for its NUL as well. With "xy" and capacity 2 the text
  // fits but the NUL does not, so the call reports a full destination and leaves the LF unread. A
  // run of nothing but breaks is taken whole, writes nothing and still succeeds.
  const Case cases[] = {
      {"CR LF ends a line", {u'x', kCR, kLF, u'y'}, 8, {0, std::u16string(u"x\0", 2), 3}},
      {"U+2028 ends a line", u"x\u2028y", 8, {0, std::u16string(u"x\0", 2), 2}},
      {"only line breaks", {kLF, kCR, kLF, 0x2028}, 8, {0, u"", 4}},
      {"no room for the NUL of a line",
       {u'x', u'y', kLF},
       2,
       {kStatusTextDestinationFull, u"xy", 2}},
      {"a line longer than the destination", u"abc", 2, {kStatusTextDestinationFull, u"ab", 2}},
      {"an empty destination", u"abc", 0, {kStatusTextDestinationFull, u"", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutcome got = runOnce(nextTextLine, c.source, 0, c.capacity);
    EXPECT_EQ(got.status, c.expected.status);
    EXPECT_EQ(got.written, c.expected.written);
    EXPECT_EQ(got.taken, c.expected.taken);
  }
}

TEST(TextImportTest, MalformedRunRequestsAreRefused) {
  // Four units although only two are used, so that source + 3 below lies past the run's end but
  // still inside the array.
  char16_t source[4] = {u'a', u'b'};
  char16_t destination[4] = {};
  const ZOMTextRunRequest good{source, source + 2, destination, destination + 4, 0, 0};
  std::vector<std::pair<const char*, ZOMTextRunRequest>> bad;
  // Each bad request starts from the good one and breaks a single rule, so a refusal can be put
  // down to that rule.
  ZOMTextRunRequest r = good;
  r.source = nullptr;
  bad.push_back({"null source", r});
  r = good;
  r.destinationEnd = nullptr;
  bad.push_back({"null destination end", r});
  r = good;
  r.source = source + 3;
  bad.push_back({"source after its end", r});
  r = good;
  r.destination = destination + 4;
  r.destinationEnd = destination;
  bad.push_back({"destination after its end", r});
  for (auto& [name, request] : bad) {
    SCOPED_TRACE(name);
    ZOMTextRunRequest copy = request;
    // Both functions get the same copy, one after the other, and each has to refuse it.
    EXPECT_EQ(normalizeTextRun(&copy), kStatusTextBadRequest);
    EXPECT_EQ(nextTextLine(&copy), kStatusTextBadRequest);
  }
  EXPECT_EQ(normalizeTextRun(nullptr), kStatusTextBadRequest);
  EXPECT_EQ(textImportCommand(nullptr, ZOM_CMD_NEXT_TEXT_LINE, 0, 0), kStatusTextBadRequest);
}

// Taking a run into small destinations, resuming after each full one, gives the text that one
// destination large enough gives, whatever the text, mask and size.
TEST(TextImportTest, ResumingAfterAFullDestinationLosesNothing) {
  // Holds units from all four mask classes, and CR beside LF so that pairs, lone halves and a CR
  // at the very end all turn up.
  const char16_t alphabet[] = {u'a', u'b', u' ', kCR, kLF, 0x2028, 0x2019, 0x00A0, 0x00AD, 0x02BC};
  // The fixed seed gives the same 500 rounds on every run, so a round number in a failure message
  // can be reproduced.
  std::mt19937 random(46);
  for (int round = 0; round < 500; ++round) {
    std::u16string text(random() % 40, u'a');
    for (char16_t& unit : text) unit = alphabet[random() % std::size(alphabet)];
    // Values 0 to 15 cover every combination of the four class bits.
    const uint32_t mask = random() % 16;
    // Between 1 and 6, never 0: an empty destination takes nothing, so the resuming loop could not
    // advance.
    const size_t capacity = 1 + random() % 6;
    SCOPED_TRACE(testing::Message()
                 << "round " << round << " mask " << mask << " capacity " << capacity);
    // The text's own size is always enough room, because each unit maps to one unit and a CR LF
    // pair shrinks to one. An empty text runs with capacity 0 and must still succeed.
    const RunOutcome whole = runOnce(normalizeTextRun, text, mask, text.size());
    ASSERT_EQ(whole.status, 0u);
    std::u16string pieces;
    size_t at = 0;
    for (;;) {
      // The rest of the text is passed each time and only the destination is small, so a CR LF
      // pair is never cut on the source side.
      const RunOutcome part = runOnce(normalizeTextRun, text.substr(at), mask, capacity);
      pieces += part.written;
      at += part.taken;
      // Status 0 means the remaining text was taken to its end, which is the loop's only normal
      // way out.
      if (part.status == 0) break;
      ASSERT_EQ(part.status, kStatusTextDestinationFull);
      ASSERT_GT(part.taken, 0u) << "a full destination still takes something";
    }
    EXPECT_EQ(pieces, whole.written);
  }
}

}  // namespace
