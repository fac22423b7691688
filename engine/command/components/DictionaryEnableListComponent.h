// DictionaryEnableListComponent: keeps the data record table in step with the engine's installed
// dictionaries, stores the user's two flags per dictionary in "cmplst.dat" in the data folder, and
// turns the table into the flags of the engine's dictionary state table: a dictionary takes part
// in candidate building only while its record is both available and enabled; the user dictionary
// and the auto-text store always take part. Statuses are of group 0x0B.
//
// "cmplst.dat" (32-bit words in the byte order of the machine that wrote it):
//   u32 tag       the bytes "RGMC" in file order (0x434D4752 read on a little-endian machine); a
//                 reader that finds them reversed reads every further word swapped
//   u32 version   1
//   u32 count n
//   n records of six u32: id, kind, key, version, available (0/1), enabled (0/1)
// The records follow the table's order; the stored id is not read back (a loaded record gets the
// id the table gives it), and whether a record was seen is never stored.
//
// The file is written only on the save event, through a safe replacement: a failed save leaves
// the old file whole.
#pragma once

#include <cstdint>

#include "engine/base/NarrowString.h"
#include "engine/command/ComponentBase.h"
#include "engine/command/DataRecordTable.h"

inline constexpr uint32_t kEnableListTag = 0x434D4752;
inline constexpr uint32_t kEnableListTagSwapped = 0x52474D43;
inline constexpr uint32_t kEnableListVersion = 1;
inline constexpr const char* kEnableListFileName = "/cmplst.dat";

class DictionaryEnableListComponent final : public ComponentBase {
 public:
  DictionaryEnableListComponent() = default;
  virtual ~DictionaryEnableListComponent() = default;

  // The full path of "cmplst.dat" in the session's data folder; null without a session or when
  // the path cannot be built.
  virtual const char* filePath();
  virtual void releasePath();
  // Reads the file into the table (a missing file leaves it empty: 0). A negative status empties
  // the table.
  virtual CommandStatus load();
  virtual CommandStatus loadPackageRegistry();
  // Re-adds the engine record and every installed dictionary; records not seen disappear.
  virtual CommandStatus synchronise();
  // Writes the flags into the engine's dictionary state table.
  virtual CommandStatus apply();
  // Takes every record but the engine's out of use.
  virtual void withdrawAll();

  // Reads the file at path into the table, as load does.
  CommandStatus loadFile(const char* path);
  // Writes the table to the path.
  CommandStatus save(const char* path);
  DataRecordTable& recordTable() { return records_; }

  void attachSession(SessionOperations* session) override { session_ = session; }
  void detachSession() override { session_ = nullptr; }
  void onLanguageDataLoaded(const LanguageDataRecord* record) override;
  void onLanguageDataUnloaded(const LanguageDataUnloadRecord* record) override;
  void onSessionStarted() override;
  void onBeforeShutdown() override;
  void onSave() override;
  void onDataAdded() override;
  void onDataRemoved() override;
  void onDictionaryStatesChanged() override { apply(); }
  void onKeymapsChanged(const KeymapFolderRecord* record) override;
  void onKeymapSelected(const KeymapSelectionRecord* record) override;

 private:
  CommandStatus readFile(const char* path);
  void unloadRecords();

  SessionOperations* session_ = nullptr;
  DataRecordTable records_;
  NarrowString filePath_;
};
