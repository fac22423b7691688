// A seam for tests of the data-file adapter: the system layer's replacement fault hook
// (zomsystem/zomfilereplace.h) under the adapter's names. It is asked before each step of a
// commit, before every buffer growth and before each folder creation, folder deletion, file
// deletion, rename and copy, and can make the step fail as the system would have failed it
// (10, 32, 13, 62 and 12 for the last five); the same hook reaches every other writer that
// replaces a file.
//
// Only tests install a hook. The hook is process-wide and unguarded: install and remove it on
// the thread that uses the adapter, while no other thread does.
#pragma once

#include "zomsystem/zomfilereplace.h"

using ZOMPalStep = ZOMReplaceStep;

// Returns true to make the step fail.
using ZOMPalFaultHook = ZOMReplaceFaultHook;

// Null removes the hook.
void ZOMPal_SetFaultHook(ZOMPalFaultHook hook, void* user);
