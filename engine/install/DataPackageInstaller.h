// DataPackageInstaller: changes the language data of the data directory. It lists the data
// packages of a folder (".vqi" scrambled, type 2; ".vqp" plain, type 1), reads a package into a
// working copy of the data directory, and runs an installation:
//
//   live set     the engine's own managers, with a fresh install-data record of its folders
//   backup set   "<temp>/QVRBackup": everything taken out of the live folders, to be put back
//   staging set  "<temp>/QVRTemp": the package's contents before they are merged
//
// A run saves the live caches and user dictionary, builds the three sets, unpacks the package
// into the staging set, then runs the swap chain (user data upgrade, translation dictionary
// swap, link file swap, install-data moves, upgrade marks cleared). Any failure in the chain
// runs the restore steps; the run ends with 58 (failed, data restored) or 59 (the restore failed
// too). InstallationSteps lets tests put steps of their own in their place.
//
// The backup folder may hold the only copy of replaced files: after a failed restore it is kept
// as "QVRBackup.prev" (replacing an older one) rather than deleted, and a non-empty "QVRBackup"
// found when a backup set is made (a run cut off by a power loss) is kept the same way. Nothing
// recovers from it automatically.
//
// The installer owns no dictionaries: every operation is handed the managers it works on. Names
// taken from a package must be plain file names (isPlainFileName) or the package is refused
// with 13. Language module files are data: the engine never loads or runs them. Every failure is
// reported with the data installer's module id. Not thread-safe: the engine lock serialises
// every call.
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/install/InstallDataRecord.h"
#include "engine/install/PackageHeaderInfo.h"
#include "input/EngineObject.h"

class AutoTextStore;
class CompressedDictionary;
class ContextFileManager;
class DictionaryBase;
class DictionaryInfo;
class DictionaryManager;
class DictionarySetManager;
class LinkFileManager;
class MixedCasePatternTable;
class UserDictionary;
struct ZOMPalFile;
struct ContextFileSet;
struct LocaleStringItem;
class NarrowString;
class ScramblingFileAdapter;
namespace package {
class PackageCursor;
}

// Results of the installer beyond the engine-wide ones.
inline constexpr EngineResult kInstallTempFolderMissing = 30;
inline constexpr EngineResult kInstallFolderNotRemoved = 32;
inline constexpr EngineResult kInstallNoPackages = 37;
inline constexpr EngineResult kInstallFailed = 58;
inline constexpr EngineResult kInstallRestoreFailed = 59;
inline constexpr EngineResult kInstallBadPackage = 60;
inline constexpr EngineResult kInstallWrongVersion = 61;
inline constexpr EngineResult kInstallMoveFailed = 62;
inline constexpr EngineResult kInstallCopyFailed = 63;
inline constexpr EngineResult kInstallCachesNotSaved = 56;
inline constexpr EngineResult kInstallUserCacheNotLoaded = 45;
inline constexpr EngineResult kInstallStagingUserCacheNotMade = 49;
inline constexpr EngineResult kInstallNotCompressed = 36;
inline constexpr EngineResult kInstallContextFileNotMoved = 24;
inline constexpr EngineResult kInstallUserContextNotCopied = 12;
inline constexpr EngineResult kInstallFileNotDeleted = 24;
// Results of a removal: failed and put back; failed and not all put back.
inline constexpr EngineResult kRemovalFailed = 40;
inline constexpr EngineResult kRemovalRestoreFailed = 76;
inline constexpr EngineResult kRemovalContextNotClosed = 46;
inline constexpr EngineResult kRemovalRangeNotRemoved = 47;

// Upgrade marks of dictionary records during a run, which the restore reads.
inline constexpr int32_t kUpgradeMarkNew = 1;
inline constexpr int32_t kUpgradeMarkBothPresent = 2;
inline constexpr int32_t kUpgradeMarkMovedIn = 3;
inline constexpr int32_t kUpgradeMarkReplacedOld = 4;
inline constexpr int32_t kUpgradeMarkInBackup = 5;
// States of link-file entries during a run.
inline constexpr uint32_t kLinkEntryAdded = 4;
inline constexpr uint32_t kLinkEntryReplaced = 5;
inline constexpr uint32_t kLinkEntryBackup = 6;

// Context slots 1 (word counts), 2 (pairs) and 3 (three-word contexts) are the three files of a
// context-file set, whose paths are indexed from 0: every slot reaches its file through these.
inline constexpr uint16_t kContextSlotWords = 1;
inline constexpr uint16_t kContextSlotPairs = 2;
inline constexpr uint16_t kContextSlotTriples = 3;
constexpr uint32_t contextFileIndex(uint16_t slot) { return slot - 1u; }
// The set's path of the slot (1 to 3).
const NarrowString& contextSlotPath(const ContextFileSet& set, uint16_t slot);

// The followers of one word and context that take part in a count transfer.
inline constexpr uint16_t kTransferFollowers = 300;
// The application contexts whose pair and three-word tables a transfer walks, 1 to 5.
inline constexpr uint32_t kTransferContexts = 5;

inline constexpr uint32_t kPackageTypePlain = 1;      // ".vqp"
inline constexpr uint32_t kPackageTypeScrambled = 2;  // ".vqi"

// The engine's version as packages must match it, and the key map folder it was started with.
struct EngineInitRecord {
  uint8_t majorVersion = 8;
  uint8_t minorVersion = 0;
  const char* keyMapFolder = nullptr;
};

// The resource folders the engine was started with.
struct EngineResourceFolders {
  const char* languageModuleFolder = nullptr;
  const char* helpFolder = nullptr;
  const char* keyboardFolder = nullptr;
  const char* imageFolder = nullptr;
  const char* stringMapFolder = nullptr;
};

// One working copy of the language data; the dictionary manager is absent in the backup set.
struct InstallSet {
  DictionarySetManager* dictionarySets = nullptr;
  ContextFileManager* contextFiles = nullptr;
  LinkFileManager* linkFiles = nullptr;
  DictionaryManager* dictionaries = nullptr;
  InstallDataRecord* installData = nullptr;
};

// What the header of a package says, filled while a package is unpacked.
struct PackageHeaderFields {
  char mainDictionaryName[4096] = {};  // the first kind 1 entry's name up to its last "."
  char16_t language[4096] = {};
  char16_t title[4096] = {};
  uint8_t dictionaryId = 0;
  uint16_t inputMethodMask = 1;  // 1 unless the package gives one
  char16_t shortText[33] = {};
};

// The heads of a package's first two dictionary entries, as the listing reads them.
struct PackageDictionaryHeads {
  char firstName[4096] = {};
  uint32_t firstVersion = 0;
  char16_t firstDescription[kPackageDescriptionUnits] = {};
  char secondName[4096] = {};
  uint32_t secondVersion = 0;
  char16_t secondDescription[kPackageDescriptionUnits] = {};
};

// What one installation run is given and what it gives back.
struct InstallationArguments {
  uint32_t packageKind = kPackageTypeScrambled;  // 2 scrambled, anything else plain
  const char* packagePath = nullptr;
  const char* engineFolder = nullptr;  // the root of the live data
  uint8_t carryLearnedCounts = 0;
  uint8_t keepDroppedWords = 0;
  DictionarySetManager* dictionarySets = nullptr;
  ContextFileManager* contextFiles = nullptr;
  LinkFileManager* linkFiles = nullptr;
  DictionaryManager* dictionaries = nullptr;
  const EngineInitRecord* initRecord = nullptr;
  const EngineResourceFolders* resourceFolders = nullptr;
  uint8_t* languageModuleStaged = nullptr;  // out, optional
  char* lastDictionaryName = nullptr;       // out, optional: 6 bytes
};

// The state of one run that its chain and restore steps share.
struct InstallRun {
  const InstallationArguments* arguments = nullptr;
  InstallSet live;
  InstallSet staging;
  InstallSet backup;
  const PackageHeaderFields* header = nullptr;
  const char* installDataFolder = nullptr;  // <engine folder>/InstallData
};

class DataPackageInstaller;

// The swap chain and the restore steps of a run, in their order.
struct InstallationSteps {
  using Step = EngineResult (*)(DataPackageInstaller* installer, InstallRun* run);
  Step upgradeUserData;
  Step swapTranslationDictionaries;
  Step swapLinkFiles;
  Step moveInstallDataFiles;
  Step restoreContextFiles;
  Step restoreDictionaries;
  Step restoreTranslationDictionaries;
  Step restoreLinkFiles;
  Step restoreInstallData;
  Step restoreProfile;
};

// Keeps a backup folder that still holds files as <folder>.prev (replacing an older one), and
// reports it; an empty or missing folder is left alone. 1, or 32, 62 or 33 when it cannot.
EngineResult keepBackupFolder(const char* folder);

class DataPackageInstaller : public EngineObject {
 public:
  DataPackageInstaller();
  ~DataPackageInstaller() = default;
  DataPackageInstaller(const DataPackageInstaller&) = delete;
  DataPackageInstaller& operator=(const DataPackageInstaller&) = delete;

  void setAutoTextStore(AutoTextStore* store) { autoTextStore_ = store; }
  void setMixedCasePatternTable(MixedCasePatternTable* table) { mixedCaseTable_ = table; }
  AutoTextStore* autoTextStore() const { return autoTextStore_; }
  MixedCasePatternTable* mixedCasePatternTable() const { return mixedCaseTable_; }
  // The steps every later run uses; defaultSteps() restores the installer's own.
  void setInstallationSteps(const InstallationSteps& steps) { steps_ = steps; }
  static const InstallationSteps& defaultSteps();

  // --- Files (DataPackageInstaller.cpp) ---
  // folder + "/" + name, with "d" (forDeletion) or else "i" (forInstallation) appended; a new
  // text the caller frees with delete[]. 18 missing argument, 33 too long, 16.
  static EngineResult buildFilePath(const char* folder, const char* name, char** path);
  static EngineResult buildFilePathWithSuffix(const char* folder, const char* name,
                                              uint8_t forDeletion, uint8_t forInstallation,
                                              char** path);
  // Renames source/name over target/name; a missing source is no failure (moved unchanged).
  // 18, 33, 16, or 62 when the rename fails.
  static EngineResult moveFileBetweenFolders(const char* sourceFolder, const char* targetFolder,
                                             const char* name, uint8_t* moved);
  // One flag per non-empty name: 1 moved, 0 no source file.
  static EngineResult moveFilesBetweenFolders(const char* sourceFolder, const char* targetFolder,
                                              const std::vector<const char*>& names,
                                              std::vector<uint8_t>* moved);
  // Empties the upgrade tables and the index range; 1.
  EngineResult resetUpgradeState();
  uint32_t firstUpgradeIndex() const { return firstOldEntry_; }
  uint32_t lastUpgradeIndex() const { return lastOldEntry_; }

  // --- Working sets (InstallSets.cpp) ---
  static EngineResult createLiveInstallRecord(InstallDataRecord** record, const char* dataFolder,
                                              const char* dictionariesFolder,
                                              const char* contextFolder,
                                              const EngineInitRecord* initRecord,
                                              const EngineResourceFolders* folders);
  // The caller owns the objects and deletes the folder whose path the buffer holds.
  static EngineResult createBackupSet(DictionarySetManager** sets, ContextFileManager** contexts,
                                      LinkFileManager** links, InstallDataRecord** record,
                                      char folder[4096]);
  static EngineResult createStagingSet(DictionarySetManager** sets, ContextFileManager** contexts,
                                       LinkFileManager** links, DictionaryManager** dictionaries,
                                       InstallDataRecord** record, char folder[4096]);
  // The upgrade mark of every language dictionary back to 0.
  static EngineResult clearUpgradeMarks(DictionarySetManager* sets);

  // --- Package file (PackageFile.cpp) ---
  // Extracts every entry into the set, then rescans its dictionaries, translation dictionaries
  // and link files and gives every dictionary a context set (upgrade mark 2 when the package
  // brought its context files, else 1).
  EngineResult unpackIntoStagingSet(uint32_t packageType, const InstallSet& set,
                                    const char* packagePath, PackageHeaderFields* header,
                                    const EngineInitRecord* initRecord,
                                    const EngineResourceFolders* folders);
  EngineResult extractPackageFile(uint32_t packageType, const InstallSet& set,
                                  const char* packagePath, PackageHeaderFields* header,
                                  const EngineInitRecord* initRecord,
                                  const EngineResourceFolders* folders);
  static EngineResult splitPackageVersion(uint32_t word, uint8_t* major, uint8_t* minor,
                                          uint16_t* revision);
  static EngineResult checkPackageVersion(const EngineInitRecord* initRecord, uint32_t word,
                                          uint8_t major, uint8_t minor, uint16_t revision,
                                          const char* packagePath);
  static bool matchesEngineVersion(const EngineInitRecord* initRecord, uint8_t major,
                                   uint8_t minor);
  // The reader of extractPackageFile: the header, then every entry written into its folder of
  // the set and recorded in the set's install-data record.
  static EngineResult readPackageEntries(ScramblingFileAdapter* adapter,
                                         package::PackageCursor* cursor, uint32_t packageType,
                                         const InstallSet& set, const char* packagePath,
                                         PackageHeaderFields* header,
                                         const EngineInitRecord* initRecord);
  // Entry bodies at the cursor, written into folder. name (4096 bytes) receives the file name
  // the body was written under; the cursor moves past the body on success. Failures are
  // reported with the package path.
  static EngineResult extractFileEntry(ScramblingFileAdapter* adapter,
                                       package::PackageCursor* cursor, const char* folder,
                                       char* name, const char* packagePath);
  static EngineResult extractDictionaryEntry(ScramblingFileAdapter* adapter,
                                             package::PackageCursor* cursor, const char* folder,
                                             char* name, bool withDescription,
                                             const char* packagePath);
  static EngineResult extractDocumentEntry(ScramblingFileAdapter* adapter,
                                           package::PackageCursor* cursor, const char* folder,
                                           char* name, const char* packagePath);
  // Moves past a file body; 13 for a body without name, 12 when it is cut short.
  static EngineResult skipFileEntry(package::PackageCursor* cursor, const char* packagePath);

  // --- Listing (PackageListing.cpp) ---
  // 1 with an array of count records (valid or not); 37 when the folder holds no package of the
  // type; 18, 16, 33 (nothing returned).
  EngineResult listPackageHeaders(uint32_t packageType, const char* folder,
                                  PackageHeaderInfo** list, uint32_t* count,
                                  DictionarySetManager* installed, LinkFileManager* links,
                                  const EngineInitRecord* initRecord);
  EngineResult readPackageHeader(uint32_t packageType, const char* packagePath,
                                 PackageHeaderFields* header, PackageDictionaryHeads* heads,
                                 const EngineInitRecord* initRecord);
  // The reader of readPackageHeader: the header as readPackageEntries reads it and the heads of
  // the first two dictionary entries; nothing is written, no document is required.
  static EngineResult readPackageHeaderFields(package::PackageCursor* cursor, uint32_t packageType,
                                              const char* packagePath, PackageHeaderFields* header,
                                              PackageDictionaryHeads* heads,
                                              const EngineInitRecord* initRecord);
  // One dictionary entry's head: name (low bytes, cut at its last "."), version and description
  // (at most 16 units); the cursor moves past the whole entry.
  static EngineResult readDictionaryEntryHeader(package::PackageCursor* cursor, char* name,
                                                uint32_t nameCapacity, uint32_t* version,
                                                bool withDescription, char16_t* description,
                                                const char* packagePath);
  // Moves past a document body; 12 when it is cut short.
  static EngineResult skipDocumentEntry(package::PackageCursor* cursor, const char* packagePath);
  // One package described as the listing describes it, into an all-zero record whose file name
  // becomes the package path: the header reader's result, 16, or 18 for a missing argument.
  EngineResult describePackage(uint32_t packageType, const char* packagePath,
                               PackageHeaderInfo* info, DictionarySetManager* installed,
                               const EngineInitRecord* initRecord);

  // --- Installation (InstallationDriver.cpp) ---
  // runInstallation, then resetUpgradeState whatever it returned.
  EngineResult install(const InstallationArguments& arguments);
  EngineResult runInstallation(const InstallationArguments& arguments);
  EngineResult restoreInstallation(InstallRun* run);

  // --- User data upgrade (UserDataUpgrade.cpp) ---
  // Backs up the user dictionary, the profile and every context file, then upgrades every
  // staging dictionary in list order and writes the live user dictionary back; the profile is
  // written only when no live dictionary was replaced. nameBuffer (6 bytes, optional) receives
  // the first five characters of the dictionary being upgraded.
  EngineResult upgradeUserData(const InstallSet& live, const InstallSet& staging,
                               const InstallSet& backup, uint8_t carryLearnedCounts,
                               uint8_t keepDroppedWords, uint16_t inputMethodMask,
                               char* nameBuffer);
  EngineResult upgradeDictionary(const InstallSet& live, const InstallSet& staging,
                                 const InstallSet& backup, uint8_t id, uint8_t carryLearnedCounts,
                                 uint8_t keepDroppedWords, uint16_t inputMethodMask);
  // A backup copy never replaces a file: 63 when the target exists or the copy fails. Without a
  // live profile an empty marker (the backup profile's path + ".absent") says so.
  static EngineResult backupProfileFile(DictionarySetManager* live, DictionarySetManager* backup);
  static EngineResult backupContextFiles(const std::vector<DictionaryInfo*>& records,
                                         ContextFileManager* live, ContextFileManager* backup);
  static EngineResult replaceContextFile(DictionarySetManager* live, DictionaryInfo* newRecord,
                                         uint16_t slot, ContextFileManager* liveContexts,
                                         ContextFileManager* stagingContexts);
  // The records receive the ".imv" file of the package (moveImvFile).
  static EngineResult swapDictionaryFiles(DictionarySetManager* live, DictionarySetManager* staging,
                                          DictionarySetManager* backup,
                                          ContextFileManager* liveContexts, uint8_t id,
                                          uint16_t inputMethodMask, InstallDataRecord* liveRecord,
                                          InstallDataRecord* stagingRecord,
                                          InstallDataRecord* backupRecord);
  bool replacedExisting() const { return replacedExisting_; }
  // For dictionary 96 only, deletes the compiled model from the "Dictionaries" folder: 1 deleted
  // or absent, 13 not deleted, 18 without manager; other ids 1.
  static EngineResult deleteCompiledIntentsModel(uint8_t id, DictionarySetManager* sets);
  static EngineResult deleteCompiledSentimentModel(uint8_t id, DictionarySetManager* sets);
  // The files of the intents analysis of dictionary 96 in the "Dictionaries" folder: the rules,
  // the compiled model, the two sentiment word lists and the compiled sentiment model.
  static constexpr const char* kIntentsFileNames[] = {
      "english_in.rules", "english_in.qvr", "english_in_senti_data_uni.txt",
      "english_in_senti_data_bi.txt", "english_in.asd"};

  // --- Context caches of the upgrade (UpgradeContextCaches.cpp) ---
  // Fills the live manager with the old data of the slot and the staging manager with the new
  // (slot 2 loads slot 3 too); both are emptied again on failure.
  static EngineResult openContextCachesForMerge(
      const std::vector<DictionaryInfo*>& liveRecords, DictionaryBase* liveUser,
      ContextFileManager* liveContexts, DictionaryManager* liveManager, DictionaryInfo* installed,
      DictionaryBase* stagingUser, ContextFileManager* stagingContexts,
      DictionaryManager* stagingManager, uint16_t slot);
  // The dictionary objects of every record whose id is not id, in order: 1, 13, 16, 18.
  static EngineResult collectOtherDictionaries(const std::vector<DictionaryInfo*>& records,
                                               std::vector<DictionaryBase*>* out, uint8_t id);

  // --- Word id remapping and user word migration (UpgradeWordMap.cpp) ---
  EngineResult remapDictionaryWords(CompressedDictionary* oldDictionary,
                                    CompressedDictionary* newDictionary, UserDictionary* user,
                                    const std::vector<DictionaryBase*>& others,
                                    const char* localesFolder, DictionarySetManager* live,
                                    uint8_t keepDroppedWords, uint8_t* idsChanged);
  EngineResult mapOldEntries(CompressedDictionary* oldDictionary,
                             CompressedDictionary* newDictionary, UserDictionary* user,
                             uint8_t keepDroppedWords, uint8_t* idsChanged);
  EngineResult migrateUserWords(CompressedDictionary* newDictionary, UserDictionary* user,
                                const std::vector<DictionaryBase*>& others,
                                DictionarySetManager* live, const char* localesFolder,
                                uint8_t keepDroppedWords, uint8_t* idsChanged);
  // The word's id in the new dictionary, else the other dictionaries' hit that ranks first in
  // the profile order, else the user dictionary's (when given): 1 with the id, 3 none.
  static EngineResult resolveWordId(const char16_t* text, uint64_t length,
                                    CompressedDictionary* newDictionary, UserDictionary* user,
                                    const std::vector<DictionaryBase*>& others,
                                    const uint8_t* order, int32_t orderCount, WordId* out);
  // 1 with the new id (0: no place in the new data) and, for a split user word, the rest's id;
  // 3 for an id the upgrade does not move (both outputs 0).
  EngineResult translateWordId(WordId id, WordId* first, WordId* second) const;
  // 3 only when both ids answer 3; an id that answers 3 then has 0 outputs.
  EngineResult translateWordIdPair(WordId a, WordId b, WordId* a1, WordId* b1, WordId* a2,
                                   WordId* b2) const;
  const std::vector<uint32_t>& entryMap() const { return entryMap_; }
  struct MovedUserWord {
    WordId oldId;
    WordId newId;
  };
  struct SplitUserWord {
    WordId oldId;
    WordId prefixId;
    WordId restId;
  };
  const std::vector<MovedUserWord>& movedUserWords() const { return movedUserWords_; }
  const std::vector<SplitUserWord>& splitUserWords() const { return splitUserWords_; }
  const std::vector<WordId>& keptUserWords() const { return keptUserWords_; }

  // --- Learned count transfer (LearnedCountTransfer.cpp) ---
  // Raises the new data's counts of slot k to the old ones, never lowering one.
  EngineResult transferLearnedCounts(CompressedDictionary* newDictionary,
                                     CompressedDictionary* oldDictionary,
                                     DictionaryManager* newManager, DictionaryManager* oldManager,
                                     const std::vector<DictionaryBase*>& others,
                                     uint8_t carryLearnedCounts, uint16_t slot, uint8_t idsChanged);

  // --- Install-data file moves (InstallDataMoves.cpp) ---
  // The package's language files of every kind into the live folders, each replaced live file
  // into the backup folders, the new names into the live record and the replaced ones into the
  // backup record; then the live record's ".vqb" is written. 18 missing set, id 0 or folder.
  static EngineResult moveInstallDataFiles(const InstallSet& live, const InstallSet& staging,
                                           const InstallSet& backup, const char* installDataFolder,
                                           uint8_t id, uint8_t* languageModuleStaged);
  // The ".vqb" file of the name in the install-data folder, kept in backupFolder before the run
  // writes it (or the note that there was none), or with restore put back as it was.
  static EngineResult keepInstallDataFile(const char* installDataFolder, const char* backupFolder,
                                          const char* name, bool restore);
  // The live name (when given and present) to the backup folder, then the new name from the
  // staging into the live folder; movedToBackup is set as soon as the first move is done, also
  // when the second fails. 18, 33, 16, 62.
  static EngineResult moveSingleFile(const char* liveFolder, const char* stagingFolder,
                                     const char* backupFolder, const char* liveName,
                                     const char* newName, uint8_t* movedToBackup);
  // One flag per non-empty live name (1 moved to the backup, 0 absent); on a failure the flags
  // of the names already handled are kept.
  static EngineResult moveFileList(const char* liveFolder, const char* stagingFolder,
                                   const char* backupFolder,
                                   const InstallDataRecord::FileList& liveNames,
                                   const InstallDataRecord::FileList& newNames,
                                   std::vector<uint8_t>* moved);
  static EngineResult moveLanguageModule(InstallDataRecord* live, InstallDataRecord* staging,
                                         InstallDataRecord* backup, uint8_t* staged);
  static EngineResult moveLocalesFile(InstallDataRecord* l, InstallDataRecord* s,
                                      InstallDataRecord* b);
  static EngineResult moveAutoTextFile(InstallDataRecord* l, InstallDataRecord* s,
                                       InstallDataRecord* b);
  static EngineResult moveMcpFile(InstallDataRecord* l, InstallDataRecord* s, InstallDataRecord* b);
  // The two English-for-Chinese kinds never replace a live file of the new name: it holds what
  // the user has learned.
  static EngineResult moveEngChSubDictFile(InstallDataRecord* l, InstallDataRecord* s,
                                           InstallDataRecord* b);
  static EngineResult moveEngChContextFile(InstallDataRecord* l, InstallDataRecord* s,
                                           InstallDataRecord* b);
  static EngineResult moveKeymapFiles(InstallDataRecord* l, InstallDataRecord* s,
                                      InstallDataRecord* b);
  static EngineResult moveStringMapFile(InstallDataRecord* l, InstallDataRecord* s,
                                        InstallDataRecord* b);
  static EngineResult moveHelpFiles(InstallDataRecord* l, InstallDataRecord* s,
                                    InstallDataRecord* b);
  static EngineResult moveBmpFiles(InstallDataRecord* l, InstallDataRecord* s,
                                   InstallDataRecord* b);
  static EngineResult moveKeyboardFile(InstallDataRecord* l, InstallDataRecord* s,
                                       InstallDataRecord* b);
  static EngineResult moveKeyboardSymbolFiles(InstallDataRecord* l, InstallDataRecord* s,
                                              InstallDataRecord* b);
  // Run by the dictionary swap; 1 without action when the staging folder lacks the new file.
  static EngineResult moveImvFile(InstallDataRecord* l, InstallDataRecord* s, InstallDataRecord* b);

  // --- Install-data kind movers of a removal (InstallDataBackup.cpp) ---
  // Each moves its kind's files named in the source record from its folder into the target
  // record's folder and names what it moved in the target record. 18 missing record.
  static EngineResult backupLangDllFile(InstallDataRecord* source, InstallDataRecord* target,
                                        uint8_t* mark);
  static EngineResult backupLocalesFile(InstallDataRecord* source, InstallDataRecord* target);
  EngineResult backupAutoTextFile(InstallDataRecord* source, InstallDataRecord* target,
                                  DictionaryManager* dictionaries);
  EngineResult backupMcpFile(InstallDataRecord* source, InstallDataRecord* target, uint8_t id);
  static EngineResult backupEngChSubDictFile(InstallDataRecord* source, InstallDataRecord* target);
  static EngineResult backupEngChContextFile(InstallDataRecord* source, InstallDataRecord* target);
  static EngineResult backupKeymapFiles(InstallDataRecord* source, InstallDataRecord* target);
  static EngineResult backupStringMapFile(InstallDataRecord* source, InstallDataRecord* target);
  static EngineResult backupHelpFiles(InstallDataRecord* source, InstallDataRecord* target);
  static EngineResult backupBmpFiles(InstallDataRecord* source, InstallDataRecord* target);
  static EngineResult backupKeyboardFile(InstallDataRecord* source, InstallDataRecord* target);
  static EngineResult backupKeyboardSymbolFiles(InstallDataRecord* source,
                                                InstallDataRecord* target);
  static EngineResult backupImvFile(InstallDataRecord* source, InstallDataRecord* target);
  // Every kind but ".imv" in order, then the source record's ".vqb" is deleted.
  EngineResult backupInstalledFiles(uint8_t id, InstallDataRecord* source,
                                    InstallDataRecord* target, uint8_t* mark,
                                    DictionaryManager* dictionaries);

  // --- Restore (InstallRestore.cpp) ---
  // Each puts back what a failed installation (undoRemoval 0) or removal (1) changed in the live
  // folders, from the backup set; the live managers' lists and the live record follow.
  EngineResult restoreRemoval(uint8_t id, DictionarySetManager* liveSets,
                              ContextFileManager* liveContexts, InstallDataRecord* liveRecord,
                              DictionarySetManager* backupSets, ContextFileManager* backupContexts,
                              InstallDataRecord* backupRecord);
  static EngineResult restoreContextFiles(DictionarySetManager* liveSets,
                                          DictionarySetManager* backupSets,
                                          ContextFileManager* liveContexts,
                                          ContextFileManager* backupContexts);
  // The live context files of staged dictionaries that have no live record yet (a new language
  // whose upgrade failed half-way): they did not exist before the run and are deleted.
  static EngineResult removeStagedContextFiles(DictionarySetManager* liveSets,
                                               DictionarySetManager* stagingSets,
                                               ContextFileManager* liveContexts,
                                               ContextFileManager* backupContexts);
  static EngineResult restoreDictionaries(DictionarySetManager* liveSets,
                                          DictionarySetManager* backupSets);
  // The intents files as they were before the upgrade of dictionary 96 replaced or deleted them.
  static EngineResult restoreIntentsFiles(DictionarySetManager* liveSets,
                                          DictionarySetManager* backupSets);
  static EngineResult restoreTranslationDictionaries(DictionarySetManager* liveSets,
                                                     DictionarySetManager* backupSets);
  static EngineResult restoreLinkFiles(LinkFileManager* live, LinkFileManager* backup);
  static EngineResult restoreInstallData(InstallDataRecord* live, InstallDataRecord* staging,
                                         InstallDataRecord* backup, uint8_t undoRemoval);
  static EngineResult restoreProfile(DictionarySetManager* liveSets,
                                     DictionarySetManager* backupSets);
  static EngineResult restoreDictionaryFromBackup(DictionaryInfo* backupInfo,
                                                  DictionarySetManager* liveSets,
                                                  DictionarySetManager* backupSets);
  static EngineResult restoreContextSetFromBackup(const char* name,
                                                  ContextFileManager* liveContexts,
                                                  ContextFileManager* backupContexts);
  static EngineResult restoreContextSets(const std::vector<DictionaryInfo*>& records,
                                         ContextFileManager* liveContexts,
                                         ContextFileManager* backupContexts);
  static EngineResult restoreSingleFile(const char* liveFolder, const char* backupFolder,
                                        const char* liveName, const char* backupName);
  static EngineResult restoreFileList(const char* liveFolder, const char* backupFolder,
                                      uint8_t undoRemoval,
                                      const InstallDataRecord::FileList& liveNames,
                                      const InstallDataRecord::FileList& backupNames);
  static EngineResult restoreLanguageModule(InstallDataRecord* l, InstallDataRecord* s,
                                            InstallDataRecord* b, uint8_t undoRemoval);
  static EngineResult restoreImvFile(InstallDataRecord* l, InstallDataRecord* s,
                                     InstallDataRecord* b, uint8_t undoRemoval);

  // --- Language data removal (LanguageDataRemoval.cpp) ---
  // Removes the language of the id (and the shared English SMS dictionary 3 when no other
  // English dictionary needs it): 1 removed; 40 failed and put back; 76 failed and the restore
  // failed too (the backup folder is then kept).
  EngineResult removeLanguageData(uint8_t id, uint16_t inputMethodMask, const char* dataFolder,
                                  DictionarySetManager* sets, ContextFileManager* contexts,
                                  DictionaryManager* dictionaries,
                                  const EngineInitRecord* initRecord,
                                  const EngineResourceFolders* folders, uint8_t* moduleMark);
  static EngineResult moveDictionaryToBackup(uint8_t id, uint16_t inputMethodMask,
                                             DictionarySetManager* liveSets,
                                             ContextFileManager* liveContexts,
                                             ContextFileManager* backupContexts,
                                             DictionaryManager* dictionaries,
                                             DictionarySetManager* backupSets);
  static EngineResult moveContextSetToBackup(DictionaryInfo* info, DictionarySetManager* liveSets,
                                             DictionaryManager* dictionaries,
                                             ContextFileManager* liveContexts,
                                             ContextFileManager* backupContexts);

  // --- Translation dictionary and link file swap (TranslationLinkSwap.cpp) ---
  static EngineResult swapTranslationDictionaries(DictionarySetManager* live,
                                                  DictionarySetManager* staging,
                                                  DictionarySetManager* backup);
  static EngineResult swapLinkFiles(LinkFileManager* live, LinkFileManager* staging,
                                    LinkFileManager* backup);

 private:
  struct UserWordItem {
    WordId id;
    uint8_t attribute;
    size_t textStart;  // into the run's text pool
    uint32_t length;
  };
  EngineResult migrateUserWord(CompressedDictionary* newDictionary, UserDictionary* user,
                               const LocaleStringItem* prefixes, uint64_t prefixCount,
                               const std::vector<DictionaryBase*>& others, const uint8_t* order,
                               int32_t orderCount, uint8_t keepDroppedWords,
                               const UserWordItem& word, const char16_t* text, bool* moved);
  EngineResult transferUserWordCounts(DictionaryManager* newManager, DictionaryManager* oldManager,
                                      uint16_t slot);
  EngineResult transferDictionaryCounts(CompressedDictionary* oldDictionary,
                                        DictionaryManager* newManager,
                                        DictionaryManager* oldManager, uint16_t slot,
                                        uint8_t idsChanged);
  // The loops of transferDictionaryCounts over the old entries first .. first + count - 1:
  // word counts (slot 1) and pair or three-word contexts (other slots).
  EngineResult transferEntryWordCounts(DictionaryManager* newManager, DictionaryManager* oldManager,
                                       uint32_t first, uint32_t count, uint8_t idsChanged);
  EngineResult transferEntryContexts(DictionaryManager* newManager, DictionaryManager* oldManager,
                                     uint32_t first, uint32_t count, uint16_t slot,
                                     uint8_t idsChanged);
  // The old entry's id in the new data: itself unless the ids changed.
  EngineResult newIdOfEntry(WordId oldId, uint8_t idsChanged, WordId* newId) const;
  EngineResult transferWordCount(DictionaryManager* newManager, DictionaryManager* oldManager,
                                 WordId oldId, WordId newId);
  EngineResult transferContexts(DictionaryManager* newManager, DictionaryManager* oldManager,
                                WordId oldId, WordId newId, uint16_t slot, bool translate);
  EngineResult transferTripleContexts(DictionaryManager* newManager, DictionaryManager* oldManager,
                                      WordId oldId, WordId newId, bool translate);
  EngineResult addPairCount(DictionaryManager* newManager, WordId newId, WordId follower,
                            uint32_t context, uint32_t count, uint16_t slot);
  EngineResult addTripleCount(DictionaryManager* newManager, WordId newId, WordId first,
                              WordId second, uint32_t context, uint32_t count);
  EngineResult transferSplitPairs(DictionaryManager* newManager, DictionaryManager* oldManager,
                                  WordId userId, WordId prefixId, WordId restId);
  EngineResult renumberDictionaryContexts(DictionaryBase* dictionary, DictionaryManager* newManager,
                                          uint16_t slot);
  EngineResult renumberFollowers(DictionaryManager* newManager, WordId word, uint16_t slot);

  AutoTextStore* autoTextStore_ = nullptr;
  MixedCasePatternTable* mixedCaseTable_ = nullptr;
  // The run's upgrade tables. entryMap_[i] is the new id of the old entry firstOldEntry_ + i
  // (0: no place in the new data); both bounds are 0 without an old dictionary.
  uint32_t firstOldEntry_ = 0;
  uint32_t lastOldEntry_ = 0;
  std::vector<uint32_t> entryMap_;
  std::vector<MovedUserWord> movedUserWords_;
  std::vector<SplitUserWord> splitUserWords_;
  std::vector<WordId> keptUserWords_;
  std::vector<UserWordItem> userWords_;
  std::vector<char16_t> userWordTexts_;
  bool replacedExisting_ = false;
  InstallationSteps steps_;
};
