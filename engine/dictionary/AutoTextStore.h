// AutoTextStore: the user's text shortcuts. A shortcut of two to four units stands for an
// expansion of up to 1024 units. The store is the pseudo-dictionary 125: an entry's WordId is its
// id in the low 24 bits and 125 in the top byte, and getWord answers the entry's expansion (cut to
// a word buffer), so the prediction core reads it like any other dictionary.
//
// Two orders are kept over the same entries: by shortcut (ascending by unit value; shortcuts are
// stored lower-cased, so a shortcut stands before its extensions) and by id (ascending; the id
// vector owns the entries). Every operation keeps both orders and renumbers the entries'
// positions, which are their indexes in the shortcut order.
//
// The store's own file is "User.vqr"; further ".vqr" files whose names begin with a language tag
// are merged in and taken out again by the data installer (AutoTextStoreFile.cpp has the layout).
// A disabled store answers 1 without effect to the operations that change it or read files.
// The changed flag is cleared only by a successful write, so a failed save is tried again.
//
// Results are EngineResult values. Single-threaded: every call runs under the engine lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "ScramblingFileAdapter.h"
#include "WordId.h"
#include "engine/dictionary/DictionaryBase.h"

class FileOrderReader;

// The store's own file in its folder.
inline constexpr char kAutoTextStoreFileName[] = "User.vqr";

inline constexpr EngineResult kAutoTextBadArgument = 110;
inline constexpr EngineResult kAutoTextTextTooLong = 106;
inline constexpr EngineResult kAutoTextExists = 112;
inline constexpr EngineResult kAutoTextNotRemovable = 114;
// Every id of the 24 bits of a WordId is in use.
inline constexpr EngineResult kAutoTextNoIdLeft = 2;

inline constexpr uint64_t kAutoTextMinShortcut = 2;
inline constexpr uint64_t kAutoTextMaxShortcut = 4;
inline constexpr uint64_t kAutoTextMaxExpansion = 1024;
// Texts of a record in a ".vqr" file.
inline constexpr uint64_t kAutoTextMaxFileText = 1024;
// Ids fill the low 24 bits of a WordId.
inline constexpr uint32_t kAutoTextMaxId = 0xFFFFFF;
// Units of a word buffer, its NUL included.
inline constexpr uint64_t kAutoTextWordUnits = 255;

struct AutoTextEntry {
  uint32_t id = 0;
  int32_t useCount = 0;
  uint32_t position = 0;
  uint8_t userFlag = 0;  // added through the engine's add command: kept by removeEntriesOfFile
  std::u16string shortcut;
  std::u16string expansion;
};

// What getEntry answers: the entry's expansion, not a copy (valid until the store changes).
struct AutoTextRecord {
  uint64_t expansionLength = 0;
  const char16_t* expansion = nullptr;
};

struct AutoTextCandidate {
  uint64_t shortcutLength = 0;
  uint32_t position = 0;
  std::u16string shortcut;
};

class AutoTextStore final : public DictionaryBase {
 public:
  static const void* classTag();
  // With the allocation-failure protocol: null when the construction fails.
  static AutoTextStore* create();

  AutoTextStore();
  ~AutoTextStore() override;
  AutoTextStore(const AutoTextStore&) = delete;
  AutoTextStore& operator=(const AutoTextStore&) = delete;

  // Entries. Shortcuts from outside have 2 to 4 units; texts are NUL-terminated.
  // id 0 takes the id counter + 1. 110, 112, 16, 2; disabled: 1.
  EngineResult addEntry(const char16_t* shortcut, const char16_t* expansion, int32_t useCount,
                        uint8_t userFlag, uint32_t id);
  // 110, 3, 114 (a user entry without force); the removed entry's WordId in *removed.
  EngineResult removeEntry(const char16_t* shortcut, WordId* removed, uint8_t force);
  EngineResult addUse(const char16_t* shortcut, int32_t increment);
  EngineResult getEntry(const char16_t* shortcut, AutoTextRecord* record, WordId* id);
  EngineResult clearAll();
  // Has no effect: the listing of entries is empty.
  void listEntries() {}
  // The shortcut of the entry with that WordId: 13 null out, 3 absent.
  EngineResult getShortcutText(WordId id, char16_t text[kAutoTextWordUnits]);
  // The expansion of the entry with that WordId, cut to 254 units: 13 null out, 3 absent.
  EngineResult getExpansionText(WordId id, char16_t text[kAutoTextWordUnits]);
  // The WordId of the first entry whose shortcut begins with the lower-cased text: 13, 3.
  EngineResult findId(const char16_t* shortcut, WordId* out);
  // Appends the WordId of every entry whose shortcut begins with the text's first (at most four)
  // units, in shortcut order: 1 (also for a null text or an empty store), 3 none.
  EngineResult collectIdsByPrefix(const char16_t* text, std::vector<WordId>* out);
  // The entries that the typed shortcut (2 to 4 units) and its extensions offer, the exact one
  // first, then by use count; at most maximum, none excluded. 1 or 16.
  EngineResult collectCandidates(const char16_t* typed, uint32_t maximum,
                                 std::vector<AutoTextCandidate>* out,
                                 const std::vector<WordId>* excluded);
  static void freeCandidates(std::vector<AutoTextCandidate>* candidates);

  // Files. load reads <dataFolder>/Dictionaries/User.vqr; save writes <folder>/User.vqr.
  EngineResult load(const char* dataFolder);
  EngineResult save(const char* folder);
  // Adds the entries of every "*.vqr" of the folder other than "User.vqr" whose name begins with
  // the prefix's first five bytes, then saves. 110 null folder.
  EngineResult mergeLanguageFiles(const char* folder, const char* prefix);
  // Takes out, without force, the store entries whose shortcuts the named file of the folder
  // holds, then saves. The name must be a plain ".vqr" name other than "User.vqr" (110).
  EngineResult removeEntriesOfFile(const char* folder, const char* name,
                                   std::vector<WordId>* removed, uint32_t* count);
  EngineResult setEnabled(uint8_t flag);

  // State.
  bool enabled() const { return enabled_ != 0; }
  bool changed() const { return changed_ != 0; }
  uint32_t idCounter() const { return idCounter_; }
  size_t size() const { return byId_.size(); }
  const std::vector<AutoTextEntry*>& byShortcut() const { return byShortcut_; }
  const std::vector<std::unique_ptr<AutoTextEntry>>& byId() const { return byId_; }
  uint32_t headerValueA() const { return headerValueA_; }
  uint16_t headerValueB() const { return headerValueB_; }

  // DictionaryBase: the pseudo-dictionary 125.
  EngineResult getDictionaryId(uint8_t* out) override;
  EngineResult open(const char*) override { return kResultNoHandler; }
  EngineResult openUserFiles(const char*, const char*, const char*) override {
    return kResultNoHandler;
  }
  const char16_t* getDisplayName() override { return nullptr; }
  const char16_t* getLanguageCode() override { return nullptr; }
  EngineResult loadImvFile(const char*) override { return kResultNoHandler; }
  const void* typeTag() const override { return classTag(); }
  EngineResult getDataVersion(uint32_t* out) override;
  // The expansion (getExpansionText) with attribute 0: 2 another dictionary's WordId.
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override;
  // The entry whose shortcut is the text, ignoring case: 1, 3, 13.
  EngineResult findWord(const char16_t* text, WordId* out) override;
  EngineResult mapCharacter(char16_t character, char16_t* out) override;
  EngineResult hasPrefix(const char16_t* text, uint16_t length, uint32_t* matchFlags) override;
  uint16_t findSpecialCharacter(char16_t, uint16_t*) override { return 0; }
  EngineResult dumpSummary(TextFileWriter*, uint64_t) override { return kResultNoHandler; }
  EngineResult dumpEntries(TextFileWriter*) override { return kResultNoHandler; }

 private:
  using EntryList = std::vector<std::unique_ptr<AutoTextEntry>>;
  struct FileHeader;

  // The index in the shortcut order of the first entry whose shortcut begins with the
  // lower-cased text; 3 none or an empty store.
  EngineResult findByShortcut(const char16_t* text, uint64_t length, size_t* index) const;
  size_t findById(uint32_t id) const;
  // The entry of a WordId of slot 125; null when none has its id.
  const AutoTextEntry* entryOfWordId(WordId id) const;
  void insertByShortcut(AutoTextEntry* entry);
  void renumber();
  void eraseEntry(size_t shortcutIndex);
  static EngineResult createEntry(const char16_t* shortcut, uint64_t shortcutLength,
                                  const char16_t* expansion, uint64_t expansionLength,
                                  int32_t useCount, uint8_t userFlag, uint32_t id,
                                  std::unique_ptr<AutoTextEntry>* out);
  EngineResult addEntries(EntryList* entries);

  // AutoTextStoreFile.cpp
  EngineResult readFile(const char* path, EntryList* entries, bool ownFile);
  EngineResult readRecords(const uint8_t* data, uint32_t size, EntryList* entries, bool ownFile);
  EngineResult readRecordList(FileOrderReader* cursor, const FileHeader& header, EntryList* entries,
                              bool ownFile);
  EngineResult writeFile(const char* path);

  EntryList byId_;
  std::vector<AutoTextEntry*> byShortcut_;
  ScramblingFileAdapter fileAdapter_;
  uint8_t changed_ = 0;
  uint32_t headerValueA_ = 1000;
  uint16_t headerValueB_ = 1;
  uint32_t idCounter_ = 0;
  uint8_t enabled_ = 0;
};
