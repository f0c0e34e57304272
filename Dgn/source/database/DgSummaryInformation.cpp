#include "DgSummaryInformation.h"

#include "OdError.h"
#include "OdPropertySet.h"

namespace
{
// The code page a section's narrow strings are in: its property 1, else
// Windows-1252 (what the files this reads use when they say nothing).
OdCodePageId sectionCodePage(const OdPropertyMap& section)
{
  const auto cp = section.find(1);
  if (cp != section.end() && cp->second.kind == OdPropertyValue::kInt16)
  {
    const OdCodePageId id = odCodePageFromWindowsNumber(OdUInt16(cp->second.integer));
    if (id != CP_UNDEFINED)
      return id;
  }
  return CP_ANSI_1252;
}

OdDgPropertyValue fromStored(OdUInt32 id, const OdPropertyValue& stored, OdCodePageId codePage)
{
  OdDgPropertyValue v;
  v.id = id;
  v.type = static_cast<OdUInt16>(stored.type);
  switch (stored.kind)
  {
  case OdPropertyValue::kBoolean:
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = stored.boolean ? 1 : 0;
    break;
  case OdPropertyValue::kInt8:
  case OdPropertyValue::kInt16:
  case OdPropertyValue::kInt32:
  case OdPropertyValue::kInt64:
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = stored.integer;
    break;
  case OdPropertyValue::kDouble:
    v.kind = OdDgPropertyValue::kReal;
    v.real = stored.real;
    break;
  case OdPropertyValue::kNarrowString:
    v.kind = OdDgPropertyValue::kText;
    v.text = OdString(stored.narrow, codePage);
    break;
  case OdPropertyValue::kWideString:
    v.kind = OdDgPropertyValue::kText;
    v.text = stored.wide;
    break;
  case OdPropertyValue::kBytes:
    v.kind = OdDgPropertyValue::kBytes;
    v.bytes = stored.bytes;
    break;
  case OdPropertyValue::kNone:
    break;
  }
  return v;
}

std::map<OdUInt32, OdDgPropertyValue> fromStored(const OdPropertyMap& section,
                                                 const std::map<OdUInt32, OdString>& names)
{
  const OdCodePageId codePage = sectionCodePage(section);
  std::map<OdUInt32, OdDgPropertyValue> out;
  for (const auto& [id, stored] : section)
  {
    OdDgPropertyValue v = fromStored(id, stored, codePage);
    const auto name = names.find(id);
    if (name != names.end())
      v.name = name->second;
    out.emplace(id, std::move(v));
  }
  return out;
}
} // namespace

bool OdDgPropertySet::adopt(bool parsed, std::vector<std::map<OdUInt32, OdDgPropertyValue>>&& sections)
{
  if (!parsed)
    sections.clear();
  m_sections = std::move(sections);
  return parsed;
}

bool OdDgSummaryInformation::read(const OdDgByteArray& stream)
{
  std::vector<std::map<OdUInt32, OdDgPropertyValue>> sections;
  try
  {
    OdPropertyMap properties;
    std::map<OdUInt32, OdString> names;
    if (!odReadSummaryInformation(stream.data(), stream.size(), properties, names))
      return adopt(false, std::move(sections));
    sections.push_back(fromStored(properties, names));
  }
  catch (const OdError&)
  {
    return adopt(false, std::move(sections));
  }
  return adopt(true, std::move(sections));
}

bool OdDgDocumentSummaryInformation::read(const OdDgByteArray& stream)
{
  std::vector<std::map<OdUInt32, OdDgPropertyValue>> sections;
  try
  {
    OdDocumentSummary summary;
    if (!odReadDocumentSummaryInformation(stream.data(), stream.size(), summary))
      return adopt(false, std::move(sections));
    sections.push_back(fromStored(summary.first, {}));
    // The named user-defined properties go back beside the unnamed ones,
    // under their ids, with their names.
    std::map<OdUInt32, OdString> names;
    OdPropertyMap second = summary.second;
    for (const OdNamedProperty& p : summary.named)
    {
      second[p.id] = p.value;
      names[p.id] = p.name;
    }
    // Its strings are in its own code page (its property 1).
    sections.push_back(fromStored(second, names));
  }
  catch (const OdError&)
  {
    return adopt(false, std::move(sections));
  }
  return adopt(true, std::move(sections));
}

const std::map<OdUInt32, OdDgPropertyValue>& OdDgPropertySet::properties(std::size_t section) const
{
  static const std::map<OdUInt32, OdDgPropertyValue> none;
  return section < m_sections.size() ? m_sections[section] : none;
}

const OdDgPropertyValue* OdDgPropertySet::find(OdUInt32 id, std::size_t section) const
{
  const auto& props = properties(section);
  auto it = props.find(id);
  return it == props.end() ? nullptr : &it->second;
}

OdString OdDgPropertySet::text(OdUInt32 id, std::size_t section) const
{
  const OdDgPropertyValue* v = find(id, section);
  return v && v->kind == OdDgPropertyValue::kText ? v->text : OdString();
}

OdInt64 OdDgPropertySet::integer(OdUInt32 id, std::size_t section) const
{
  const OdDgPropertyValue* v = find(id, section);
  return v && v->kind == OdDgPropertyValue::kInteger ? v->integer : 0;
}

OdDgByteArray OdDgSummaryInformation::getThumbnailBitmap() const
{
  const OdDgPropertyValue* v = find(17);
  if (!v || v->kind != OdDgPropertyValue::kBytes || v->bytes.size() < 8)
    return OdDgByteArray();
  OdByteReader reader(v->bytes.data(), v->bytes.size());
  // Clipboard data: format -1 (Windows), then 8 (a DIB) or 2 (a bitmap).
  if (reader.readI32() != -1)
    return OdDgByteArray();
  const OdUInt32 format = reader.readU32();
  if (format != 8 && format != 2)
    return OdDgByteArray();
  return OdDgByteArray(v->bytes.begin() + 8, v->bytes.end());
}

std::map<OdString, const OdDgPropertyValue*> OdDgDocumentSummaryInformation::userDefinedProperties() const
{
  std::map<OdString, const OdDgPropertyValue*> out;
  for (const auto& kv : properties(1))
    if (!kv.second.name.isEmpty())
      out[kv.second.name] = &kv.second;
  return out;
}
