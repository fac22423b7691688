#include "intents/WordTokenizer.h"

WordTokenizer::~WordTokenizer() = default;
