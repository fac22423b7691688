// InstallDataRecord: which add-on files of one language data set are installed and in which
// folders: per kind of language file its file name, folder and installed flag, four lists of file
// names (help, bitmap, key map and keyboard symbol files) and the document a package may carry.
// The installer keeps one record per working data set and persists the live one as
// "<root>/InstallData/<name>.vqb" (the format is described in InstallDataFile.cpp).
//
// Every text is a NUL-terminated copy owned by the record (absent = null); file names are plain
// names (isPlainFileName), folders full paths. Installed flags and folders are never read back
// from a ".vqb" file: the installer sets them. Failures are reported with the install data's
// module id and returned as EngineResult values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "input/EngineObject.h"

// A name that may become the last component of a path: non-empty, printable ASCII only, no "/"
// or "\", and neither "." nor "..". Names from packages and ".vqb" files must pass it, so that
// nothing they carry can reach outside its folder, and a name survives the widening to UTF-16
// and back unchanged.
bool isPlainFileName(const char* name);
bool isPlainFileName(const char* name, size_t length);

// A copy of the NUL-terminated text that the caller frees with delete[]; null when memory runs
// out.
char* duplicateInstallText(const char* text);

class InstallDataRecord : public EngineObject {
 public:
  using FileList = std::vector<char*>;

  // Null when memory runs out.
  static InstallDataRecord* create();
  InstallDataRecord() = default;
  ~InstallDataRecord();
  InstallDataRecord(const InstallDataRecord&) = delete;
  InstallDataRecord& operator=(const InstallDataRecord&) = delete;

  // File names: null clears (1); empty or not a plain name 13 (the field stays cleared); 16.
  EngineResult setLangDllFile(const char* name) { return setFileText(&langDllFile_, name); }
  EngineResult setLocalesFile(const char* name) { return setFileText(&localesFile_, name); }
  EngineResult setAutoTextFile(const char* name) { return setFileText(&autoTextFile_, name); }
  EngineResult setMcpFile(const char* name) { return setFileText(&mcpFile_, name); }
  EngineResult setImvFile(const char* name) { return setFileText(&imvFile_, name); }
  EngineResult setEngChSubDictFile(const char* name) {
    return setFileText(&engChSubDictFile_, name);
  }
  EngineResult setEngChContextFile(const char* name) {
    return setFileText(&engChContextFile_, name);
  }
  EngineResult setStringMapFile(const char* name) { return setFileText(&stringMapFile_, name); }
  EngineResult setKeyboardFile(const char* name) { return setFileText(&keyboardFile_, name); }
  EngineResult setDocumentFile(const char* name) { return setFileText(&documentFile_, name); }
  // Null clears (1); empty 13; 16.
  EngineResult setName(const char* name);

  // Folders: null 18; empty 13 and longer than 4095 bytes 33 (the old value stays); 16; then
  // the folder is created with its parents, 31 when that fails (the new text stays stored).
  EngineResult setLangDllFolder(const char* f) { return setFolderText(&langDllFolder_, f); }
  EngineResult setLocalesFolder(const char* f) { return setFolderText(&localesFolder_, f); }
  EngineResult setAutoTextFolder(const char* f) { return setFolderText(&autoTextFolder_, f); }
  EngineResult setMcpFolder(const char* f) { return setFolderText(&mcpFolder_, f); }
  EngineResult setImvFolder(const char* f) { return setFolderText(&imvFolder_, f); }
  EngineResult setEngChSubDictFolder(const char* f) {
    return setFolderText(&engChSubDictFolder_, f);
  }
  EngineResult setEngChContextFolder(const char* f) {
    return setFolderText(&engChContextFolder_, f);
  }
  EngineResult setStringMapFolder(const char* f) { return setFolderText(&stringMapFolder_, f); }
  EngineResult setKeyboardFolder(const char* f) { return setFolderText(&keyboardFolder_, f); }
  EngineResult setDocumentFolder(const char* f) { return setFolderText(&documentFolder_, f); }
  EngineResult setHelpFolder(const char* f) { return setFolderText(&helpFolder_, f); }
  EngineResult setBmpFolder(const char* f) { return setFolderText(&bmpFolder_, f); }
  EngineResult setKeymapFolder(const char* f) { return setFolderText(&keymapFolder_, f); }
  EngineResult setKeyboardSymbolFolder(const char* f) {
    return setFolderText(&keyboardSymbolFolder_, f);
  }
  EngineResult setRootFolder(const char* f) { return setFolderText(&rootFolder_, f); }

  void setLangDllInstalled(uint8_t v) { langDllInstalled_ = v; }
  void setLocalesInstalled(uint8_t v) { localesInstalled_ = v; }
  void setAutoTextInstalled(uint8_t v) { autoTextInstalled_ = v; }
  void setMcpInstalled(uint8_t v) { mcpInstalled_ = v; }
  void setImvInstalled(uint8_t v) { imvInstalled_ = v; }
  void setEngChSubDictInstalled(uint8_t v) { engChSubDictInstalled_ = v; }
  void setEngChContextInstalled(uint8_t v) { engChContextInstalled_ = v; }
  void setStringMapInstalled(uint8_t v) { stringMapInstalled_ = v; }
  void setKeyboardInstalled(uint8_t v) { keyboardInstalled_ = v; }
  void setHelpInstalled(uint8_t v) { helpInstalled_ = v; }
  void setBmpInstalled(uint8_t v) { bmpInstalled_ = v; }
  void setKeymapInstalled(uint8_t v) { keymapInstalled_ = v; }
  void setKeyboardSymbolInstalled(uint8_t v) { keyboardSymbolInstalled_ = v; }

  // Lists: add appends a copy (null 18, empty or not a plain name 13, 16); get appends the
  // record's own pointers to the caller's vector; clear frees every name. Each gives 1 on
  // success.
  EngineResult addHelpFile(const char* name) { return addFile(&helpFiles_, name); }
  EngineResult addBmpFile(const char* name) { return addFile(&bmpFiles_, name); }
  EngineResult addKeymapFile(const char* name) { return addFile(&keymapFiles_, name); }
  EngineResult addKeyboardSymbolFile(const char* name) {
    return addFile(&keyboardSymbolFiles_, name);
  }
  EngineResult getHelpFiles(FileList* out) const { return getFiles(helpFiles_, out); }
  EngineResult getBmpFiles(FileList* out) const { return getFiles(bmpFiles_, out); }
  EngineResult getKeymapFiles(FileList* out) const { return getFiles(keymapFiles_, out); }
  EngineResult getKeyboardSymbolFiles(FileList* out) const {
    return getFiles(keyboardSymbolFiles_, out);
  }
  EngineResult clearHelpFiles() { return freeFileList(&helpFiles_); }
  EngineResult clearBmpFiles() { return freeFileList(&bmpFiles_); }
  EngineResult clearKeymapFiles() { return freeFileList(&keymapFiles_); }
  EngineResult clearKeyboardSymbolFiles() { return freeFileList(&keyboardSymbolFiles_); }

  const char* name() const { return name_; }
  const char* langDllFile() const { return langDllFile_; }
  const char* localesFile() const { return localesFile_; }
  const char* autoTextFile() const { return autoTextFile_; }
  const char* mcpFile() const { return mcpFile_; }
  const char* imvFile() const { return imvFile_; }
  const char* engChSubDictFile() const { return engChSubDictFile_; }
  const char* engChContextFile() const { return engChContextFile_; }
  const char* stringMapFile() const { return stringMapFile_; }
  const char* keyboardFile() const { return keyboardFile_; }
  const char* documentFile() const { return documentFile_; }
  const char* langDllFolder() const { return langDllFolder_; }
  const char* localesFolder() const { return localesFolder_; }
  const char* autoTextFolder() const { return autoTextFolder_; }
  const char* mcpFolder() const { return mcpFolder_; }
  const char* imvFolder() const { return imvFolder_; }
  const char* engChSubDictFolder() const { return engChSubDictFolder_; }
  const char* engChContextFolder() const { return engChContextFolder_; }
  const char* stringMapFolder() const { return stringMapFolder_; }
  const char* keyboardFolder() const { return keyboardFolder_; }
  const char* documentFolder() const { return documentFolder_; }
  const char* helpFolder() const { return helpFolder_; }
  const char* bmpFolder() const { return bmpFolder_; }
  const char* keymapFolder() const { return keymapFolder_; }
  const char* keyboardSymbolFolder() const { return keyboardSymbolFolder_; }
  // The root has no getter of its own in the record's interface; the installer's tests and
  // path builders read it here.
  const char* rootFolderText() const { return rootFolder_; }

  // The ".vqb" file (InstallDataFile.cpp). save, load and deleteFile use
  // <root>/InstallData/<name>.vqb: 18 without root or name, 33 for a path of 4096 bytes or more.
  EngineResult save();
  EngineResult load();
  // A missing file gives 1.
  EngineResult deleteFile();
  // A failing section or close leaves the old file as it was.
  EngineResult writeFile(const char* path);
  // Adds to the lists and overwrites single file names; 18 null path, 8 no file, 11 unreadable
  // text or a value that does not convert, or the first failing setter's result.
  EngineResult readFile(const char* path);

 private:
  friend class InstallDataFileWriter;

  EngineResult setFileText(char** field, const char* text);
  EngineResult setFolderText(char** field, const char* text);
  static EngineResult addFile(FileList* list, const char* name);
  static EngineResult getFiles(const FileList& list, FileList* out);
  static EngineResult freeFileList(FileList* list);
  // <root>/InstallData, and with the name <root>/InstallData/<name>.vqb.
  EngineResult installDataPath(bool withFile, char* path) const;

  // Fields in the record's order.
  char* langDllFile_ = nullptr;
  uint8_t langDllInstalled_ = 0;
  char* name_ = nullptr;
  char* langDllFolder_ = nullptr;
  char* localesFolder_ = nullptr;
  char* localesFile_ = nullptr;
  char* autoTextFolder_ = nullptr;
  char* autoTextFile_ = nullptr;
  char* mcpFolder_ = nullptr;
  char* mcpFile_ = nullptr;
  uint8_t mcpInstalled_ = 0;
  char* imvFolder_ = nullptr;
  char* imvFile_ = nullptr;
  uint8_t imvInstalled_ = 0;
  uint8_t localesInstalled_ = 0;
  uint8_t autoTextInstalled_ = 0;
  char* engChSubDictFolder_ = nullptr;
  char* engChSubDictFile_ = nullptr;
  char* engChContextFolder_ = nullptr;
  char* engChContextFile_ = nullptr;
  uint8_t engChSubDictInstalled_ = 0;
  uint8_t engChContextInstalled_ = 0;
  FileList keymapFiles_;
  char* keymapFolder_ = nullptr;
  uint8_t keymapInstalled_ = 0;
  char* stringMapFile_ = nullptr;
  uint8_t stringMapInstalled_ = 0;
  char* helpFolder_ = nullptr;
  FileList helpFiles_;
  uint8_t helpInstalled_ = 0;
  char* stringMapFolder_ = nullptr;
  char* keyboardFolder_ = nullptr;
  char* keyboardFile_ = nullptr;
  uint8_t keyboardInstalled_ = 0;
  char* keyboardSymbolFolder_ = nullptr;
  uint8_t keyboardSymbolInstalled_ = 0;
  FileList keyboardSymbolFiles_;
  char* bmpFolder_ = nullptr;
  FileList bmpFiles_;
  uint8_t bmpInstalled_ = 0;
  char* documentFolder_ = nullptr;
  char* documentFile_ = nullptr;
  char* rootFolder_ = nullptr;
};

// Copies the source folder's regular files that match the wildcard pattern into the target
// folder, replacing targets: 1 (also when none match), 0 when the source folder is missing, the
// listing's other failures unchanged, 16, or the first failing copy's result.
EngineResult copyFilesByPattern(const char* sourceFolder, const char* targetFolder,
                                const char* pattern);
