// The Japanese converter's life cycle: set-up by language and input type, loading and unloading
// the RJ and KN data sets, and the usage counts of long phrases.
#include <cstring>
#include <initializer_list>

#include "EngineAllocation.h"
#include "EngineStatus.h"
#include "JapaneseConverter.h"
#include "engine/base/FileOrderBytes.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/install/DictionarySetManager.h"

namespace {

// The extra section belongs to no trie, so no key count can limit its entries; readSections uses
// this limit instead.
constexpr uint32_t kMaxExtraEntries = 0xFFFF;
// incrementPhraseCount stops here, so a count can neither wrap round to 0 nor be raised to
// 0xFFFFFFFF.
constexpr uint32_t kLargestSavedCount = 0xFFFFFFFE;

// These three modes share the RJ and KN sets, so a loaded converter can move between them without
// reading a file. They differ at close(), which saves the counts in kJapaneseKana mode alone.
bool isJapaneseMode(uint32_t mode) {
  return mode == kInputTypeJapaneseKana || mode == kInputTypeJapanese ||
         mode == kInputTypeJapaneseService;
}

}  // namespace

// The number, numeral and date tables are built from text in the code and need no data folder, so
// digit conversion works before any setUp().
JapaneseConverter::JapaneseConverter() {
  buildNumberWordTable();
  buildNumeralTable();
  buildDateWordTable();
}

// Drops the usage counts without saving them. Where changed counts matter, close() has to come
// first, while usageCounts_ and the KN tables still exist.
void JapaneseConverter::release() {
  unloadTables();
  freeArrays();
  clearNumberTables();
  loadedTableCount_ = 0;
  passThrough_ = 0;
  loaded_ = 0;
}

bool JapaneseConverter::copyFolder(const NarrowString& folder) {
  return phrasefile::copyFolder(folder, dataFolder_);
}

// Has to run after copyFolder() and before loadData(), whose loaders read these members. With a
// folder "/data" the RJ table file is /data/Dictionaries/jpnjp_RJ.iv. The two base paths have no
// extension because loadKeyTries is given the base and the number of tries.
void JapaneseConverter::buildDataPaths() {
  phrasefile::joinPath(rjTablePath_, {dataFolder_, "/", "Dictionaries", "/", "jpnjp", "_RJ.iv"});
  phrasefile::joinPath(rjBasePath_, {dataFolder_, "/", "Dictionaries", "/", "jpnjp", "_RJ"});
  phrasefile::joinPath(knTablePath_, {dataFolder_, "/", "Dictionaries", "/", "jpnjp", "_KN.iv"});
  phrasefile::joinPath(knBasePath_, {dataFolder_, "/", "Dictionaries", "/", "jpnjp", "_KN"});
  phrasefile::joinPath(knCostPath_, {dataFolder_, "/", "Dictionaries", "/", "jpnjp", "_KN.cost"});
}

// The four numbers depend on each other: there is one trie fewer than phrase tables, as the last
// table is the extra one, and the sections are the phrase tables plus the count tables. Version 1
// has 5 + 2 = 7 sections and 4 tries; other versions have 6 + 3 = 9 and 5. A new layout has to
// keep both relations, since readTableFile and the save range index by them.
void JapaneseConverter::configureTableSet(uint16_t dataVersion) {
  if (dataVersion == 1) {
    tableCount_ = 5;
    sectionCount_ = 7;
    countTableCount_ = 2;
    trieCount_ = 4;
  } else {
    tableCount_ = 6;
    sectionCount_ = 9;
    countTableCount_ = 3;
    trieCount_ = 5;
  }
}

EngineResult JapaneseConverter::setUp(uint32_t mode, const NarrowString& dataFolder,
                                      uint8_t languageId) {
  if (!copyFolder(dataFolder)) return kResultFalse;
  // The folder is not compared, so a new folder with the same language and mode keeps the loaded
  // set; reloadFromFolder() is the call that changes data. After a failed load loaded_ is 0, so
  // the same call tries again.
  if (languageId == languageId_ && mode == inputMode_ && loaded_ == 1) return kResultSuccess;
  languageId_ = languageId;
  return loadLanguage(mode, languageId);
}

// Binds the language dictionary of id 67 from the set manager: the lookup's failure is returned,
// a lookup without a record leaves the binding as it was.
EngineResult JapaneseConverter::bindDictionary() {
  // The pointer taken below is not owned: the set manager's record keeps the dictionary, and the
  // converter never deletes it. The record therefore has to live as long as the binding is used.
  // Both callers turn kResultNotFound into success.
  DictionaryInfo* info = nullptr;
  const EngineResult result =
      dictionarySetManager_->findDictionaryById(kLanguageJapanese, &info, 0, 0);
  if (result != kResultSuccess) return result;
  if (info == nullptr) return kResultNotFound;
  dictionary_ = info->dictionary.get();
  return kResultSuccess;
}

EngineResult JapaneseConverter::loadLanguage(uint32_t mode, uint8_t languageId) {
  // A change between two Japanese modes needs the same tables, so just the mode is stored.
  if (loaded_ == 1 && isJapaneseMode(mode) && isJapaneseMode(inputMode_)) {
    inputMode_ = mode;
    return kResultSuccess;
  }
  // Must come before inputMode_ changes: close() decides by the old mode whether the usage counts
  // are to be saved.
  if (loaded_ == 1) close();
  loaded_ = 0;
  inputMode_ = mode;
  if (mode == 1) {
    dictionary_ = nullptr;
    return kResultSuccess;
  }
  // Another language is no error: the converter falls back to mode 1, which loads nothing and
  // holds no dictionary.
  if (languageId != kLanguageJapanese) {
    inputMode_ = 1;
    dictionary_ = nullptr;
    return kResultSuccess;
  }
  buildDataPaths();
  // Without a manager or a dictionary record the call succeeds with loaded_ still 0. Once
  // attachDictionarySet() has bound a dictionary, a repeated setUp() passes its shortcut and loads
  // the data.
  if (dictionarySetManager_ == nullptr) return kResultSuccess;
  const EngineResult bound = bindDictionary();
  if (bound == kResultNotFound) return kResultSuccess;
  if (bound != kResultSuccess) return bound;
  return loadData();
}

// Stores the manager and binds its dictionary, but loads no tables; that is left to setUp() or
// reloadFromFolder().
EngineResult JapaneseConverter::attachDictionarySet(DictionarySetManager** manager,
                                                    uint8_t languageId) {
  if (manager == nullptr || *manager == nullptr || languageId != kLanguageJapanese) {
    return kResultNotServed;
  }
  dictionarySetManager_ = *manager;
  const EngineResult bound = bindDictionary();
  return bound == kResultNotFound ? kResultSuccess : bound;
}

// Asks the dictionary itself for its id, so a binding that is null, cannot answer or belongs to
// another language counts as not served.
bool JapaneseConverter::servesBoundDictionary() const {
  uint8_t id = 0;
  return dictionary_ != nullptr && dictionary_->getDictionaryId(&id) == kResultSuccess &&
         id == kLanguageJapanese;
}

// Loads with the dictionary already bound and does not consult the set manager. close() runs while
// knTablePath_ still names the old file, so the old counts are written there; buildDataPaths()
// moves the paths to the new folder afterwards. When kResultNotServed is returned, the old set is
// already unloaded.
EngineResult JapaneseConverter::reloadFromFolder(uint32_t mode, const NarrowString& dataFolder) {
  if (!copyFolder(dataFolder)) return kResultFalse;
  if (loaded_ == 1) {
    close();
    unloadData();
  }
  if (!servesBoundDictionary()) return kResultNotServed;
  inputMode_ = mode;
  buildDataPaths();
  const EngineResult result = loadData();
  if (result == kResultSuccess) loaded_ = 1;
  return result;
}

EngineResult JapaneseConverter::dictionaryLanguage(uint8_t* out) const {
  if (out == nullptr) return kResultMissingObject;
  *out = 0;
  if (dictionary_ == nullptr) return kResultMissingObject;
  dictionary_->getDictionaryId(out);
  return kResultSuccess;
}

// Loads in a fixed order: the layout by version, then the tries, then the tables. The tables come
// last because readSections checks their entry counts against the keys of the loaded tries.
EngineResult JapaneseConverter::loadData() {
  uint32_t version = 2;
  if (dictionary_ == nullptr || dictionary_->getDataVersion(&version) != kResultSuccess) {
    // Set again because the failed call may have written to version; an unknown version is read
    // with the larger layout.
    version = 2;
  }
  configureTableSet(static_cast<uint16_t>(version & 0xFFFF));
  // trieCount_ may already describe the new layout here. unloadTables() goes by arrayTrieCount_,
  // the length the arrays were made with, so it still clears the old ones correctly.
  if (hasTables()) unloadTables();
  EngineResult result = loadTries();
  if (result != kResultSuccess) return result;
  result = loadTables();
  if (result != kResultSuccess) return result;
  loadedTableCount_ = tableCount_;
  loaded_ = 1;
  return kResultSuccess;
}

bool JapaneseConverter::createTries() {
  rjTries_ = new (kEngineAlloc) SuccinctTrie[trieCount_];
  if (rjTries_ == nullptr) return false;
  // Records the real array length apart from trieCount_, which is what the current version asks
  // for; loops and bounds checks over the arrays use this one.
  arrayTrieCount_ = trieCount_;
  return true;
}

EngineResult JapaneseConverter::loadTries() {
  // Existing arrays are reused when their size fits. Going from version 1 to a later one,
  // loadedTableCount_ is 5 and tableCount_ 6, so both sets are freed and the RJ tries are made
  // anew with 5 elements.
  if (rjTries_ == nullptr || loadedTableCount_ != tableCount_ || arrayTrieCount_ != trieCount_) {
    freeArrays();
    loadedTableCount_ = tableCount_;
    if (!createTries()) return kResultOutOfMemory;
  }
  if (!isJapaneseMode(inputMode_)) return kResultNotInitialised;
  if (knTries_ == nullptr) {
    knTries_ = new (kEngineAlloc) SuccinctTrie[arrayTrieCount_];
    if (knTries_ == nullptr) {
      // Leaving rjTries_ null makes the next load start from freeArrays() rather than reuse half a
      // pair.
      delete[] rjTries_;
      rjTries_ = nullptr;
      return kResultFalse;
    }
  }
  EngineResult result = phrasefile::loadKeyTries(rjBasePath_, arrayTrieCount_, rjTries_);
  if (result == kResultSuccess) {
    result = phrasefile::loadKeyTries(knBasePath_, arrayTrieCount_, knTries_);
  }
  if (result != kResultSuccess) unloadTables();
  return result;
}

// Reads the phrase sections of one table file into the RJ or KN tables.
EngineResult JapaneseConverter::readSections(const uint8_t* image, size_t size,
                                             const uint32_t* ends, size_t* position, bool kana) {
  JapanesePhraseTable* tables = kana ? knTables_ : rjTables_;
  JapanesePhraseTable& extra = kana ? knExtraTable_ : rjExtraTable_;
  SuccinctTrie* tries = kana ? knTries_ : rjTries_;
  // The last section goes to the extra table. The ones before it name their trie by a number from
  // 1, so their order in the file need not be that of the tries.
  for (uint16_t i = 0; i < tableCount_; ++i) {
    const bool last = i + 1 == tableCount_;
    // The place in the file is carried by *position, which target->read is also given, so each
    // section starts a fresh reader there.
    FileOrderReader reader(image, size);
    reader.seek(*position);
    uint16_t number = 0;
    uint32_t entryCount = 0;
    if (!reader.read16(&number) || !reader.read32(&entryCount)) return kResultBadData;
    *position = reader.position();
    // Keeps number - 1 inside the tries and tables, which have tableCount_ - 1 elements: in
    // version 1, numbers 1 to 4 are accepted. The extra section's number is not used.
    if (!last && (number < 1 || number > tableCount_ - 1)) return kResultTrieOutOfRange;
    // Entries beyond the keys of their trie (the extra section: the indexes a u16 can name)
    // could never be reached; such a count is a damaged file, refused before any room is made.
    const uint64_t limit = last ? kMaxExtraEntries : tries[number - 1].numKeys();
    if (entryCount > limit) return kResultBadFileHeader;
    JapanesePhraseTable* target = last ? &extra : &tables[number - 1];
    const EngineResult result =
        target->read(image, size, position, ends[i], entryCount, tableCount_);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

// A file begins with one end offset per section, then a record that is skipped, then the phrase
// sections; the KN file goes on with the usage counts. The ends are checked against the file's
// size before any table is made or read.
EngineResult JapaneseConverter::readTableFile(bool kana, const MappedImage& file) {
  const uint8_t* image = file.data();
  const size_t size = file.size();
  FileOrderReader reader(image, size);
  uint32_t ends[kMaxSectionCount] = {};
  for (uint16_t i = 0; i < sectionCount_; ++i) {
    if (!reader.readHost32(&ends[i])) return kResultBadData;
  }
  if (!reader.skip(kTableRecordBytes)) return kResultBadData;
  EngineResult result = phrasefile::checkSectionEnds(ends, sectionCount_, reader.position(), size);
  if (result != kResultSuccess) return result;
  // A reference to the member, so that a new array is owned by the converter at once and
  // unloadTables() frees it even when a later section fails.
  JapanesePhraseTable*& tables = kana ? knTables_ : rjTables_;
  if (tables == nullptr) {
    tables = new (kEngineAlloc) JapanesePhraseTable[arrayTrieCount_];
    if (tables == nullptr) return kResultOutOfMemory;
  }
  size_t position = reader.position();
  result = readSections(image, size, ends, &position, kana);
  if (result != kResultSuccess || !kana) return result;
  // Kept after loading because saving and adopting counts need the byte range of the count tables
  // in the file.
  std::memcpy(kanaSectionEnds_, ends, sizeof ends);
  if (usageCounts_ == nullptr) {
    usageCounts_ = new (kEngineAlloc) std::vector<uint32_t>[countTableCount_];
    if (usageCounts_ == nullptr) return kResultOutOfMemory;
    arrayCountTables_ = countTableCount_;
  }
  for (uint16_t k = 0; k < countTableCount_ && k < arrayCountTables_; ++k) {
    // The ends of the count tables follow those of the phrase tables: in version 1, ends 0 to 4
    // are phrases and 5 and 6 are counts.
    result = readUsageCountTable<uint32_t>(image, &position, kanaSectionEnds_[tableCount_ + k],
                                           &usageCounts_[k]);
    if (result != kResultSuccess) return result;
  }
  // Cleared before adopting, since adopted counts differ from the file and set the flag again.
  usageCountsChanged_ = false;
  adoptUnsavedCounts();
  return kResultSuccess;
}

EngineResult JapaneseConverter::loadTables() {
  // loadTries() has to have run for the current layout: the tries give the entry limits and the
  // array length.
  if (rjTries_ == nullptr || arrayTrieCount_ != trieCount_) return kResultMissingObject;
  if (rjImage_.map(rjTablePath_) != kResultSuccess) {
    unloadTables();
    return kResultFileOpenFailed;
  }
  EngineResult result = readTableFile(false, rjImage_);
  // Without the KN table file the RJ set serves alone; the KN lookups find no tables.
  if (result == kResultSuccess && isJapaneseMode(inputMode_) && knTries_ != nullptr &&
      knImage_.map(knTablePath_) == kResultSuccess) {
    result = readTableFile(true, knImage_);
    if (result == kResultSuccess) mapCosts();
  }
  // A KN file that is absent is tolerated, but one that maps and then fails to read takes the RJ
  // set down with it, so no half-read set stays in use.
  if (result != kResultSuccess) {
    unloadTables();
    return result;
  }
  // Loading read every header; lookups read a few entries again, and their pages come back from
  // the files.
  rjImage_.dropResidentPages();
  knImage_.dropResidentPages();
  loaded_ = 1;
  return kResultSuccess;
}

// Without a cost table the kana set is ranked by the context counts alone. A table that cannot
// serve this data set (damaged, of other weights, or of another dictionary's entries) is refused
// and reported, and the set is ranked the same way.
void JapaneseConverter::mapCosts() {
  uint32_t fingerprint = 0;
  // The static_cast below checks nothing at run time, so the type tag has to be compared first.
  // For any other kind of dictionary the fingerprint passed on is 0.
  if (dictionary_ != nullptr && dictionary_->typeTag() == CompressedDictionary::classTag()) {
    fingerprint = static_cast<const CompressedDictionary*>(dictionary_)->entryFingerprint();
  }
  const char* why = "";
  const EngineResult result = costs_.map(knCostPath_, fingerprint, &why);
  // The cost table is optional, so a file that cannot be opened is not reported.
  if (result == kResultSuccess || result == kResultFileOpenFailed) return;
  const char* details[2] = {knCostPath_, why};
  reportEngineStatusWithDetails(result, kStatusModulePredictionDictionaries, __LINE__, details, 2);
}

// Empties the tries but keeps their arrays for the next load; the phrase tables and counts are
// deleted. It may be called repeatedly or after a partial load, because pointers are tested or may
// be null for delete[]. The tables are cleared before the images are released, as lookups read
// entries from the mapped files. Unsaved counts are lost here.
EngineResult JapaneseConverter::unloadTables() {
  for (uint16_t i = 0; i < arrayTrieCount_; ++i) {
    if (rjTries_ != nullptr) rjTries_[i].clear();
    if (rjTables_ != nullptr) rjTables_[i].clear();
    if (knTables_ != nullptr) knTables_[i].clear();
  }
  delete[] rjTables_;
  delete[] knTables_;
  rjTables_ = nullptr;
  knTables_ = nullptr;
  rjExtraTable_.clear();
  knExtraTable_.clear();
  rjImage_.release();
  knImage_.release();
  costs_.release();
  delete[] usageCounts_;
  usageCounts_ = nullptr;
  arrayCountTables_ = 0;
  if (knTries_ != nullptr) {
    for (uint16_t i = 0; i < arrayTrieCount_; ++i) knTries_[i].clear();
  }
  return kResultSuccess;
}

bool JapaneseConverter::hasTables() const {
  if (rjTables_ == nullptr) return false;
  if (isJapaneseMode(inputMode_) && knTables_ == nullptr) return false;
  // The first trie with RJ entries decides the answer: in a Japanese mode its KN table must have
  // entries as well.
  for (uint16_t i = 0; i < arrayTrieCount_; ++i) {
    if (rjTables_[i].empty()) continue;
    return !isJapaneseMode(inputMode_) || !knTables_[i].empty();
  }
  return false;
}

void JapaneseConverter::freeArrays() {
  // Comes first because it walks the arrays by arrayTrieCount_, which is set to 0 below.
  unloadTables();
  delete[] knTries_;
  delete[] rjTries_;
  knTries_ = nullptr;
  rjTries_ = nullptr;
  arrayTrieCount_ = 0;
}

// Saves the counts before unloadTables() deletes them. If the file cannot be written, they are
// handed to unsaved_, from which a later load of the same table can take them back.
void JapaneseConverter::close() {
  if (inputMode_ == kInputTypeJapaneseKana && loaded_ == 1 && saveUsageCounts() != kResultSuccess)
    keepUnsavedCounts();
  unloadTables();
  loaded_ = 0;
}

// Unlike close(), drops the tables without trying to save the counts.
void JapaneseConverter::unloadData() {
  unloadTables();
  loaded_ = 0;
}

// A phrase of 3 words is counted in table 0, one of 4 in table 1, and so on, as far as the layout
// has tables: version 1 counts 3 and 4 words, later ones 5 too. Index 0 is refused. A count at its
// limit still gives success but does not mark the counts as changed.
EngineResult JapaneseConverter::incrementPhraseCount(uint32_t index, uint8_t words) {
  if (words < 3 || words > 19 || usageCounts_ == nullptr || usageCounts_[0].empty() ||
      static_cast<uint32_t>(words - 3) >= arrayCountTables_) {
    return kResultCountOutOfRange;
  }
  std::vector<uint32_t>& table = usageCounts_[words - 3];
  if (index == 0 || index >= table.size()) return kResultCountOutOfRange;
  if (table[index] < kLargestSavedCount) {
    ++table[index];
    usageCountsChanged_ = true;
  }
  return kResultSuccess;
}

// Uses the same mapping from words to tables as incrementPhraseCount(); on a refusal *out is left
// as it was.
EngineResult JapaneseConverter::phraseCount(uint32_t index, uint32_t* out, uint8_t words) {
  if (out == nullptr) return kResultNotServed;
  if (words < 3 || words > 19 || usageCounts_ == nullptr ||
      static_cast<uint32_t>(words - 3) >= arrayCountTables_) {
    return kResultCountOutOfRange;
  }
  const std::vector<uint32_t>& table = usageCounts_[words - 3];
  if (index == 0 || index >= table.size()) return kResultCountOutOfRange;
  *out = table[index];
  return kResultSuccess;
}

// The counts go into a copy of the whole file, which then replaces it: the tables keep their
// length, and a failure at any step leaves the old file whole.
EngineResult JapaneseConverter::saveUsageCounts() {
  if (usageCounts_ == nullptr || knTables_ == nullptr) return kResultFileOpenFailed;
  // The save range ends at this index of kanaSectionEnds_, so it has to be a section that was
  // read: 4 + 2 = 6 of 7 in version 1, 5 + 3 = 8 of 9 otherwise.
  if (tableCount_ - 1u + countTableCount_ >= sectionCount_) return kResultNotInitialised;
  // The file holds the counts already: rewriting it would copy the whole table for nothing.
  if (!usageCountsChanged_) return kResultSuccess;
  ByteArray bytes;
  if (!encodeUsageCountTables<uint32_t>(usageCounts_, arrayCountTables_, &bytes)) {
    return kResultOutOfMemory;
  }
  // The range runs from the end of the extra phrase section to the end of the last count table, in
  // version 1 from end 4 to end 6.
  const EngineResult result =
      phrasefile::rewriteFileRange(knTablePath_, kanaSectionEnds_[tableCount_ - 1], bytes,
                                   kanaSectionEnds_[tableCount_ - 1 + countTableCount_]);
  // A failed write keeps the counts changed: the next save tries again.
  if (result == kResultSuccess) usageCountsChanged_ = false;
  return result;
}

// Does nothing unless there are changed counts and a store to hold them. The flag is cleared only
// once the store has accepted them; adoptUnsavedCounts() sets it again when they return.
void JapaneseConverter::keepUnsavedCounts() {
  if (unsaved_ == nullptr || usageCounts_ == nullptr || knTables_ == nullptr ||
      !usageCountsChanged_ || tableCount_ - 1u + countTableCount_ >= sectionCount_) {
    return;
  }
  if (unsaved_->keepTables<uint32_t>(knTablePath_, kanaSectionEnds_[tableCount_ - 1],
                                     kanaSectionEnds_[tableCount_ - 1 + countTableCount_],
                                     usageCounts_, arrayCountTables_)) {
    usageCountsChanged_ = false;
  }
}

void JapaneseConverter::adoptUnsavedCounts() {
  const uint16_t tables =
      countTableCount_ < arrayCountTables_ ? countTableCount_ : arrayCountTables_;
  // Runs after the file's own counts are read, since the kept ones are newer. Marking them changed
  // makes the next save write them to the file.
  if (unsaved_ != nullptr &&
      unsaved_->takeTables<uint32_t>(knTablePath_, kanaSectionEnds_[tableCount_ - 1],
                                     kanaSectionEnds_[tableCount_ - 1 + countTableCount_],
                                     &kanaSectionEnds_[tableCount_], usageCounts_, tables)) {
    usageCountsChanged_ = true;
  }
}

const SuccinctTrie* JapaneseConverter::trie(uint32_t set, size_t i) const {
  SuccinctTrie* tries = triesOf(set);
  return tries != nullptr && i < arrayTrieCount_ ? &tries[i] : nullptr;
}

// The phrase tables are allocated with arrayTrieCount_ elements, so they share the tries' bound.
const JapanesePhraseTable* JapaneseConverter::phraseTable(uint32_t set, size_t i) const {
  JapanesePhraseTable* tables = tablesOf(set);
  return tables != nullptr && i < arrayTrieCount_ ? &tables[i] : nullptr;
}

std::optional<JapanesePhraseEntry> JapaneseConverter::entryOf(uint32_t set, int32_t trieIndex,
                                                              int64_t keyId) const {
  // Both numbers are signed and are tested for being negative before they are used as an index. A
  // key can lack an entry, because readSections sets only an upper limit on a table's entries.
  const JapanesePhraseTable* table = trieIndex >= 0 ? phraseTable(set, trieIndex) : nullptr;
  if (table == nullptr || keyId < 0 || static_cast<uint64_t>(keyId) >= table->size()) {
    return std::nullopt;
  }
  return (*table)[static_cast<size_t>(keyId)];
}
