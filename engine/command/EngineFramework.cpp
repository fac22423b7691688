/*
 * Brings the engine session up in stages, passes events to a fixed-capacity list of components,
 * and takes everything down again. Construction settles the paths and binds the components to one
 * shared configuration record; initialize then makes the session and borrows its core;
 * loadConfiguration opens the data and fills the record. The language-loaded state bit is set as
 * the last step of loading and decides later whether closing may save. The core's save flags stay
 * cleared between saves, so each save raises the flags it needs, saves, and lowers them. Closing
 * detaches the components before the session is deleted, and the folder set goes last.
 */
#include "engine/command/EngineFramework.h"

#include <cstring>
#include <string_view>

#include "engine/api/ZOMEngine.h"
#include "engine/base/EngineAllocation.h"
#include "engine/base/EngineCallbacks.h"
#include "engine/base/EngineStatus.h"
#include "engine/base/TraceOutput.h"
#include "engine/command/ConfigSettingsFile.h"
#include "engine/command/DebugLog.h"
#include "engine/command/EngineState.h"
#include "engine/command/SessionFactory.h"
#include "engine/command/StatusReport.h"
#include "engine/input/EngineFlags.h"
#include "zomsystem/zomstrings.h"

namespace {

// Eight characters: added to the longest base of 248 they make 256, which with the NUL fits the
// 264 bytes of packageFolderText_.
constexpr std::string_view kPackagesFolderName = "Packages";
constexpr std::string_view kConfigFileName = "ConfigSettings.dat";
// The data folder with its NUL must leave room for a final "/" in the 260 bytes of a path.
constexpr size_t kLongestDataFolder = 258;
// The longest data folder (with its final "/") whose package folder the framework keeps.
constexpr size_t kLongestPackageBase = 248;
constexpr uint32_t kStatusReportCategory = 1;

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleFramework, result);
}

// Fills or, with nulls, empties the four slots together, so construction and destruction cannot
// drift apart over which slots hold the framework.
void setClientCallbacks(EngineNotifyHandler handler, void* context) {
  setStatusListener(handler, context);
  setEngineEventHandler(handler, context);
  setDataEventHandler(handler, context);
  setTextRequestHandler(handler, context);
}

}  // namespace

// languages_ is declared after the two lists that receive its address, so it is not yet
// constructed when their constructors run: they may keep the pointer but must not read through it.
EngineFramework::EngineFramework(const char* dataFolder, bool serialized)
    : serialized_(serialized),
      configuration_(ConfigurationRecord::defaults()),
      dictionaryList_(&languages_),
      keyMapList_(&languages_) {
  // The order here is the order in which every event reaches the components. Eight of the ten
  // slots are used, so the ignored result of registerComponent cannot be false here.
  for (ComponentBase* component :
       {static_cast<ComponentBase*>(&dictionaryEnableList_),
        static_cast<ComponentBase*>(&suggestions_), static_cast<ComponentBase*>(&dictionaryList_),
        static_cast<ComponentBase*>(&inlineText_), static_cast<ComponentBase*>(&keyMapList_),
        static_cast<ComponentBase*>(&debugLog_), static_cast<ComponentBase*>(&learningSwitch_),
        static_cast<ComponentBase*>(&contextQuery_)}) {
    registerComponent(component);
  }
  suggestions_.setRevisionSource(&inlineText_);
  // The table lives inside dictionaryEnableList_, which is declared before dictionaryList_ and so
  // is destroyed after it.
  dictionaryList_.setRecordTable(&dictionaryEnableList_.recordTable());

  // The scan stops at 259 characters, so an overlong text is recognised without being read to its
  // end. Exactly 258 characters without a final "/" are accepted and become 259 plus the NUL.
  const size_t length = dataFolder != nullptr ? strnlen(dataFolder, kLongestDataFolder + 1) : 0;
  if (length == 0 || length > kLongestDataFolder) {
    constructionStatus_ = kStatusNullArgument;
  } else {
    // No NUL is copied: the zero-initialised member already holds it behind the text and the added
    // "/".
    std::memcpy(dataFolder_, dataFolder, length);
    if (dataFolder_[length - 1] != '/') dataFolder_[length] = '/';
    dataFolderLength_ = std::strlen(dataFolder_);
    // The components are given the address of the member, so loadConfiguration must assign into
    // this same record and not put another in its place.
    raise([this](ComponentBase& component) { component.bindSettings(&configuration_); });
  }

  // Registered even when the data folder was refused; the destructor empties the slots in either
  // case.
  setClientCallbacks(frameworkEventCallback, this);
  selectTraceSink(kTraceSinkNone);

  if (constructionStatus_ != kCommandSuccess) return;
  if (dataFolderLength_ > kLongestPackageBase) {
    constructionStatus_ = kStatusNullArgument;
    return;
  }
  std::memcpy(packageFolderText_, dataFolder_, dataFolderLength_);
  std::memcpy(packageFolderText_ + dataFolderLength_, kPackagesFolderName.data(),
              kPackagesFolderName.size());
  packageFolder_ = packageFolderText_;
}

EngineFramework::~EngineFramework() {
  // After an earlier shutdown this finds no session and does nothing more. The callbacks are
  // removed only afterwards, so status reports raised while closing still reach the debug log.
  shutdown();
  // No slot keeps a framework that is gone.
  setClientCallbacks(nullptr, nullptr);
}

bool EngineFramework::registerComponent(ComponentBase* component) {
  if (component == nullptr || componentCount_ == kComponentCapacity) return false;
  components_[componentCount_++] = component;
  return true;
}

// Calls event once for each registered component, in registration order; unused slots are not
// touched.
template <typename Event>
void EngineFramework::raise(Event event) {
  for (size_t i = 0; i < componentCount_; ++i) event(*components_[i]);
}

// Goes through the dispatcher, under the guard and the recursive lock its thread already has. Once
// past the dispatcher's checks it also empties a status queue that holds reports, as other
// commands do. Its status is ignored.
void EngineFramework::clearWordLists() { ZOMEngine_Call(ZOM_CMD_CLEAR_WORD_LISTS, 0, 0); }

// Needs folders_ to exist. The path pointers are borrowed from the folder set, not copied here;
// the text lengths leave out the NUL.
void EngineFramework::fillCreateSettings(EngineCreateSettings* settings) const {
  settings->version = 5;
  const char* const* paths = folders_->paths();
  for (size_t i = 0; i < 5; ++i) settings->folderPaths[i] = paths[i];
  settings->sixthFolderPath = paths[5];
  settings->installKind = 8;
  settings->flatLayout = flatFolders_ ? 1 : 0;
  settings->vendorText = "ZOM";
  settings->vendorTextLength = 3;
  settings->deviceText = "smartphone";
  settings->deviceTextLength = 10;
}

CommandStatus EngineFramework::initializeComponents(EngineCreateSettings* settings) {
  const ComponentInitRecord record = {dataFolder_, settings};
  for (size_t i = 0; i < componentCount_; ++i) {
    const CommandStatus status = components_[i]->initialize(&record);
    // Only a status with its top bit set stops the loop: 0xC1020007 is negative as a signed
    // number, while a small positive status lets the next component run.
    if (static_cast<int32_t>(status) < 0) return status;
  }
  return kCommandSuccess;
}

CommandStatus EngineFramework::createSession(const EngineCreateSettings& settings) {
  // The session answers only while this flag is 1; it is raised right before the session is
  // made.
  setSessionEnabledFlag(1);
  // Stored before it is checked, so a session that reports a failure is still deleted by the
  // shutdown that initialize runs.
  session_ = sessionServices().create(dataFolder_, &settings);
  if (session_ == nullptr) return kStatusFrameworkOutOfMemory;
  const EngineResult result = session_->status();
  if (result != kResultSuccess) return reasonOf(result);
  if (session_->core() == nullptr) return reasonOf(kResultMissingObject);
  return kCommandSuccess;
}

EngineResult EngineFramework::writeCoreFlags(CoreOptionRecord* options, uint32_t set,
                                             uint32_t clear) {
  // A flag in both masks ends up cleared: flags 0x5 with set 0x2 and clear 0x1 become 0x6. The
  // caller's record is changed too, so the matching later call starts from the current flags, and
  // its other fields go back as they were read.
  options->flags = (options->flags | set) & ~clear;
  return core_->setOptions(options);
}

CommandStatus EngineFramework::initialize() {
  if (session_ != nullptr) return kStatusSessionExists;
  CommandStatus status = initializeSteps();
  // Undoes whatever steps were reached and leaves session_ null; the caller gets the status of the
  // failed step, not that of the shutdown.
  if (status != kCommandSuccess) shutdown();
  return status;
}

CommandStatus EngineFramework::initializeSteps() {
  // Must come first, since the settings that the components and the session receive point to its
  // paths.
  folders_ = new (kEngineAlloc) DataFolderSet(dataFolder_, flatFolders_);
  if (folders_ == nullptr) return kStatusFrameworkOutOfMemory;
  if (folders_->status() != kCommandSuccess) return folders_->status();

  EngineCreateSettings settings{};
  fillCreateSettings(&settings);
  if (CommandStatus status = initializeComponents(&settings); status != kCommandSuccess)
    return status;
  if (CommandStatus status = createSession(settings); status != kCommandSuccess) return status;
  setEngineStateBits(kEngineStateSessionReady);
  core_ = session_->core();

  // The core saves nothing on its own when it closes: every save goes through the framework.
  CoreOptionRecord options{};
  // Options that cannot be read do not stop the start; only a refused write does.
  if (core_->getOptions(&options) == kResultSuccess) {
    const EngineResult result = writeCoreFlags(&options, 0, kCoreOptionSaveAll);
    if (result != kResultSuccess) return reasonOf(result);
  }
  raise([this](ComponentBase& component) { component.attachSession(session_); });
  if (!languages_.load(dataFolder_)) return kStatusNoLanguageList;
  return kCommandSuccess;
}

CommandStatus EngineFramework::loadConfiguration() {
  char folder[kDataFolderSize];
  std::memcpy(folder, dataFolder_, sizeof folder);
  if (session_ == nullptr || core_ == nullptr) return kStatusFrameworkNoSession;

  // Each step runs only if the one before succeeded, and the first failure is what is returned.
  EngineResult result = session_->setDataFolder(folder);
  if (result == kResultSuccess) result = core_->loadKeyMap();
  if (result == kResultSuccess) result = core_->openUserData();
  if (result != kResultSuccess) return reasonOf(result);

  const size_t length = std::strlen(folder);
  const bool needsSeparator = length == 0 || folder[length - 1] != '/';
  // The file name has 18 characters, so a folder of 241 characters with its final "/" gives 259
  // and fits with the NUL, while 242 gives 260 and is refused.
  if (length + (needsSeparator ? 1 : 0) + kConfigFileName.size() >= kConfigPathSize)
    return kStatusConfigPathTooLong;
  std::memcpy(configPath_, folder, length);
  size_t at = length;
  if (needsSeparator) configPath_[at++] = '/';
  std::memcpy(configPath_ + at, kConfigFileName.data(), kConfigFileName.size());
  configPath_[at + kConfigFileName.size()] = '\0';

  // The search mode is never in the file: the value the components were bound with survives the
  // load, which would otherwise leave 0, a mode the caller never sets.
  const uint64_t searchMode = configuration_.searchMode;
  configuration_ = ConfigurationRecord::defaults();
  result = session_->openDictionaries();
  if (result != kResultSuccess) return reasonOf(result);
  // A missing or damaged file leaves the built-in settings in force; a damaged one is told of.
  const CommandStatus read = readConfigSettings(configPath_, &configuration_);
  // Also discards whatever a failed read had already put into the record, so settings from a file
  // and defaults are never mixed.
  if (read != kCommandSuccess) configuration_ = ConfigurationRecord::defaults();
  // A file that cannot be opened, as before the first save, passes without a notice.
  if (read != kCommandSuccess && read != kStatusConfigCannotOpen) {
    // The longest path has 259 characters; with 14 before it, 47 after it and the NUL that makes
    // 321 of the 324 bytes.
    char text[kConfigPathSize + 64] = "settings file ";
    ZOMStrings_Concat8(text, sizeof text, configPath_);
    ZOMStrings_Concat8(text, sizeof text, " is damaged: the built-in settings are in force");
    reportDataFolderNotice(kResultBadData, kStatusModuleEngineCore, __LINE__, text);
  }
  configuration_.searchMode = searchMode;

  const LanguageDataRecord record = {folder};
  // Raised only now, with the dictionaries open and the search mode restored, so components that
  // read the configuration see its final values.
  raise([&record](ComponentBase& component) { component.onLanguageDataLoaded(&record); });
  clearWordLists();
  // Set last: a load that failed earlier leaves the bit clear, and neither destruction nor unload
  // then saves anything.
  setEngineStateBits(kEngineStateLanguageLoaded);
  return kCommandSuccess;
}

CommandStatus EngineFramework::saveOnDestroy() {
  if (session_ == nullptr || core_ == nullptr) return kStatusFrameworkNoSession;
  // Everything changed since the last ZOM_CMD_SAVE_STATE is saved, unless the user's data are
  // about to be reset to the restore folder's copy.
  CommandStatus saved = kCommandSuccess;
  if (!session_->resetUserDataOnShutdown()) saved = saveState();

  CoreOptionRecord options{};
  EngineResult last = core_->getOptions(&options);
  if (last == kResultSuccess) {
    // The profile is saved even when a reset is armed. The flag is up only around this one save.
    last = writeCoreFlags(&options, kCoreOptionSaveProfile, 0);
    if (last == kResultSuccess) {
      core_->saveProfile();
      last = writeCoreFlags(&options, 0, kCoreOptionSaveProfile);
    }
  }
  const LanguageDataUnloadRecord record = {dataFolder_, static_cast<uint8_t>(flatFolders_)};
  raise([&record](ComponentBase& component) { component.onLanguageDataUnloaded(&record); });
  clearWordLists();
  // With the bit clear, the unload in the shutdown that follows does not save the profile a second
  // time.
  clearEngineStateBits(kEngineStateLanguageLoaded);
  // A failed state save takes precedence over the result of the profile flags, though the steps
  // after it still ran.
  return saved != kCommandSuccess ? saved : reasonOf(last);
}

CommandStatus EngineFramework::shutdown() {
  // Taken before the session is deleted, because afterwards there is no telling whether one
  // existed. What unload returns is not passed on.
  const CommandStatus result = session_ != nullptr ? kCommandSuccess : kStatusNoSessionToShutDown;
  unload();
  core_ = nullptr;
  if (session_ != nullptr) {
    // The components must let go of the session while it still exists.
    raise([](ComponentBase& component) { component.detachSession(); });
    delete session_;
    session_ = nullptr;
  }
  // Deleted after the session, whose create settings pointed to the folder set's paths.
  delete folders_;
  folders_ = nullptr;
  clearEngineStateBits(kEngineStateSessionReady);
  return result;
}

CommandStatus EngineFramework::unload() {
  configPath_[0] = '\0';
  if (session_ == nullptr) return kStatusEngineStateNoSession;
  raise([](ComponentBase& component) { component.onBeforeShutdown(); });
  clearWordLists();

  // Only language data that were loaded are saved: an engine whose creation failed writes nothing.
  const bool save = core_ != nullptr && (engineState() & kEngineStateLanguageLoaded) != 0;
  CoreOptionRecord options{};
  const bool haveOptions = save && core_->getOptions(&options) == kResultSuccess;
  if (haveOptions) {
    const EngineResult result = writeCoreFlags(&options, kCoreOptionSaveProfile, 0);
    if (result != kResultSuccess) return reasonOf(result);
  }
  // Runs even when the options could not be read; in that case the flag is neither raised nor
  // lowered.
  if (save) core_->saveProfile();
  session_->shutdownCore();
  if (haveOptions) {
    // Relies on shutdownCore closing the core without freeing it: the core must last until
    // shutdown deletes the session.
    const EngineResult result = writeCoreFlags(&options, 0, kCoreOptionSaveProfile);
    if (result != kResultSuccess) return reasonOf(result);
  }
  clearEngineStateBits(kEngineStateLanguageLoaded);
  return kCommandSuccess;
}

CommandStatus EngineFramework::saveState() {
  if (session_ == nullptr || core_ == nullptr) return kStatusEngineStateNoSession;
  CoreOptionRecord options{};
  const bool haveOptions = core_->getOptions(&options) == kResultSuccess;
  if (haveOptions) {
    const EngineResult result = writeCoreFlags(&options, kCoreOptionSaveAll, 0);
    if (result != kResultSuccess) return reasonOf(result);
  }
  if (const EngineResult result = session_->saveUserData(); result != kResultSuccess)
    return reasonOf(result);
  if (haveOptions) {
    const EngineResult result = writeCoreFlags(&options, 0, kCoreOptionSaveAll);
    if (result != kResultSuccess) return reasonOf(result);
  }
  // Comes before the settings file is written, so what a component changes in the configuration
  // during onSave still reaches the file.
  raise([](ComponentBase& component) { component.onSave(); });
  return writeConfigSettings(configPath_, &configuration_);
}

CommandStatus EngineFramework::saveUserDictionaryIfPending() {
  if (core_ == nullptr) return kStatusEngineStateNoSession;
  uint8_t mode = 0;
  if (core_->getModeByte(&mode) != kResultSuccess || (mode & 0x1) == 0) return kCommandSuccess;
  // Cleared before the save, so 0x05 becomes 0x04 and a request made while saving is kept. After a
  // failed save nothing is tried again until the bit is set anew.
  core_->setModeByte(static_cast<uint8_t>(mode & ~0x1));
  const EngineResult result = core_->saveUserDictionary();
  return result == kResultSuccess ? kCommandSuccess : reasonOf(result);
}

CommandStatus EngineFramework::notifyDataAdded() {
  if (session_ == nullptr) return kStatusFrameworkNoSession;
  raise([](ComponentBase& component) { component.onDataAdded(); });
  // Done after the components have heard of the change; a mere change of dictionary states does
  // not reset the input sequence.
  session_->resetInputSequence();
  return kCommandSuccess;
}

CommandStatus EngineFramework::notifyDataRemoved() {
  if (session_ == nullptr) return kStatusFrameworkNoSession;
  raise([](ComponentBase& component) { component.onDataRemoved(); });
  session_->resetInputSequence();
  return kCommandSuccess;
}

CommandStatus EngineFramework::notifyDictionaryStatesChanged() {
  if (session_ == nullptr) return kStatusFrameworkNoSession;
  raise([](ComponentBase& component) { component.onDictionaryStatesChanged(); });
  return kCommandSuccess;
}

int frameworkEventCallback(int event, const void* data, void*) {
  switch (event) {
    case kEngineEventValue:
    case kEngineEventStatusResult:
    case kEngineEventData:
    case kEngineEventTextRequest:
      return 0;
    case kEngineEventStatusReport: {
      // A buffer of this call's own: a report raised while another is written cannot overwrite it.
      char text[256] = {};
      StatusReportQuery query = {kStatusReportCode | kStatusReportTruncatedText, 0, 0, text,
                                 sizeof text};
      // Without a record the entry is still written, with the empty text the buffer starts with.
      if (data != nullptr)
        fillStatusReportQuery(&query, *static_cast<const EngineStatusRecord*>(data));
      writeDebugLogText(kStatusReportCategory, query.status, text);
      return 1;
    }
    default:
      return kResultNoHandler;
  }
}
