// The user dictionary commands through ZOMEngine_Call on the real engine over a copy of the
// default data set: paging in both orders, stale listings, adds and deletions, the texts of user
// words, the capacity and state, export and import.
#include "engine/command/UserWordCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CommandArgumentCases.h"
#include "support/DefaultDataEngine.h"

namespace {

// Added in this order; in text order they are abrint, baltry, dovask, fesk, kelvor, mirlo,
// quenth, tolim, yorvin, zumpet.
const char16_t* const kWords[] = {u"kelvor", u"abrint", u"zumpet", u"mirlo", u"dovask",
                                  u"quenth", u"baltry", u"yorvin", u"fesk",  u"tolim"};

// Runs each test on an engine whose user dictionary has been emptied, and wraps the commands'
// records so that tests deal in words, counts and cursors.
class UserWordCommandsTest : public test::DefaultDataEngineTest {
 protected:
  void SetUp() override {
    DefaultDataEngineTest::SetUp();
    // Word counts in the tests are absolute, so words that come with the data set must go first.
    ASSERT_EQ(call(kOpClearUserWords), 0u);
  }

  // The vector is taken by value and the record only points into it, so the pointers hold for the
  // whole call.
  static CommandStatus add(std::vector<const char16_t*> words) {
    const ZOMUserWordTexts texts{words.size(), words.data()};
    return call(kOpAddUserWords, &texts);
  }
  static uint32_t wordCount() {
    // The record starts with a 7 in its first field, so a field the command leaves unwritten is
    // not mistaken for a zero it wrote.
    ZOMUserWordCount count{7, 0};
    EXPECT_EQ(call(kOpGetUserWordCount, &count), 0u);
    EXPECT_EQ(count.reserved, 0u);
    return count.count;
  }
  // The cursor belongs to the engine. The caller gives it back with kOpCloseUserWordList, or it
  // goes when the engine does.
  static UserWordListing* open(uint32_t kind, uint64_t* total = nullptr) {
    ZOMUserWordListOpen out{};
    EXPECT_EQ(call(kOpOpenUserWordList, &kind, &out), 0u);
    if (total != nullptr) *total = out.total;
    return out.cursor;
  }
  // The page's texts, or the status when the read failed.
  static CommandStatus read(UserWordListing* cursor, uint64_t start, uint64_t size,
                            std::vector<std::u16string>* texts) {
    const ZOMUserWordPageRequest request{cursor, start, size};
    ZOMUserWordPage page{};
    const CommandStatus status = call(kOpReadUserWordList, &request, &page);
    // Cleared even when the read failed, so a test sees an empty page and not the texts of an
    // earlier read.
    texts->clear();
    // The page is looked at only after a successful read. Its entries are copied at once, so the
    // strings don't depend on the cursor staying open.
    for (uint64_t i = 0; status == 0 && i < page.count; ++i) texts->emplace_back(page.entries[i]);
    return status;
  }
  // Returns 0 when the lookup fails without writing an id, since the record starts with 0; a
  // caller that expects a failure passes its status.
  static uint32_t findUserWord(const char16_t* text, CommandStatus expected = 0) {
    ZOMUserWordLookup lookup{text, 0};
    EXPECT_EQ(call(kOpFindUserWord, &lookup), expected);
    return lookup.wordId;
  }
};

TEST_F(UserWordCommandsTest, PagesWalkTextOrIdOrderFromEitherEnd) {
  ASSERT_EQ(add({std::begin(kWords), std::end(kWords)}), 0u);
  ASSERT_EQ(wordCount(), 10u);
  struct Case {
    const char* name;
    uint32_t kind;
    uint64_t start;
    uint64_t size;
    CommandStatus status;
    std::vector<std::u16string> texts;
  };
  // Kinds 1 and 2 walk text order forward and backward, 6 and 5 id order. The start counts from
  // the end where the walk begins: with ten words, start 8 of a backward walk is index 10 - 1 - 8
  // = 1, so a page of 5 holds just indexes 1 and 0. A page that reaches over the end is cut short,
  // but a start equal to the total is refused.
  const Case cases[] = {
      {"text order forward, the last two", 1, 8, 5, 0, {u"yorvin", u"zumpet"}},
      {"text order backward from index 1 down to 0", 2, 8, 5, 0, {u"baltry", u"abrint"}},
      {"id order backward from index 1 down to 0", 5, 8, 5, 0, {u"abrint", u"kelvor"}},
      {"id order forward, the last two", 6, 8, 5, 0, {u"fesk", u"tolim"}},
      {"text order forward from the first", 1, 0, 3, 0, {u"abrint", u"baltry", u"dovask"}},
      {"text order backward from the last", 2, 0, 3, 0, {u"zumpet", u"yorvin", u"tolim"}},
      {"id order forward from the first", 6, 0, 2, 0, {u"kelvor", u"abrint"}},
      {"a page larger than the list", 6, 9, 100, 0, {u"tolim"}},
      {"a start past the last word", 1, 10, 5, kStatusUserWordBadArgument, {}},
      {"a start past the last word backward", 2, 10, 5, kStatusUserWordBadArgument, {}},
      {"an empty page", 1, 0, 0, kStatusUserWordBadArgument, {}},
      {"an empty page backward", 5, 3, 0, kStatusUserWordBadArgument, {}},
      {"an unknown kind", 3, 0, 5, kStatusUnknownListingKind, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t total = 0;
    UserWordListing* cursor = open(c.kind, &total);
    // Even the unknown kind gets a cursor and the right total; it is refused only when a page is
    // read.
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(total, 10u);
    std::vector<std::u16string> texts;
    EXPECT_EQ(read(cursor, c.start, c.size, &texts), c.status);
    // The refused cases list no texts, so this also checks that they yield none.
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(call(kOpCloseUserWordList, cursor), 0u);
  }
}

TEST_F(UserWordCommandsTest, ACursorReadsPageAfterPageUntilTheWordsChange) {
  ASSERT_EQ(add({std::begin(kWords), std::end(kWords)}), 0u);
  UserWordListing* cursor = open(1);
  std::vector<std::u16string> texts;
  ASSERT_EQ(read(cursor, 0, 4, &texts), 0u);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"abrint", u"baltry", u"dovask", u"fesk"}));
  // One cursor serves several pages: the position comes with each request, and reading changes
  // nothing in the listing.
  ASSERT_EQ(read(cursor, 4, 4, &texts), 0u);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"kelvor", u"mirlo", u"quenth", u"tolim"}));

  ASSERT_EQ(add({u"wendle"}), 0u);
  // This same page was read before the add. The listing is refused as a whole once the words have
  // changed, wherever the new word sorts.
  EXPECT_EQ(read(cursor, 0, 4, &texts), kStatusListingStale);
  // A stale cursor is still open and has to be closed like any other.
  EXPECT_EQ(call(kOpCloseUserWordList, cursor), 0u);

  // A fresh listing sees the new word.
  cursor = open(2);
  ASSERT_EQ(read(cursor, 0, 2, &texts), 0u);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"zumpet", u"yorvin"}));
  EXPECT_EQ(call(kOpCloseUserWordList, cursor), 0u);
}

// A cursor is taken back once; a second close, a read after the close or an address the engine
// never handed out is refused and nothing is freed.
TEST_F(UserWordCommandsTest, OnlyOpenCursorsAreReadOrClosed) {
  ASSERT_EQ(add({u"kelvor"}), 0u);
  UserWordListing* cursor = open(1);
  std::vector<std::u16string> texts;
  ASSERT_EQ(read(cursor, 0, 1, &texts), 0u);
  ASSERT_EQ(call(kOpCloseUserWordList, cursor), 0u);
  // The first close ended the cursor's life, so from here on its address may only be compared, not
  // followed.
  EXPECT_EQ(call(kOpCloseUserWordList, cursor), kStatusUserWordBadArgument);
  EXPECT_EQ(read(cursor, 0, 1, &texts), kStatusUserWordBadArgument);

  // Kind and total are what a real listing of this one-word dictionary would hold, so only the
  // address gives the record away. It lives on the stack, where a close that freed it would do
  // damage.
  UserWordListing forged{};
  forged.kind = 1;
  forged.total = 1;
  EXPECT_EQ(read(&forged, 0, 1, &texts), kStatusUserWordBadArgument);
  EXPECT_EQ(call(kOpCloseUserWordList, &forged), kStatusUserWordBadArgument);
}

// Listings the caller never closes go with the engine.
TEST_F(UserWordCommandsTest, CursorsLeftOpenGoWithTheEngine) {
  ASSERT_EQ(add({u"kelvor", u"mirlo"}), 0u);
  UserWordListing* cursor = open(6);
  std::vector<std::u16string> texts;
  ASSERT_EQ(read(cursor, 0, 2, &texts), 0u);
  // A second cursor, never read and its address dropped, so the engine has both a used and an
  // unused listing to let go.
  open(1);
  recreate();
  // The words outlive the engine that took them: the recreated one still counts both.
  EXPECT_EQ(wordCount(), 2u);
}

TEST_F(UserWordCommandsTest, AnEmptyDictionaryHasNoPage) {
  uint64_t total = 5;
  UserWordListing* cursor = open(1, &total);
  EXPECT_EQ(total, 0u);
  std::vector<std::u16string> texts;
  // An empty dictionary has its own status, though start 0 equals the total here and would
  // otherwise be a start past the last word.
  EXPECT_EQ(read(cursor, 0, 1, &texts), kStatusNoUserWords);
  EXPECT_EQ(call(kOpCloseUserWordList, cursor), 0u);
}

TEST_F(UserWordCommandsTest, AddingKnownWordsAddsTheOthersAndSaysSo) {
  ASSERT_EQ(add({u"kelvor"}), 0u);
  // The known word stands in the middle, so finding "pelsk" afterwards shows that the command went
  // on past it. One word before and two new ones make 3.
  EXPECT_EQ(add({u"nuvra", u"kelvor", u"pelsk"}), kStatusSomeWordsKnown);
  EXPECT_EQ(wordCount(), 3u);
  EXPECT_NE(findUserWord(u"pelsk"), 0u);

  // A missing array and a zero count are each refused; the second record has a valid array, so its
  // count alone is at fault.
  const ZOMUserWordTexts noWords{0, nullptr};
  const char16_t* const one[] = {u"x"};
  const ZOMUserWordTexts noCount{0, one};
  EXPECT_EQ(call(kOpAddUserWords, &noWords), kStatusUserWordBadArgument);
  EXPECT_EQ(call(kOpAddUserWords, &noCount), kStatusUserWordBadArgument);
  // Words are added as the list is walked: "trelm" is in before the null entry is met, and the
  // refusal does not take it back, so the count goes from 3 to 4.
  EXPECT_EQ(add({u"trelm", nullptr}), kStatusUserWordBadArgument);
  EXPECT_EQ(wordCount(), 4u);
}

TEST_F(UserWordCommandsTest, DeletionsGoByTextByIdOrAll) {
  ASSERT_EQ(add({std::begin(kWords), std::end(kWords)}), 0u);
  const char16_t* const texts[] = {u"kelvor", u"abrint"};
  // The fields are mode, count, texts, ids and a flag. Mode 1 deletes by text and reads the texts,
  // mode 2 deletes by id and reads the ids.
  ZOMUserWordDeletion byText{1, 2, texts, nullptr, 0};
  EXPECT_EQ(call(kOpDeleteUserWords, &byText), 0u);
  EXPECT_EQ(wordCount(), 8u);

  // Ids are looked up just before use, after the deletion by text has changed the dictionary.
  const uint32_t ids[] = {findUserWord(u"zumpet")};
  ZOMUserWordDeletion byId{2, 1, nullptr, ids, 0};
  EXPECT_EQ(call(kOpDeleteUserWords, &byId), 0u);
  EXPECT_EQ(wordCount(), 7u);
  // The id is of no interest here; the helper checks that the lookup now fails with this status.
  findUserWord(u"zumpet", 0xC10F0002);

  struct Case {
    const char* name;
    ZOMUserWordDeletion request;
    CommandStatus status;
  };
  // Each of the first two requests fills the array that its mode does not read, which must not
  // make up for the missing one. Mode 3 without its flag and an unknown mode succeed but delete
  // nothing, so success alone does not prove a deletion.
  const Case refusedOrIgnored[] = {
      {"by text without texts", {1, 2, nullptr, ids, 0}, kStatusUserWordBadArgument},
      {"by id without ids", {2, 1, texts, nullptr, 0}, kStatusUserWordBadArgument},
      {"all words without the flag", {3, 0, nullptr, nullptr, 0}, 0},
      {"an unknown mode", {9, 2, texts, ids, 1}, 0},
  };
  for (const Case& c : refusedOrIgnored) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(kOpDeleteUserWords, &c.request), c.status);
    EXPECT_EQ(wordCount(), 7u);
  }
  // Mode 3 asks the dictionary for selector 1, the words learned from text: words added by hand
  // stay, and the clear command removes them.
  ZOMUserWordDeletion learned{3, 0, nullptr, nullptr, 1};
  EXPECT_EQ(call(kOpDeleteUserWords, &learned), 0u);
  EXPECT_EQ(wordCount(), 7u);
  EXPECT_EQ(call(kOpClearUserWords), 0u);
  EXPECT_EQ(wordCount(), 0u);
}

TEST_F(UserWordCommandsTest, TextsComeOnlyForUserWordsIntoABufferLargeEnough) {
  ASSERT_EQ(add({u"quenth"}), 0u);
  const uint32_t id = findUserWord(u"quenth");
  // The top byte of a word id tells where the word comes from; 0xFF marks a user word.
  EXPECT_EQ(id >> 24, 0xFFu);

  // The '#' units show whether a refused call wrote to the buffer.
  char16_t buffer[8] = {u'#', u'#', u'#', u'#'};
  ZOMUserWordText small{buffer, 3};
  EXPECT_EQ(callWith(kOpGetUserWordText, id, reinterpret_cast<uintptr_t>(&small)),
            kStatusUserWordBufferTooSmall);
  // The needed capacity is written back, six letters and the terminator, so a caller can allocate
  // that much and ask again.
  EXPECT_EQ(small.capacity, 7u);
  EXPECT_EQ(buffer[0], u'#');
  // Exactly the reported capacity is enough.
  ZOMUserWordText fits{buffer, 7};
  EXPECT_EQ(callWith(kOpGetUserWordText, id, reinterpret_cast<uintptr_t>(&fits)), 0u);
  EXPECT_EQ(std::u16string(buffer), u"quenth");

  // Words of the language dictionaries are no user words.
  findUserWord(u"the", kStatusNotAUserWord);
  ZOMUserWordText other{buffer, 8};
  // The top byte is 0x02 and not 0xFF. The buffer has room, so the refusal is about the id.
  EXPECT_EQ(callWith(kOpGetUserWordText, 0x02000001u, reinterpret_cast<uintptr_t>(&other)),
            kStatusUserWordBadArgument);
  ZOMUserWordText noBuffer{nullptr, 8};
  EXPECT_EQ(callWith(kOpGetUserWordText, id, reinterpret_cast<uintptr_t>(&noBuffer)),
            kStatusUserWordBadArgument);
  // A null inside a record is a bad argument, while a null record gets kStatusNullArgument, as
  // MissingRecordsAreRefused checks.
  ZOMUserWordLookup noText{nullptr, 0};
  EXPECT_EQ(call(kOpFindUserWord, &noText), kStatusUserWordBadArgument);
}

TEST_F(UserWordCommandsTest, CapacityIsSetBeforeTheStateAndARefusedCapacityStopsThere) {
  ASSERT_EQ(add({std::begin(kWords), std::end(kWords)}), 0u);
  ZOMUserDictionaryState state{};
  ASSERT_EQ(call(kOpGetUserDictionaryState, &state), 0u);
  EXPECT_EQ(state.state, 1u);

  // Capacity first, then state. Lowering the capacity below the number of words drops words at
  // once: ten become six.
  const ZOMUserDictionaryState smaller{6, 0};
  EXPECT_EQ(call(kOpSetUserDictionaryState, &smaller), 0u);
  EXPECT_EQ(wordCount(), 6u);
  ASSERT_EQ(call(kOpGetUserDictionaryState, &state), 0u);
  EXPECT_EQ(state.capacity, 6u);
  EXPECT_EQ(state.state, 0u);

  // Capacity 0 is refused, and the state of 1 in the same record is not applied: it still reads 0
  // below. A caller that only wants to change the state must therefore send a valid capacity too.
  const ZOMUserDictionaryState refused{0, 1};
  EXPECT_EQ(call(kOpSetUserDictionaryState, &refused), kStatusUserWordBadArgument);
  ASSERT_EQ(call(kOpGetUserDictionaryState, &state), 0u);
  EXPECT_EQ(state.capacity, 6u);
  EXPECT_EQ(state.state, 0u);
  EXPECT_EQ(wordCount(), 6u);
}

TEST_F(UserWordCommandsTest, ExportedWordsComeBackByImport) {
  ASSERT_EQ(add({u"kelvor", u"mirlo"}), 0u);
  // Kept in a named string because the commands get its bare character pointer.
  const std::string path = (dir_.path() / "words.txt").string();
  // The last argument must be 1 for export and import alike; 2 here and 0 below are refused.
  EXPECT_EQ(callWith(kOpExportUserWords, reinterpret_cast<uintptr_t>(path.c_str()), 2),
            kStatusUserWordBadArgument);
  ASSERT_EQ(callWith(kOpExportUserWords, reinterpret_cast<uintptr_t>(path.c_str()), 1), 0u);
  // Emptied so that the words counted after the import can only come from the file.
  ASSERT_EQ(call(kOpClearUserWords), 0u);
  EXPECT_EQ(wordCount(), 0u);
  EXPECT_EQ(callWith(kOpImportUserWords, reinterpret_cast<uintptr_t>(path.c_str()), 0),
            kStatusUserWordBadArgument);
  ASSERT_EQ(callWith(kOpImportUserWords, reinterpret_cast<uintptr_t>(path.c_str()), 1), 0u);
  EXPECT_EQ(wordCount(), 2u);
  EXPECT_NE(findUserWord(u"mirlo"), 0u);
}

TEST_F(UserWordCommandsTest, AWordPairIsLearned) {
  ASSERT_EQ(add({u"kelvor", u"mirlo"}), 0u);
  // The two texts are passed directly as the arguments, without a record around them. Both are
  // user words by now.
  EXPECT_EQ(call(kOpLearnWordPair, u"kelvor", u"mirlo"), 0u);
}

TEST_F(UserWordCommandsTest, MissingRecordsAreRefused) {
  const uint32_t kind = 1;
  ZOMUserWordListOpen opened{};
  ZOMUserWordPage page{};
  // The request itself is there but its cursor is null, which is answered like a missing record
  // and not as a bad argument.
  const ZOMUserWordPageRequest noCursor{nullptr, 0, 1};
  // Each row leaves out at least one pointer its command needs. Commands with a single record have
  // null in both places.
  test::expectEachRefused(
      {
          {"open without kind", kOpOpenUserWordList, nullptr, &opened},
          {"open without out record", kOpOpenUserWordList, &kind, nullptr},
          {"read without request", kOpReadUserWordList, nullptr, &page},
          {"read without cursor", kOpReadUserWordList, &noCursor, &page},
          {"read without page", kOpReadUserWordList, &noCursor, nullptr},
          {"close without cursor", kOpCloseUserWordList, nullptr, nullptr},
          {"count", kOpGetUserWordCount, nullptr, nullptr},
          {"add", kOpAddUserWords, nullptr, nullptr},
          {"delete", kOpDeleteUserWords, nullptr, nullptr},
          {"find", kOpFindUserWord, nullptr, nullptr},
          {"text", kOpGetUserWordText, nullptr, nullptr},
          {"export", kOpExportUserWords, nullptr, nullptr},
          {"import", kOpImportUserWords, nullptr, nullptr},
          {"get state", kOpGetUserDictionaryState, nullptr, nullptr},
          {"set state", kOpSetUserDictionaryState, nullptr, nullptr},
          {"word pair without first", kOpLearnWordPair, nullptr, u"b"},
          {"word pair without second", kOpLearnWordPair, u"a", nullptr},
      },
      kStatusNullArgument, [](uint32_t opcode, const void* first, const void* second) {
        // The rows hold untyped pointers, so one callback can send all of them through call().
        return call(opcode, first, second);
      });
}

}  // namespace
