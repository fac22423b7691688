// The record of an install request (EngineInterface::installDataRequest) and the installed
// package list the core keeps.
#pragma once

#include <cstdint>

inline constexpr uint32_t kInstallRequestPackage = 0;    // install the package at the path
inline constexpr uint32_t kInstallRequestScrambled = 1;  // install a scrambled package
inline constexpr uint32_t kInstallRequestRemove = 2;     // remove the dictionary of the id
inline constexpr uint32_t kInstallRequestWithValues = 3;
inline constexpr uint32_t kInstallRequestByName = 4;  // the installed package of the display name
inline constexpr uint32_t kInstallDisplayNameUnits = 4096;

struct InstallRequestDetails {
  uint32_t flags;  // bits 0 and 1: the installer's first two option flags
  uint8_t dictionaryId;
  const char* path;
  char16_t displayName[kInstallDisplayNameUnits];
  void* first;
  void* second;
};

struct InstallRequest {
  uint32_t reserved;
  uint32_t kind;
  InstallRequestDetails* details;
};
