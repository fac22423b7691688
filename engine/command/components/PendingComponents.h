// The framework's components whose features come later. Each holds its place in the framework's
// registration order and, for now, overrides no event.
#pragma once

#include "engine/command/ComponentBase.h"

// pending: options and context query commands
class ContextQueryComponent final : public ComponentBase {
 public:
  virtual ~ContextQueryComponent() = default;
};
