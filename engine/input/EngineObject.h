// EngineObject: the empty base class whose constructor the engine's classes call first. It holds
// nothing and declares no virtual function; classes that are deleted through a base pointer give
// themselves a virtual destructor.
#pragma once

class EngineObject {
 public:
  EngineObject() = default;
};
