/*
 * The engine's public interface: its five C entry points, the opcodes its callers send through
 * ZOMEngine_Call and the records those commands take and fill. Callers outside the engine include
 * this header and nothing else of the engine's command interface.
 *
 * Command status (ZOMCommandStatus): 0 success; otherwise the high 16 bits give severity and
 * command group (0xC1MM error, 0x81MM warning of group MM) and the low 16 bits the reason.
 * ZOMEngine_Create may also return a system-layer status (0xC0.., 0x80..) unchanged. Reasons a
 * caller meets: 2 unknown opcode or object not found, 4 value out of range, 5 null or bad
 * argument, 7 required engine state missing or a part not set up, 9 stale or unknown list or
 * candidate id, 10 out of memory, 16 engine already created, 36 file missing. ZOM_CMD_PROCESS_KEY
 * may also answer 0xFFFFFFFF: the key was processed and ended the word; without a result handle it
 * answers the warning 0x81060004 for a key not taken because the reading is at its longest.
 *
 * Every command needs the engine's language data (state bit 4) except ZOM_CMD_GET_CALL_MODE,
 * ZOM_CMD_SET_CALL_MODE, ZOM_CMD_SAVE_STATE, ZOM_CMD_SAVE_USER_DICTIONARY, the debug log commands
 * (ZOM_CMD_GET_LOG_FORMAT to ZOM_CMD_WRITE_LOG) and ZOM_CMD_SELECT_TRACE_SINK, ZOM_CMD_SLEEP and
 * ZOM_CMD_GET_STATUS_QUEUE_SIZE, which need only a created engine (state bit 1), and
 * ZOM_CMD_CLEAR_WORD_LISTS, which needs a created engine with its session (bits 1 and 2); without
 * an engine every command answers 0xC1010007. A command whose feature the engine does not have
 * yet answers reason 6 in its group.
 *
 * Threads: commands may come from any thread. In serialised mode (ZOM_CMD_SET_CALL_MODE 1) they
 * run one at a time; in plain mode (2) callers must keep them apart themselves. A command sent
 * while another thread creates or destroys the engine waits until that is done.
 *
 * Result handles: a command that hands back variable data points the first member of the
 * caller's zero-filled handle at the payload of one engine-allocated result block. The caller
 * releases it with ZOMEngine_FreeResult, on success and failure alike; a handle whose first
 * member is null owns nothing.
 *
 * Texts: engine texts are UTF-16 (char16_t units), paths and tags 8-bit. A length counts units and
 * never the terminating zero.
 */
#ifndef ENGINE_API_ZOMENGINE_H
#define ENGINE_API_ZOMENGINE_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#define ZOM_ENGINE_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define ZOM_ENGINE_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

typedef uint32_t ZOMCommandStatus;

/* ---- Creation options ---------------------------------------------------------------------- */

/* Only items with the tag 257 are read; a later item with the same key overrides an earlier one.
 * Keys and their values: */
enum {
  kEngineOptionSerialized = 1, /* not 0 in its low 32 bits: one engine lock around each command */
  kEngineOptionDataFolder = 2, /* address of the data folder path; required */
  kEngineOptionStagingFolder = 3, /* address of a folder moved into the data folder at creation */
  kEngineOptionRestoreFolder = 4, /* address of the folder a factory reset restores from */
  /* address of a ZOMLogCallback that receives the engine's notices about its data folder (a
   * damaged file set aside or restored, a file that could not be written), each as an entry of
   * category 1 whose second code is the status it stands for and whose message names the file;
   * from the creation on (its own notices included) until the engine is destroyed */
  kEngineOptionNoticeCallback = 5
};

typedef struct ZOMEngineOption {
  uint32_t tag;
  uint32_t reserved;
  uint64_t key;
  uint64_t value;
} ZOMEngineOption;

typedef struct ZOMEngineOptions {
  const ZOMEngineOption* items;
  uint64_t count;
} ZOMEngineOptions;

/* ---- Entry points -------------------------------------------------------------------------- */

/* 0x81010010 when an engine exists already; 0xC1010005 without a data folder; 0xC1010007 from
 * inside a command. */
ZOMCommandStatus ZOMEngine_Create(const ZOMEngineOptions* options);
/* Saves the user's data (and resets them when ZOM_CMD_SET_USER_DATA_RESET asked for it), then
 * ends the engine; 0x81010002 when there is none, 0xC1010007 from inside a command. */
ZOMCommandStatus ZOMEngine_Destroy(void);
/* The interface version (0, 62, 0, 0); works without an engine. 0xC1010005 for a null pointer. */
ZOMCommandStatus ZOMEngine_GetVersion(uint16_t* major, uint16_t* minor, uint16_t* build,
                                      uint16_t* revision);
/* Runs one command. The arguments are untyped machine words: addresses or plain values, as each
 * opcode defines. 0xC1010002 for an unknown opcode. */
ZOMCommandStatus ZOMEngine_Call(uint32_t opcode, uintptr_t first, uintptr_t second);
/* Releases the result block a handle holds and clears the handle; 0 also for an empty handle,
 * 0xC1010005 for a null one. */
ZOMCommandStatus ZOMEngine_FreeResult(void* handle);

/* ---- Opcodes ------------------------------------------------------------------------------- */

#define ZOM_CMD_GET_CALL_MODE 0x15u         /* uint32_t*: 1 serialised, 2 plain */
#define ZOM_CMD_SET_CALL_MODE 0x16u         /* mode 1 or 2, uint32_t* previous or 0 */
#define ZOM_CMD_GET_DICTIONARY_LIST 0x29u   /* ZOMDictionaryListHandle*, filter or 0 */
#define ZOM_CMD_SET_DICTIONARY_STATES 0x2Cu /* ZOMDictionaryState*, count */
#define ZOM_CMD_PROCESS_KEY 0x42u           /* ZOMKeyRecord*, KeyResultHandle* or 0 */
#define ZOM_CMD_INSERT_TEXT 0x44u           /* ZOMInsertTextRecord* */
#define ZOM_CMD_SELECT_CANDIDATE 0x45u      /* ZOMSelectionRequest*, KeyResultHandle* */
#define ZOM_CMD_DELETE_AROUND_CURSOR 0x47u  /* ZOMDeleteRecord* */
#define ZOM_CMD_SET_CONTEXT_TEXT 0x48u      /* ZOMContextRecord* or 0, flag */
#define ZOM_CMD_GET_INLINE_TEXT 0x4Au       /* ZOMInlineTextRequest* */
#define ZOM_CMD_GET_INPUT_MODE 0x4Eu        /* ZOMInputManagerConfig* */
#define ZOM_CMD_SET_INPUT_MODE 0x4Fu        /* ZOMInputManagerConfig*, previous or 0 */
#define ZOM_CMD_GET_BUFFER_TEXT 0x51u       /* ZOMTextRecord* */
#define ZOM_CMD_COMMIT_COMPOSITION 0x59u    /* uint32_t* action: 4 commit, 8 also drop */
#define ZOM_CMD_GET_SPELLING 0x60u          /* ZOMSpellingResult* (a result handle) */
#define ZOM_CMD_GET_LOADED_KEYMAPS 0x65u    /* ZOMLayoutList* (a result handle) */
#define ZOM_CMD_GET_KEYMAP_LIST 0x66u       /* ZOMLayoutList* (a result handle) */
#define ZOM_CMD_GET_ACTIVE_KEYMAPS 0x67u    /* handle {LayoutDescriptor** , count} */
#define ZOM_CMD_ACTIVATE_KEYMAPS 0x68u      /* ZOMLayoutList* */
#define ZOM_CMD_DELETE_KEYMAP 0x69u         /* LayoutDescriptor*: from its container */
#define ZOM_CMD_LOAD_KEYMAP 0x6Au           /* LayoutDescriptor*, ZOMKeymapBuildRecord* or 0 */
#define ZOM_CMD_UNLOAD_KEYMAP 0x6Bu         /* LayoutDescriptor* */
#define ZOM_CMD_SAVE_KEYMAP 0x6Cu           /* LayoutDescriptor*: into its container */
#define ZOM_CMD_EXPORT_KEYMAP 0x6Du         /* LayoutDescriptor*, handle {layout, 1} */
#define ZOM_CMD_REPLACE_KEYMAP 0x6Eu        /* a layout, starting with its descriptor */
#define ZOM_CMD_GET_KEYMAP_KEYS 0x6Fu       /* key query, handle {keys then codes, count} */
#define ZOM_CMD_SET_KEYBOARD_GEOMETRY 0x70u /* a keyboard geometry description */
#define ZOM_CMD_SET_KEYMAP_LAYOUT 0x71u     /* a layout with its key edges and geometry */
/* Older names of the same opcodes. */
#define ZOM_CMD_CREATE_KEYMAP_FILE ZOM_CMD_DELETE_KEYMAP
#define ZOM_CMD_REMOVE_KEYMAP ZOM_CMD_UNLOAD_KEYMAP
#define ZOM_CMD_EXPORT_KEYMAP_FILE ZOM_CMD_SAVE_KEYMAP
#define ZOM_CMD_GET_KEYMAP_RECORD ZOM_CMD_EXPORT_KEYMAP
#define ZOM_CMD_FIND_KEYMAP_KEYS ZOM_CMD_GET_KEYMAP_KEYS
#define ZOM_CMD_APPLY_KEYMAP_RECORD ZOM_CMD_SET_KEYBOARD_GEOMETRY
#define ZOM_CMD_UPDATE_KEYMAP ZOM_CMD_SET_KEYMAP_LAYOUT
#define ZOM_CMD_GET_LEARNING 0x79u               /* uint32_t*: 1 on, 0 off */
#define ZOM_CMD_SET_LEARNING 0x7Au               /* value 0 or 1, previous setting or 0 */
#define ZOM_CMD_LEARN_SESSION_TEXT 0x7Bu         /* ZOMLearnSessionRequest* */
#define ZOM_CMD_LEARN_TEXT 0x7Cu                 /* ZOMLearnTextRequest* */
#define ZOM_CMD_LEARN_TEXT_WITH_WORD_LIST 0x7Du  /* ZOMLearnWordListRequest*, mode 0-6 */
#define ZOM_CMD_APPLY_TEXT_TOKENS 0x7Eu          /* ZOMTextTokensRequest* */
#define ZOM_CMD_SET_USER_DATA_RESET 0x7Fu        /* value */
#define ZOM_CMD_LEARN_TEXT_FILE 0x8Du            /* ZOMLearnFileRequest* */
#define ZOM_CMD_LOAD_INTENTS 0x8Fu               /* ZOMLoadIntentsRequest* */
#define ZOM_CMD_GET_DATA_RECORDS 0xB5u           /* ZOMDataRecordListHandle* */
#define ZOM_CMD_GET_AVAILABLE_DATA_RECORDS 0xB6u /* ZOMDataRecordListHandle* */
#define ZOM_CMD_ENABLE_DATA_RECORD 0xB7u         /* record id */
#define ZOM_CMD_DISABLE_DATA_RECORD 0xB8u        /* record id */
#define ZOM_CMD_SET_WORD_LISTS 0xC9u             /* ZOMWordListsRecord* */
#define ZOM_CMD_CLEAR_WORD_LISTS 0xCAu           /* no arguments */
#define ZOM_CMD_SET_WORD_LIST_FILTER 0xCBu       /* ZOMWordListFilter* or 0 */
#define ZOM_CMD_GET_WORD_LIST_CANDIDATES 0xCCu   /* uint32_t* selector or 0, CandidateListResult* */
#define ZOM_CMD_SET_USER_DICTIONARY_STATE 0x115u /* ZOMUserDictionaryState* */
#define ZOM_CMD_GET_LINK_PAIRS 0x12Du            /* ZOMLinkPairList* (a result handle) */
#define ZOM_CMD_LINK_INPUT_WORDS 0x12Eu          /* ZOMLinkInputRequest*, ZOMLinkResult* */
#define ZOM_CMD_LINK_TEXT 0x12Fu                 /* ZOMLinkTextRequest*, ZOMLinkResult* */
#define ZOM_CMD_GET_CANDIDATES 0x141u            /* CandidateListRequest*, CandidateListResult* */
#define ZOM_CMD_GET_PHRASE_SEGMENTS 0x142u       /* ZOMPhraseSegmentRequest*, ZOMSegmentList* */
#define ZOM_CMD_GET_SUGGESTION_CONFIG 0x143u     /* ZOMSuggestionConfig* (its mask is kept) */
#define ZOM_CMD_SET_SUGGESTION_CONFIG 0x144u     /* ZOMSuggestionConfig*, previous or 0 */
#define ZOM_CMD_SET_LANGUAGE_FILTER 0x145u       /* uint32_t* language keys, count */
#define ZOM_CMD_SET_RECORD_FILTER 0x146u         /* uint32_t* record ids, count */
#define ZOM_CMD_GET_KEY_CANDIDATES 0x147u        /* ZOMKeySequenceRequest*, CandidateListResult* */
#define ZOM_CMD_GET_WORD_LIST 0x148u             /* uint64_t* limit, CandidateListResult* */
#define ZOM_CMD_GET_INTENTS 0x149u               /* ZOMIntentsHandle* */
#define ZOM_CMD_CLEAR_INTENTS 0x14Au             /* - */
#define ZOM_CMD_GET_SENTIMENT 0x14Bu             /* double* */
#define ZOM_CMD_QUERY_INTENTS 0x14Cu             /* -, ZOMIntentQueryList* */
#define ZOM_CMD_GET_SEARCH_MODE 0x14Du           /* uint64_t* */
#define ZOM_CMD_SET_SEARCH_MODE 0x14Eu           /* uint64_t* */
#define ZOM_CMD_GET_SEARCH_CANDIDATES 0x14Fu     /* as ZOM_CMD_GET_CANDIDATES */
#define ZOM_CMD_GET_CONTEXT_CHARACTERS 0x150u    /* text or 0, ZOMContextCharacters* or 0 */
#define ZOM_CMD_SAVE_STATE 0x15Du                /* no arguments; needs only a created engine */
#define ZOM_CMD_SAVE_USER_DICTIONARY 0x15Fu      /* no arguments; needs only a created engine */
#define ZOM_CMD_LOAD_NAVI_DATABASE 0x1A5u        /* 8-bit path, ZOMNaviVersion* */
#define ZOM_CMD_SET_NAVI_STATE 0x1A6u            /* value */

/* Dictionary lists. */
#define ZOM_CMD_GET_LANGUAGE_LIST 0x2Au            /* ZOMLanguageListHandle*, filter or 0 */
#define ZOM_CMD_GET_DICTIONARY_STATE 0x2Bu         /* ZOMDictionaryStateQuery* */
#define ZOM_CMD_SAVE_DICTIONARY_PROFILE 0x2Du      /* no arguments */
#define ZOM_CMD_FIND_WORD_ID 0x2Eu                 /* ZOMWordIdQuery* */
#define ZOM_CMD_GET_DICTIONARY_PACKAGE_VALUE 0x2Fu /* uint32_t* record id, uint16_t* value */

/* Language data packages. */
#define ZOM_CMD_INSTALL_PACKAGE 0xF1u        /* 8-bit package path, uint32_t* package id or 0 */
#define ZOM_CMD_GET_AVAILABLE_PACKAGES 0xF2u /* result handle, 8-bit folder or 0 */
#define ZOM_CMD_GET_INSTALLED_PACKAGES 0xF3u /* result handle */
#define ZOM_CMD_REMOVE_PACKAGE 0xF4u         /* package id */

/* Debug log and diagnostics. */
#define ZOM_CMD_GET_LOG_FORMAT 0xDDu          /* uint32_t* */
#define ZOM_CMD_SET_LOG_FORMAT 0xDEu          /* kZOMLogFormat... flags, uint32_t* previous or 0 */
#define ZOM_CMD_GET_LOG_FILTER 0xDFu          /* uint32_t* */
#define ZOM_CMD_SET_LOG_FILTER 0xE0u          /* categories, uint32_t* previous or 0 */
#define ZOM_CMD_LOG_INDENT 0xE1u              /* not 0: one level deeper; 0: one level back */
#define ZOM_CMD_OPEN_LOG_TARGET 0xE2u         /* ZOMLogTarget* */
#define ZOM_CMD_CLOSE_LOG_TARGET 0xE3u        /* kZOMLogTarget... value */
#define ZOM_CMD_SET_LOG_CALLBACK 0xE4u        /* ZOMLogCallback*, uint32_t* number or 0 */
#define ZOM_CMD_CLEAR_LOG_CALLBACK 0xE5u      /* registration number */
#define ZOM_CMD_WRITE_LOG 0xE6u               /* ZOMLogEntry* */
#define ZOM_CMD_DUMP_DEBUG_STATE 0x80000001u  /* no arguments; the session's debug dumps */
#define ZOM_CMD_SELECT_TRACE_SINK 0x80000002u /* trace printer kind */
#define ZOM_CMD_SLEEP 0x80000003u             /* repeat count, milliseconds */
#define ZOM_CMD_GET_STATUS_QUEUE_SIZE 0x80000004u /* uint64_t*: reports the last command queued */
#define ZOM_CMD_READ_TEXT_FILE 0x80000021u    /* ZOMTextFileRequest*, ZOMTextResultHandle* */
#define ZOM_CMD_NORMALIZE_TEXT 0x80000022u    /* ZOMTextRunRequest* */
#define ZOM_CMD_NEXT_TEXT_LINE 0x80000023u    /* ZOMTextRunRequest* */
#define ZOM_CMD_HAS_LANGUAGE 0x80000031u      /* language key */
#define ZOM_CMD_MATCH_LANGUAGE 0x80000032u    /* language key, ZOMLanguagePattern* */

/* ---- Dictionary list (ZOM_CMD_GET_DICTIONARY_LIST, ZOM_CMD_SET_DICTIONARY_STATES) ------------ */

typedef struct ZOMLanguageEntry {
  uint32_t languageKey;
  uint32_t reserved;
  const char* tag; /* such as "zh-TW-x-dict-general"; null when the dictionary has no language */
  const char* script;
} ZOMLanguageEntry;

typedef struct ZOMDictionaryInfo {
  uint32_t kind; /* always 15 */
  uint32_t reserved;
  const char* name;
  const char16_t* description;
  ZOMLanguageEntry language;
  uint32_t information;
  uint32_t dictionaryId;
  uint32_t values[4];
} ZOMDictionaryInfo;

/* On input only the mask bits 0x1 (apply `enabled`) and 0x2 (apply `priority` as the target
 * position) and the first four fields are read. */
typedef struct ZOMDictionaryState {
  uint32_t fieldMask;
  uint32_t recordId;
  uint32_t enabled;
  uint32_t priority;
  uint32_t available;
  uint32_t reserved;
} ZOMDictionaryState;

/* A result handle; `states[i]` belongs to `entries[i]`. When the last listed dictionary is the
 * association dictionary (id 161), `count` leaves it out. */
typedef struct ZOMDictionaryListHandle {
  ZOMDictionaryInfo* entries;
  ZOMDictionaryState* states;
  uint64_t count;
} ZOMDictionaryListHandle;

/* Optional filter of ZOM_CMD_GET_DICTIONARY_LIST and ZOM_CMD_GET_LANGUAGE_LIST: mode 0 keeps the
 * dictionaries whose language matches the pattern ("*" passes over a subtag; a null script
 * matches any); mode 1 keeps the first dictionary of the best-matching language. */
typedef struct ZOMDictionaryFilter {
  uint32_t mode;
  uint32_t reserved;
  const char* tag;
  const char* script;
} ZOMDictionaryFilter;

/* A result handle: the distinct languages of the installed dictionaries. */
typedef struct ZOMLanguageListHandle {
  ZOMLanguageEntry* entries;
  uint64_t count;
} ZOMLanguageListHandle;

/* Mask 0x1 asks for `enabled`, 0x2 for `priority` (the position in the engine's order). */
typedef struct ZOMDictionaryStateQuery {
  uint32_t fieldMask;
  uint32_t recordId;
  uint32_t enabled;
  uint32_t priority;
} ZOMDictionaryStateQuery;

/* mode 1 or 2; `result` receives the word's WordId. */
typedef struct ZOMWordIdQuery {
  const char16_t* text;
  uint32_t result;
  uint32_t mode;
} ZOMWordIdQuery;

/* ---- Data records (ZOM_CMD_GET_DATA_RECORDS to ZOM_CMD_DISABLE_DATA_RECORD) ------------------ */

/* kind 1: the engine's own record (version packed one part a byte, first part highest); kind 2: a
 * dictionary (version: its information value). */
typedef struct ZOMDictionaryDetail {
  uint32_t kind; /* 2 */
  uint32_t reserved;
  ZOMDictionaryInfo info;
  ZOMDictionaryState state;
} ZOMDictionaryDetail;

typedef struct ZOMDataRecordEntry {
  uint32_t id;
  uint32_t kind;
  uint32_t version;
  uint32_t available;
  uint32_t enabled;
  uint32_t one;                      /* 1 */
  const ZOMDictionaryDetail* detail; /* null for the engine and a dictionary not installed */
} ZOMDataRecordEntry;

/* A result handle. */
typedef struct ZOMDataRecordListHandle {
  ZOMDataRecordEntry* entries;
  uint64_t count;
} ZOMDataRecordListHandle;

/* ---- Key maps (ZOM_CMD_GET_KEYMAP_LIST, ZOM_CMD_LOAD_KEYMAP, ZOM_CMD_ACTIVATE_KEYMAPS) ------- */

/* Names a keyboard layout by its language tag and qualifier, layout name and subname and keyboard
 * type; the engine's key map layer uses the same record. */
typedef struct LayoutDescriptor {
  uint32_t id;
  const char* languageTag; /* such as "zh-TW" */
  const char* languageQualifier;
  const char* layoutName;
  const char* layoutSubname;
  uint32_t keyboardType;
} LayoutDescriptor;

/* The result handle of ZOM_CMD_GET_KEYMAP_LIST and the argument of ZOM_CMD_ACTIVATE_KEYMAPS. */
typedef struct ZOMLayoutList {
  LayoutDescriptor* descriptors;
  uint64_t count;
} ZOMLayoutList;

typedef struct ZOMKeymapBuildRecord {
  int32_t buildIfMissing;
  int32_t built; /* out */
} ZOMKeymapBuildRecord;

/* ---- Key input and composition ----------------------------------------------------------- */

typedef struct ZOMKeyRecord {
  uint32_t character; /* a UTF-16 unit; 0 takes the active layout's character of `keyId` */
  uint32_t flags;     /* 0x1: `keyId` names a key of the caller's own active layout */
  uint32_t keyId;
} ZOMKeyRecord;

/* One result block: the record, then its text. */
typedef struct KeyResultRecord {
  uint64_t values[5];
  const char16_t* text;
  uint64_t textUnits; /* including the terminating zero */
  uint32_t kind;
} KeyResultRecord;

/* A result handle of ZOM_CMD_PROCESS_KEY and ZOM_CMD_SELECT_CANDIDATE. */
typedef struct KeyResultHandle {
  KeyResultRecord* record;
  uint32_t kind;
  uint64_t count;
} KeyResultHandle;

/* The record of ZOM_CMD_INSERT_TEXT: deletes `deleteBefore` and `deleteAfter` units around the
 * cursor, then feeds the text into the input and, for a non-empty text, completes the inserted
 * word. Flags: 0x1 the units are key characters of the caller's own active layout with one key id
 * each in `keyIds`; 0x100 set the auto-space flag after a non-empty insert; 0x800 in the kana
 * input methods, feed the text unit by unit as keys. A caller that inserts plain text passes the
 * text, its length and zeros. */
typedef struct ZOMInsertTextRecord {
  const char16_t* text; /* not terminated */
  uint64_t length;
  uint64_t deleteBefore;
  uint64_t deleteAfter;
  uint64_t reserved[3];
  uint32_t flags;
  uint32_t reserved2;
  const uint32_t* keyIds;
} ZOMInsertTextRecord;

typedef struct ZOMDeleteRecord {
  uint64_t before; /* may be rewritten with the units of the whole character deleted */
  uint64_t after;
} ZOMDeleteRecord;

typedef struct ZOMContextRecord {
  uint32_t kind;        /* must be 0 */
  const char16_t* text; /* NUL-terminated */
} ZOMContextRecord;

/* A result handle: both texts NUL-terminated in one block, each at most 254 units. */
typedef struct ZOMSpellingResult {
  const char16_t* keySequence;
  const char16_t* composition;
  uint64_t convertedStart;
  uint64_t convertedLength;
} ZOMSpellingResult;

/* The caller's zero-filled record of ZOM_CMD_GET_INLINE_TEXT. Request `mask`: 1 text before the
 * cursor, 2 text after it, 4 composition; `compositionMask`: 1 text, 2 key codes, 4 flags, 8 clear
 * the selection fields. The texts stay in engine buffers
 * until the next such request. For Korean `before` may point at the composed syllables while
 * `beforeLength` keeps the uncomposed length: the composed text is NUL-terminated. */
typedef struct ZOMInlineTextRequest {
  uint32_t mask;
  uint32_t reserved;
  const char16_t* before; /* null when empty */
  uint64_t beforeLength;
  const char16_t* after;
  uint64_t afterLength;
  uint64_t cursorValue;
  uint64_t cursorOffset;
  uint32_t compositionMask;
  uint32_t reserved2;
  const char16_t* composition;
  const uint32_t* compositionKeys;
  const uint32_t* compositionFlags;
  uint64_t compositionLength;
  uint64_t selectionStart;
  uint64_t selectionLength;
} ZOMInlineTextRequest;

/* The input-mode record of ZOM_CMD_GET_INPUT_MODE and ZOM_CMD_SET_INPUT_MODE. On a set the field
 * mask names the fields to apply; a get keeps the caller's mask. */
/* The input method is InpMgrConfig_composeWindowMode: 1 alphabetic, 4 Zhuyin, 256 and 1024
 * Japanese, 2048 reported for Korean. */
typedef struct ZOMInputManagerConfig {
  uint32_t InpMgrConfig_fieldMask;
  uint32_t InpMgrConfig_mergeCRLFOn;         /* 0x1 */
  uint32_t InpMgrConfig_spaceCorrectionOn;   /* 0x2 */
  uint32_t InpMgrConfig_errorCorrectionOn;   /* 0x4 */
  uint32_t InpMgrConfig_errorCorrectionMode; /* 0x8, at most 2 */
  uint32_t InpMgrConfig_composeWindowMode;   /* 0x10, the input method */
  uint32_t InpMgrConfig_FuzzyByte;           /* 0x20 */
  uint32_t InpMgrConfig_getEnglishForCJK;    /* 0x40 */
  uint32_t InpMgrConfig_languageOption;      /* 0x100 */
  uint32_t InpMgrConfig_learnNumbers;        /* 0x80 */
  uint32_t InpMgrConfig_vietnameseMode;      /* 0x200 */
} ZOMInputManagerConfig;

/* The text record of ZOM_CMD_GET_BUFFER_TEXT: not terminated; left unchanged for an empty
 * buffer. */
typedef struct ZOMTextRecord {
  const char16_t* text;
  uint64_t length;
} ZOMTextRecord;

/* ---- Candidates ------------------------------------------------------------------------------ */

/* A zero-filled request asks for plain candidates. */
typedef struct CandidateListRequest {
  const void* extraItems;
  uint64_t extraSecond;
  uint64_t extraCount;
  uint32_t extraKind;
  uint32_t extraOptions;
  uint32_t reserved;
  uint32_t requestValue;
} CandidateListRequest;

typedef struct CandidateListEntry {
  uint32_t candidateId;
  uint32_t candidateType;
  const char16_t* text; /* not terminated */
  uint64_t length;
  uint32_t isNewWord;
  uint32_t reserved;
  uint64_t value;
  uint32_t isDictionaryWord;
  uint32_t reserved2;
  const char16_t* secondText;
  uint32_t keyStart;
  int32_t externalId;
} CandidateListEntry;

/* The entries belong to the engine and stay readable until the next candidate request. */
typedef struct CandidateListResult {
  uint32_t listId;
  CandidateListEntry* first; /* null when empty */
  uint64_t count;
  uint32_t hasMore;
} CandidateListResult;

typedef struct ZOMSelectionRequest {
  uint32_t listId;
  uint32_t candidateId;
  uint32_t appendSpace; /* not 0: a space is typed after the committed word */
  uint32_t commitFlags;
} ZOMSelectionRequest;

/* Names a candidate of the last ZOM_CMD_GET_CANDIDATES list, as a selection does. */
typedef struct ZOMPhraseSegmentRequest {
  uint32_t listId;
  uint32_t candidateId;
} ZOMPhraseSegmentRequest;

/* The phrase segments of one candidate. Each entry's text points into the candidate's text at the
 * segment's start and is not terminated at its end; the type is 3 word, 4 space, 5 punctuation.
 * The segments stay readable until the next candidate request. */
typedef struct ZOMSegmentList {
  CandidateListEntry* first; /* null when empty */
  uint64_t count;
} ZOMSegmentList;

/* The keys of ZOM_CMD_GET_KEY_CANDIDATES, read during the call only. A count of 0 asks for the
 * candidates of no keys. */
typedef struct ZOMKeySequenceRequest {
  uint64_t reserved;
  const uint16_t* keyCodes;
  uint64_t count;
} ZOMKeySequenceRequest;

/* The record of ZOM_CMD_SET_WORD_LISTS, handed to the engine unchanged; both fields not 0. */
typedef struct ZOMWordListsRecord {
  const void* lists;
  uint64_t count;
} ZOMWordListsRecord;

/* The ids the word-list candidates are filtered by; copied by the engine. */
typedef struct ZOMWordListFilter {
  const uint32_t* ids;
  uint64_t count;
} ZOMWordListFilter;

/* The characters proposed after the last words; `units` stays the engine's and readable until the
 * next ZOM_CMD_GET_CONTEXT_CHARACTERS. */
typedef struct ZOMContextCharacters {
  const char16_t* units;
  uint64_t count;
} ZOMContextCharacters;

/* The suggestion configuration record; fields outside the mask are not applied. Mask bits: 0x1
 * maxNumSuggestions, 0x2 maxPhraseWords, 0x10 includePunctSpaceInPhrase, 0x20 errorCorrectionOn,
 * 0x40 completionOn, 0x80 useStoredCaps, 0x100 forceLower, 0x200 forceUpper, 0x400
 * useSentenceCase, 0x800 honourUserCaps, 0x4000 pageSize, 0x8000 numPinyinECCandidates. */
typedef struct ZOMSuggestionConfig {
  uint32_t SuggConfig_fieldMask;
  uint32_t reserved;
  uint64_t SuggConfig_maxNumSuggestions;
  uint64_t SuggConfig_maxPhraseWords;
  uint64_t SuggConfig_numElisionCompletions;
  uint32_t SuggConfig_suggestionThreshold;
  uint32_t SuggConfig_includePunctSpaceInPhrase;
  uint32_t SuggConfig_errorCorrectionOn;
  uint32_t SuggConfig_completionOn;
  uint32_t SuggConfig_useStoredCaps;
  uint32_t SuggConfig_forceLower;
  uint32_t SuggConfig_forceUpper;
  uint32_t SuggConfig_useSentenceCase;
  uint32_t SuggConfig_honourUserCaps;
  uint32_t SuggConfig_pageSize;
  uint32_t SuggConfig_numPinyinECCandidates;
  uint32_t SuggConfig_intentsValue;
  uint32_t SuggConfig_autoTextEnabled;
  uint32_t SuggConfig_requestBit80;
  uint32_t SuggConfig_requestBit10000;
  uint32_t SuggConfig_segmentMode;
  uint64_t SuggConfig_requestWord;
  uint32_t SuggConfig_associationOn;
  uint32_t SuggConfig_requestBit20000000;
  uint32_t SuggConfig_intentsEnabled;
  uint32_t SuggConfig_inputTypeOption;
} ZOMSuggestionConfig;

/* ---- Links between general English and SMS English (ZOM_CMD_GET_LINK_PAIRS to ZOM_CMD_LINK_TEXT) */

/* A result handle over two pairs {source, target}: SMS to general, then general to SMS. */
typedef struct ZOMLinkPairList {
  ZOMLanguageEntry* pairs; /* four entries */
  uint64_t count;          /* 2 */
} ZOMLinkPairList;

/* Links the words of the input from `start` to `end` (inclusive; -1: to the end of the input). */
typedef struct ZOMLinkInputRequest {
  uint32_t sourceKey; /* language keys of the two dictionaries */
  uint32_t targetKey;
  int32_t start;
  int32_t end;
} ZOMLinkInputRequest;

typedef struct ZOMLinkTextRequest {
  uint32_t sourceKey;
  uint32_t targetKey;
  const char16_t* text; /* not terminated */
  uint64_t length;
} ZOMLinkTextRequest;

/* A result handle: the linked text, terminated; `units` counts the terminator. */
typedef struct ZOMLinkResult {
  const char16_t* text;
  uint64_t units;
} ZOMLinkResult;

/* ---- Intents and sentiment ------------------------------------------------------------------- */

/* One intent result; every text is terminated and lies in the same result block. */
typedef struct ZOMIntentItem {
  uint32_t id1;    /* intent */
  uint32_t id2;    /* category */
  uint32_t value1; /* category code */
  uint32_t value2; /* recent percentage (or n-gram score) */
  uint32_t value3; /* accumulated percentage */
  uint32_t text3Length;
  uint32_t text1Length;
  uint32_t text4Length;
  uint32_t text2Length;
  uint32_t entitiesLength;
  uint32_t value4;          /* time value */
  uint32_t flagValue;       /* type code */
  const char16_t* text3;    /* category name */
  const char16_t* text1;    /* phrase */
  const char16_t* text4;    /* time phrase */
  const char16_t* text2;    /* intent name */
  const char16_t* entities; /* "name:value;name:value" */
  double score;             /* sentiment */
  uint32_t hasFlag;         /* 1 when the result is new */
  uint32_t reserved;
} ZOMIntentItem;

/* options (ZOM_INTENTS_*) are read; items and count are written: a result block of count items. */
typedef struct ZOMIntentsHandle {
  ZOMIntentItem* items;
  uint64_t count;
  uint32_t options;
} ZOMIntentsHandle;

#define ZOM_INTENTS_WITH_TEXTS 0x1u
#define ZOM_INTENTS_NEED_INTENT 0x2u
#define ZOM_INTENTS_NEED_CATEGORY 0x4u
#define ZOM_INTENTS_ANALYSE_CURRENT_WORD 0x8u
#define ZOM_INTENTS_ADD_TRENDING 0x10u

/* One trending category; the caller frees each text and then the array (delete[]). */
typedef struct ZOMIntentQueryItem {
  uint32_t id;    /* category id */
  uint32_t value; /* category code */
  char16_t* text; /* name */
  uint32_t textLength;
} ZOMIntentQueryItem;

typedef struct ZOMIntentQueryList {
  ZOMIntentQueryItem* items;
  int32_t count;
} ZOMIntentQueryList;

/* ---- Text import (ZOM_CMD_READ_TEXT_FILE, ZOM_CMD_NORMALIZE_TEXT, ZOM_CMD_NEXT_TEXT_LINE) ---- */

/* File types: 1 takes the type from the name's suffix (case-sensitive); 1003 is ".txt". */
enum { kZOMTextFileBySuffix = 1, kZOMTextFilePlain = 1003 };

/* Class bits of the typographic mapping: line breaks (LF, U+2028, CR LF) become U+2029; a
 * no-break space a space; apostrophe-like marks an apostrophe; a soft hyphen a hyphen. */
enum {
  kZOMTextClassLineBreak = 0x1,
  kZOMTextClassNoBreakSpace = 0x2,
  kZOMTextClassApostrophe = 0x4,
  kZOMTextClassSoftHyphen = 0x8
};

typedef struct ZOMTextFileRequest {
  const char* path;
  uint32_t reserved;
  uint32_t fileType;
} ZOMTextFileRequest;

/* The whole file as UTF-16, NUL-terminated; length excludes the NUL. */
typedef struct ZOMTextData {
  char16_t* text;
  uint64_t length;
} ZOMTextData;

/* A result handle: count is 1 when the file was read. */
typedef struct ZOMTextResultHandle {
  ZOMTextData* data;
  uint64_t count;
} ZOMTextResultHandle;

/* A run of text and a destination. Both positions move on as units are taken and written; after a
 * full destination (0xC1140012) `source` is the first unit not taken, so the call resumes with a
 * fresh destination. A CR LF pair is taken whole or not at all. */
typedef struct ZOMTextRunRequest {
  const char16_t* source;
  const char16_t* sourceEnd;
  char16_t* destination;
  char16_t* destinationEnd;
  uint32_t classMask;
  uint32_t reserved;
} ZOMTextRunRequest;

/* ---- Learning and language queries (ZOM_CMD_LEARN_SESSION_TEXT to ZOM_CMD_MATCH_LANGUAGE) ---- */

/* How far a learning command has come; a negative answer of the callback stops it and becomes the
 * command's status. */
typedef struct ZOMLearnProgress {
  uint64_t total;
  uint64_t done;
  uint64_t phases;
  uint64_t phase;
} ZOMLearnProgress;
typedef int32_t (*ZOMLearnCallback)(const ZOMLearnProgress* progress, void* data);

/* Source types 0-6 and targets 0-2 choose the learning flags. */
typedef struct ZOMLearnSessionRequest {
  uint32_t sourceType;
  uint32_t target;
  ZOMLearnCallback callback;
  void* data;
} ZOMLearnSessionRequest;

/* Source type 6 adds the text's words to the user dictionary instead of learning them. The
 * scanner option is a language key whose language code the text's words are read in. */
typedef struct ZOMLearnTextRequest {
  const char16_t* text;
  uint64_t length;
  uint32_t sourceType;
  uint32_t scannerOption;
  ZOMLearnCallback callback;
  void* data;
} ZOMLearnTextRequest;

/* wordListPath (or null) names a file of sites, one a line, whose links are cut to the site. */
typedef struct ZOMLearnWordListRequest {
  const char16_t* text;
  uint64_t length;
  const char* wordListPath;
  uint32_t reserved;
  uint32_t scannerOption;
  ZOMLearnCallback callback;
  void* data;
} ZOMLearnWordListRequest;

typedef struct ZOMTextTokensRequest {
  const char16_t* text;
  uint64_t length;
  uint32_t scannerOption;
  uint32_t reserved;
} ZOMTextTokensRequest;

/* scanFlags must hold 0x10; its other bits are class bits of the typographic mapping. */
typedef struct ZOMLearnFileRequest {
  const char* path;
  uint32_t fileType;
  uint32_t scanFlags;
  ZOMLearnCallback callback;
  void* data;
  uint32_t valueFlag;
  uint32_t value;
} ZOMLearnFileRequest;

/* Of `options` only the low byte is read. */
typedef struct ZOMLoadIntentsRequest {
  const char* folder;
  const char* dictionaryVersion;
  const char* fileVersion;
  uint32_t options;
  uint32_t reserved;
} ZOMLoadIntentsRequest;

/* A language tag pattern ("*" passes over a subtag) and a script pattern (null matches any). */
typedef struct ZOMLanguagePattern {
  const char* tag;
  const char* script;
} ZOMLanguagePattern;

/* ---- User data and navigation ---------------------------------------------------------------- */

typedef struct ZOMUserDictionaryState {
  uint64_t capacity; /* most user words kept; words beyond it are trimmed */
  uint64_t state;    /* 1 enabled */
} ZOMUserDictionaryState;

/* Receives a copy of the navigation list's version text, allocated with malloc and freed by the
 * caller with free; only `length` 0 without one. */
typedef struct ZOMNaviVersion {
  char* text;
  uint64_t length;
} ZOMNaviVersion;

/* ---- Debug log (ZOM_CMD_GET_LOG_FORMAT to ZOM_CMD_WRITE_LOG) -------------------------------- */

/* An entry passes when its first code shares a bit with the filter (ZOM_CMD_SET_LOG_FILTER) and
 * becomes one line on every target that is on: a tab per indent level, then the pieces the
 * format flags ask for, each followed by a tab, then the message and a space (nothing for an
 * empty message), then the line ends. A registered callback receives the entry as well. */
enum {
  kZOMLogFormatTime = 0x01,         /* "hh:mm:ss" UTC */
  kZOMLogFormatDate = 0x02,         /* "yyyy-mm-dd" UTC, before the time */
  kZOMLogFormatSecondCode = 0x04,   /* "0X%08X", after the first code */
  kZOMLogFormatExtraNewline = 0x08, /* one more line end after the entry's own */
  kZOMLogFormatFlush = 0x10,        /* the targets are flushed after each entry */
  kZOMLogFormatFirstCode = 0x40,    /* "0X%08X" */
  kZOMLogFormatAll = 0x5F           /* every flag ZOM_CMD_SET_LOG_FORMAT accepts */
};

/* Targets; both standard-output switches on write every piece twice. */
enum {
  kZOMLogTargetStandardOutput = 1,
  kZOMLogTargetStandardOutputSecond = 2,
  kZOMLogTargetFile = 4 /* a UTF-8 text file, created or emptied when opened, kept when closed */
};

/* ZOM_CMD_OPEN_LOG_TARGET. For the file a path of at most 259 bytes; a null path reopens the
 * path given before. */
typedef struct ZOMLogTarget {
  uint32_t target;
  uint32_t reserved;
  const char* path;
} ZOMLogTarget;

/* The message is `format` with the four arguments. At most four conversions, none of them `%n`
 * and no `*` width or precision; anything else gives 0xC10D0005 and writes nothing. Width and
 * precision at most 1023. Each conversion takes the next argument:
 *   d i (no length, h, hh): the low 32 bits as int; u o x X likewise as unsigned int;
 *   d i u o x X with l, ll, j, z or t: all 64 bits (as long long or unsigned long long);
 *   c: the low 32 bits as int; s: the address of a NUL-terminated text (null prints "(null)");
 *   p: the address; f F e E g G a A (no length or l): the 64 bits of an IEEE double.
 * `%%` is a percent sign and takes no argument. The message is cut at 1023 bytes. */
typedef struct ZOMLogEntry {
  uint32_t firstCode; /* its bits are the entry's categories */
  uint32_t secondCode;
  const char* format;
  uint64_t arguments[4];
  uint32_t newline; /* not 0: the line ends after the message */
  uint32_t reserved;
} ZOMLogEntry;

/* The same 20 bytes as the system layer's date and time record. */
typedef struct ZOMLogDateTime {
  uint32_t flags;
  uint16_t year;
  uint16_t month; /* 1 to 12 */
  uint16_t dayOfWeek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t millisecond;
} ZOMLogDateTime;

/* What the callback receives; it and everything it points to live only during the call. */
typedef struct ZOMLogCallbackRecord {
  uint32_t formatFlags; /* the line format flags, plus kZOMLogFormatExtraNewline for an entry
                           with its newline flag set */
  uint32_t secondCode;
  uint32_t firstCode;
  uint32_t reserved;
  const ZOMLogDateTime* time; /* UTC; null when the clock could not be read */
  int32_t depth;              /* the indent depth */
  uint32_t reserved2;
  const char* message; /* the formatted message, NUL-terminated */
} ZOMLogCallbackRecord;

/* The callback's result is the status of ZOM_CMD_WRITE_LOG. */
typedef ZOMCommandStatus (*ZOMLogCallbackFunction)(const ZOMLogCallbackRecord* record, void* data);

/* ZOM_CMD_SET_LOG_CALLBACK; `data` is handed back to the function unchanged. */
typedef struct ZOMLogCallback {
  ZOMLogCallbackFunction function;
  void* data;
} ZOMLogCallback;

ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMEngineOption) == 24, "option item layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMDictionaryInfo) == 72, "dictionary information layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMDictionaryState) == 24, "dictionary state layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMDictionaryDetail) == 104, "dictionary detail layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMDataRecordEntry) == 32, "data record entry layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(LayoutDescriptor) == 48, "layout descriptor layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMInlineTextRequest) == 112, "inline-text request layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMInputManagerConfig) == 44, "input-mode record layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMInsertTextRecord) == 72, "insert-text record layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(CandidateListRequest) == 40, "candidate request layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(CandidateListEntry) == 64, "candidate entry layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMSuggestionConfig) == 120, "suggestion configuration layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMLogTarget) == 16, "log target layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMLogEntry) == 56, "log entry layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMLogDateTime) == 20, "log date-time layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMLogCallbackRecord) == 40, "log callback record layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMLogCallback) == 16, "log callback layout");

ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMTextRunRequest) == 40, "text run request layout");
ZOM_ENGINE_STATIC_ASSERT(sizeof(ZOMLearnFileRequest) == 40, "file learning request layout");

#undef ZOM_ENGINE_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* ENGINE_API_ZOMENGINE_H */
