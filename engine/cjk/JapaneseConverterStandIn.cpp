// The Japanese converter's factory while no Japanese converter exists: it makes none, so the
// bridge answers every Japanese call as for a missing converter and a Japanese input type cannot
// be selected (16).
#include "CjkBridge.h"

JapaneseConverter* createJapaneseConverter() { return nullptr; }

// Nothing to destroy: the factory above never makes a converter.
void destroyJapaneseConverter(JapaneseConverter*) {}
