/*
 * Resets the debug log state when constructed, closes its file when destroyed.
 */
#include "engine/command/components/DebugLogComponent.h"

#include "engine/command/DebugLog.h"

DebugLogComponent::DebugLogComponent() { resetDebugLogState(); }

DebugLogComponent::~DebugLogComponent() { closeDebugLogFile(); }
