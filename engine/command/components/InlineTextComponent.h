// InlineTextComponent: the command interface's window on the text being typed. It answers the
// inline-text snapshot the caller draws (text before the composition, the composition with its
// per-character key codes and flags, text after), owns the input-mode record (the 44 bytes of the
// configuration record after the suggestion settings) and applies it to the session, hands out
// the input buffer's text, and keeps the input revision that names every candidate list.
//
// Revision: grows by one on every input change the key input commands report and on the events
// below, and restarts at 0 when it reaches 2^24. It survives detach and attach.
//
// The snapshot buffer and the text buffer are reused and only grow: what a request received
// stays readable until the next request of the same kind. Statuses are of group 0x06.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/command/ComponentBase.h"
#include "engine/command/components/InputRevision.h"

class ByteArray;
class TokenNode;
class WideString;

inline constexpr uint8_t kCommandModuleKeyInput = 0x06;
inline constexpr CommandStatus kStatusKeyInputBadValue =
    commandError(kCommandModuleKeyInput, kReasonInvalidArgument);  // 0xC1060005
inline constexpr CommandStatus kStatusKeyInputRefused =
    commandError(kCommandModuleKeyInput, kReasonWrongState);  // 0xC1060007
inline constexpr CommandStatus kStatusKeyInputNoMemory =
    commandError(kCommandModuleKeyInput, kReasonOutOfMemory);  // 0xC106000A

// Input methods of the input-mode record that the engine itself does not define: the service's
// Japanese method (kept and reported as set) and what a Korean session reports for method 1.
inline constexpr uint32_t kInputMethodAlphabetic = 1;
inline constexpr uint32_t kInputMethodServiceJapanese = 1024;
inline constexpr uint32_t kInputMethodKorean = 2048;

// Field mask bits of ZOMInputManagerConfig.
inline constexpr uint32_t kInpMgrMergeCRLF = 0x1;
inline constexpr uint32_t kInpMgrSpaceCorrection = 0x2;
inline constexpr uint32_t kInpMgrErrorCorrection = 0x4;
inline constexpr uint32_t kInpMgrErrorCorrectionMode = 0x8;
inline constexpr uint32_t kInpMgrComposeWindowMode = 0x10;
inline constexpr uint32_t kInpMgrFuzzy = 0x20;
inline constexpr uint32_t kInpMgrEnglishForCJK = 0x40;
inline constexpr uint32_t kInpMgrLearnNumbers = 0x80;
inline constexpr uint32_t kInpMgrLanguageOption = 0x100;
inline constexpr uint32_t kInpMgrVietnameseMode = 0x200;

// The 0x4B record: one flag word per composition character (bit 1 composing, bit 2 attribute
// 0x04).
struct CompositionFlagsRecord {
  const uint32_t* flags;
  const char16_t* text;
  uint64_t count;
};

// The 0x50 record.
struct InputStateBitsRecord {
  uint32_t requestMask;
  uint32_t answeredMask;
};

// The 0x52 record.
struct BufferTextRecord {
  const char16_t* text;
  uint64_t position;
  uint32_t value;
};

// Through the public entry point: enables the first listed dictionary whose name is name and
// moves it to the front. 0 on success; 0xFFFFFFFF when no dictionary is listed or none has that
// name (nothing changes then); a failing listing or state change returns its status.
CommandStatus enableDictionaryByName(const char* name);

class InlineTextComponent final : public ComponentBase, public InputRevisionSource {
 public:
  static constexpr uint32_t kRevisionLimit = kInputRevisionLimit;
  static constexpr size_t kTextUnits = 255;

  InlineTextComponent() = default;
  virtual ~InlineTextComponent();

  void bindSettings(ConfigurationRecord* configuration) override;
  void attachSession(SessionOperations* session) override;
  void detachSession() override;
  void onSessionStarted() override;
  void onKeymapsChanged(const KeymapFolderRecord* record) override;
  void onLanguageDataLoaded(const LanguageDataRecord* record) override;
  void onDictionaryStatesChanged() override;

  CommandStatus getInlineText(ZOMInlineTextRequest* request);
  CommandStatus setCompositionFlags(const CompositionFlagsRecord& record);
  // Copies the stored record but keeps the caller's field mask; method 1 in a Korean session is
  // reported as 2048.
  CommandStatus getConfig(ZOMInputManagerConfig* record);
  // Applies the fields the mask names, in a fixed order; a refused value ends the call and keeps
  // the fields applied before it. previous (optional) receives the record as it was.
  CommandStatus setConfig(const ZOMInputManagerConfig* record, ZOMInputManagerConfig* previous);
  CommandStatus getInputStateBits(InputStateBitsRecord* record);
  CommandStatus getBufferText(ZOMTextRecord* record);
  CommandStatus getCompositionText(ZOMTextRecord* record);
  CommandStatus setBufferText(const BufferTextRecord& record);

  void bumpRevision() { revision_ = (revision_ + 1) % kRevisionLimit; }
  uint32_t revision() const { return revision_; }
  uint32_t inputRevision() const override { return revision_; }

 private:
  void applyStoredConfig();
  CommandStatus emojiSnapshot(ZOMInlineTextRequest* request, const WideString& text,
                              uint64_t cursorOffset, TokenNode* node);
  CommandStatus fillSnapshot(ZOMInlineTextRequest* request, const WideString& text,
                             const ByteArray& attributes, const WideString& keyCodes,
                             uint64_t cursorOffset);
  void composeKoreanBefore(ZOMInlineTextRequest* request);
  bool reserveSnapshot(size_t bytes);
  CommandStatus answerText(ZOMTextRecord* record, const WideString& text);

  SessionOperations* session_ = nullptr;
  uint8_t* snapshot_ = nullptr;
  size_t snapshotCapacity_ = 0;
  uint8_t* setFlags_ = nullptr;
  uint8_t* clearFlags_ = nullptr;
  size_t flagCapacity_ = 0;
  char16_t* textBuffer_ = nullptr;
  ZOMInputManagerConfig* config_ = nullptr;
  uint32_t revision_ = 0;
  char16_t composedBefore_[kTextUnits] = {};
  char16_t afterText_[kTextUnits + 1] = {};
  char16_t beforeText_[kTextUnits + 1] = {};
};
