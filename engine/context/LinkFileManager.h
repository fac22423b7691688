// LinkFileManager: the ".vql" link files of a "Links" folder (LinkDataReader.h). It lists them as
// entries {name without ".vql", path, state}, adds, finds, removes, copies and checks them, and
// owns the reader list that holds the loaded files while a text conversion runs. Entries are
// found by name ignoring the case of ASCII letters, so "LinkFile_US.vql" and "linkfile_us.vql"
// are one entry.
//
// Entry states: 1 when the manager lists or adds the entry; the data installer writes and tests
// its own states.
//
// Results: 1; 8 the source of a copy is missing; 13 an empty name or folder; 16 out of memory; 18
// a null argument, an entry without name or path, no dictionary set; 31 the links folder cannot
// be created; 33 a path of 4096 bytes or more; 50 no entry of that name; the readers' results
// (LinkDataReader.h) from checkFile. Failures are reported with the link files' module id.
//
// Used on the engine's command thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "EngineResult.h"
#include "NarrowString.h"
#include "ZOMPal.h"
#include "engine/context/LinkDataReader.h"
#include "engine/context/LinkDictionarySet.h"
#include "engine/context/LinkTextTransformer.h"
#include "input/EngineObject.h"

class EngineCore;
class LinkTextTransformer;
class PredictionCore;
class SentenceCaseServices;
class SuggestionEntry;
class TokenNode;

inline constexpr uint32_t kLinkEntryListed = 1;

struct LinkFileEntry : public EngineObject {
  NarrowString name;
  NarrowString path;
  uint32_t state = kLinkEntryListed;
};

class LinkFileManager : public EngineObject {
 public:
  LinkFileManager() = default;
  ~LinkFileManager();
  LinkFileManager(const LinkFileManager&) = delete;
  LinkFileManager& operator=(const LinkFileManager&) = delete;

  // Closes, sets the folder (+ "/Links" with the flag), creates it with the create flag and
  // scans it. The engine core may be null (the installer's sets have none); the dictionary set
  // may not. Any failure after the argument checks leaves the manager closed.
  EngineResult open(EngineCore* engineCore, LinkDictionarySet* dictionarySet, const char* folder,
                    uint8_t createFolder, uint8_t addLinksFolder);
  // Forgets the folder, the set and the cores and deletes every entry; the readers stay. 1.
  EngineResult close();
  // Adds an entry (state 1) for every ".vql" file of the folder whose name is not yet listed;
  // a missing folder lists nothing. Entries added before a failure stay.
  EngineResult scanFolder();
  EngineResult findFile(const char* name, LinkFileEntry** entry);
  // The listed entry of the name, or a new one (state 1) whose file need not exist yet.
  EngineResult findOrAddFile(const char* name, LinkFileEntry** entry);
  EngineResult removeFile(const char* name);
  // The entries, still owned by the manager.
  EngineResult listFiles(std::vector<LinkFileEntry*>* entries);
  // Loads the listed file into a reader of its own and drops it again: the load's result.
  EngineResult checkFile(const char* name);
  // from/name.vql to to/name.vql, replacing the target.
  EngineResult copyLinkFile(const char* name, const char* fromFolder, const char* toFolder);
  const char* folderPath() const { return folder_.cStr() != nullptr ? folder_.cStr() : ""; }
  EngineResult setPredictionCore(PredictionCore* predictionCore);
  // What the conversions ask about letter case; null (the default) leaves case alone.
  void setCaseServices(SentenceCaseServices* services) { caseServices_ = services; }

  // Converts the span from startOffset in first's token to endOffset in last's token
  // (LinkFileManagerTransform.cpp). The first general English dictionary of the set's list (id 2
  // or 9) picks the variant: its phrase dictionary (11 or 4) and link file ("LinkFile_US" or
  // "LinkFile_UK"). Mode 1 turns SMS words into general words (WordMapTransformer.h), mode 2
  // general words and phrases into SMS words (SpanTextTransformer.h); any other mode answers 15.
  // On success *entry is a new entry of kind 4 with the converted text, which the caller deletes;
  // the manager keeps the transformer and the loaded link file until the next conversion. 18
  // without a dictionary set or for a null argument; 37 no general English dictionary in the list;
  // 50 the variant's link file is not listed; 16; the dictionary set's, the readers' and the
  // transformer's failures. The phrase dictionaries are closed again whatever the result.
  EngineResult transformSpan(TokenNode* first, uint32_t startOffset, TokenNode* last,
                             uint32_t endOffset, uint32_t mode, uint32_t value,
                             SuggestionEntry** entry);
  LinkTextTransformer* transformer() const { return transformer_.get(); }

  LinkDictionarySet* dictionarySet() const { return dictionarySet_; }
  EngineCore* engineCore() const { return engineCore_; }
  PredictionCore* predictionCore() const { return predictionCore_; }
  LinkDataReaderList& readers() { return readers_; }

 private:
  EngineResult findIndex(const char* name, size_t* index);
  // The open dictionary of the id from the language list (phrase false) or the translation list.
  EngineResult openDictionary(uint8_t id, bool phrase, uint8_t keepOpen, uint8_t loadRules,
                              DictionaryBase** dictionary);
  // Appends an entry of the name with the path folder/name.vql.
  EngineResult addEntry(const char* name, size_t nameLength, LinkFileEntry** entry);

  ZOMPalContext context_;
  LinkDictionarySet* dictionarySet_ = nullptr;
  LinkDataReaderList readers_;
  EngineCore* engineCore_ = nullptr;
  std::vector<std::unique_ptr<LinkFileEntry>> entries_;
  NarrowString folder_;
  PredictionCore* predictionCore_ = nullptr;
  SentenceCaseServices* caseServices_ = nullptr;
  std::unique_ptr<LinkTextTransformer> transformer_;
};
