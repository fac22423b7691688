// Suggestion generation over autocorrect-list entries as the pass's candidates: counts, the typed
// word, the prefix of a joining word, entry values without a dictionary, number forms, auto-texts
// and the phrase predictions after a committed word, and the stored pairs of a phrase completion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../cjk/TrnFixtures.h"
#include "CandidateFixtures.h"
#include "engine/dictionary/AutoTextStore.h"

namespace {

using candidatetest::TokenChain;

struct Listed {
  uint32_t item;
  std::u16string text;
};

struct Entry {
  std::u16string text;
  int32_t kind;
  bool operator==(const Entry&) const = default;
};

class GenerationTest : public candidatetest::CoreWithLanguages {
 protected:
  void SetUp() override {
    CoreWithLanguages::SetUp();
    ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
    core_.requestState().flag800 = 1;
  }
  void TearDown() override {
    clearOutput();
    CoreWithLanguages::TearDown();
  }
  void list(std::vector<Listed> listed) {
    listed_ = std::move(listed);
    pairs_.clear();
    for (const Listed& l : listed_) pairs_.push_back({0, l.item, l.text.c_str(), l.text.size()});
    ASSERT_EQ(core_.setReplacementPairList(pairs_.data(), pairs_.size()), kResultSuccess);
  }
  void clearOutput() {
    for (SuggestionEntry* entry : output_) delete entry;
    output_.clear();
  }
  std::vector<Entry> generate(TokenNode* previous, TokenNode* current, uint64_t wanted,
                              uint64_t continuations = 0, WordId typed = 0) {
    CandidateRequest request;
    request.wantedCount = wanted;
    request.headWord = continuations;
    request.candidates = &output_;
    EXPECT_EQ(core_.generateSuggestions(nullptr, previous, current, 0, &request, 0, typed),
              kResultSuccess);
    return entries();
  }
  std::vector<Entry> entries() const {
    std::vector<Entry> out;
    for (const SuggestionEntry* e : output_)
      out.push_back({std::u16string(e->text.data(), e->text.length()), e->kind});
    return out;
  }

  std::vector<Listed> listed_;
  std::vector<ReplacementPair> pairs_;
  SuggestionEntryList output_;
};

TEST_F(GenerationTest, AFullOutputListRunsNoPass) {
  list({{1, u"hello"}});
  for (int i = 0; i < 5; ++i) output_.push_back(new SuggestionEntry(1, u"x", 1, 0));
  core_.workingCandidates()[0]->word.wordId = 777;
  TokenChain chain({{1, u"h"}});
  EXPECT_EQ(generate(nullptr, chain.last(), 5).size(), 5u);
  EXPECT_EQ(core_.workingCandidates()[0]->word.wordId, 777u) << "the working array untouched";
}

TEST_F(GenerationTest, ContinuationsBeyondTheRequestFeedOnlyThePhrases) {
  list({{1, u"hello"}, {2, u"help"}, {3, u"helm"}, {4, u"held"}});
  TokenChain chain({{1, u"hel"}});
  EXPECT_EQ(generate(nullptr, chain.last(), 2), (std::vector<Entry>{{u"hello", 1}, {u"help", 1}}));
  clearOutput();
  EXPECT_TRUE(generate(nullptr, chain.last(), 2, 4).empty()) << "no word entries";
}

TEST_F(GenerationTest, EntriesKeepValuesAndMarkTheirParts) {
  struct Case {
    const char* name;
    std::vector<Listed> listed;
    std::vector<std::pair<uint8_t, std::u16string>> chain;  // the last one is typed
    WordId typed;
    std::vector<std::u16string> texts;
    uint32_t flags;  // of every entry, without the list entry's own 0x20
  };
  const Case cases[] = {
      {"a value without a dictionary but bit 0x200000 gives no entry",
       {{0xFFFFFFFF, u"hexa"}, {0xFF000005, u"hexb"}},
       {{1, u"hex"}},
       0,
       {u"hexb"},
       0},
      {"the typed word's own WordId is skipped at another length",
       {{9, u"cats"}, {8, u"cat"}},
       {{1, u"cat"}},
       9,
       {u"cat"},
       0},
      {"the typed word's own WordId at the typed length stays",
       {{9, u"cat"}},
       {{1, u"cat"}},
       9,
       {u"cat"},
       0},
      {"after a joining word every entry starts with it",
       {{1, u"homme"}, {2, u"hiver"}},
       {{4, u"l'"}, {1, u"h"}},
       0,
       {u"l'homme", u"l'hiver"},
       0x04u | (2u << 24)},
  };
  for (const Case& c : cases) {
    clearOutput();
    list(c.listed);
    TokenChain chain(c.chain);
    TokenNode* previous = c.chain.size() > 1 ? chain.node(0) : nullptr;
    generate(previous, chain.last(), 5, 0, c.typed);
    std::vector<std::u16string> texts;
    for (const SuggestionEntry* e : output_) {
      texts.emplace_back(e->text.data(), e->text.length());
      EXPECT_EQ(e->flags & ~kCandidateAutoCorrectEntry, c.flags) << c.name;
    }
    EXPECT_EQ(texts, c.texts) << c.name;
  }
}

TEST_F(GenerationTest, TypedDigitsGetTheGroupedNumberBeforeTimesAndDates) {
  list({});
  TokenChain digits({{1, u"12345"}});
  EXPECT_EQ(generate(nullptr, digits.last(), 10),
            (std::vector<Entry>{
                {u"12,345", 31}, {u"1:23:45", 31}, {u"12/3/45", 31}, {u"12 March, 45", 31}}));
  clearOutput();
  TokenChain zero({{1, u"01234"}});
  for (const Entry& e : generate(nullptr, zero.last(), 10))
    EXPECT_EQ(e.text.find(u"1,234"), std::u16string::npos);
}

TEST_F(GenerationTest, AutoTextsByKeyAndByContext) {
  AutoTextStore* store = core_.autoTexts();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->setEnabled(1), kResultSuccess);
  ASSERT_EQ(store->addEntry(u"ty", u"thank you", 0, 1, 0), kResultSuccess);
  WordId id = 0;
  ASSERT_EQ(store->findId(u"ty", &id), kResultSuccess);
  ASSERT_EQ(core_.addAutoTextSuggestions(u"ty", 2, 5, &output_), kResultSuccess);
  EXPECT_EQ(entries(), (std::vector<Entry>{{u"thank you", 10}}));
  clearOutput();
  core_.sourceState().autoTextIds = {id};
  ASSERT_EQ(core_.addAutoTextSuggestions(u"t", 1, 5, &output_), kResultSuccess);
  EXPECT_EQ(entries(), (std::vector<Entry>{{u"thank you", 22}}));
  EXPECT_EQ(output_[0]->wordId, 1);
}

TEST_F(GenerationTest, PhrasesContinueTheCommittedWordWithItsBestNextWords) {
  list({{1, u"alpha"}, {2, u"beta"}});
  TokenChain chain({{1, u"go"}});
  struct Case {
    const char* name;
    uint64_t wordLimit;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {"two phrases of three words", 3, {u"go alpha alpha", u"go beta alpha"}},
      {"a word limit of 1 keeps the committed text", 1, {u"go", u"go"}},
  };
  for (const Case& c : cases) {
    clearOutput();
    CandidateRequest request;
    request.phraseWordCount = c.wordLimit;
    ASSERT_EQ(core_.predictWordListPhrases(nullptr, chain.node(0), nullptr, u"go", 0, 0, &output_,
                                           request),
              kResultSuccess);
    std::vector<std::u16string> texts;
    for (const SuggestionEntry* e : output_) {
      texts.emplace_back(e->text.data(), e->text.length());
      EXPECT_EQ(e->kind, 3) << c.name;
    }
    EXPECT_EQ(texts, c.expected) << c.name;
  }
}

TEST_F(GenerationTest, AWordSuggestionRequestForNoEntriesAppendsNothing) {
  list({{1, u"hello"}});
  TokenChain chain({{1, u"he"}});
  KeySuggestionRequest request;
  request.candidates = &output_;
  for (const uint64_t wanted : {0u, 3u}) {
    clearOutput();
    request.wantedCount = wanted;
    ASSERT_EQ(core_.buildWordSuggestionList(nullptr, nullptr, chain.last(), 0, &request),
              kResultSuccess);
    EXPECT_EQ(output_.size(), wanted == 0 ? 0u : 1u);
  }
}

// A candidate completed as long as the typed word predicts every following word it can: the
// best one becomes its second half, each further one a stored pair after it.
TEST_F(GenerationTest, AnExactLengthPhraseCompletionStoresTheFurtherFollowingWords) {
  list({{1, u"alpha"}, {2, u"beta"}, {3, u"gamma"}});
  const auto text = [](const SuggestionWord& w) {
    return std::u16string(w.text.data(), w.text.length());
  };
  struct Case {
    const char* name;
    std::u16string typed;
    std::u16string second;
    std::vector<std::u16string> stored;
  };
  const Case cases[] = {
      {"typed exactly as the candidate", u"go", u"alpha", {u"beta", u"gamma"}},
      {"typed shorter than the candidate: one following word", u"g", u"alpha", {}},
  };
  for (const Case& c : cases) {
    RankedSuggestion* candidate = core_.workingCandidates()[0];
    candidate->reset();
    candidate->word.wordId = 7;
    candidate->word.text.assign(u"go");
    candidate->word.textLength = 2;
    TokenChain typed({{1, c.typed}});
    SuggestionPassRequest request;
    request.typedToken = typed.last();
    ASSERT_EQ(core_.completePhrase(request, candidate), kResultSuccess) << c.name;
    EXPECT_EQ(text(candidate->followingWord), c.second) << c.name;
    EXPECT_EQ(candidate->freeFollowingWord, 1) << c.name;
    std::vector<std::u16string> stored;
    for (uint64_t i = 0; i < core_.phrasePairCount(); ++i) {
      EXPECT_EQ(text(core_.phrasePairs()[i].word), u"go") << c.name;
      stored.push_back(text(core_.phrasePairs()[i].followingWord));
    }
    EXPECT_EQ(stored, c.stored) << c.name;
    core_.releasePhrasePairs();
  }
}

// A core whose only language is the given one, the autocorrect list as the pass's only source.
class OneLanguageGenerationTest : public testing::Test {
 protected:
  void TearDown() override { clearOutput(); }
  void start(uint8_t language) {
    language_ = language;
    dictionary_ = std::make_unique<test::MemoryLanguageDictionary>(language);
    ASSERT_NO_FATAL_FAILURE(
        candidatetest::useOnlyLanguage(core_, manager_, *dictionary_, &language_));
    core_.requestState().flag800 = 1;
  }
  // The entries of a request for five, the earlier ones released.
  const SuggestionEntryList& generate(TokenNode* current, uint8_t languageId) {
    clearOutput();
    CandidateRequest request;
    request.wantedCount = 5;
    request.candidates = &output_;
    EXPECT_EQ(core_.generateSuggestions(nullptr, nullptr, current, languageId, &request, 0, 0),
              kResultSuccess);
    return output_;
  }
  void clearOutput() {
    for (SuggestionEntry* entry : output_) delete entry;
    output_.clear();
  }

  uint8_t language_ = 0;
  std::unique_ptr<test::MemoryLanguageDictionary> dictionary_;
  coretest::TestDictionaryManager manager_;
  PredictionCore core_;
  SuggestionEntryList output_;
};

// In the transliteration mode the typed text's transliterations in the table of the current
// language follow as preferred entries of their own kind.
TEST_F(OneLanguageGenerationTest, TheTypedTextsTransliterationsFollowAsPreferredEntries) {
  trntest::TableFolder folder;
  TransliterationTable table;
  trntest::loadTable(folder, table, trntest::devanagari());
  start(table.languageId());
  core_.attachTransliterationTable(&table);
  TokenChain chain({{1, u"kamal"}});
  for (const uint32_t mode : {0u, 1u}) {
    core_.passState().transliterationMode = mode;
    std::vector<std::u16string> transliterated;
    for (const SuggestionEntry* entry : generate(chain.last(), 0)) {
      if (entry->kind != 26) continue;
      transliterated.emplace_back(entry->text.data(), entry->text.length());
      EXPECT_EQ(entry->flags, 0x40u);
    }
    const std::vector<std::u16string> expected =
        mode == 0 ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"कमल"};
    EXPECT_EQ(transliterated, expected) << "mode " << mode;
  }
  clearOutput();
}

// In Korean navigation an entry needs a dictionary or the no-dictionary bit; elsewhere the bit
// without a dictionary drops it.
TEST_F(OneLanguageGenerationTest, KoreanNavigationKeepsTheValuesOthersDrop) {
  start(66);
  const std::u16string texts[] = {u"hexa", u"hexb", u"hexc"};
  const ReplacementPair pairs[] = {{0, 0xFFFFFFFF, texts[0].c_str(), 4},
                                   {0, 0xFF000005, texts[1].c_str(), 4},
                                   {0, 0x42000001, texts[2].c_str(), 4}};
  ASSERT_EQ(core_.setReplacementPairList(pairs, 3), kResultSuccess);
  // The engine's stand-in database offers nothing: only the entry filter of navigation acts.
  std::unique_ptr<NaviWordDatabase> navigation(pendingCoreFactories().createNaviWordDatabase());
  core_.attachNaviWordDatabase(navigation.get());
  TokenChain chain({{1, u"hex"}});
  for (const uint8_t navi : {0, 1}) {
    core_.setNaviMode(navi);
    std::vector<std::u16string> shown;
    for (const SuggestionEntry* entry : generate(chain.last(), 66))
      shown.emplace_back(entry->text.data(), entry->text.length());
    const std::vector<std::u16string> expected =
        navi == 0 ? std::vector<std::u16string>{u"hexc", u"hexb"}
                  : std::vector<std::u16string>{u"hexc", u"hexa"};
    EXPECT_EQ(shown, expected) << "navigation " << int{navi};
  }
}

}  // namespace
