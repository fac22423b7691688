/*
 * Turns a LocaleFileModel into the bytes of a locale file in one forward pass, so the order of the
 * calls is the file layout. Variable-length parts go out as a count followed by their items, with
 * nothing to mark their end. The model's version decides how far the file goes: below 2 it ends
 * after the strings, at 2 after the language and region.
 */
#include "locale/LocaleFileWriter.h"

#include "BigEndianWriter.h"

namespace localefile {
namespace {

class LocaleWriter : public BigEndianWriter {
 public:
  void text(const std::u16string& text) {
    // The count is in UTF-16 units, not bytes: "eng" is a 3 followed by three units.
    u32(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text) u16(unit);
  }
};

void writeRule(LocaleWriter& out, const RuleModel& rule) {
  // The cast keeps the bit pattern of a negative position: -2 goes out as 0xFFFE.
  out.u16(static_cast<uint16_t>(rule.position));
  out.u8(static_cast<uint8_t>(rule.conditions.size()));
  for (const ConditionModel& condition : rule.conditions) {
    out.u8(condition.kind);
    out.u16(static_cast<uint16_t>(condition.value));
    out.u8(static_cast<uint8_t>(condition.texts.size()));
    for (const std::u16string& text : condition.texts) out.text(text);
    // Without texts the byte is missing, not zero, so what follows moves up by one.
    if (!condition.texts.empty()) out.u8(condition.flags);
  }
  out.text(rule.first);
  out.text(rule.second);
  out.u8(rule.advance);
}

}  // namespace

std::vector<uint8_t> writeLocaleFile(const LocaleFileModel& model) {
  LocaleWriter out;
  for (char letter : {'L', 'O', 'C', 'L'}) out.u8(static_cast<uint8_t>(letter));
  out.u32(model.version);
  out.u32(model.headerValue);
  out.u32(static_cast<uint32_t>(model.characters.size()));
  for (const CharacterModel& entry : model.characters) {
    out.u16(entry.character);
    out.u32(entry.properties);
    out.u32(entry.secondValue);
  }
  out.u32(static_cast<uint32_t>(model.strings.size()));
  for (const std::u16string& text : model.strings) out.text(text);
  if (model.version >= 2) {
    out.text(model.language);
    out.text(model.region);
  }
  if (model.version >= 3 && !model.endAfterCodes) {
    out.u32(static_cast<uint32_t>(model.textPairs.size()));
    for (const auto& [first, second] : model.textPairs) {
      out.text(first);
      out.text(second);
    }
    out.u16(static_cast<uint16_t>(model.groups.size()));
    for (const RuleGroupModel& group : model.groups) {
      out.u16(group.key);
      out.u16(static_cast<uint16_t>(group.rules.size()));
      for (const RuleModel& rule : group.rules) writeRule(out, rule);
    }
    // Below version 5 any code pairs in the model are left out without notice.
    if (model.version >= 5) {
      out.u32(static_cast<uint32_t>(model.codePairs.size()));
      for (const auto& [first, second] : model.codePairs) {
        out.u32(first);
        out.u32(second);
      }
    }
  }
  return out.take();
}

}  // namespace localefile
