// Ties the process-wide debug log to the framework's life: a new framework starts from a cleared
// log, and a framework that goes closes the log file it may have left open. It overrides no event.
#pragma once

#include "engine/command/ComponentBase.h"

class DebugLogComponent final : public ComponentBase {
 public:
  DebugLogComponent();
  virtual ~DebugLogComponent();
};
