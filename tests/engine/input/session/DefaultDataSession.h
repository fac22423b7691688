// An engine session with the engine's own core and candidate builders on a copy of the default
// data set, its language chosen as the service chooses it. For tests and benchmarks that need
// the real dictionaries behind a session.
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/command/DictionaryListRecord.h"
#include "engine/command/ResultBlock.h"
#include "engine/core/CoreFakes.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "input/EngineFlags.h"
#include "input/session/EngineSession.h"

namespace sessiontest {

inline constexpr uint8_t kEnglishDictionary = 2;
inline constexpr uint8_t kJapaneseDictionary = 67;

class DefaultDataSession {
 public:
  // data: a folder that does not exist yet, where the default data set is copied.
  DefaultDataSession(const std::string& defaultData, const std::string& data)
      : data_(data), lang_(data + "/Lang") {
    setSessionEnabledFlag(1);
    std::filesystem::copy(defaultData, data_, std::filesystem::copy_options::recursive);
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    installCandidateBuilders();  // as creating an engine does
    session_ = std::make_unique<EngineSession>(nullptr, data_.c_str(), &settings_);
  }

  // 1 when the session stands with its language data open.
  EngineResult open() {
    if (session_->constructionStatus() != kResultSuccess) return session_->constructionStatus();
    const EngineResult folder = session_->setDataFolder(data_.c_str());
    return folder != kResultSuccess ? folder : session_->openDictionaries();
  }

  // As the service switches languages: the language's dictionary moves to the front of the
  // profile order, which makes it the current language.
  EngineResult chooseLanguage(uint8_t id) {
    EngineCore* core = session_->engineCore();
    DictionaryListEntry* records = nullptr;
    uint32_t count = 0;
    const EngineResult listed = core->getDictionaryList(&records, &count);
    if (listed != kResultSuccess) return listed;
    std::vector<DictionaryListEntry> order(records, records + count);
    std::stable_partition(order.begin(), order.end(), [id](const DictionaryListEntry& record) {
      return record.dictionaryId == id;
    });
    const EngineResult result = core->setDictionaryStates(order.data(), count);
    freeStringPairArray(records, count, sizeof(DictionaryListEntry));
    return result;
  }

  EngineSession& session() { return *session_; }

 private:
  std::string data_;
  std::string lang_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  std::unique_ptr<EngineSession> session_;
};

}  // namespace sessiontest
