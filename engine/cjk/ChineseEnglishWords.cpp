// English words in Pinyin input: the converter's own English sub-dictionary ("engcn.vqd") and
// its context model ("engcn_0.vqc"), loaded only for Pinyin while mixing is asked for. Either
// piece failing leaves mixing off without failing the Chinese set-up: a dictionary that does not
// open is deleted at once (a dead object must not count as loaded, and the next set-up tries
// again), and a context model that does not load takes the dictionary with it.
#include "ChineseConverter.h"
#include "EngineAllocation.h"
#include "WordId.h"
#include "engine/context/ContextCache.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/DictionaryManager.h"

namespace {

// Loads an English dictionary and context model as a pair and turns a typed prefix into word ids.
// setEnglishMix stores the flag and triggers loading, isEnglishMixActive tells whether flag, mode
// and both objects agree, and englishWordText turns a predicted id into text. The dictionary has
// to be loaded first, because the context model is loaded against it, and it goes last on
// teardown. Predictions pass through the member englishContextList_, which loading sizes and a
// prediction resets after copying from it.
constexpr uint16_t kEnglishCacheSlots = 8;
constexpr uint16_t kEnglishListCapacity = 5;

}  // namespace

void ChineseConverter::englishPath(const char* folder, const char* file,
                                   char (&out)[kZOMPalPathCapacity]) const {
  phrasefile::joinPath(out, {dataDirectory_, "/", folder, "/", file});
}

EngineResult ChineseConverter::loadEnglishDictionary() {
  if (englishDictionary_ != nullptr) return kResultSuccess;
  CompressedDictionary* dictionary = createEngineObject<CompressedDictionary>(kEnglishCacheSlots);
  if (dictionary == nullptr) return kResultOutOfMemory;
  char path[kZOMPalPathCapacity];
  englishPath("Dictionaries", "engcn.vqd", path);
  const EngineResult result = dictionary->open(path);
  if (result != kResultSuccess) {
    delete dictionary;
    return result;
  }
  englishDictionary_ = dictionary;
  return kResultSuccess;
}

EngineResult ChineseConverter::unloadEnglishDictionary() {
  delete englishDictionary_;
  englishDictionary_ = nullptr;
  return kResultSuccess;
}

EngineResult ChineseConverter::loadEnglishContext() {
  if (englishContext_ != nullptr) return kResultSuccess;
  ContextCache* context = createEngineObject<ContextCache>(dictionaryManager_, 0, 0, 0);
  if (context == nullptr) return kResultOutOfMemory;
  char path[kZOMPalPathCapacity];
  englishPath("Context", "engcn_0.vqc", path);
  uint16_t kind = 0;
  // Any load failure is reported as kResultNoForm, whatever code the model returned.
  if (context->load(path, path, englishDictionary_, &kind) != kResultSuccess) {
    delete context;
    return kResultNoForm;
  }
  // The member is set before the list is initialised, so a failing init returns an error with the
  // context in place; loadEnglishData then drops both objects.
  englishContext_ = context;
  englishContextList_.release();
  return englishContextList_.init(kEnglishListCapacity);
}

EngineResult ChineseConverter::unloadEnglishContext() {
  delete englishContext_;
  englishContext_ = nullptr;
  englishContextList_.release();
  return kResultSuccess;
}

void ChineseConverter::dropEnglishData() {
  unloadEnglishContext();
  unloadEnglishDictionary();
}

EngineResult ChineseConverter::loadEnglishData() {
  EngineResult result = loadEnglishDictionary();
  if (result == kResultSuccess) result = loadEnglishContext();
  if (result != kResultSuccess) dropEnglishData();
  return result;
}

EngineResult ChineseConverter::setEnglishMix(uint32_t flag) {
  englishMix_ = flag;
  // The load result is not passed on: after a failed load this call still succeeds and
  // isEnglishMixActive returns 0. Only the value 1 loads, and switching to 0 keeps the loaded
  // objects in memory.
  if (flag == 1 && inputMode_ == kInputTypePinyin) loadEnglishData();
  return kResultSuccess;
}

uint32_t ChineseConverter::isEnglishMixActive() const {
  const bool loaded = englishDictionary_ != nullptr && englishContext_ != nullptr;
  return loaded && inputMode_ == kInputTypePinyin ? englishMix_ : 0;
}

EngineResult ChineseConverter::englishWordText(uint32_t wordId, char16_t* text,
                                               uint8_t* attribute) {
  // Id 0 stands for no word. No buffer size is passed on, so text needs room for the longest word.
  if (wordId == 0 || text == nullptr) return kResultBadArgument;
  if (englishDictionary_ == nullptr) return kResultMissingObject;
  uint8_t ignored = 0;
  return englishDictionary_->getWord(wordId, text, attribute != nullptr ? attribute : &ignored);
}

EngineResult ChineseConverter::predictEnglishWords(const char16_t* word, uint64_t length,
                                                   std::vector<uint32_t>* out) {
  if (out != nullptr) out->clear();
  if (word == nullptr || length == 0 || out == nullptr) return kResultNotServed;
  if (englishDictionary_ == nullptr || englishContext_ == nullptr) return kResultNoForm;
  WordId first = 0;
  WordId last = 0;
  EngineResult result =
      englishDictionary_->findPrefixRange(word, length, &first, &last, 1, 0, nullptr);
  WordId own = 0;
  // own is the id of the typed text as a complete word, or 0 if it is only a prefix.
  if (englishDictionary_->lookupWord(word, length, &own) != kResultSuccess) own = 0;
  if (first == 0 && own == 0) return result;
  BestNList& list = englishContextList_;
  if (first != 0) {
    result = englishContext_->addWordRange(first, last, &list);
    list.sortBy(0);
  }
  if (own != 0) out->push_back(own);
  // The exact word leads and is skipped when it turns up again. The bound is the list's count, so
  // own displaces the last entry: with five entries, none of them own, the output is own plus the
  // first four; with an empty list it is own alone.
  for (uint16_t i = 0; i < list.count && out->size() < list.count; ++i) {
    if (list.entries[i].id != own) out->push_back(list.entries[i].id);
  }
  list.reset(0);
  return result;
}
