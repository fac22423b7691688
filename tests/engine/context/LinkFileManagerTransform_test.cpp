// Link conversions over compressed dictionaries and link files of the project's writers: SMS
// words of dictionary 3 become the words and phrases of the general English dictionaries through
// "LinkFile_US" or "LinkFile_UK".
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/LinkFileWriter.h"
#include "engine/context/LinkFileManager.h"
#include "engine/context/SentenceCaseServices.h"
#include "engine/context/WordMapTransformer.h"
#include "engine/dictionary/DictionaryFixtures.h"
#include "input/SuggestionEntry.h"
#include "input/TokenList.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// A dictionary set over open dictionaries by id: the language list in the given profile order,
// the phrase dictionaries in the translation list.
class FakeDictionarySet : public LinkDictionarySet {
 public:
  // The set hands out pointers to these records as DictionaryInfo pointers, and dictionaryOf()
  // casts them back. std::map does not move its elements, so the record and name pointers stay
  // valid while more dictionaries are added.
  struct Record {
    std::string name;
    DictionaryBase* dictionary;
    bool phrase;
  };

  // The dictionary is borrowed, so its owner must outlive the set's use of it. Phrase dictionaries
  // stay out of the language order and are reached through the translation calls alone.
  void add(uint8_t id, DictionaryBase* dictionary, bool phrase) {
    records[id] = {"dictionary" + std::to_string(id), dictionary, phrase};
    if (!phrase) order.push_back(id);
  }

  EngineResult findDictionaryInfo(uint8_t id, const char** name, uint8_t, uint8_t) override {
    return find(id, false, name);
  }
  EngineResult findTranslationDictionaryInfo(uint8_t id, const char** name, uint8_t) override {
    return find(id, true, name);
  }
  EngineResult findDictionaryByName(const char* name, DictionaryInfo** record) override {
    return byName(name, false, record);
  }
  EngineResult findTranslationDictionaryByName(const char* name, DictionaryInfo** record) override {
    return byName(name, true, record);
  }
  // Nothing is left to open, since the fixture registers dictionaries that are open already.
  EngineResult openDictionaryByName(const char*) override { return kResultSuccess; }
  EngineResult openTranslationDictionaryByName(const char*) override { return kResultSuccess; }
  EngineResult closeAllTranslationDictionaries() override {
    // Counted so that a test can see that the manager closes the translation dictionaries.
    ++translationCloses;
    return kResultSuccess;
  }
  DictionaryBase* dictionaryOf(DictionaryInfo* record) override {
    return reinterpret_cast<Record*>(record)->dictionary;
  }
  EngineResult listDictionaryIds(std::vector<uint8_t>* ids) override {
    *ids = order;
    return kResultSuccess;
  }

  std::map<uint8_t, Record> records;
  // Public so that a test can change the profile order without touching the records.
  std::vector<uint8_t> order;
  int translationCloses = 0;

 private:
  EngineResult find(uint8_t id, bool phrase, const char** name) {
    const auto found = records.find(id);
    // The phrase flag has to match as well: dictionary 11 is not found as a language dictionary,
    // nor dictionary 2 as a translation dictionary.
    if (found == records.end() || found->second.phrase != phrase) return kResultNameNotFound;
    *name = found->second.name.c_str();
    return kResultSuccess;
  }
  EngineResult byName(const char* name, bool phrase, DictionaryInfo** record) {
    for (auto& [id, entry] : records) {
      if (entry.name == name && entry.phrase == phrase) {
        *record = reinterpret_cast<DictionaryInfo*>(&entry);
        return kResultSuccess;
      }
    }
    return kResultNameNotFound;
  }
};

// Sentence starts as told; the case applied is the first unit upper-cased, recorded per call.
class FakeCaseServices : public SentenceCaseServices {
 public:
  // Keeps each question for the tests to inspect and gives the preset answer, wherever the node
  // really stands.
  bool isSentenceStart(TokenNode* node, WordId word) override {
    asked.emplace_back(node, word);
    return answer;
  }
  EngineResult applyCandidateCase(WideString* text, uint8_t, uint8_t sentenceStart) override {
    // Clearing bit 0x20 upper-cases an ASCII letter: 'y' (0x79) becomes 'Y' (0x59). Other
    // characters could be changed into something else, so test texts must have a letter wherever a
    // sentence start is applied.
    if (sentenceStart != 0 && text->length() != 0) text->text()[0] = text->data()[0] & ~0x20;
    ++applied;
    return kResultSuccess;
  }

  bool answer = true;
  std::vector<std::pair<TokenNode*, WordId>> asked;
  int applied = 0;
};

// A span from an offset in one node of a text to an offset in another, and its conversion.
struct SpanCase {
  const char* what;
  // first and last are positions in the vector of nodes; start and end are offsets in UTF-16 units
  // inside those two tokens, with end exclusive. {4, 1, 4, 2} on "gr8" is therefore "r".
  size_t first;
  uint32_t start;
  size_t last;
  uint32_t end;
  std::u16string expected;
};

// An open dictionary with its words in entry order, so that tests can name a word id by its
// spelling.
struct Dictionary {
  std::unique_ptr<CompressedDictionary> open;
  std::vector<std::u16string> words;
  uint8_t id;

  WordId operator[](const std::u16string& word) const {
    for (size_t i = 0; i < words.size(); ++i) {
      // Entry indexes start at 1, so words[0] has index 1. An unknown spelling fails the test and
      // gives 0, which keeps a typing slip in a link table from going unnoticed.
      if (words[i] == word) return makeWordId(static_cast<uint32_t>(i + 1), id);
    }
    ADD_FAILURE() << "no such word";
    return 0;
  }
};

// Common ground of the conversion tests: writes small dictionaries and link files into a temporary
// directory and opens a LinkFileManager over them. text() then builds a token list, and convert()
// runs a span of it through the manager.
class LinkTransformTest : public testing::Test {
 protected:
  // The order matters: links are made of word ids, so the dictionaries come first, and the link
  // files are on disk before the manager opens the folder.
  void SetUp() override {
    sms_ = write(3, {u"u", u"r", u"gr8", u"lol", u"brb", u"cu", u"l8r"});
    us_ = write(2, {u"you", u"are", u"great", u"see", u"later", u"thanks", u"hello"});
    usPhrases_ = write(11, {u"laughing out loud", u"see you"});
    // The UK dictionaries are written here but not put into the set; tests that need 9 and 4 add
    // them. Until then the link of "brb" points to a dictionary the set does not know.
    uk_ = write(9, {u"you", u"brilliant"});
    ukPhrases_ = write(4, {u"laughing aloud"});
    // "brb" leads to a word of neither US dictionary; "thanks" to a word of no SMS dictionary.
    writeLinks("LinkFile_US", {{sms_[u"u"], us_[u"you"]},
                               {sms_[u"r"], us_[u"are"]},
                               {sms_[u"gr8"], us_[u"great"]},
                               {sms_[u"lol"], usPhrases_[u"laughing out loud"]},
                               {sms_[u"brb"], makeWordId(1, 9)},
                               {sms_[u"cu"], usPhrases_[u"see you"]},
                               {sms_[u"l8r"], us_[u"later"]},
                               {makeWordId(1, 5), us_[u"thanks"]}});
    writeLinks("LinkFile_UK", {{sms_[u"gr8"], uk_[u"brilliant"]}});
    set_.add(3, sms_.open.get(), false);
    set_.add(2, us_.open.get(), false);
    set_.add(11, usPhrases_.open.get(), true);
    // ASSERT ends just this function on failure; the fixture's pointers to the dictionaries come
    // from unique_ptr members and hold for the whole test.
    ASSERT_EQ(manager_.open(nullptr, &set_, dir_.path().c_str(), 1, 1), kResultSuccess);
  }

  Dictionary write(uint8_t id, std::vector<std::u16string> words) {
    dictionarytest::Source source;
    source.header = dictionarytest::header(id);
    for (const std::u16string& word : words) source.words.push_back({word, 0});
    const dictionarytest::Image image = dictionarytest::buildImage(source);
    const std::string path = dir_ / ("dictionary" + std::to_string(id) + ".vqd");
    std::string error;
    EXPECT_TRUE(dictionaryfile::writeDictionaryFile(path, image.bytes, 0, &error)) << error;
    Dictionary dictionary{std::make_unique<CompressedDictionary>(), {}, id};
    EXPECT_EQ(dictionary.open->open(path.c_str()), kResultSuccess);
    // The spellings are taken from the built image and not from the argument, because the position
    // in the image decides the index in a word id.
    for (const auto& entry : image.entries) dictionary.words.push_back(entry.text);
    return dictionary;
  }
  void writeLinks(const std::string& name, std::vector<linkfile::LinkPair> pairs) {
    linkfile::LinkFileContents contents;
    contents.pairs = std::move(pairs);
    const std::vector<uint8_t> image = linkfile::writeLinkImage(contents);
    std::filesystem::create_directories(dir_ / "Links");
    zomtest::writeFile(dir_ / ("Links/" + name + ".vql"), std::string(image.begin(), image.end()));
  }

  // The text as tokens "text/kind"; returns the nodes in order.
  std::vector<TokenNode*> text(const std::vector<std::pair<std::u16string, uint8_t>>& tokens) {
    // One list serves all calls, so nodes returned by an earlier call are no longer part of it and
    // must not be used again.
    list_.clear();
    for (const auto& [word, kind] : tokens) {
      // No delete follows: the token is left to the list it is appended to.
      auto* token = new Token;
      EXPECT_TRUE(token->assign(kind, word.data(), word.size()));
      EXPECT_TRUE(list_.appendToken(token));
    }
    std::vector<TokenNode*> nodes;
    for (TokenNode* node = list_.firstNode(); node != nullptr; node = node->next())
      nodes.push_back(node);
    return nodes;
  }
  // The conversion's result and text ("" on failure).
  std::pair<EngineResult, std::u16string> convert(TokenNode* first, uint32_t start, TokenNode* last,
                                                  uint32_t end, uint32_t mode = 1) {
    // Stays null when the conversion fails, which leaves the returned text empty. On success the
    // entry belongs to the caller and is deleted below.
    SuggestionEntry* entry = nullptr;
    // Mode 1 turns SMS words into general text and mode 2 does the reverse.
    const EngineResult result = manager_.transformSpan(first, start, last, end, mode, 1204, &entry);
    std::u16string converted;
    if (entry != nullptr) {
      EXPECT_EQ(entry->kind, kLinkedTextEntryKind);
      // The result is free text that may span many words, so it carries no word id.
      EXPECT_EQ(entry->wordId, 0);
      converted.assign(entry->text.data(), entry->text.length());
      delete entry;
    }
    return {result, converted};
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  Dictionary sms_, us_, usPhrases_, uk_, ukPhrases_;
  FakeDictionarySet set_;
  LinkFileManager manager_;
  TokenList list_;
};

TEST_F(LinkTransformTest, SmsWordsBecomeWordsAndPhrasesAndEverythingElseStays) {
  // The words cover the ways a lookup can end: "U" matches "u" despite its case, "lol" leads to a
  // phrase, "brb" leads to a dictionary outside the set, and "42" and "xyz" are in no dictionary.
  // The last three kinds of word must come through unchanged.
  const std::vector<TokenNode*> n = text({{u"U", 1},
                                          {u" ", 2},
                                          {u"r", 1},
                                          {u" ", 2},
                                          {u"gr8", 1},
                                          {u"!", 3},
                                          {u" ", 2},
                                          {u"lol", 1},
                                          {u" ", 2},
                                          {u"42", 1},
                                          {u" ", 2},
                                          {u"brb", 1},
                                          {u"  ", 2},
                                          {u"xyz", 1},
                                          {u"\u2028", 6},
                                          {u"u", 1}});
  // A word that the span cuts is copied as it stands and not looked up. For {4, 2, 7, 3}, "gr8"
  // gives "8", then "!" and the blank are copied, and "lol", taken whole, becomes its phrase. With
  // start 1 in "U" nothing of that token is left, so the result begins with the blank.
  const SpanCase cases[] = {
      {"the whole text", 0, 0, 15, 1, u"you are great! laughing out loud 42 brb  xyz\r\nyou"},
      {"a start inside a word keeps its part", 4, 2, 7, 3, u"8! laughing out loud"},
      {"an end inside a word keeps its part", 0, 0, 7, 2, u"you are great! lo"},
      {"a start inside a word then a space", 2, 0, 7, 3, u"are great! laughing out loud"},
      {"a start at the end of a token", 0, 1, 2, 1, u" are"},
      {"a span inside one token", 4, 1, 4, 2, u"r"},
      {"one whole token", 7, 0, 7, 3, u"laughing out loud"},
      {"an empty span", 7, 1, 7, 1, u""},
  };
  for (const SpanCase& c : cases) {
    const auto [result, converted] = convert(n[c.first], c.start, n[c.last], c.end);
    EXPECT_EQ(result, kResultSuccess) << c.what;
    EXPECT_EQ(converted, c.expected) << c.what;
  }
  EXPECT_EQ(convert(n[2], 1, n[0], 1).first, kResultBadArgument) << "a last node before the first";
}

TEST_F(LinkTransformTest, OnlyTheFirstWordAfterASentenceStartTakesTheCase) {
  // Node 0 is the word before the full stop and node 3 the first word after it; the spans below
  // begin at node 3 or node 5.
  const std::vector<TokenNode*> n = text(
      {{u"ok", 1}, {u".", 6}, {u" ", 2}, {u"u", 1}, {u" ", 2}, {u"r", 1}, {u" ", 2}, {u"u", 1}});
  FakeCaseServices services;
  manager_.setCaseServices(&services);
  EXPECT_EQ(convert(n[3], 0, n[7], 1).second, u"You are you");
  // One question for three converted words: sentence start is decided at the head of the span, and
  // the node handed over is "ok", the word before the full stop, not the word being converted.
  ASSERT_EQ(services.asked.size(), 1u);
  EXPECT_EQ(services.asked[0].first, n[0]);
  services.answer = false;
  EXPECT_EQ(convert(n[3], 0, n[7], 1).second, u"you are you");
  services.answer = true;
  // "r" stands in mid-sentence, yet it is capitalised: the manager relies on the service's answer
  // and does not judge the position itself.
  EXPECT_EQ(convert(n[5], 0, n[5], 1).second, u"Are");
  manager_.setCaseServices(nullptr);
  // With no services set, the words keep the case their dictionary gives them.
  EXPECT_EQ(convert(n[3], 0, n[7], 1).second, u"you are you");
}

TEST_F(LinkTransformTest, TheFirstGeneralDictionaryOfTheProfilePicksTheVariant) {
  const std::vector<TokenNode*> n = text({{u"lol", 1}, {u" ", 2}, {u"gr8", 1}});
  set_.add(9, uk_.open.get(), false);
  set_.add(4, ukPhrases_.open.get(), true);
  // Dictionary 3 holds SMS words and is passed over, so 9 is the first general one and selects
  // LinkFile_UK.
  set_.order = {3, 9, 2};
  // The set has gained two dictionaries since the manager was opened, so the folder is scanned
  // again before converting.
  ASSERT_EQ(manager_.scanFolder(), kResultSuccess);
  // "lol" is linked only in the US file: the UK file leaves it.
  EXPECT_EQ(convert(n[0], 0, n[2], 3).second, u"lol brilliant");
  // Changing the order is enough to switch to the US links: the variant is picked at conversion
  // time, with no further scan.
  set_.order = {3, 2, 9};
  EXPECT_EQ(convert(n[0], 0, n[2], 3).second, u"laughing out loud great");
}

TEST_F(LinkTransformTest, Failures) {
  const std::vector<TokenNode*> n = text({{u"u", 1}});
  struct Case {
    const char* what;
    std::vector<uint8_t> order;
    uint32_t mode;
    EngineResult expected;
  };
  // Order {3, 11} has no general dictionary, as 11 holds phrases. {9, 3} does select the UK
  // variant, and the failure then comes from its link file, deleted below.
  const Case cases[] = {
      {"no general English dictionary", {3, 11}, 1, kResultNameNotFound},
      {"the UK link file is not listed", {9, 3}, 1, kResultNoSuchFile},
      {"mode 0 is no direction", {3, 2}, 0, kResultNotInitialised},
      {"no such mode", {3, 2}, 7, kResultNotInitialised},
  };
  set_.add(9, uk_.open.get(), false);
  set_.add(4, ukPhrases_.open.get(), true);
  std::filesystem::remove(dir_ / "Links/LinkFile_UK.vql");
  // manager_ was opened while the UK file still existed, so a second manager is opened after the
  // removal.
  LinkFileManager fresh;
  ASSERT_EQ(fresh.open(nullptr, &set_, dir_.path().c_str(), 0, 1), kResultSuccess);
  for (const Case& c : cases) {
    set_.order = c.order;
    SuggestionEntry* entry = nullptr;
    EXPECT_EQ(fresh.transformSpan(n[0], 0, n[0], 1, c.mode, 1204, &entry), c.expected) << c.what;
    // A failed conversion must leave the output null, so a caller has nothing to free.
    EXPECT_EQ(entry, nullptr) << c.what;
  }
  EXPECT_GE(set_.translationCloses, 1);
  SuggestionEntry* entry = nullptr;
  // A missing node and a missing output pointer give the same result, distinct from the
  // bad-argument result for nodes in the wrong order.
  EXPECT_EQ(fresh.transformSpan(nullptr, 0, n[0], 1, 1, 0, &entry), kResultMissingObject);
  EXPECT_EQ(fresh.transformSpan(n[0], 0, n[0], 1, 1, 0, nullptr), kResultMissingObject);
}

// General text into SMS words: one text whose spans show how words join into phrases, how
// separators come through and how the span's cut tokens are kept.
class GeneralToSmsTest : public LinkTransformTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first, as it creates the dictionaries, the links and the manager
    // that the conversions use.
    LinkTransformTest::SetUp();
    // The tests address these tokens by position: "see you" is 9 to 11, "later" 13, "laughing out
    // loud" 16 to 20, "thanks" 22 and the second "see" 24. Inserting a token shifts all the spans
    // after it.
    n_ = text({{u"Hello", 1}, {u" ", 2},          {u"you", 1},    {u" ", 2},      {u"are", 1},
               {u" ", 2},     {u"great", 1},      {u",", 3},      {u" ", 2},      {u"see", 1},
               {u" ", 2},     {u"you", 1},        {u" ", 2},      {u"later", 1},  {u".", 6},
               {u" ", 2},     {u"laughing", 1},   {u" ", 2},      {u"out", 1},    {u" ", 2},
               {u"loud", 1},  {u"\U0001F600", 9}, {u"thanks", 1}, {u"\u2028", 6}, {u"see", 1},
               {u" ", 2},     {u"xyz", 1}});
  }

  std::u16string toSms(size_t first, uint32_t start, size_t last, uint32_t end) {
    // Mode 2 is the direction from general text to SMS words.
    const auto [result, converted] = convert(n_[first], start, n_[last], end, 2);
    EXPECT_EQ(result, kResultSuccess);
    return converted;
  }

  std::vector<TokenNode*> n_;
};

TEST_F(GeneralToSmsTest, WordsAndPhrasesBecomeSmsWordsAndTheRestStays) {
  // "see you later" shows the matching: "see you" is a phrase linked from "cu", so nodes 9 to 11
  // go together with their blank, and "later" is then taken afresh as "l8r". "see" alone has no
  // link and stays, which is why a span that ends in "yo" gives "see yo": the cut word cannot
  // complete the phrase.
  const SpanCase cases[] = {
      {"the whole text", 0, 0, 26, 3, u"Hello u r gr8, cu l8r. lol\U0001F600thanks\r\nsee xyz"},
      {"words of no phrase convert one by one", 2, 0, 6, 5, u"u r gr8"},
      {"a phrase is replaced whole, its blank with it", 9, 0, 11, 3, u"cu"},
      {"the longest phrase wins and the words after it are taken again", 9, 0, 13, 5, u"cu l8r"},
      {"punctuation ends a phrase and is copied once", 6, 0, 9, 3, u"gr8, see"},
      {"a span that starts with separators copies them", 7, 0, 9, 3, u", see"},
      {"a separator other than punctuation ends a phrase and stays", 16, 0, 22, 6,
       u"lol\U0001F600thanks"},
      {"a line break is written as CR LF", 22, 0, 24, 3, u"thanks\r\nsee"},
      {"a start inside a word keeps the rest of it", 0, 2, 4, 3, u"llo u r"},
      {"an end inside a word keeps its part", 2, 0, 6, 3, u"u r gre"},
      {"an end inside a phrase's last word leaves the phrase", 9, 0, 11, 2, u"see yo"},
      {"a span ending on a blank keeps it", 13, 0, 15, 1, u"l8r. "},
      {"a word without a link keeps its case", 0, 0, 0, 5, u"Hello"},
      {"a link to a word of no SMS dictionary keeps the word", 22, 0, 22, 6, u"thanks"},
      {"a word no dictionary holds stays", 26, 0, 26, 3, u"xyz"},
      {"a span inside one token", 4, 1, 4, 2, u"r"},
      {"an empty span", 4, 1, 4, 1, u""},
  };
  for (const SpanCase& c : cases)
    EXPECT_EQ(toSms(c.first, c.start, c.last, c.end), c.expected) << c.what;
  ASSERT_NE(manager_.transformer(), nullptr);
  // Just dictionary 11 is registered as a phrase dictionary here, although the UK phrases also
  // exist on disk.
  EXPECT_EQ(manager_.transformer()->phraseSourceDictionaries().size(), 1u);
}

TEST_F(GeneralToSmsTest, SentenceStartsTakeTheCaseAgain) {
  FakeCaseServices services;
  manager_.setCaseServices(&services);
  // Inside the span the tokens of kind 6, the full stop and the line break, start a sentence
  // without asking the service, and a word with no link, "See", takes the case as well. The comma
  // is of kind 3 and does not, so "cu" stays in lower case.
  EXPECT_EQ(toSms(0, 0, 26, 3), u"Hello u r gr8, cu l8r. Lol\U0001F600thanks\r\nSee xyz");
  EXPECT_TRUE(services.asked.empty()) << "nothing stands before the text";
  // "Hello" stands before this span, so here the service's answer decides, as the change to false
  // below shows.
  EXPECT_EQ(toSms(2, 0, 6, 5), u"U r gr8");
  services.answer = false;
  EXPECT_EQ(toSms(2, 0, 6, 5), u"u r gr8");
  services.answer = true;
  // The answer is still true, but "ou" is a piece of a word and is copied; the "r" after it is not
  // the first word of the span and takes no case either.
  EXPECT_EQ(toSms(2, 1, 4, 3), u"ou r") << "a span starting inside a word starts no sentence";
  // The pending sentence start finds no word to apply to, and the separators still come out
  // unchanged.
  EXPECT_EQ(toSms(14, 0, 15, 1), u". ") << "a sentence start with no word after it";
}

TEST_F(GeneralToSmsTest, LongTextsComeOutWhole) {
  // More words than one phrase may hold, and a separator longer than the work buffers once every
  // U+2028 is written as CR LF.
  std::vector<std::pair<std::u16string, uint8_t>> tokens;
  // "you" followed by a blank and another "you" begins no phrase of dictionary 11, so all fourteen
  // words must be converted one by one, with none lost where the run is split.
  for (int i = 0; i < 14; ++i) {
    tokens.push_back({u"you", 1});
    tokens.push_back({u" ", 2});
  }
  // 2000 separators grow to 4000 units in the output, so the result cannot be sized from the
  // input's length.
  tokens.push_back({std::u16string(2000, u'\u2028'), 6});
  tokens.push_back({u"are", 1});
  const std::vector<TokenNode*> nodes = text(tokens);
  std::u16string expected;
  for (int i = 0; i < 14; ++i) expected += u"u ";
  for (int i = 0; i < 2000; ++i) expected += u"\r\n";
  expected += u"r";
  // The end offset 3 is the length of "are", so the last word is taken whole and becomes "r".
  const auto [result, converted] = convert(nodes.front(), 0, nodes.back(), 3, 2);
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_EQ(converted, expected);
}

TEST(LinkTextTransformerTest, OnlyCompressedDictionariesAreTaken) {
  // An in-memory dictionary is a valid dictionary but not a compressed one; the refusal must also
  // leave the list of sources empty, not partly filled.
  test::MemoryDictionary memory{2};
  WordMapTransformer transformer;
  EXPECT_EQ(transformer.setSourceDictionaries({&memory}), kResultNotCompressedDictionary);
  EXPECT_TRUE(transformer.sourceDictionaries().empty());
  WordId word = 0;
  // A text of 255 units and an empty one are both answered as a word without a link, not as an
  // error, so a caller can treat them like any other unknown word.
  const std::u16string tooLong(255, u'a');
  EXPECT_EQ(transformer.findWordId({}, tooLong.data(), tooLong.size(), &word),
            kResultWordNotLinked);
  EXPECT_EQ(transformer.findWordId({}, u"", 0, &word), kResultWordNotLinked);
}

}  // namespace
