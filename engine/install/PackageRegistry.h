// PackageRegistry: which language data packages the package commands installed, under which
// package id and with which dictionaries. One process-wide registry of plain functions,
// persisted as "pkgdat.bin" in the engine's data folder (layout in PackageRegistry.cpp), and the
// list of available packages that the last listing command handed out.
//
// Every function answers a command status: 0, or an error of group 0x0E or 0x13. The registry is
// unguarded: the engine command lock serialises every caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/CommandStatus.h"

inline constexpr uint8_t kCommandModulePackages = 0x0E;
inline constexpr uint8_t kCommandModuleEngineData = 0x13;

inline constexpr CommandStatus kStatusPackageNotFound = commandError(kCommandModulePackages, 0x02);
inline constexpr CommandStatus kStatusPackageFolder = commandError(kCommandModulePackages, 0x05);
inline constexpr CommandStatus kStatusNoAvailableList = commandError(kCommandModulePackages, 0x07);
inline constexpr CommandStatus kStatusPackageMemory = commandError(kCommandModulePackages, 0x0A);
inline constexpr CommandStatus kStatusDuplicatePackage = commandError(kCommandModulePackages, 0x13);
inline constexpr CommandStatus kStatusPackageShortRead = commandError(kCommandModulePackages, 0x19);
inline constexpr CommandStatus kStatusPackageNotWritten =
    commandError(kCommandModulePackages, 0x1A);
inline constexpr CommandStatus kStatusRegistryFolder = commandError(kCommandModuleEngineData, 0x05);
inline constexpr CommandStatus kStatusRegistryNotLoaded =
    commandError(kCommandModuleEngineData, 0x07);
inline constexpr CommandStatus kStatusRegistryHeader = commandError(kCommandModuleEngineData, 0x19);

// Paths of the registry file and of listed packages stay below this many bytes with their NUL.
inline constexpr size_t kRegistryPathCapacity = 260;
// A listed package whose path is longer is left out of the available list.
inline constexpr size_t kMaxPackagePathBytes = 255;
inline constexpr uint32_t kPackageItemKindDictionary = 2;

// One dictionary of a package, as the commands hand it out (offsets are part of the interface).
struct PackageItem {
  uint32_t dictionaryId;  // in command results: the component id
  uint32_t kind;          // 2: dictionary data
  uint32_t dataVersion;
  uint16_t inputMethodMask;  // meaningful for dictionaries 67, 68, 69 and 195
  uint8_t zero[2];
  char* firstText;
  char* secondText;
  void* description;  // in the installed list: a PackageDictionaryDescription, or null
};
static_assert(sizeof(PackageItem) == 40);

struct AvailablePackageEntry {
  char* path;
  PackageItem* items;
  uint64_t itemCount;
};
static_assert(sizeof(AvailablePackageEntry) == 24);

struct InstalledPackageEntry {
  uint32_t packageId;
  uint32_t zero;
  char* name;
  PackageItem* items;
  uint64_t itemCount;
};
static_assert(sizeof(InstalledPackageEntry) == 32);

// A command's result handle: the payload and its entry count.
struct PackageResultHandle {
  void* entries;
  uint64_t count;
};
static_assert(sizeof(PackageResultHandle) == 16);

namespace PackageRegistry {

// Loads <folder>/pkgdat.bin unless loaded. A missing file leaves the registry empty and not
// loaded (0). Any failure leaves it reset (empty, not loaded, no id handed out).
CommandStatus load(const char* folder);
// Writes the whole registry to <folder>/pkgdat.bin through a replacement: a failed save leaves the
// old file whole.
CommandStatus save(const char* folder);
// Frees every record and the available list; clears loaded and the last package id.
void reset();
// Reads a file image into the empty registry (load's parser): 0, 0xC1130019 header or package id
// cut short, 0xC10E0019 anything else cut short or a count or length beyond the bytes left,
// 0xC10E0013 a name twice, 0xC10E000A. A failure resets the registry.
CommandStatus readImage(const uint8_t* data, size_t size);

// The first record whose first item has the dictionary id: its input-method mask. 0xC10E0002
// none; the plain value 5 for a null output.
uint32_t getCjkValue(uint8_t dictionaryId, uint16_t* mask);
CommandStatus findById(uint32_t packageId, uint32_t* index);
CommandStatus findByName(const char* name, uint32_t* index);
void removeAt(uint32_t index);
// A record named by the available entry's path with a copy of its items.
CommandStatus addFromAvailable(uint64_t availableIndex, uint32_t packageId);
// A record of one item; for tests and the file reader's callers.
CommandStatus append(uint32_t packageId, const char* name, const PackageItem* items,
                     uint64_t itemCount);

uint32_t recordCount();
bool loaded();
uint32_t lastPackageId();
// Hands out the next package id.
uint32_t nextPackageId();
// The record's id, name and items (valid until the registry changes); false past the end.
bool recordAt(uint32_t index, uint32_t* packageId, const char** name, const PackageItem** items,
              uint64_t* itemCount);

// Replaces the available list by a deep copy of a listing payload (entries, then items, then the
// paths, all inside the size bytes at payload). 0xC10E000A leaves it empty.
CommandStatus setAvailable(const void* payload, size_t size, uint64_t count);
uint64_t availableCount();
const AvailablePackageEntry* availableEntry(uint64_t index);

}  // namespace PackageRegistry
