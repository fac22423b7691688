// A seam for tests of the data-file adapter: a hook, asked before each step of a commit and
// before every buffer growth, that can make the step fail as the system would have failed it.
//
// Only tests install a hook. The hook is process-wide and unguarded: install and remove it on
// the thread that uses the adapter, while no other thread does.
#pragma once

enum class ZOMPalStep {
  kGrowBuffer,       // enlarging a write buffer
  kOpenHandle,       // opening the temporary file or the new target for the commit
  kWriteImage,       // writing the image through the handle
  kCloseHandle,      // flushing the handle to the disk and closing it
  kRenameToBackup,   // keeping the old target under its backup name, by either way below
  kLinkBackup,       // the backup as a hard link; failing, the target is renamed to the backup name
  kRenameIntoPlace,  // temporary file -> target
  kRestoreBackup,    // backup name -> renamed target, after the temporary file could not take its
                     // place
  kDeleteBackup,
};

// Returns true to make the step fail.
using ZOMPalFaultHook = bool (*)(ZOMPalStep step, void* user);

// Null removes the hook.
void ZOMPal_SetFaultHook(ZOMPalFaultHook hook, void* user);
