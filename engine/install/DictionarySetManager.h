// DictionarySetManager: the dictionary files of one data folder. It keeps one DictionaryInfo
// per file in three groups: the language dictionaries (".vqd" in "Dictionaries"), the phrase
// dictionaries of "TranslationDictionaries" and the single user dictionary ("User.vqu"); it
// opens their dictionary objects on demand, keeps the profile order (the priority order of
// dictionary ids, stored as names in the profile file), exports the dictionary list, moves and
// copies dictionary files with their companions and derives the correction files (".vqn") of
// the language dictionaries from their prefix indexes (".itn") and the attached key map.
//
// Order: the language list's order is the search order of every lookup. A scan lists the folder,
// sorts the names by their bytes and appends a record per new base name (names match ignoring
// ASCII case), so the order never depends on the file system; reading the profile then moves
// the named dictionaries to the front. Id 161 always stands last in the profile order.
//
// Results are EngineResult values; every failure is reported with the dictionary profiles'
// module id where it arises, a path with the path text. Not thread-safe: every call runs on the
// engine's command thread under the engine lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineResult.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/context/LinkDictionarySet.h"
#include "engine/install/DictionaryInfo.h"
#include "input/EngineObject.h"

class CompressedDictionary;
class KeyMapIndex;
class WordPrefixIndex;

// Results of the dictionary set beyond the engine-wide ones.
inline constexpr EngineResult kSetResultNoWord = 6;
inline constexpr EngineResult kSetResultUserSaveFailed = 35;
inline constexpr EngineResult kSetResultNotUserDictionary = 36;
inline constexpr EngineResult kSetResultUserOpenFailed = 39;
inline constexpr EngineResult kSetResultProfileUnreadable = 52;
inline constexpr EngineResult kSetResultProfileVersion = 53;
inline constexpr EngineResult kSetResultProfileFormat = 54;
inline constexpr EngineResult kSetResultProfileNotWritten = 55;
inline constexpr EngineResult kSetResultOtherLanguage = 89;

// Input-method mask bits of the per-input-method files.
inline constexpr uint16_t kInputMethodPinyin = 2;
inline constexpr uint16_t kInputMethodZhuyin = 4;
inline constexpr uint16_t kInputMethodCangjie = 8;
inline constexpr uint16_t kInputMethodStroke = 16;
inline constexpr uint16_t kInputMethodQuickCangjie = 32;
inline constexpr uint16_t kInputMethodKana = 256;
inline constexpr uint16_t kInputMethodRomaji = 512;

class DictionarySetManager : public EngineObject, public LinkDictionarySet {
 public:
  using RecordList = std::vector<std::unique_ptr<DictionaryInfo>>;

  DictionarySetManager() = default;
  explicit DictionarySetManager(uint8_t useDefaultProfile);
  ~DictionarySetManager() override;
  DictionarySetManager(const DictionarySetManager&) = delete;
  DictionarySetManager& operator=(const DictionarySetManager&) = delete;

  // Set-up and folders.
  // Clears, sets the dictionaries and translation folders (+ "/Dictionaries" and
  // "/TranslationDictionaries" with addSubfolders; created with createFolders), the profile path
  // and the data folder, then scans the translation folder, creates the user record and scans
  // the dictionaries folder. 18 null, 13 empty folder, 16, 31, 33, or the first failing scan.
  EngineResult setDataFolder(const char* folder, uint8_t createFolders, uint8_t addSubfolders);
  // Only stores the data folder text (the engine core's set-up before the language data opens).
  EngineResult setDataFolderText(const char* folder);
  EngineResult setDictionariesFolder(const char* folder, size_t length, uint8_t create,
                                     uint8_t addSubfolder);
  EngineResult setTranslationDictionariesFolder(const char* folder, size_t length, uint8_t create,
                                                uint8_t addSubfolder);
  const char* dictionariesFolder() const { return textOf(dictionariesFolder_); }
  const char* translationDictionariesFolder() const { return textOf(translationFolder_); }
  const char* profilePath() const { return textOf(profileFilePath_); }
  const char* dataFolder() const { return textOf(dataFolder_); }
  EngineResult setBaseFolder(const char* folder);
  const char* baseFolder() const { return baseFolder_; }
  // Null: 18. A loaded user dictionary receives the key map too (its result is returned).
  EngineResult attachKeyMap(KeyMapIndex* keyMap);
  KeyMapIndex* keyMap() const { return keyMap_; }
  // Empties the paths, deletes every record and frees the profile order.
  void clear();
  // Each sets its option and returns the previous value.
  uint8_t setLoadCorrectionRules(uint8_t value);
  uint8_t setForceCorrectionFiles(uint8_t value);
  // Build a present correction file again unless its sources record shows it was built from the
  // current key map and paths.
  uint8_t setRefreshCorrectionFiles(uint8_t value);
  uint8_t setPerKeyMapCorrectionFiles(uint8_t value);

  // Records and dictionaries of the language list (and of the translation list, which never
  // loads correction rules).
  EngineResult scanDictionaries();
  EngineResult scanTranslationDictionaries(const char* extension);
  EngineResult findOrAddDictionaryInfo(const char* name, DictionaryInfo** record);
  EngineResult findOrAddTranslationDictionaryInfo(const char* name, DictionaryInfo** record);
  EngineResult findDictionaryByName(const char* name, DictionaryInfo** record) override;
  EngineResult findTranslationDictionaryByName(const char* name, DictionaryInfo** record) override;
  EngineResult removeDictionaryInfo(const char* name);
  EngineResult removeTranslationDictionaryInfo(const char* name);
  EngineResult listDictionaries(std::vector<DictionaryInfo*>* records);
  EngineResult listTranslationDictionaries(std::vector<DictionaryInfo*>* records);
  EngineResult openDictionaryByName(const char* name) override;
  EngineResult openTranslationDictionaryByName(const char* name) override;
  // Every record is tried; the first failure is returned.
  EngineResult openAllDictionaries();
  EngineResult openAllTranslationDictionaries();
  EngineResult closeDictionaryByName(const char* name);
  EngineResult closeTranslationDictionaryByName(const char* name);
  EngineResult closeAllDictionaries();
  EngineResult closeAllTranslationDictionaries() override;
  // The first record of the id, opening never-opened records on the way; what this lookup
  // opened is closed again unless keepOpen is 1. A record that cannot be opened is passed over:
  // without a match its failure is the answer, else 37 none; 18 null output.
  EngineResult findDictionaryById(uint8_t id, DictionaryInfo** record, uint8_t keepOpen,
                                  uint8_t loadRules);
  EngineResult findTranslationDictionaryById(uint8_t id, DictionaryInfo** record, uint8_t keepOpen);
  EngineResult findDictionaryInfo(uint8_t id, const char** name, uint8_t keepOpen,
                                  uint8_t loadRules) override;
  EngineResult findTranslationDictionaryInfo(uint8_t id, const char** name,
                                             uint8_t keepOpen) override;
  EngineResult getEntryRangeById(uint8_t id, WordId* first, uint32_t* count);
  EngineResult getTranslationEntryRangeById(uint8_t id, WordId* first, uint32_t* count);
  // 1 found; 6 no dictionary holds the word; 18 a record without dictionary or null text.
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute);
  EngineResult getTranslationWord(WordId id, char16_t text[255], uint8_t* attribute);
  // The code is compared over 5 units when its fourth is not 0, else over 3, ignoring case.
  EngineResult findDictionaryByLanguageCode(const char16_t* code, DictionaryInfo** record,
                                            uint8_t keepOpen, uint8_t loadRules);
  size_t dictionaryCount() const { return dictionaries_.size(); }
  EngineResult reloadImvFiles();
  EngineResult refreshAllDictionaries();
  // Every dictionary is tried; the first failure is returned.
  EngineResult flushAllDictionaries();
  // Compressed dictionaries never write their files, so nothing is ever pending: 0; always 1.
  EngineResult pendingWriteBytes(uint64_t* bytes);
  DictionaryBase* dictionaryOf(DictionaryInfo* record) override;

  // The user dictionary.
  EngineResult createUserDictionaryInfo(const char* folder);
  EngineResult openUserDictionary();
  EngineResult closeUserDictionary();
  EngineResult saveUserDictionary();
  EngineResult getUserDictionaryInfo(DictionaryInfo** record);
  EngineResult mergeSpecialCharactersIntoUserDictionary();

  // Profile order and dictionary list (DictionarySetProfileOrder.cpp).
  // The manager's array (still owned) and its count.
  EngineResult getProfileOrder(const uint8_t** ids, int32_t* count);
  // The first index of the id; 3 (reported) when absent.
  EngineResult getPreferenceOrder(uint8_t id, uint64_t* position);
  EngineResult setProfileOrder(const DictionaryListRecord* records, int32_t count);
  EngineResult moveInProfileOrder(uint8_t id, uint64_t position);
  EngineResult moveDictionary(const char* name, uint64_t position);
  // The current order's ids that a language record has, each once, then the ids of the records
  // not yet placed, in list order, and 161 last when a record has it.
  EngineResult sortByProfileOrder();
  void clearProfileOrder();
  // One record per id of the profile order whose dictionary is found; a dictionary whose file
  // cannot be opened is left out (the lookup's failure is returned only when none is found). The
  // caller frees them with freeStringPairArray (stepping by the record size).
  EngineResult exportDictionaryList(DictionaryListRecord** records, int32_t* count);
  // The ids of exportDictionaryList's records, in the same (profile) order.
  EngineResult listDictionaryIds(std::vector<uint8_t>* ids) override;
  EngineResult checkSameLanguage(uint8_t first, uint8_t second);
  EngineResult isLanguageRestricted(DictionaryInfo* record, uint8_t* restricted);

  // The profile file (DictionaryProfileFile.cpp).
  EngineResult readProfile();
  EngineResult writeProfile();
  // This set's profile order written to another set's profile file (an imported data set's).
  EngineResult writeProfileAs(const char* path);
  EngineResult writeProfileContent(ZOMPalFile* file);
  EngineResult copyDefaultProfile(const char* fromFolder, const char* toFolder);

  // Correction rule files (CorrectionRuleFiles.cpp).
  EngineResult loadCorrectionRules(DictionaryInfo* record);
  EngineResult loadCorrectionRulesForInputType(uint32_t inputType, uint8_t id);
  EngineResult unloadAllCorrectionRules();
  // *noTables (when given) set when a CJK dictionary has no tables for the input type: nothing
  // is built and the answer is 1.
  EngineResult buildCorrectionFile(DictionaryInfo* record, const char* correctionPath,
                                   const char* prefixIndexPath, bool* noTables = nullptr);
  // The sources record beside a correction file "<name>.vqn" is "<name>.vqn.src".
  static constexpr char kSourcesRecordSuffix[] = ".src";
  static constexpr char kCorrectionSourcesExtension[] = ".vqn.src";
  // The correction files go with the sources records beside them.
  EngineResult deleteCorrectionFiles(DictionaryInfo* record, uint8_t deleteIndex,
                                     uint8_t deleteCorrection);
  // folder/name[_layout][NNN].vqn; 16, 33, 18 without record or key map.
  EngineResult correctionFilePath(const DictionaryInfo* record, NarrowString* path) const;

  // File transfers (DictionaryFileTransfers.cpp).
  EngineResult copyDictionaryFile(const char* name, const char* fromFolder, const char* toFolder);
  EngineResult moveDictionaryFile(const char* name, const char* fromFolder, const char* toFolder);
  EngineResult copyFileWithExtensions(const char* name, const char* fromFolder,
                                      const char* fromExtension, const char* toFolder,
                                      const char* toExtension);
  EngineResult moveItnFile(const char* name, const char* fromFolder, const char* toFolder);
  EngineResult transferDictionaryFile(const char* name, const char* fromFolder,
                                      const char* fromExtension, const char* toFolder,
                                      const char* toExtension, uint8_t copy);
  EngineResult copyCorrectionFiles(const char* name, const char* fromFolder, const char* toFolder);
  EngineResult moveCorrectionFiles(const char* name, const char* fromFolder, const char* toFolder);
  EngineResult moveTrnFiles(const char* name, const char* fromFolder, const char* toFolder);
  EngineResult copyItnFiles(const char* name, const char* fromFolder, const char* toFolder);
  // The files of fromFolder named name, then "." or "_" and any text, ending in the extension:
  // deleted, or copied or moved to toFolder under the same name.
  EngineResult transferCompanionFiles(const char* fromFolder, const char* toFolder,
                                      const char* name, uint8_t deleteFiles, uint8_t copy,
                                      const char* extension);
  // name*.vqn and the sources records beside them.
  EngineResult transferCorrectionFiles(const char* fromFolder, const char* toFolder,
                                       const char* name, uint8_t deleteFiles, uint8_t copy);
  // Every per-input-method dictionary (".dic") and index (".iv") and every conversion table
  // (".trn") of the name, whatever the input methods: copied or moved over files of the same name.
  EngineResult transferConverterTables(const char* name, const char* fromFolder,
                                       const char* toFolder, uint8_t copy);
  EngineResult moveInputMethodDictionaries(const char* name, const char* fromFolder,
                                           const char* toFolder, uint16_t mask,
                                           uint16_t dataVersion);
  EngineResult moveInputMethodIndexes(const char* name, const char* fromFolder,
                                      const char* toFolder, uint16_t mask);
  EngineResult copyInputMethodIndexes(const char* name, const char* fromFolder,
                                      const char* toFolder, uint16_t mask);

  // Opens a record's dictionary (with its correction rules when loadRules and the option are
  // set); an open record only loads missing rules. 22 sets status 1, 23 status 2, any other
  // failure 4.
  EngineResult openRecord(DictionaryInfo* record, uint8_t loadRules);
  // Deletes the dictionary: status 3, rules unloaded; the identity stays.
  static void closeRecord(DictionaryInfo* record);

 private:
  static const char* textOf(const NarrowString& text) {
    return text.cStr() != nullptr ? text.cStr() : "";
  }
  EngineResult setFolder(NarrowString* target, const char* folder, size_t length,
                         const char* subfolder, uint8_t create, uint8_t addSubfolder);
  EngineResult scanFolder(RecordList* list, const char* folder, const char* extension);
  EngineResult addScannedRecord(RecordList* list, const char* folder, const char* fileName,
                                size_t baseLength, const char* extension);
  EngineResult findIndex(const RecordList& list, const char* name, size_t* index) const;
  EngineResult findByName(RecordList& list, const char* name, DictionaryInfo** record);
  EngineResult findOrAdd(RecordList* list, const char* folder, const char* name,
                         DictionaryInfo** record);
  EngineResult removeByName(RecordList* list, const char* name);
  EngineResult listRecords(const RecordList& list, std::vector<DictionaryInfo*>* records);
  EngineResult openByName(RecordList& list, const char* name, uint8_t loadRules);
  EngineResult openAll(RecordList& list, uint8_t loadRules);
  EngineResult closeByName(RecordList& list, const char* name);
  EngineResult closeAll(RecordList& list);
  EngineResult findById(RecordList& list, uint8_t id, DictionaryInfo** record, uint8_t keepOpen,
                        uint8_t loadRules);
  EngineResult entryRangeById(RecordList& list, uint8_t id, WordId* first, uint32_t* count);
  EngineResult wordOf(RecordList& list, WordId id, char16_t text[255], uint8_t* attribute);
  EngineResult adoptOpenedDictionary(DictionaryInfo* record, DictionaryBase* dictionary);
  const DictionaryInfo* recordWithId(uint8_t id) const;
  bool hasRecordWithId(uint8_t id) const { return recordWithId(id) != nullptr; }
  EngineResult prefixIndexPath(const DictionaryInfo* record, NarrowString* path, bool* skip) const;
  // When the record beside the correction file shows it built from the current sources and the
  // file unchanged since, hands the read file to the record and answers true.
  bool takeCurrentCorrectionFile(DictionaryInfo* record, const NarrowString& correctionPath);
  void writeSourcesRecord(const DictionaryInfo* record, const NarrowString& correctionPath,
                          const NarrowString& indexPath);
  // Builds the record's correction file from its prefix index; skip says there is nothing to
  // build for it.
  EngineResult buildCorrectionFileFor(DictionaryInfo* record, const NarrowString& correctionPath,
                                      bool* skip);
  EngineResult loadCorrectionFile(DictionaryInfo* record, CompressedDictionary* dictionary,
                                  const NarrowString& correctionPath);
  EngineResult writeCorrectionFile(DictionaryInfo* record, WordPrefixIndex* index,
                                   const char* correctionPath);
  EngineResult transferNumberedFiles(const char* name, const char* fromFolder, const char* toFolder,
                                     uint16_t mask, uint16_t dataVersion, bool numbered, bool copy);

  uint8_t useDefaultProfile_ = 0;
  uint8_t forceCorrectionFiles_ = 0;
  uint8_t refreshCorrectionFiles_ = 0;
  uint8_t perKeyMapCorrectionFiles_ = 0;
  std::unique_ptr<uint8_t[]> profileOrder_;
  uint16_t profileOrderCount_ = 0;
  uint8_t loadRulesOnOpen_ = 0;
  const char* baseFolder_ = nullptr;
  ZOMPalFile* profileFile_ = nullptr;
  NarrowString profileFilePath_;
  NarrowString dataFolder_;
  mutable ZOMPalContext context_;
  RecordList dictionaries_;
  std::unique_ptr<DictionaryInfo> userRecord_;
  RecordList translationDictionaries_;
  NarrowString dictionariesFolder_;
  NarrowString translationFolder_;
  KeyMapIndex* keyMap_ = nullptr;
};
