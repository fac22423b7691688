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
#include "intents/QvrFileAccess.h"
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

uint32_t countOf(size_t size) { return static_cast<uint32_t>(size); }

}  // namespace

EngineResult CategoryEntry::write(QvrWriter& out) const {
  out.put32(code);
  return out.putText(name);
}

EngineResult CategoryEntry::read(QvrReader& in) {
  in.get32(&code);
  return in.getText(&name, kQvrLongTextLimit);
}

EngineResult TypeEntry::write(QvrWriter& out) const {
  out.put8(code);
  return out.putText(name);
}

EngineResult TypeEntry::read(QvrReader& in) {
  in.get8(&code);
  return in.getText(&name, kQvrLongTextLimit);
}

EngineResult IntentModel::writeIntentNames(QvrWriter& out) const {
  out.put32(countOf(intentNames_.size()));
  for (const auto& [id, name] : intentNames_) {
    out.put32(id);
    out.putText(name);
  }
  return out.status();
}

EngineResult IntentModel::readIntentNames(QvrReader& in) {
  uint32_t count = 0;
  in.get32(&count);
  in.expect(count, 8);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    uint32_t id = 0;
    std::u16string name;
    in.get32(&id);
    in.getText(&name, kQvrShortTextLimit);
    intentNames_.emplace(id, std::move(name));
  }
  return in.status();
}

EngineResult IntentModelFile::write(const IntentModel& model, QvrWriter& out) {
  out.put32(kIntentFormatVersion);
  out.putText(model.dictionaryVersionText_);
  out.putText(model.fileVersionText_);
  model.writeIntentNames(out);
  out.put32(countOf(model.categories_.size()));
  for (const auto& [id, entry] : model.categories_) {
    out.put32(id);
    entry.write(out);
  }
  for (const IdRange* range : {&model.timePhraseRange_, &model.atypeRange_, &model.typeRange_}) {
    out.put32(range->first);
    out.put32(range->count);
  }
  out.put32(countOf(model.typesById_.size()));
  for (const auto& [id, entry] : model.typesById_) {
    out.put16(id);
    entry.write(out);
  }
  model.ruleIds_.write(out);
  model.ruleBuildTree_.write(out);
  model.wordIndex_.write(out);
  model.categoryPhrases_.write(out);
  out.put32(countOf(model.trending_.size()));
  for (const auto& entry : model.trending_) out.put32(entry.first);
  out.put32(countOf(model.categoryIntents_.size()));
  for (const auto& [id, intents] : model.categoryIntents_) {
    if (intents.size() > UINT8_MAX) return out.fail(kResultFalse);
    out.put32(id);
    out.put8(static_cast<uint8_t>(intents.size()));
    for (const int32_t intent : intents) out.put8(static_cast<uint8_t>(intent));
  }
  model.attributePhrases_.write(out);
  out.put32(countOf(model.categoryAttributeIds_.size()));
  for (const auto& [id, attributes] : model.categoryAttributeIds_) {
    out.put32(id);
    out.put32(countOf(attributes.size()));
    for (const uint8_t attribute : attributes) out.put8(attribute);
  }
  out.put32(countOf(model.attributeRanges_.size()));
  for (const AttributeRange& range : model.attributeRanges_) {
    out.putText(range.name);
    out.put8(range.minimum);
    out.put8(range.maximum);
  }
  return out.status();
}

EngineResult IntentModelFile::readVersions(IntentModel* model, QvrReader& in,
                                           const char16_t* expectedDictionaryVersion,
                                           const char16_t* expectedFileVersion) {
  uint32_t version = 0;
  if (in.get32(&version) != kResultSuccess) return in.status();
  if (version != kIntentFormatVersion) return kResultIntentsFormatVersion;
  model->formatVersion_ = version;
  if (in.getText(&model->dictionaryVersionText_, kQvrShortTextLimit) != kResultSuccess)
    return in.status();
  model->dictionaryVersion_ = decimalValue(model->dictionaryVersionText_);
  if (expectedDictionaryVersion != nullptr &&
      versionTextsDiffer(expectedDictionaryVersion, model->dictionaryVersionText_))
    return kResultIntentsDictionaryVersion;
  uint32_t dataVersion = 0;
  model->referenceDictionary_->getDataVersion(&dataVersion);
  if (model->dictionaryVersion_ != dataVersion) return kResultIntentsDictionaryVersion;
  if (in.getText(&model->fileVersionText_, kQvrShortTextLimit) != kResultSuccess)
    return in.status();
  model->fileVersion_ = decimalValue(model->fileVersionText_);
  // An expected text whose value is 0 accepts any file version.
  if (expectedFileVersion != nullptr && decimalValue(expectedFileVersion) != 0 &&
      versionTextsDiffer(expectedFileVersion, model->fileVersionText_))
    return kResultIntentsFileVersion;
  return kResultSuccess;
}

EngineResult IntentModelFile::readNames(IntentModel* model, QvrReader& in) {
  model->readIntentNames(in);
  uint32_t count = 0;
  in.get32(&count);
  in.expect(count, 12);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    uint32_t id = 0;
    CategoryEntry entry;
    in.get32(&id);
    entry.read(in);
    model->categories_.emplace(id, std::move(entry));
  }
  for (IdRange* range : {&model->timePhraseRange_, &model->atypeRange_, &model->typeRange_}) {
    in.get32(&range->first);
    in.get32(&range->count);
  }
  in.get32(&count);
  in.expect(count, 7);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    uint16_t id = 0;
    TypeEntry entry;
    in.get16(&id);
    entry.read(in);
    model->typeIdsByName_.emplace(entry.name, id);
    model->typesById_.emplace(id, std::move(entry));
  }
  return in.status();
}

EngineResult IntentModelFile::readLists(IntentModel* model, QvrReader& in) {
  uint32_t count = 0;
  in.get32(&count);
  in.expect(count, 4);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    uint32_t id = 0;
    if (in.get32(&id) != kResultSuccess) break;
    const auto category = model->categories_.find(id);
    // A trending category must be defined: the model would otherwise name a category it lacks.
    if (category == model->categories_.end()) return kResultFalse;
    model->trending_.emplace(id, category->second);
  }
  in.get32(&count);
  in.expect(count, 5);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    uint32_t id = 0;
    uint8_t n = 0;
    in.get32(&id);
    in.get8(&n);
    in.expect(n, 1);
    std::vector<int32_t> intents;
    for (uint8_t k = 0; k < n && in.ok(); ++k) {
      uint8_t intent = 0;
      in.get8(&intent);
      intents.push_back(intent);
    }
    model->categoryIntents_.emplace(id, std::move(intents));
  }
  model->attributePhrases_.read(in);
  in.get32(&count);
  in.expect(count, 8);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    uint32_t id = 0;
    uint32_t n = 0;
    in.get32(&id);
    in.get32(&n);
    in.expect(n, 1);
    std::vector<uint8_t> attributes;
    for (uint32_t k = 0; k < n && in.ok(); ++k) {
      uint8_t attribute = 0;
      in.get8(&attribute);
      attributes.push_back(attribute);
    }
    model->categoryAttributeIds_.emplace(id, std::move(attributes));
  }
  in.get32(&count);
  in.expect(count, 6);
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    AttributeRange range;
    in.getText(&range.name, kQvrLongTextLimit);
    in.get8(&range.minimum);
    in.get8(&range.maximum);
    model->attributeRanges_.push_back(std::move(range));
  }
  return in.status();
}

EngineResult IntentModelFile::read(IntentModel* model, QvrReader& in,
                                   const char16_t* expectedDictionaryVersion,
                                   const char16_t* expectedFileVersion) {
  EngineResult result = readVersions(model, in, expectedDictionaryVersion, expectedFileVersion);
  if (result == kResultSuccess) result = readNames(model, in);
  if (result == kResultSuccess) result = model->ruleIds_.read(in);
  if (result == kResultSuccess) result = model->ruleTree_.read(in, model->formatVersion_);
  if (result == kResultSuccess) result = model->wordIndex_.read(in);
  if (result == kResultSuccess) result = model->categoryPhrases_.read(in);
  if (result == kResultSuccess) result = readLists(model, in);
  return result;
}

EngineResult IntentModel::save(const char* path) const {
  // Only a complete image is committed: a failed save leaves the old file as it was.
  return writeQvrFile(path,
                      [this](QvrWriter& writer) { return IntentModelFile::write(*this, writer); });
}

EngineResult IntentModel::load(const char* path, const char16_t* expectedDictionaryVersion,
                               const char16_t* expectedFileVersion) {
  clear();
  if (!hasDictionaries()) return kResultMissingObject;
  const EngineResult result = readQvrFile(path, [&](QvrReader& reader) {
    return IntentModelFile::read(this, reader, expectedDictionaryVersion, expectedFileVersion);
  });
  if (result != kResultSuccess) {
    clear();
    return result;
  }
  loaded_ = 1;
  return kResultSuccess;
}
