// Suggestion generation over autocorrect-list entries as the pass's candidates: counts, the typed
// word, the prefix of a joining word, entry values without a dictionary, number forms, auto-texts
// and the phrase predictions after a committed word, the stored pairs of a phrase completion, and a
// joining word of a written dictionary ending a phrase.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../cjk/TrnFixtures.h"
#include "CandidateFixtures.h"
#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"
#include "engine/candidates/SuggestionPass.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/corebuilders/CoreSuggestionGeneration.h"
#include "engine/corebuilders/CoreSuggestionPass.h"
#include "engine/corebuilders/CoreSuggestionServices.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/DictionaryFixtures.h"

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
    EXPECT_EQ(CoreSuggestionGeneration(core_).generateSuggestions(nullptr, previous, current, 0,
                                                                  &request, 0, typed),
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

TEST_F(GenerationTest, ARequestForgetsTheNavigationSelectionAndResults) {
  NaviWordDatabase navi;
  core_.navigation().attachNaviWordDatabase(&navi);
  ASSERT_EQ(navi.addSelection(5, u"hello"), kResultSuccess);
  list({{1, u"hello"}});
  TokenChain chain({{1, u"hel"}});
  generate(nullptr, chain.last(), 2);
  core_.navigation().attachNaviWordDatabase(nullptr);
  std::vector<NaviSelectionEntry> selections;
  ASSERT_EQ(navi.copySelections(&selections), kResultSuccess);
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(navi.selectedIndex(), -1);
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
  EXPECT_EQ(generate(nullptr, digits.last(), 10), (std::vector<Entry>{{u"12345", 31},
                                                                      {u"12,345", 31},
                                                                      {u"1:23:45", 31},
                                                                      {u"12/3/45", 31},
                                                                      {u"12 March, 45", 31}}))
      << "the number as typed leads its forms";
  clearOutput();
  TokenChain zero({{1, u"01234"}});
  const std::vector<Entry> forms = generate(nullptr, zero.last(), 10);
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(forms.front().text, u"01234");
  for (const Entry& e : forms) EXPECT_EQ(e.text.find(u"1,234"), std::u16string::npos);
}

TEST_F(GenerationTest, AutoTextsByKeyAndByContext) {
  AutoTextStore* store = core_.words().autoTexts();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(store->setEnabled(1), kResultSuccess);
  ASSERT_EQ(store->addEntry(u"ty", u"thank you", 0, 1, 0), kResultSuccess);
  WordId id = 0;
  ASSERT_EQ(store->findId(u"ty", &id), kResultSuccess);
  ASSERT_EQ(CoreSuggestionGeneration(core_).addAutoTextSuggestions(u"ty", 2, 5, &output_),
            kResultSuccess);
  EXPECT_EQ(entries(), (std::vector<Entry>{{u"thank you", 10}}));
  clearOutput();
  core_.sourceState().autoTextIds = {id};
  ASSERT_EQ(CoreSuggestionGeneration(core_).addAutoTextSuggestions(u"t", 1, 5, &output_),
            kResultSuccess);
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
    ASSERT_EQ(CoreSuggestionGeneration(core_).predictWordListPhrases(
                  nullptr, chain.node(0), nullptr, u"go", 0, 0, &output_, request),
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
    ASSERT_EQ(CoreSuggestionGeneration(core_).buildWordSuggestionList(nullptr, nullptr,
                                                                      chain.last(), 0, &request),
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
    ASSERT_EQ(CoreCandidateReranking(core_).completePhrase(request, candidate), kResultSuccess)
        << c.name;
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
    EXPECT_EQ(CoreSuggestionGeneration(core_).generateSuggestions(nullptr, nullptr, current,
                                                                  languageId, &request, 0, 0),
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
  core_.words().attachTransliterationTable(&table);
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

// In Korean navigation an entry needs a dictionary or the no-dictionary bit, and only the typed
// text itself is offered beside the navigation list, never a completion; elsewhere the bit
// without a dictionary drops an entry.
TEST_F(OneLanguageGenerationTest, KoreanNavigationOffersOnlyTheTypedText) {
  start(66);
  const std::u16string texts[] = {u"hexa", u"hexb", u"hexc"};
  const ReplacementPair pairs[] = {{0, 0xFFFFFFFF, texts[0].c_str(), 4},
                                   {0, 0xFF000005, texts[1].c_str(), 4},
                                   {0, 0x42000001, texts[2].c_str(), 4}};
  ASSERT_EQ(core_.setReplacementPairList(pairs, 3), kResultSuccess);
  // The engine's stand-in database offers nothing: only the entry filter of navigation acts.
  std::unique_ptr<NaviWordDatabase> navigation(defaultCoreFactories().createNaviWordDatabase());
  core_.navigation().attachNaviWordDatabase(navigation.get());
  const struct {
    const char* what;
    uint8_t navi;
    std::u16string typed;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"no navigation: dictionary and user words", 0, u"hex", {u"hexc", u"hexb"}},
      {"navigation: no completion", 1, u"hex", {}},
      {"navigation: the typed text without a dictionary", 1, u"hexa", {u"hexa"}},
      {"navigation: the typed text of the dictionary", 1, u"hexc", {u"hexc"}},
      {"navigation: never a user word", 1, u"hexb", {}},
  };
  for (const auto& c : cases) {
    core_.navigation().setNaviMode(c.navi);
    TokenChain chain({{1, c.typed}});
    std::vector<std::u16string> shown;
    for (const SuggestionEntry* entry : generate(chain.last(), 66))
      shown.emplace_back(entry->text.data(), entry->text.length());
    EXPECT_EQ(shown, c.expected) << c.what;
  }
}

// A navigation database that offers one word for any typed text.
struct OneWordNavigation : NaviWordDatabase {
  EngineResult koreanWordId(const char16_t*, int32_t* id) override {
    *id = -1;
    return kResultSuccess;
  }
  EngineResult findKorean(int32_t, int32_t, const char16_t*,
                          std::vector<SuggestionEntry*>* list) override {
    return addCandidate(u"hexa", 1, list, -1);
  }
};

// A suggestion the navigation words already show is not offered again, also when the session put
// an entry of its own in front of them.
TEST_F(OneLanguageGenerationTest, KoreanSuggestionsLeaveOutTheNavigationWordsWhereverTheyStand) {
  start(66);
  const std::u16string texts[] = {u"hexa", u"hexc"};
  const ReplacementPair pairs[] = {{0, 0xFFFFFFFF, texts[0].c_str(), 4},
                                   {0, 0x42000001, texts[1].c_str(), 4}};
  ASSERT_EQ(core_.setReplacementPairList(pairs, 2), kResultSuccess);
  OneWordNavigation navigation;
  core_.navigation().attachNaviWordDatabase(&navigation);
  core_.navigation().setNaviMode(1);
  core_.navigation().setNaviDatabaseLoaded(1);
  // The typed text is the navigation word: it is not offered twice, and the dictionary's
  // completion hexc not at all.
  TokenChain chain({{1, u"hexa"}});
  const struct {
    const char* what;
    std::vector<std::u16string> first;
    std::vector<std::u16string> expected;
  } cases[] = {
      {"navigation words alone", {}, {u"hexa"}},
      {"after the session's entry", {u"hex."}, {u"hex.", u"hexa"}},
  };
  for (const auto& c : cases) {
    clearOutput();
    for (const std::u16string& text : c.first)
      output_.push_back(new SuggestionEntry(1, text.data(), text.size(), 0));
    CandidateRequest request;
    request.wantedCount = 5;
    request.candidates = &output_;
    BuildContext context;
    context.current = chain.last();
    context.request = &request;
    SuggestionBuilders builders;
    ASSERT_EQ(builders.buildNaviWordCandidates(core_, context), kResultSuccess) << c.what;
    ASSERT_EQ(CoreSuggestionGeneration(core_).generateSuggestions(nullptr, nullptr, chain.last(),
                                                                  66, &request, 0, 0),
              kResultSuccess)
        << c.what;
    std::vector<std::u16string> shown;
    for (const SuggestionEntry* entry : output_)
      shown.emplace_back(entry->text.data(), entry->text.length());
    EXPECT_EQ(shown, c.expected) << c.what;
  }
  core_.navigation().attachNaviWordDatabase(nullptr);
}

}  // namespace

namespace {

// A language dictionary of the project's writer in which "l'" joins the word after it, with the
// word and pair caches of the project's context writers predicting the words that follow, and
// the engine's own builders.
class JoiningWordPhraseTest : public testing::Test {
 protected:
  JoiningWordPhraseTest() {
    dictionarytest::Source source{dictionarytest::header(candidatetest::kEnglish, u"engUS"),
                                  {{u"amour", 0x02}, {u"go", 0x02}, {u"l'", 0x12}},
                                  {},
                                  u"aeiouh",  // a word after "l'" begins with one of them
                                  {}};
    // A word cache keeps its special records at the front of the entries: the dictionary needs
    // that many words beside the three of the test.
    for (uint32_t i = 0; i < kSpecialRecordCount; ++i) {
      const std::string word = "zz" + std::to_string(1000 + i);
      source.words.push_back({std::u16string(word.begin(), word.end()), 0x02});
    }
    const dictionarytest::Bytes image = dictionarytest::buildImage(source).bytes;
    // The cache writers open a copy: the engine holds its dictionary file locked.
    dictionaryPath_ = files_.write(image, "writer.vqd");
    EngineResult opened = 0;
    dictionary_ = files_.open(files_.write(image), &opened);
    EXPECT_EQ(opened, kResultSuccess);
  }
  ~JoiningWordPhraseTest() override {
    for (SuggestionEntry* entry : output_) delete entry;
    if (core_ != nullptr) core_->setCandidateBuilders(nullptr);
    core_.reset();
    manager_.reset();
    ContextCacheRegistry::instance().reset();
  }
  WordId id(const char16_t* text) {
    WordId found = 0;
    EXPECT_EQ(dictionary_->lookupWord(text, std::char_traits<char16_t>::length(text), &found),
              kResultSuccess);
    return found;
  }
  using Triple = std::tuple<const char16_t*, const char16_t*, const char16_t*>;
  // A core over the dictionary, its word cache, a pair cache of the given pairs and, when triples
  // are given, the three-word cache of their key trie.
  void start(const std::vector<std::pair<const char16_t*, const char16_t*>>& pairs,
             const std::vector<Triple>& triples = {}) {
    if (core_ != nullptr) core_->setCandidateBuilders(nullptr);
    core_.reset();
    manager_.reset();
    ContextCacheRegistry::instance().reset();
    manager_.reset(DictionaryManager::create(nullptr));
    ASSERT_EQ(manager_->addDictionary(dictionary_.get()), kResultSuccess);
    const std::string dir = files_.dir().path();
    std::string error;
    std::vector<contextfile::CountRow> rows;
    for (const char16_t* word : {u"amour", u"go", u"l'"}) {
      const std::u16string text(word);
      rows.push_back({wordIdIndex(id(word)), std::string(text.begin(), text.end()), 10});
    }
    ASSERT_TRUE(
        contextfile::makeDefaultContextFile(dictionaryPath_, rows, dir + "/engUS_0.vqc", error))
        << error;
    contextfile::NgramCounts counts;
    for (const auto& [first, next] : pairs) counts.pairs[{id(first), id(next)}] = 5;
    // The writer makes no empty three-word trie; without triples the test loads only the pairs.
    counts.triples[{id(u"amour"), id(u"amour"), id(u"amour")}] = 5;
    for (const auto& [first, second, third] : triples)
      counts.triples[{id(first), id(second), id(third)}] = 5;
    ASSERT_TRUE(contextfile::makeNgramFilesFromCounts(dictionaryPath_, counts, dir + "/engUS_1.vqc",
                                                      dir + "/engUS_2.vqc", dir + "/pairs.tsv",
                                                      dir + "/triples.tsv", error))
        << error;
    std::vector<const char*> loaded = {"/engUS_0.vqc", "/engUS_1.vqc"};
    if (!triples.empty()) loaded.push_back("/engUS_2.vqc");
    for (const char* name : loaded) {
      const uint8_t* first = nullptr;
      const uint8_t* third = nullptr;
      uint16_t second = 0;
      uint8_t status = 0;
      ASSERT_EQ(manager_->loadContextCache((dir + name).c_str(), dictionary_.get(), &first, &second,
                                           &third, &status, 1, 0),
                kResultSuccess)
          << name;
    }
    core_ = std::make_unique<PredictionCore>();
    core_->setCandidateBuilders(&builders_);
    ASSERT_EQ(core_->attachDictionaryManager(manager_.get()), kResultSuccess);
    ASSERT_EQ(core_->attachUserDictionary(user_.get()), kResultSuccess);
    DictionaryBase* languages[] = {dictionary_.get()};
    ASSERT_EQ(core_->setLanguageModules(languages, &language_, 1), kResultSuccess);
    ASSERT_EQ(core_->setLanguageList(&language_, 1, 0), kResultSuccess);
    ASSERT_EQ(core_->createCandidateTables(), kResultSuccess);
  }
  // The one phrase predicted after the committed "go".
  std::u16string phraseAfterGo() {
    for (SuggestionEntry* entry : output_) delete entry;
    output_.clear();
    TokenChain chain({{1, u"go"}});
    chain.node(0)->token()->setWordId(id(u"go"));
    CandidateRequest request;
    request.phraseWordCount = 3;
    request.secondHeadWord = 1;
    EXPECT_EQ(CoreSuggestionGeneration(*core_).predictWordListPhrases(
                  nullptr, chain.node(0), nullptr, u"go", id(u"go"), 0, &output_, request),
              kResultSuccess);
    EXPECT_EQ(output_.size(), 1u);
    if (output_.empty()) return u"";
    EXPECT_EQ(output_[0]->kind, 3);
    return std::u16string(output_[0]->text.data(), output_[0]->text.length());
  }

  uint8_t language_ = candidatetest::kEnglish;
  dictionarytest::DictionaryFiles files_;
  usertest::UserFiles userFiles_;
  std::unique_ptr<UserDictionary> user_ = userFiles_.open();
  std::string dictionaryPath_;
  std::unique_ptr<CompressedDictionary> dictionary_;
  std::unique_ptr<DictionaryManager> manager_;
  SuggestionBuilders builders_;
  std::unique_ptr<PredictionCore> core_;
  SuggestionEntryList output_;
};

// A word the pair cache predicts after the previous one is a context prediction of the typed text
// when the text begins it.
TEST_F(JoiningWordPhraseTest, TheTypedTextsContextPredictionsComeFromThePairCache) {
  ASSERT_NO_FATAL_FAILURE(start({{u"go", u"amour"}}));
  TokenChain chain({{1, u"go"}, {1, u"am"}});
  chain.node(0)->token()->setWordId(id(u"go"));
  SuggestionPassArgs args;
  args.previous = chain.node(0);
  args.current = chain.node(1);
  args.resultLimit = 5;
  args.candidates = core_->workingCandidates();
  args.capacity = 5;
  args.skipCache = 1;
  uint16_t count = 0;
  ASSERT_EQ(CoreSuggestionPass(*core_).runSuggestionPass(args, &count), kResultSuccess);
  ASSERT_GE(count, 1u);
  EXPECT_EQ(core_->workingCandidates()[0]->word.wordId, id(u"amour"));
  EXPECT_EQ(core_->workingCandidates()[0]->word.valueB, 1) << "from the context predictions";
}

// The three-word contexts the data set ships in its cache's key trie follow their pair, as those
// the user's learning puts in the follower lists do.
TEST_F(JoiningWordPhraseTest, TheShippedThreeWordContextsFollowTheirPair) {
  ASSERT_NO_FATAL_FAILURE(start({{u"go", u"amour"}}, {{u"go", u"amour", u"l'"}}));
  std::vector<NextWordPrediction> table(8);
  uint16_t count = 0;
  ASSERT_EQ(coreNgramScoring(*core_).applyNgramBoosts(1, id(u"go"), id(u"amour"), 8, &count,
                                                      nullptr, 1, table.data(), 0),
            kResultSuccess);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(table[0].wordId, id(u"l'"));
  count = 0;
  ASSERT_EQ(coreNgramScoring(*core_).applyNgramBoosts(1, id(u"amour"), id(u"go"), 8, &count,
                                                      nullptr, 1, table.data(), 0),
            kResultSuccess);
  EXPECT_EQ(count, 0) << "a pair the trie does not hold";
}

// The user's learning fills a first word's follower list with three-word contexts of other second
// words; the trie's contexts of a pair still follow it, whatever the first word holds.
TEST_F(JoiningWordPhraseTest, AFirstWordsLearnedContextsLeaveThePairsShippedOnes) {
  ASSERT_NO_FATAL_FAILURE(start({{u"go", u"amour"}}, {{u"go", u"zz1282", u"amour"}}));
  const WordId go = id(u"go");
  for (uint32_t i = 0; i < kSpecialRecordCount - 1; ++i) {
    const std::string word = "zz" + std::to_string(1000 + i);
    const WordId second = id(std::u16string(word.begin(), word.end()).c_str());
    for (const char16_t* third : {u"amour", u"l'"}) {
      ASSERT_EQ(manager_->updateTripleCount(go, second, id(third), 1, kContextKindTriples, 2, 0),
                kResultSuccess);
    }
  }
  std::vector<NextWordPrediction> table(8);
  uint16_t count = 0;
  ASSERT_EQ(coreNgramScoring(*core_).applyNgramBoosts(1, go, id(u"zz1282"), 8, &count, nullptr, 1,
                                                      table.data(), 0),
            kResultSuccess);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(table[0].wordId, id(u"amour"));
}

// A predicted word that joins the next one ends the phrase unless a word was found to follow it;
// then the two stand as one word of the phrase.
TEST_F(JoiningWordPhraseTest, AJoiningWordEndsThePhraseUnlessItsNextWordIsFound) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char16_t*, const char16_t*>> pairs;
    std::u16string phrase;
  };
  const Case cases[] = {
      {"a plain word goes on", {{u"go", u"amour"}}, u"go amour"},
      {"l' alone ends the phrase", {{u"go", u"l'"}}, u"go"},
      {"l' with its next word", {{u"go", u"l'"}, {u"l'", u"amour"}}, u"go l'amour"},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(start(c.pairs)) << c.name;
    EXPECT_EQ(phraseAfterGo(), c.phrase) << c.name;
  }
}

}  // namespace
