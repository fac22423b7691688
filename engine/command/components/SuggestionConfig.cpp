// The suggestion configuration: reading and changing the stored record field by field, and turning
// each field into the request records' limits and flag bits and into session settings.
#include <cstring>

#include "engine/command/components/SuggestionComponent.h"

namespace {

// Field mask bits of the configuration record.
constexpr uint32_t kMaskMaxSuggestions = 0x1;
constexpr uint32_t kMaskMaxPhraseWords = 0x2;
// Two bits share one constant because they are handled alike: a mask holding 0x4, 0x8 or both
// makes setConfig refuse the whole call before any field is stored.
constexpr uint32_t kMaskReadOnly = 0x4 | 0x8;
constexpr uint32_t kMaskPunctSpace = 0x10;
constexpr uint32_t kMaskErrorCorrection = 0x20;
constexpr uint32_t kMaskCompletion = 0x40;
constexpr uint32_t kMaskStoredCaps = 0x80;
constexpr uint32_t kMaskForceLower = 0x100;
constexpr uint32_t kMaskForceUpper = 0x200;
constexpr uint32_t kMaskSentenceCase = 0x400;
constexpr uint32_t kMaskHonourCaps = 0x800;
// Mask bits and request flag bits are numbered separately. Mask bit 0x1000 here drives flag 0x80,
// and mask bit 0x2000 drives flag 0x10000, so the two sets must not be mixed.
constexpr uint32_t kMaskRequestBit80 = 0x1000;
constexpr uint32_t kMaskRequestBit10000 = 0x2000;
constexpr uint32_t kMaskPageSize = 0x4000;
constexpr uint32_t kMaskPinyinCorrections = 0x8000;
// 0x10000 is skipped, and so is 0x100000 further down. No constant covers them, so setting either
// one selects no field.
constexpr uint32_t kMaskRequestWord = 0x20000;
constexpr uint32_t kMaskSegmentMode = 0x40000;
constexpr uint32_t kMaskAssociation = 0x80000;
constexpr uint32_t kMaskRequestBit20000000 = 0x200000;
constexpr uint32_t kMaskIntentsEnabled = 0x400000;
constexpr uint32_t kMaskIntentsValue = 0x800000;
constexpr uint32_t kMaskInputTypeOption = 0x1000000;

// Request flag bits the fields drive.
constexpr uint32_t kBitStoredCaps = 0x1;
constexpr uint32_t kBitSentenceCase = 0x2;
constexpr uint32_t kBitForceUpper = 0x4;
constexpr uint32_t kBitCompletion = 0x8;
constexpr uint32_t kBitHonourCaps = 0x20;
// Comes to 0x27. Force-lower clears these four bits together.
constexpr uint32_t kBitsCasing =
    kBitStoredCaps | kBitSentenceCase | kBitForceUpper | kBitHonourCaps;
constexpr uint32_t kBit80 = 0x80;
constexpr uint32_t kBitErrorCorrection = 0x8000;
constexpr uint32_t kBit10000 = 0x10000;
constexpr uint32_t kBitAssociation = 0x8000000;
constexpr uint32_t kBit20000000 = 0x20000000;

constexpr uint64_t kMaxSuggestions = 30;
constexpr uint64_t kMaxSuggestionsWide = 60;  // English and Chinese data
constexpr uint8_t kLanguageEnglish = 'E';
constexpr uint8_t kLanguageChinese = 'C';
constexpr uint32_t kMaxPageSize = 60;
constexpr uint32_t kMaxPinyinCorrections = 9;
constexpr uint32_t kOptionErrorCorrection = 140;
constexpr uint64_t kDefaultPhraseWords = 3;
constexpr uint64_t kDefaultSearchMode = 1;

// For results that come back from session calls. Refusals decided inside setConfig return their
// kStatus constants directly instead.
CommandStatus configurationStatus(EngineResult result) {
  return statusFromResult(kCommandModuleConfiguration, result);
}

}  // namespace

// Keeps pointers into the caller's record rather than a copy, so that record must outlive the
// binding. A null argument leaves an earlier binding in place. The defaults are written to the
// stored record only; the request records change when setConfig or applyConfig later runs with the
// matching mask bits.
void SuggestionComponent::bindSettings(ConfigurationRecord* configuration) {
  if (configuration == nullptr) return;
  config_ = &configuration->suggestion;
  inputConfig_ = &configuration->inputManager;
  searchMode_ = &configuration->searchMode;
  config_->SuggConfig_numElisionCompletions = 0;
  config_->SuggConfig_suggestionThreshold = 0;
  config_->SuggConfig_forceLower = 0;
  config_->SuggConfig_requestBit20000000 = 0;
  config_->SuggConfig_associationOn = 0;
  config_->SuggConfig_maxPhraseWords = kDefaultPhraseWords;
  config_->SuggConfig_inputTypeOption = 0;
  *searchMode_ = kDefaultSearchMode;
}

// The whole record is copied, whatever the mask says. The caller's own mask is put back
// afterwards, so a record can be read, edited and handed to setConfig without its field selection
// being lost.
CommandStatus SuggestionComponent::getConfig(ZOMSuggestionConfig* out) const {
  if (out == nullptr) return kStatusNullArgument;
  if (config_ == nullptr) return kStatusSuggestionNotBound;
  const uint32_t mask = out->SuggConfig_fieldMask;
  std::memcpy(out, config_, sizeof(ZOMSuggestionConfig));
  out->SuggConfig_fieldMask = mask;
  return kCommandSuccess;
}

// Feeds the stored record back through setConfig, so the stored record's own field mask decides
// which fields are applied again. setConfig does not write that mask.
CommandStatus SuggestionComponent::applyConfig() {
  if (config_ == nullptr) return kStatusSuggestionNotBound;
  return setConfig(config_, nullptr);
}

// Works in two stages. The read-only and casing checks come first and refuse the call with nothing
// changed. Then each selected field is handled in turn; a refusal there returns at once, leaving
// the earlier fields applied and the later ones untouched.
CommandStatus SuggestionComponent::setConfig(const ZOMSuggestionConfig* in,
                                             ZOMSuggestionConfig* previous) {
  if (in == nullptr) return kStatusNullArgument;
  if (config_ == nullptr) return kStatusSuggestionNotBound;
  // The caller's record may be the out record or the stored one: work from a copy.
  const ZOMSuggestionConfig v = *in;
  // Filled after the copy of the input, so both pointers may name the same record, and before the
  // checks, so the caller receives the old settings even when the call is refused.
  if (previous != nullptr) getConfig(previous);
  ZOMSuggestionConfig& stored = *config_;
  const uint32_t m = v.SuggConfig_fieldMask;
  auto has = [m](uint32_t bit) { return (m & bit) != 0; };
  // Gives the value a field would have after this call: the new one if its mask bit is set,
  // otherwise the stored one. The casing check needs this to catch a clash between a new field and
  // an old one.
  auto pick = [&](uint32_t bit, uint32_t given, uint32_t kept) { return has(bit) ? given : kept; };
  // Changes both request records together, so the main and key requests agree on the bits driven
  // from here.
  auto setBit = [this](uint32_t bit, bool on) {
    for (uint32_t* flags : {&mainRequest_.flags, &keyRequest_.flags}) {
      *flags = on ? (*flags | bit) : (*flags & ~bit);
    }
  };
  // Stays null without a session. It is used only to find the language for the suggestion limit.
  EngineInterface* core = session_ != nullptr ? session_->core() : nullptr;

  if (has(kMaskReadOnly)) return kStatusSuggestionBadArgument;
  // Force-lower excludes the other four casing fields. With force-lower stored as 1, a call with
  // mask 0x200 and force-upper 1 is refused. With mask 0x300, force-lower 0 and force-upper 1 it
  // passes, because the new zero replaces the stored 1.
  if (pick(kMaskForceLower, v.SuggConfig_forceLower, stored.SuggConfig_forceLower) != 0) {
    const bool conflict =
        pick(kMaskStoredCaps, v.SuggConfig_useStoredCaps, stored.SuggConfig_useStoredCaps) != 0 ||
        pick(kMaskForceUpper, v.SuggConfig_forceUpper, stored.SuggConfig_forceUpper) != 0 ||
        pick(kMaskSentenceCase, v.SuggConfig_useSentenceCase, stored.SuggConfig_useSentenceCase) !=
            0 ||
        pick(kMaskHonourCaps, v.SuggConfig_honourUserCaps, stored.SuggConfig_honourUserCaps) != 0;
    if (conflict) return kStatusSuggestionBadArgument;
  }
  if (has(kMaskMaxSuggestions)) {
    // Without a core the language is 0 and the lower limit holds: 45 suggestions are accepted for
    // 'E' or 'C' but refused for another language or when no session is attached.
    const uint8_t language = core != nullptr ? core->currentLanguageId() : 0;
    const uint64_t limit = language == kLanguageEnglish || language == kLanguageChinese
                               ? kMaxSuggestionsWide
                               : kMaxSuggestions;
    // A refused value is not stored: it would be refused again at every later application.
    if (v.SuggConfig_maxNumSuggestions > limit) return kStatusSuggestionBadArgument;
    stored.SuggConfig_maxNumSuggestions = v.SuggConfig_maxNumSuggestions;
    mainRequest_.wantedCount = v.SuggConfig_maxNumSuggestions;
    keyRequest_.wantedCount = v.SuggConfig_maxNumSuggestions;
  }
  if (has(kMaskMaxPhraseWords)) {
    stored.SuggConfig_maxPhraseWords = v.SuggConfig_maxPhraseWords;
    // Only the main request takes the phrase length; the key request is left as it was.
    mainRequest_.phraseWordCount = v.SuggConfig_maxPhraseWords;
  }
  if (has(kMaskRequestWord)) {
    stored.SuggConfig_requestWord = v.SuggConfig_requestWord;
    // One configured value fills both head words of the main request.
    mainRequest_.headWord = v.SuggConfig_requestWord;
    mainRequest_.secondHeadWord = v.SuggConfig_requestWord;
  }
  // This field and the next are only recorded. Neither a request record nor the session is updated
  // here.
  if (has(kMaskSegmentMode)) stored.SuggConfig_segmentMode = v.SuggConfig_segmentMode;
  if (has(kMaskPunctSpace)) {
    stored.SuggConfig_includePunctSpaceInPhrase = v.SuggConfig_includePunctSpaceInPhrase;
  }
  if (has(kMaskErrorCorrection)) {
    stored.SuggConfig_errorCorrectionOn = v.SuggConfig_errorCorrectionOn;
    // Reduced to 0 or 1 because the option is passed as raw bytes with a size, while the stored
    // field keeps the caller's value.
    const uint32_t on = v.SuggConfig_errorCorrectionOn != 0 ? 1 : 0;
    if (session_ != nullptr) session_->setOption(kOptionErrorCorrection, sizeof(on), &on);
    setBit(kBitErrorCorrection, on != 0);
  }
  if (has(kMaskIntentsEnabled)) {
    // Needs a session. Without one the result is kResultMissingObject and the call ends here, even
    // when the request is to switch intents off.
    const uint32_t wanted = v.SuggConfig_intentsEnabled;
    const EngineResult result =
        session_ != nullptr ? session_->setIntentsEnabled(wanted) : kResultMissingObject;
    // A model that did not load is not recorded as on: the record says what is in force.
    if (result != kResultSuccess) return configurationStatus(result);
    stored.SuggConfig_intentsEnabled = wanted;
  }
  if (has(kMaskCompletion)) {
    stored.SuggConfig_completionOn = v.SuggConfig_completionOn;
    setBit(kBitCompletion, v.SuggConfig_completionOn != 0);
  }
  if (has(kMaskStoredCaps)) {
    stored.SuggConfig_useStoredCaps = v.SuggConfig_useStoredCaps;
    setBit(kBitStoredCaps, v.SuggConfig_useStoredCaps != 0);
  }
  if (has(kMaskForceLower)) {
    stored.SuggConfig_forceLower = v.SuggConfig_forceLower;
    // Switching force-lower on clears the casing bits in both requests. Switching it off restores
    // none of them; each returns only through its own field.
    if (v.SuggConfig_forceLower != 0) setBit(kBitsCasing, false);
  }
  if (has(kMaskForceUpper)) {
    stored.SuggConfig_forceUpper = v.SuggConfig_forceUpper;
    setBit(kBitForceUpper, v.SuggConfig_forceUpper != 0);
  }
  if (has(kMaskSentenceCase)) {
    stored.SuggConfig_useSentenceCase = v.SuggConfig_useSentenceCase;
    setBit(kBitSentenceCase, v.SuggConfig_useSentenceCase != 0);
  }
  if (has(kMaskHonourCaps)) {
    stored.SuggConfig_honourUserCaps = v.SuggConfig_honourUserCaps;
    setBit(kBitHonourCaps, v.SuggConfig_honourUserCaps != 0);
  }
  if (has(kMaskRequestBit80)) {
    stored.SuggConfig_requestBit80 = v.SuggConfig_requestBit80;
    setBit(kBit80, v.SuggConfig_requestBit80 != 0);
  }
  if (has(kMaskPageSize)) {
    lists_[0].fixedCapacity = 0;
    // The accepted range is 0 to 60, and the value reaches the main request only.
    if (v.SuggConfig_pageSize > kMaxPageSize) return kStatusSuggestionBadArgument;
    stored.SuggConfig_pageSize = v.SuggConfig_pageSize;
    mainRequest_.listLimit = v.SuggConfig_pageSize;
  }
  if (has(kMaskPinyinCorrections)) {
    if (v.SuggConfig_numPinyinECCandidates > kMaxPinyinCorrections) {
      return kStatusSuggestionBadArgument;
    }
    stored.SuggConfig_numPinyinECCandidates = v.SuggConfig_numPinyinECCandidates;
    // The check above leaves 0 to 9, so narrowing to 16 bits loses nothing.
    mainRequest_.pinyinCorrectionCount =
        static_cast<uint16_t>(v.SuggConfig_numPinyinECCandidates & 0xFFFF);
  }
  if (has(kMaskRequestBit10000)) {
    stored.SuggConfig_requestBit10000 = v.SuggConfig_requestBit10000;
    setBit(kBit10000, v.SuggConfig_requestBit10000 != 0);
  }
  if (has(kMaskAssociation)) {
    stored.SuggConfig_associationOn = v.SuggConfig_associationOn;
    setBit(kBitAssociation, v.SuggConfig_associationOn != 0);
  }
  if (has(kMaskRequestBit20000000)) {
    stored.SuggConfig_requestBit20000000 = v.SuggConfig_requestBit20000000;
    setBit(kBit20000000, v.SuggConfig_requestBit20000000 != 0);
  }
  if (has(kMaskIntentsValue)) {
    stored.SuggConfig_intentsValue = v.SuggConfig_intentsValue;
    // Unlike the enabled switch, the value is recorded even without a session, and the call goes
    // on.
    if (session_ != nullptr) session_->setIntentsValue(v.SuggConfig_intentsValue);
  }
  // Not tied to a mask bit: a call that gets this far turns auto text off, even one with an empty
  // mask.
  stored.SuggConfig_autoTextEnabled = 0;
  if (session_ != nullptr) session_->setAutoTextEnabled(0);
  if (has(kMaskInputTypeOption)) {
    stored.SuggConfig_inputTypeOption = v.SuggConfig_inputTypeOption;
    // Needs a session, as the intents switch does. It comes last, so a failure here holds back no
    // other field.
    const EngineResult result = session_ != nullptr
                                    ? session_->setInputTypeOption(v.SuggConfig_inputTypeOption)
                                    : kResultMissingObject;
    if (result != kResultSuccess) return configurationStatus(result);
  }
  return kCommandSuccess;
}
