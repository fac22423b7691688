// Result values shared by the engine's object-oriented code.
//
// Every engine class returns one of these small integers; the command interface turns any value
// other than kResultSuccess into a command status through its reason table, which is indexed by
// the value itself, so the numbers below are part of the engine's interface and never change.
#pragma once

using EngineResult = int;

inline constexpr EngineResult kResultSuccess = 1;
inline constexpr EngineResult kResultNotFound = 3;
inline constexpr EngineResult kResultBadData = 11;
inline constexpr EngineResult kResultFileOpenFailed = 12;
inline constexpr EngineResult kResultBadArgument = 13;
inline constexpr EngineResult kResultNotInitialised = 15;
inline constexpr EngineResult kResultOutOfMemory = 16;
inline constexpr EngineResult kResultMissingObject = 18;
inline constexpr EngineResult kResultBadFileHeader = 23;
