// The "Blocks", "Layers" and "Variables" sections of the JSON parameter document.

#include <rapidjson/document.h>

#include "ParseCommandLine.h"
#include "TextConversion.h"
#include "Variables.h"

namespace {

// Takes the length from the document rather than stopping at a zero byte, so text with an embedded
// zero character comes through whole. The value must already be known to be a string; callers test
// IsString first.
std::string textOf(const rapidjson::Value& value)
{
  return std::string(value.GetString(), value.GetStringLength());
}

// Needs no type test, because rapidjson stores every member name as a string.
std::string nameOf(const rapidjson::Value::ConstMemberIterator& member)
{
  return textOf(member->name);
}

} // namespace

// The key of each entry is ignored, since the block name is read from inside the entry. Entries
// that are not objects are skipped, and the rest are still read.
void CParseCommandLine::ReadBlocks(const rapidjson::Value& section)
{
  if (!section.IsObject())
    return;
  for (auto entry = section.MemberBegin(); entry != section.MemberEnd(); ++entry)
    if (entry->value.IsObject())
      ReadBlock(entry->value);
}

void CParseCommandLine::ReadBlock(const rapidjson::Value& entry)
{
  // Both carry over from member to member. A second "Blockname" changes the target for the
  // attribute lists after it, while a "Handle" placed after "Attributes" has no effect on that
  // list.
  std::string blockName;
  std::string handle;
  // Members act in document order: "Attributes" needs the block name (and the
  // handle) that came before it.
  for (auto member = entry.MemberBegin(); member != entry.MemberEnd(); ++member) {
    const std::string name = nameOf(member);
    const rapidjson::Value& value = member->value;
    if (equalsIgnoreCase(name, "Blockname") && value.IsString()) {
      blockName = textOf(value);
    } else if (equalsIgnoreCase(name, "Handle") && value.IsString()) {
      handle = textOf(value);
    } else if (equalsIgnoreCase(name, "Attributes") && !blockName.empty() && value.IsObject()) {
      // An attribute has two forms: "REV": "B" gives tag REV and text B, and "x": {"tag": "REV",
      // "value": "B"} gives the same with the key x ignored.
      for (auto attribute = value.MemberBegin(); attribute != value.MemberEnd(); ++attribute) {
        std::string tag;
        std::string text;
        if (attribute->value.IsObject()) {
          for (auto field = attribute->value.MemberBegin(); field != attribute->value.MemberEnd(); ++field) {
            if (!field->value.IsString())
              continue;
            if (equalsIgnoreCase(nameOf(field), "tag"))
              tag = textOf(field->value);
            else if (equalsIgnoreCase(nameOf(field), "value"))
              text = textOf(field->value);
          }
        } else if (attribute->value.IsString()) {
          tag = nameOf(attribute);
          text = textOf(attribute->value);
        }
        // An attribute with an empty tag or an empty text is dropped, so the document cannot ask
        // for a blank replacement. An empty handle is passed on.
        if (!tag.empty() && !text.empty())
          BlockReplacements.AddAttribute(blockName, handle, tag, text);
      }
    }
  }
}

void CParseCommandLine::ReadLayers(const rapidjson::Value& section)
{
  if (!section.IsObject())
    return;
  for (auto member = section.MemberBegin(); member != section.MemberEnd(); ++member) {
    // An array becomes one list joined by semicolons: ["A", 5, "B"] gives "A;B", as the number is
    // skipped.
    std::string list;
    if (member->value.IsArray()) {
      // A flag is used instead of testing for an empty list, so an empty first string still gets
      // its separator: ["", "A"] gives ";A".
      bool first = true;
      for (const rapidjson::Value& element : member->value.GetArray()) {
        if (!element.IsString())
          continue;
        if (!first)
          list += ';';
        list += textOf(element);
        first = false;
      }
    } else if (member->value.IsString()) {
      list = textOf(member->value);
    } else {
      // Numbers, objects and null leave the stored list alone, whereas an empty array or string
      // replaces it with an empty one.
      continue;
    }
    const std::string name = nameOf(member);
    const OdString layers(list, CP_UTF_8);
    if (equalsIgnoreCase(name, "LayersOff") || equalsIgnoreCase(name, "Off"))
      LayersOff = layers;
    else if (equalsIgnoreCase(name, "LayersOn") || equalsIgnoreCase(name, "On"))
      LayersOn = layers;
    else if (equalsIgnoreCase(name, "PartOff"))
      PartOff = layers;
    else if (equalsIgnoreCase(name, "PartOn"))
      PartOn = layers;
    else if (equalsIgnoreCase(name, "RoomLayer") || equalsIgnoreCase(name, "RL"))
      RLayers = layers;
    else if (equalsIgnoreCase(name, "TextLayer") || equalsIgnoreCase(name, "TL"))
      TLayers = layers;
  }
}

void CParseCommandLine::ReadVariables(const rapidjson::Value& section)
{
  if (!section.IsObject())
    return;
  for (auto member = section.MemberBegin(); member != section.MemberEnd(); ++member) {
    // A fresh variable for each member keeps a prefix or number from leaking into the next one. It
    // is added even when the value has no usable type, then with only its name set here.
    CVariable variable;
    variable.name = nameOf(member);
    const rapidjson::Value& value = member->value;
    if (value.IsString()) {
      variable.value = textOf(value);
    } else if (value.IsObject()) {
      for (auto field = value.MemberBegin(); field != value.MemberEnd(); ++field) {
        if (field->value.IsString()) {
          if (equalsIgnoreCase(nameOf(field), "prefix"))
            variable.prefix = textOf(field->value);
          else if (equalsIgnoreCase(nameOf(field), "value"))
            variable.value = textOf(field->value);
        } else if (field->value.IsInt() || field->value.IsDouble()) {
          // The field name is not looked at: whichever numeric field comes last supplies the
          // number. Whole numbers beyond the 32-bit int range are not taken.
          variable.number = field->value.GetDouble();
        }
      }
    }
    variable.AddVariable();
  }
}
