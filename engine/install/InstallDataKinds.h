// The kinds of language files an install-data record names, as the installer's movers and
// restores walk them: one descriptor per kind with the record's accessors of that kind, so that
// one routine serves every single-file kind and one every list kind.
#pragma once

#include "engine/install/InstallDataRecord.h"

struct SingleFileKind {
  const char* (InstallDataRecord::*file)() const;
  const char* (InstallDataRecord::*folder)() const;
  EngineResult (InstallDataRecord::*setFile)(const char*);
  void (InstallDataRecord::*setInstalled)(uint8_t);
};

struct FileListKind {
  EngineResult (InstallDataRecord::*get)(InstallDataRecord::FileList*) const;
  EngineResult (InstallDataRecord::*add)(const char*);
  EngineResult (InstallDataRecord::*clear)();
  const char* (InstallDataRecord::*folder)() const;
  void (InstallDataRecord::*setInstalled)(uint8_t);
};

// A record read from its ".vqb" carries no installed flags: each kind it names is marked
// installed (and every other not), so that writing the record again keeps naming them.
void markInstallKindsFromNames(InstallDataRecord* record);

namespace installkinds {

using R = InstallDataRecord;
inline constexpr SingleFileKind kLangDll{&R::langDllFile, &R::langDllFolder, &R::setLangDllFile,
                                         &R::setLangDllInstalled};
inline constexpr SingleFileKind kLocales{&R::localesFile, &R::localesFolder, &R::setLocalesFile,
                                         &R::setLocalesInstalled};
inline constexpr SingleFileKind kAutoText{&R::autoTextFile, &R::autoTextFolder, &R::setAutoTextFile,
                                          &R::setAutoTextInstalled};
inline constexpr SingleFileKind kMcp{&R::mcpFile, &R::mcpFolder, &R::setMcpFile,
                                     &R::setMcpInstalled};
inline constexpr SingleFileKind kImv{&R::imvFile, &R::imvFolder, &R::setImvFile,
                                     &R::setImvInstalled};
inline constexpr SingleFileKind kEngChSubDict{&R::engChSubDictFile, &R::engChSubDictFolder,
                                              &R::setEngChSubDictFile,
                                              &R::setEngChSubDictInstalled};
inline constexpr SingleFileKind kEngChContext{&R::engChContextFile, &R::engChContextFolder,
                                              &R::setEngChContextFile,
                                              &R::setEngChContextInstalled};
inline constexpr SingleFileKind kStringMap{&R::stringMapFile, &R::stringMapFolder,
                                           &R::setStringMapFile, &R::setStringMapInstalled};
inline constexpr SingleFileKind kKeyboard{&R::keyboardFile, &R::keyboardFolder, &R::setKeyboardFile,
                                          &R::setKeyboardInstalled};

inline constexpr FileListKind kKeymaps{&R::getKeymapFiles, &R::addKeymapFile, &R::clearKeymapFiles,
                                       &R::keymapFolder, &R::setKeymapInstalled};
inline constexpr FileListKind kHelp{&R::getHelpFiles, &R::addHelpFile, &R::clearHelpFiles,
                                    &R::helpFolder, &R::setHelpInstalled};
inline constexpr FileListKind kBmp{&R::getBmpFiles, &R::addBmpFile, &R::clearBmpFiles,
                                   &R::bmpFolder, &R::setBmpInstalled};
inline constexpr FileListKind kKeyboardSymbols{
    &R::getKeyboardSymbolFiles, &R::addKeyboardSymbolFile, &R::clearKeyboardSymbolFiles,
    &R::keyboardSymbolFolder, &R::setKeyboardSymbolInstalled};

}  // namespace installkinds
