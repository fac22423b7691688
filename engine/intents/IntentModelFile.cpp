// The compiled intents model "english_in.qvr": a plain sequence of little-endian fields without
// padding or checksum (QvrFile.h for numbers and texts, PhraseTables.h and RuleTree.h for the
// records of the tables and the rule tree):
//
//    1 u32 format version, always 6
//    2 text dictionary version          3 text file version
//    4 u32 n; n x {u32 intent id, text name}
//    5 u32 n; n x {u32 category id, u32 code, text name}
//    6 6 x u32: time phrase first id and count, atype first id and count, type first id and count
//    7 u32 n; n x {u16 rule id, u8 code, text name}
//    8 rule id table                    9 rule tree (root first)
//   10 model word index                11 category phrase table
//   12 u32 n; n x u32 trending category id
//   13 u32 n; n x {u32 category id, u8 n, n x u8 intent id}
//   14 attribute phrase index
//   15 u32 n; n x {u32 category id, u32 n, n x u8 attribute id}
//   16 u32 n; n x {text name, u8 minimum, u8 maximum}
//
// Maps are written in ascending key order. Version texts and intent names hold at most 254
// units, the other names at most 1023.
#include "dictionary/DictionaryBase.h"
#include "intents/IntentModel.h"
#include "zomsystem/zomstrings.h"

class IntentModelFile {
 public:
  static EngineResult write(const IntentModel& model, QvrWriter& out);
  static EngineResult read(IntentModel* model, QvrReader& in,
                           const char16_t* expectedDictionaryVersion,
                           const char16_t* expectedFileVersion);

 private:
  static EngineResult readVersions(IntentModel* model, QvrReader& in,
                                   const char16_t* expectedDictionaryVersion,
                                   const char16_t* expectedFileVersion);
  static EngineResult readNames(IntentModel* model, QvrReader& in);
  static EngineResult readLists(IntentModel* model, QvrReader& in);
};

namespace {

uint32_t decimalValue(const std::u16string& text) {
  int32_t value = 0;
  ZOMStrings_ToInt16(text.c_str(), &value, 10);
  return static_cast<uint32_t>(value);
}

// Runs the steps in order and stops at the first result other than 1.
template <typename... Steps>
EngineResult inOrder(Steps&&... steps) {
  EngineResult result = kResultSuccess;
  ((result == kResultSuccess ? (result = steps(), 0) : 0), ...);
  return result;
}

}  // namespace

EngineResult IntentModelFile::write(const IntentModel& model, QvrWriter& out) {
  EngineResult result =
      inOrder([&] { return out.put32(kIntentFormatVersion); },
              [&] { return out.putText(model.dictionaryVersionText_); },
              [&] { return out.putText(model.fileVersionText_); },
              [&] { return out.put32(static_cast<uint32_t>(model.intentNames_.size())); });
  for (const auto& [id, name] : model.intentNames_) {
    result = inOrder([&] { return result; }, [&] { return out.put32(id); },
                     [&] { return out.putText(name); });
  }
  if (result == kResultSuccess) result = out.put32(static_cast<uint32_t>(model.categories_.size()));
  for (const auto& [id, entry] : model.categories_) {
    result =
        inOrder([&] { return result; }, [&] { return out.put32(id); },
                [&] { return out.put32(entry.code); }, [&] { return out.putText(entry.name); });
  }
  for (const IdRange* range : {&model.timePhraseRange_, &model.atypeRange_, &model.typeRange_}) {
    result = inOrder([&] { return result; }, [&] { return out.put32(range->first); },
                     [&] { return out.put32(range->count); });
  }
  if (result == kResultSuccess) result = out.put32(static_cast<uint32_t>(model.typesById_.size()));
  for (const auto& [id, entry] : model.typesById_) {
    result = inOrder([&] { return result; }, [&] { return out.put16(id); },
                     [&] { return out.put8(entry.code); }, [&] { return out.putText(entry.name); });
  }
  result = inOrder([&] { return result; }, [&] { return model.ruleIds_.write(out); },
                   [&] { return model.ruleBuildTree_.write(out); },
                   [&] { return model.wordIndex_.write(out); },
                   [&] { return model.categoryPhrases_.write(out); },
                   [&] { return out.put32(static_cast<uint32_t>(model.trending_.size())); });
  for (const auto& entry : model.trending_) {
    if (result == kResultSuccess) result = out.put32(entry.first);
  }
  if (result == kResultSuccess)
    result = out.put32(static_cast<uint32_t>(model.categoryIntents_.size()));
  for (const auto& [id, intents] : model.categoryIntents_) {
    if (result != kResultSuccess) return result;
    if (intents.size() > UINT8_MAX) return kResultFalse;
    result = inOrder([&] { return out.put32(id); },
                     [&] { return out.put8(static_cast<uint8_t>(intents.size())); });
    for (const int32_t intent : intents) {
      if (result == kResultSuccess) result = out.put8(static_cast<uint8_t>(intent));
    }
  }
  result =
      inOrder([&] { return result; }, [&] { return model.attributePhrases_.write(out); },
              [&] { return out.put32(static_cast<uint32_t>(model.categoryAttributeIds_.size())); });
  for (const auto& [id, attributes] : model.categoryAttributeIds_) {
    result = inOrder([&] { return result; }, [&] { return out.put32(id); },
                     [&] { return out.put32(static_cast<uint32_t>(attributes.size())); });
    for (const uint8_t attribute : attributes) {
      if (result == kResultSuccess) result = out.put8(attribute);
    }
  }
  if (result == kResultSuccess)
    result = out.put32(static_cast<uint32_t>(model.attributeRanges_.size()));
  for (const AttributeRange& range : model.attributeRanges_) {
    result =
        inOrder([&] { return result; }, [&] { return out.putText(range.name); },
                [&] { return out.put8(range.minimum); }, [&] { return out.put8(range.maximum); });
  }
  return result;
}

EngineResult IntentModelFile::readVersions(IntentModel* model, QvrReader& in,
                                           const char16_t* expectedDictionaryVersion,
                                           const char16_t* expectedFileVersion) {
  uint32_t version = 0;
  EngineResult result = in.get32(&version);
  if (result != kResultSuccess) return result;
  if (version != kIntentFormatVersion) return kResultIntentsFormatVersion;
  model->formatVersion_ = version;
  result = in.getText(&model->dictionaryVersionText_, kQvrShortTextLimit);
  if (result != kResultSuccess) return result;
  model->dictionaryVersion_ = decimalValue(model->dictionaryVersionText_);
  if (expectedDictionaryVersion != nullptr &&
      versionTextsDiffer(expectedDictionaryVersion, model->dictionaryVersionText_))
    return kResultIntentsDictionaryVersion;
  uint32_t dataVersion = 0;
  model->referenceDictionary_->getDataVersion(&dataVersion);
  if (model->dictionaryVersion_ != dataVersion) return kResultIntentsDictionaryVersion;
  result = in.getText(&model->fileVersionText_, kQvrShortTextLimit);
  if (result != kResultSuccess) return result;
  model->fileVersion_ = decimalValue(model->fileVersionText_);
  if (expectedFileVersion != nullptr && decimalValue(expectedFileVersion) != 0 &&
      versionTextsDiffer(expectedFileVersion, model->fileVersionText_))
    return kResultIntentsFileVersion;
  return kResultSuccess;
}

EngineResult IntentModelFile::readNames(IntentModel* model, QvrReader& in) {
  uint32_t count = 0;
  EngineResult result =
      inOrder([&] { return in.get32(&count); }, [&] { return in.expect(count, 8); });
  for (uint32_t i = 0; result == kResultSuccess && i < count; ++i) {
    uint32_t id = 0;
    std::u16string name;
    result = inOrder([&] { return in.get32(&id); },
                     [&] { return in.getText(&name, kQvrShortTextLimit); });
    model->intentNames_.emplace(id, std::move(name));
  }
  result = inOrder([&] { return result; }, [&] { return in.get32(&count); },
                   [&] { return in.expect(count, 12); });
  for (uint32_t i = 0; result == kResultSuccess && i < count; ++i) {
    uint32_t id = 0;
    CategoryEntry entry;
    result = inOrder([&] { return in.get32(&id); }, [&] { return in.get32(&entry.code); },
                     [&] { return in.getText(&entry.name, kQvrLongTextLimit); });
    model->categories_.emplace(id, std::move(entry));
  }
  for (IdRange* range : {&model->timePhraseRange_, &model->atypeRange_, &model->typeRange_}) {
    result = inOrder([&] { return result; }, [&] { return in.get32(&range->first); },
                     [&] { return in.get32(&range->count); });
  }
  result = inOrder([&] { return result; }, [&] { return in.get32(&count); },
                   [&] { return in.expect(count, 7); });
  for (uint32_t i = 0; result == kResultSuccess && i < count; ++i) {
    uint16_t id = 0;
    TypeEntry entry;
    result = inOrder([&] { return in.get16(&id); }, [&] { return in.get8(&entry.code); },
                     [&] { return in.getText(&entry.name, kQvrLongTextLimit); });
    model->typeIdsByName_.emplace(entry.name, id);
    model->typesById_.emplace(id, std::move(entry));
  }
  return result;
}

EngineResult IntentModelFile::readLists(IntentModel* model, QvrReader& in) {
  uint32_t count = 0;
  EngineResult result =
      inOrder([&] { return in.get32(&count); }, [&] { return in.expect(count, 4); });
  for (uint32_t i = 0; result == kResultSuccess && i < count; ++i) {
    uint32_t id = 0;
    result = in.get32(&id);
    if (result != kResultSuccess) break;
    const auto category = model->categories_.find(id);
    // A trending category must be defined: the model would otherwise name a category it lacks.
    if (category == model->categories_.end()) return kResultFalse;
    model->trending_.emplace(id, category->second);
  }
  result = inOrder([&] { return result; }, [&] { return in.get32(&count); },
                   [&] { return in.expect(count, 5); });
  for (uint32_t i = 0; result == kResultSuccess && i < count; ++i) {
    uint32_t id = 0;
    uint8_t n = 0;
    result = inOrder([&] { return in.get32(&id); }, [&] { return in.get8(&n); },
                     [&] { return in.expect(n, 1); });
    std::vector<int32_t> intents;
    for (uint8_t k = 0; result == kResultSuccess && k < n; ++k) {
      uint8_t intent = 0;
      result = in.get8(&intent);
      intents.push_back(intent);
    }
    model->categoryIntents_.emplace(id, std::move(intents));
  }
  result = inOrder([&] { return result; }, [&] { return model->attributePhrases_.read(in); },
                   [&] { return in.get32(&count); }, [&] { return in.expect(count, 8); });
  for (uint32_t i = 0; result == kResultSuccess && i < count; ++i) {
    uint32_t id = 0;
    uint32_t n = 0;
    result = inOrder([&] { return in.get32(&id); }, [&] { return in.get32(&n); },
                     [&] { return in.expect(n, 1); });
    std::vector<uint8_t> attributes;
    for (uint32_t k = 0; result == kResultSuccess && k < n; ++k) {
      uint8_t attribute = 0;
      result = in.get8(&attribute);
      attributes.push_back(attribute);
    }
    model->categoryAttributeIds_.emplace(id, std::move(attributes));
  }
  result = inOrder([&] { return result; }, [&] { return in.get32(&count); },
                   [&] { return in.expect(count, 6); });
  for (uint32_t i = 0; result == kResultSuccess && i < count; ++i) {
    AttributeRange range;
    result =
        inOrder([&] { return in.getText(&range.name, kQvrLongTextLimit); },
                [&] { return in.get8(&range.minimum); }, [&] { return in.get8(&range.maximum); });
    model->attributeRanges_.push_back(std::move(range));
  }
  return result;
}

EngineResult IntentModelFile::read(IntentModel* model, QvrReader& in,
                                   const char16_t* expectedDictionaryVersion,
                                   const char16_t* expectedFileVersion) {
  return inOrder(
      [&] { return readVersions(model, in, expectedDictionaryVersion, expectedFileVersion); },
      [&] { return readNames(model, in); }, [&] { return model->ruleIds_.read(in); },
      [&] { return model->ruleTree_.read(in, model->formatVersion_); },
      [&] { return model->wordIndex_.read(in); }, [&] { return model->categoryPhrases_.read(in); },
      [&] { return readLists(model, in); });
}

EngineResult IntentModel::save(const char* path) const {
  ZOMPalContext context;
  ZOMPalFile* file = ZOMPal_CreateFile(&context, path);
  if (file == nullptr) return kResultOutOfMemory;
  QvrWriter writer(&context, file);
  const EngineResult result = IntentModelFile::write(*this, writer);
  // Only a complete image is committed: a failed save leaves the old file as it was.
  if (result != kResultSuccess) {
    ZOMPal_CloseFileNoCommit(&context, file);
    return result;
  }
  return ZOMPal_CloseFile(&context, file);
}

EngineResult IntentModel::load(const char* path, const char16_t* expectedDictionaryVersion,
                               const char16_t* expectedFileVersion) {
  clear();
  if (!hasDictionaries()) return kResultMissingObject;
  ZOMPalContext context;
  if (!ZOMPal_FileExists(&context, path)) return kResultNothingFound;
  ZOMPalFile* file = ZOMPal_OpenFileForRead(&context, path);
  if (file == nullptr) return kResultOutOfMemory;
  QvrReader reader(&context, file);
  const EngineResult result =
      IntentModelFile::read(this, reader, expectedDictionaryVersion, expectedFileVersion);
  ZOMPal_CloseFileNoCommit(&context, file);
  if (result != kResultSuccess) {
    clear();
    return result;
  }
  loaded_ = 1;
  return kResultSuccess;
}
