// The user data upgrade of a large English dictionary: 100,000 entries replaced by a newer
// dictionary of the same id (every 50th word dropped, as many added, so nearly every id moves),
// 5,000 user words (moved, split at an elided prefix, kept), word counts for every entry, pairs
// and three-word contexts in two application contexts, and a second dictionary whose pairs follow
// words of the first. Measured: the whole upgrade, the word id remapping (mapOldEntries and the
// user word migration), the count transfer of each slot and the renumbering of the other
// dictionary's followers. Each iteration starts from a fresh copy of the data made once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "locale/LocaleFileWriter.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomstrings.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kEntries = 100000;
constexpr uint32_t kOtherEntries = 20000;
constexpr uint32_t kUserWords = 5000;
constexpr uint8_t kEnglish = 2;
constexpr uint8_t kOther = 9;

// Four base-26 letters after the lead letter: texts sort as their numbers do.
std::u16string spelled(char16_t lead, uint32_t n) {
  // Digits are filled from the right, so 27 with the lead 'a' gives "aaabb". Four letters hold
  // 456,976 numbers; a larger one would wrap round and repeat a text, so the numbers used here
  // must stay below that.
  std::u16string text(5, lead);
  for (int i = 4; i >= 1; --i, n /= 26) text[i] = static_cast<char16_t>(u'a' + n % 26);
  return text;
}
// Each UTF-16 unit is cut to one char, which keeps the text only for ASCII, as the letters and the
// apostrophe used here are.
std::string narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

// The remainders 0 and 25 keep the two groups apart: 2,000 of the 100,000 words are dropped and
// 2,000 other positions get an added word. In sorted order the words 1 to 25 of a block of fifty
// come one place earlier than before, and the added word puts 26 to 49 back in their old place.
bool dropped(uint32_t i) { return i % 50 == 0; }
bool added(uint32_t i) { return i % 50 == 25; }

// The three dictionaries share this header and differ in id and words. The old and the new English
// one are given the same id, by which the benchmarks find both.
void writeDictionary(const std::string& path, uint8_t id,
                     const std::vector<std::u16string>& words) {
  dictionaryfile::DictionaryHeader header{.formatVersion = 3,
                                          .dataVersion = 0x00070009,
                                          .dictionaryId = id,
                                          .displayName = u"Bench words",
                                          .languageCode = u"engUS"};
  dictionaryfile::DictionaryWriter writer(header, {});
  for (const std::u16string& word : words) writer.addWord(word, 0);
  std::vector<uint8_t> image;
  std::string error;
  if (!writer.finish(&image) || !dictionaryfile::writeDictionaryFile(path, image, 0, &error)) {
    // The benchmarks all rest on these files, so a failure ends the process instead of letting
    // them measure incomplete data.
    std::abort();
  }
}

// Writes the three context files of one dictionary: "_0" with word counts, "_1" and "_2" empty. A
// row's entry index is the word's position plus one, so the words must come in the dictionary's
// order. Counts run from 1 to the modulus and start again: with 30, position 29 gets 30 and
// position 30 gets 1, so no word has a count of zero.
void writeContexts(const std::string& folder, const std::string& name,
                   const std::string& dictionary, const std::vector<std::u16string>& words,
                   uint32_t modulus) {
  std::vector<contextfile::CountRow> rows;
  for (uint32_t i = 0; i < words.size(); ++i) {
    rows.push_back({i + 1, narrow(words[i]), i % modulus + 1});
  }
  std::string error;
  if (!contextfile::makeDefaultContextFile(dictionary, rows, folder + "/" + name + "_0.vqc",
                                           error) ||
      !contextfile::makeEmptyNgramFiles(dictionary, folder + "/" + name + "_1.vqc",
                                        folder + "/" + name + "_2.vqc", error)) {
    std::abort();
  }
}

// The managers of one data folder and of its working sets.
struct World {
  // The system temporary folder must be set before this runs, because the staging and backup sets
  // are created there. The live set comes first, as links takes its address and dictionary() and
  // user() rely on its dictionaries being open.
  explicit World(const std::string& folder) {
    sets.setDataFolder(folder.c_str(), 1, 1);
    sets.openUserDictionary();
    sets.openAllDictionaries();
    contexts.open(folder.c_str(), 1, 1);
    links.open(nullptr, &sets, folder.c_str(), 1, 1);
    DataPackageInstaller::createStagingSet(&stagingSets, &stagingContexts, &stagingLinks,
                                           &stagingDictionaries, &stagingRecord, stagingFolder);
    DataPackageInstaller::createBackupSet(&backupSets, &backupContexts, &backupLinks, &backupRecord,
                                          backupFolder);
  }
  // The create functions hand the working sets over as raw pointers, so they are freed here. The
  // links go before the contexts and the dictionary set, the same order in which the live members
  // are destroyed.
  ~World() {
    delete stagingLinks;
    delete stagingContexts;
    delete stagingSets;
    delete stagingDictionaries;
    delete stagingRecord;
    delete backupLinks;
    delete backupContexts;
    delete backupSets;
    delete backupRecord;
  }
  // Moves the prepared staged files into the staging set, as unpacking a package would.
  void stage(const std::string& prepared) {
    // fs::copy_file fails when the target exists, so a World can be staged once.
    for (const char* sub : {"Dictionaries", "Context"}) {
      for (const auto& entry : fs::directory_iterator(prepared + "/" + sub)) {
        fs::copy_file(entry.path(), fs::path(stagingFolder) / sub / entry.path().filename());
      }
    }
    fs::copy_file(prepared + "/engUS.abn", fs::path(stagingFolder) / "engUS.abn");
    // The staging set was created before these files arrived, so it has to scan its folder again;
    // until then dictionary() could not find the new English dictionary in it. The context set is
    // registered by name for the same reason.
    stagingSets->scanDictionaries();
    ContextFileSet* set = nullptr;
    stagingContexts->findOrAddSet("engUS", &set);
  }
  // An InstallSet borrows its pointers from this World and must not outlive it. The live one has
  // no install record, and the backup one has no dictionary manager.
  InstallSet live() { return {&sets, &contexts, &links, dictionaries.get(), nullptr}; }
  InstallSet staging() {
    return {stagingSets, stagingContexts, stagingLinks, stagingDictionaries, stagingRecord};
  }
  InstallSet backup() { return {backupSets, backupContexts, backupLinks, nullptr, backupRecord}; }
  // The id must exist in the given set, since the record is used without a test. The result is
  // borrowed and ends with the set that holds it.
  CompressedDictionary* dictionary(DictionarySetManager* s, uint8_t id) {
    DictionaryInfo* record = nullptr;
    s->findDictionaryById(id, &record, 1, 0);
    return static_cast<CompressedDictionary*>(record->dictionary.get());
  }
  UserDictionary* user() {
    DictionaryInfo* record = nullptr;
    sets.getUserDictionaryInfo(&record);
    return static_cast<UserDictionary*>(record->dictionary.get());
  }

  // The live members are destroyed after the destructor's body, in reverse order, so the
  // dictionary manager goes before the sets that own the dictionaries it was given.
  DictionarySetManager sets;
  ContextFileManager contexts;
  LinkFileManager links;
  std::unique_ptr<DictionaryManager> dictionaries{DictionaryManager::create(nullptr)};
  DictionarySetManager* stagingSets = nullptr;
  ContextFileManager* stagingContexts = nullptr;
  LinkFileManager* stagingLinks = nullptr;
  DictionaryManager* stagingDictionaries = nullptr;
  InstallDataRecord* stagingRecord = nullptr;
  DictionarySetManager* backupSets = nullptr;
  ContextFileManager* backupContexts = nullptr;
  LinkFileManager* backupLinks = nullptr;
  InstallDataRecord* backupRecord = nullptr;
  // The create functions write the chosen folders into these buffers, and stage() reads its
  // targets from there.
  char stagingFolder[4096] = {};
  char backupFolder[4096] = {};
};

// The prepared data, made once: <root>/live (the data folder) and <root>/staged.
class Data {
 public:
  Data() {
    char pattern[] = "/tmp/upgrade_bench.XXXXXX";
    root_ = mkdtemp(pattern);
    context_.swapFlag = 1;
    context_.newline.text[0] = '\n';
    ZOMSystem_Attach(&context_);
    unicode_ = std::make_unique<zomtest::LoadedUnicodeData>();
    // Preparing opens dictionaries and managers, so it has to wait until the context is attached
    // and the Unicode tables are loaded.
    prepare();
  }
  ~Data() {
    unicode_.reset();
    ZOMSystem_Detach();
    fs::remove_all(root_);
  }
  // A fresh copy of the live data; the system temporary folder (where the working sets go) is
  // beside it.
  std::string freshCopy() {
    const std::string work = root_ + "/work";
    // The World of the last iteration must be destroyed before this, as its live and working
    // folders both lie under "work".
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(root_ + "/live", work + "/data", fs::copy_options::recursive);
    // The path goes into the attached context, so a World made after this call puts its staging
    // and backup sets beside the copy.
    ZOMStrings_Copy8(context_.tempDirectory, sizeof context_.tempDirectory, work.c_str());
    return work + "/data";
  }
  std::string staged() const { return root_ + "/staged"; }

 private:
  void prepare() {
    const std::string live = root_ + "/live";
    const std::string staged = root_ + "/staged";
    for (const std::string& folder : {live + "/Dictionaries", live + "/Context",
                                      staged + "/Dictionaries", staged + "/Context"}) {
      fs::create_directories(folder);
    }
    std::vector<std::u16string> oldWords, newWords, otherWords;
    for (uint32_t i = 0; i < kEntries; ++i) {
      oldWords.push_back(spelled(u'a', i));
      if (!dropped(i)) newWords.push_back(spelled(u'a', i));
      // The added word is its neighbour with an "s", so it sorts straight after it: position 25
      // gives "aaaaz" and then "aaaazs".
      if (added(i)) newWords.push_back(spelled(u'a', i) + u"s");
    }
    // This is the prefix of the user words that learn() writes as "l'" and a dictionary word. The
    // old dictionary lacks it, so they can be split only against the new one.
    newWords.push_back(u"l'");
    for (uint32_t i = 0; i < kOtherEntries; ++i) otherWords.push_back(spelled(u'c', i));
    writeDictionary(live + "/Dictionaries/engUS.vqd", kEnglish, oldWords);
    writeDictionary(live + "/Dictionaries/engUK.vqd", kOther, otherWords);
    writeDictionary(staged + "/Dictionaries/engUS.vqd", kEnglish, newWords);
    // The moduli differ so that old and new counts can be told apart: word 29 has the count 30 in
    // the live file and, still at position 29, the count 10 in the staged one.
    writeContexts(live + "/Context", "engUS", live + "/Dictionaries/engUS.vqd", oldWords, 30);
    writeContexts(live + "/Context", "engUK", live + "/Dictionaries/engUK.vqd", otherWords, 10);
    // Sorted as the dictionary sorts them, so the rows' entry indexes are right.
    std::sort(newWords.begin(), newWords.end());
    writeContexts(staged + "/Context", "engUS", staged + "/Dictionaries/engUS.vqd", newWords, 20);
    localefile::LocaleFileModel locale;
    locale.language = u"eng";
    locale.region = u"US";
    locale.strings = {u"l"};
    const auto bytes = localefile::writeLocaleFile(locale);
    std::FILE* file = std::fopen((staged + "/engUS.abn").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    // The file has to be closed here, so that its bytes are on disk when stage() copies it.
    std::fclose(file);
    // Learning comes last because it opens the live dictionaries and context files written above
    // and adds to them.
    learn(live);
  }

  // User words and the pairs and triples of the live data.
  void learn(const std::string& live) {
    // No "work" folder exists yet, so the working sets that World creates go directly under the
    // root.
    ZOMStrings_Copy8(context_.tempDirectory, sizeof context_.tempDirectory, root_.c_str());
    World world(live);
    UserDictionary* user = world.user();
    std::vector<WordId> userIds;
    // The loop counts the words accepted, not the tries, so a refused text is made up for by a
    // later one. The first texts are "aaaazs" and "aaacxs", then "l'aaaac" and "uaaad". A split
    // word's number leaves 2 when divided by 5, so its second part is not among the dropped words.
    for (uint32_t i = 0; userIds.size() < kUserWords; ++i) {
      // Two in five move into the new dictionary, one in five splits, the rest stay.
      std::u16string text = i % 5 < 2   ? spelled(u'a', i * 50 + 25) + u"s"
                            : i % 5 < 3 ? u"l'" + spelled(u'a', i)
                                        : spelled(u'u', i);
      WordId id = 0;
      if (user->addWordText(text.c_str(), &id, 1) == kResultSuccess) userIds.push_back(id);
    }
    world.sets.saveUserDictionary();
    DictionaryManager& m = *world.dictionaries;
    ContextFileSet* set = nullptr;
    for (const char* name : {"engUS", "engUK"}) {
      world.contexts.findOrAddSet(name, &set);
      // The fifth letter tells the two names apart: 'S' in "engUS" selects the English id, 'K' in
      // "engUK" the other.
      DictionaryBase* dictionary =
          world.dictionary(&world.sets, name[4] == 'S' ? kEnglish : kOther);
      for (const NarrowString& path : set->paths) {
        const uint8_t* first = nullptr;
        const uint8_t* third = nullptr;
        uint16_t second = 0;
        uint8_t status = 0;
        m.openContextFile(path.cStr(), dictionary, &first, &second, &third, &status);
      }
    }
    world.contexts.userSet(&set);
    // The kinds count from 1 and the paths from 0, so kind 1 takes the first file of the user set.
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      m.addUserContextCache(kind, set->paths[kind - 1].cStr(), user);
    }
    // Entry numbers start at 1, so position 0 is entry 1. The remainder keeps the number within
    // the dictionary; the loops below reach position 99,990 at most and do not wrap.
    const auto word = [](uint32_t i) { return makeWordId(i % kEntries + 1, kEnglish); };
    // A step of 20 gives 5,000 first words, which with ten followers in two contexts make 100,000
    // pair updates. The inner test passes at multiples of 100, so 1,000 first words get five
    // triples per context, 10,000 in all. Those first words are among the dropped ones, so
    // changing either step also changes which counts lose a word in the upgrade.
    for (uint32_t i = 0; i < kEntries; i += 20) {
      for (uint32_t context = 1; context <= 2; ++context) {
        for (uint32_t f = 1; f <= 10; ++f)
          m.updatePairCount(word(i), word(i + f), context, 2, 3, 1);
        if (i % 50 == 0) {
          for (uint32_t f = 1; f <= 5; ++f) {
            m.updateTripleCount(word(i), word(i + f), word(i + 2 * f), context, 3, 2, 1);
          }
        }
      }
    }
    // These pairs join a word of the other dictionary to English words, so they refer to ids that
    // the upgrade may change. Position 10, for example, is entry 11 and is paired with the English
    // entries 52 to 56.
    for (uint32_t i = 0; i < kOtherEntries; i += 10) {
      for (uint32_t f = 1; f <= 5; ++f) {
        m.updatePairCount(makeWordId(i + 1, kOther), word(i * 5 + f), 1, 2, 4, 1);
      }
    }
    for (size_t i = 0; i < userIds.size(); ++i) {
      m.learnWord(userIds[i], 3, 1);
      if (i % 5 == 0) {
        for (uint32_t f = 1; f <= 3; ++f) m.updatePairCount(userIds[i], word(i + f), 1, 2, 2, 1);
      }
    }
    // The counts are saved before the dictionaries are cleared, because freshCopy() copies files
    // and would miss whatever was still in memory.
    m.forceSaveCaches();
    m.clearDictionaries();
  }

  std::string root_;
  ZOMSystemContext context_{};
  std::unique_ptr<zomtest::LoadedUnicodeData> unicode_;
};

Data& data() {
  static Data instance;
  return instance;
}

void BM_UpgradeUserData(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // freshCopy() runs before the World is built, so the temporary folder is already set. The
    // pointer lets the World be destroyed below while the timer is paused.
    auto world = std::make_unique<World>(data().freshCopy());
    world->stage(data().staged());
    DataPackageInstaller installer;
    state.ResumeTiming();
    if (installer.upgradeUserData(world->live(), world->staging(), world->backup(), 1, 0, 1,
                                  nullptr) != kResultSuccess) {
      state.SkipWithError("upgrade failed");
      break;
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
// The count is fixed because the library would otherwise choose it from the measured time, and the
// long unmeasured preparation would be repeated as often.
BENCHMARK(BM_UpgradeUserData)->Unit(benchmark::kMillisecond)->Iterations(2);

// Remapping alone, or the transfer of one slot (the renumbering argument: only the other
// dictionary's followers, with the old dictionary's counts left out).
void BM_UpgradePiece(benchmark::State& state) {
  const int piece = static_cast<int>(state.range(0));
  const auto slot = static_cast<uint16_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<World>(data().freshCopy());
    world->stage(data().staged());
    DataPackageInstaller installer;
    CompressedDictionary* oldDictionary = world->dictionary(&world->sets, kEnglish);
    CompressedDictionary* newDictionary = world->dictionary(world->stagingSets, kEnglish);
    std::vector<DictionaryInfo*> records;
    world->sets.listDictionaries(&records);
    for (DictionaryInfo* record : records) {
      ContextFileSet* set = nullptr;
      world->contexts.findOrAddSet(record->name.cStr(), &set);
    }
    std::vector<DictionaryBase*> others;
    DataPackageInstaller::collectOtherDictionaries(records, &others, kEnglish);
    uint8_t changed = 0;
    // For piece 0 the remapping itself is timed. The other pieces need it as preparation, as the
    // transfer uses the same installer and the changed flag, so their timer stays paused.
    if (piece == 0) state.ResumeTiming();
    EngineResult result = installer.remapDictionaryWords(
        oldDictionary, newDictionary, world->user(), others, world->stagingRecord->localesFolder(),
        &world->sets, 0, &changed);
    if (piece != 0 && result == kResultSuccess) {
      DictionaryInfo* installed = nullptr;
      world->stagingSets->findDictionaryById(kEnglish, &installed, 1, 0);
      // The mark is set on the staged record before that record is passed on to open the caches
      // for the merge.
      installed->upgradeMark = kUpgradeMarkBothPresent;
      result = DataPackageInstaller::openContextCachesForMerge(
          records, world->user(), &world->contexts, world->dictionaries.get(), installed,
          world->user(), world->stagingContexts, world->stagingDictionaries, slot);
      state.ResumeTiming();
      if (result == kResultSuccess) {
        // Piece 1 passes the old dictionary and no others, piece 2 no old dictionary and the
        // others, so one call measures either half of the work.
        result = installer.transferLearnedCounts(
            newDictionary, piece == 1 ? oldDictionary : nullptr, world->stagingDictionaries,
            world->dictionaries.get(), piece == 1 ? std::vector<DictionaryBase*>{} : others, 1,
            slot, changed);
      }
    }
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
    if (result != kResultSuccess) {
      state.SkipWithError(("piece failed: " + std::to_string(result)).c_str());
      break;
    }
  }
}
BENCHMARK(BM_UpgradePiece)
    ->ArgNames({"piece", "slot"})
    ->Args({0, 0})  // remapping
    ->Args({1, 1})  // transfer of word counts
    ->Args({1, 2})  // pairs
    ->Args({1, 3})  // three-word contexts
    ->Args({2, 2})  // renumbering the other dictionary's pairs
    ->Args({2, 3})  // and three-word contexts
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
