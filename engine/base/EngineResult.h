// Result values shared by the engine's object-oriented code.
//
// Every engine class returns one of these small integers; the command interface turns any value
// other than kResultSuccess into a command status through its reason table, which is indexed by
// the value itself, so the numbers below are part of the engine's interface and never change.
#pragma once

using EngineResult = int;

// False, not found or end, as each function that returns it says.
inline constexpr EngineResult kResultFalse = 0;
inline constexpr EngineResult kResultSuccess = 1;
inline constexpr EngineResult kResultNotFound = 3;
inline constexpr EngineResult kResultNothingFound = 8;
inline constexpr EngineResult kResultWriteFailed = 10;
inline constexpr EngineResult kResultBadData = 11;         // also: read failed
inline constexpr EngineResult kResultFileOpenFailed = 12;  // also: seek, rename or close failed
inline constexpr EngineResult kResultBadArgument = 13;
inline constexpr EngineResult kResultNotInitialised = 15;  // also: not open, wrong mode
inline constexpr EngineResult kResultOutOfMemory = 16;
inline constexpr EngineResult kResultMissingObject = 18;  // also: null argument
inline constexpr EngineResult kResultNoHandler = 19;      // also: unsupported operation
inline constexpr EngineResult kResultBadMagic = 22;
inline constexpr EngineResult kResultBadFileHeader = 23;
inline constexpr EngineResult kResultWrongFileVersion = 25;  // a version other than the one read
inline constexpr EngineResult kResultFileTooNew = 27;        // a version above the newest known
inline constexpr EngineResult kResultFolderNotCreated = 31;
inline constexpr EngineResult kResultPathTooLong = 33;
inline constexpr EngineResult kResultNameNotFound = 37;       // no entry of that name or id
inline constexpr EngineResult kResultNoSuchFile = 50;         // a file of that name is not listed
inline constexpr EngineResult kResultDictionaryMissing = 81;  // the object has no dictionary to ask
inline constexpr EngineResult kResultBufferTooSmall = 89;
inline constexpr EngineResult kResultClientAccepted = 97;  // a client's data-event handler: success
inline constexpr EngineResult kResultRefused = 109;        // not modifiable or refused
