// The summary and document summary information streams, read and written
// whole on top of the section reader and writer.
#include "OdPropertySet.h"

#include "OdError.h"

namespace
{
// The typed values of a section (id 0, the dictionary, excluded) into `into`;
// answers the offset of the last dictionary pair (0 when there is none).
OdUInt64 readValues(OdByteReader& reader, OdUInt32 sectionOffset, const std::vector<OdPropertySectionEntry>& entries,
                    OdPropertyMap& into)
{
  OdUInt64 dictionary = 0;
  const OdUInt16 codePage = odReadSectionCodePage(reader, sectionOffset, entries, 0);
  for (const OdPropertySectionEntry& e : entries)
  {
    const OdUInt64 at = OdUInt64(sectionOffset) + e.offset;
    if (e.id == 0)
    {
      dictionary = at;
      continue;
    }
    if (at > reader.size())
      throw OdError(eEndOfFile);
    reader.seek(static_cast<std::size_t>(at));
    OdPropertyValue value;
    if (odReadPropertyValue(reader, value, codePage))
      into[e.id] = std::move(value);
  }
  return dictionary;
}

void writeAll(OdPropertySectionWriter& writer, const OdPropertyMap& properties)
{
  for (const auto& [id, value] : properties)
    writer.writeProperty(id, value);
}
} // namespace

bool odReadSummaryInformation(const OdUInt8* data, std::size_t size, OdPropertyMap& properties,
                              std::map<OdUInt32, OdString>& names)
{
  OdByteReader reader(data, size);
  OdPropertySetHeader header;
  if (!odReadPropertySetHeader(reader, header))
    return false;
  const OdUInt32* offset = nullptr;
  for (const auto& section : header.sections)
    if (section.first == OdPropertySetFmtid::kSummaryInformation)
    {
      offset = &section.second;
      break;
    }
  if (!offset)
    return false;
  OdUInt32 sectionSize = 0;
  std::vector<OdPropertySectionEntry> entries;
  odReadPropertySection(reader, *offset, sectionSize, entries);

  // Values and names are read in full before anything is merged, so that a
  // stream that fails half-way changes nothing.
  OdPropertyMap values;
  std::map<OdUInt32, OdString> dictionary;
  const OdUInt16 codePage = odReadSectionCodePage(reader, *offset, entries, 0);
  for (const OdPropertySectionEntry& e : entries)
  {
    const OdUInt64 at = OdUInt64(*offset) + e.offset;
    if (at > reader.size())
      throw OdError(eEndOfFile);
    reader.seek(static_cast<std::size_t>(at));
    if (e.id == 0)
    {
      odReadPropertyDictionary(reader, dictionary);
      continue;
    }
    OdPropertyValue value;
    if (odReadPropertyValue(reader, value, codePage))
      values[e.id] = std::move(value);
  }
  for (auto& [id, value] : values)
    properties[id] = std::move(value);
  for (const auto& [id, name] : dictionary)
    if (properties.count(id))
      names[id] = name;
  return true;
}

void odWriteSummaryInformation(const OdPropertyMap& properties, const std::map<OdUInt32, OdString>& names,
                               std::vector<OdUInt8>& out)
{
  std::map<OdUInt32, OdString> used;
  for (const auto& [id, name] : names)
    if (!name.isEmpty() && properties.count(id))
      used[id] = name;
  odWritePropertySetHeader(out, {{OdPropertySetFmtid::kSummaryInformation, 48}});
  OdPropertySectionWriter writer;
  writer.writeDictionary(used);
  writeAll(writer, properties);
  writer.flush(out);
}

bool odReadDocumentSummaryInformation(const OdUInt8* data, std::size_t size, OdDocumentSummary& summary)
{
  OdByteReader reader(data, size);
  OdPropertySetHeader header;
  if (!odReadPropertySetHeader(reader, header))
    return false;
  OdUInt32 firstOffset = 0;
  OdUInt32 secondOffset = 0;
  for (const auto& [fmtid, offset] : header.sections)
  {
    if (fmtid == OdPropertySetFmtid::kDocSummaryInformation)
      firstOffset = offset;
    else if (fmtid == OdPropertySetFmtid::kUserDefinedProperties)
      secondOffset = offset;
  }

  OdPropertyMap first;
  OdPropertyMap second;
  OdUInt64 dictionaryAt = 0;
  if (firstOffset)
  {
    // The size is checked before the rest of the section is read.
    if (firstOffset > size)
      throw OdError(eEndOfFile);
    reader.seek(firstOffset);
    if (reader.peekU32() > size)
      return false;
    OdUInt32 sectionSize = 0;
    std::vector<OdPropertySectionEntry> entries;
    odReadPropertySection(reader, firstOffset, sectionSize, entries);
    readValues(reader, firstOffset, entries, first);
  }
  if (secondOffset)
  {
    OdUInt32 sectionSize = 0;
    std::vector<OdPropertySectionEntry> entries;
    odReadPropertySection(reader, secondOffset, sectionSize, entries);
    dictionaryAt = readValues(reader, secondOffset, entries, second);
  }
  std::vector<std::pair<OdUInt32, OdString>> names;
  if (dictionaryAt)
  {
    OdUInt16 codePage = 65001;
    const auto cp = second.find(1);
    if (cp != second.end() && cp->second.kind == OdPropertyValue::kInt16)
      codePage = OdUInt16(cp->second.integer);
    if (dictionaryAt > reader.size())
      throw OdError(eEndOfFile);
    reader.seek(static_cast<std::size_t>(dictionaryAt));
    odReadUserDefinedDictionary(reader, codePage, names);
  }

  // Everything was read: merge.
  for (auto& [id, value] : first)
    summary.first[id] = std::move(value);
  for (auto& [id, value] : second)
    summary.second[id] = std::move(value);
  for (const auto& [id, name] : names)
  {
    const auto found = summary.second.find(id);
    if (found == summary.second.end())
      continue;
    OdNamedProperty property{name, id, std::move(found->second)};
    summary.second.erase(found);
    bool replaced = false;
    for (OdNamedProperty& existing : summary.named)
      if (existing.name == name)
      {
        existing = property;
        replaced = true;
        break;
      }
    if (!replaced)
      summary.named.push_back(std::move(property));
  }
  return true;
}

void odWriteDocumentSummaryInformation(const OdDocumentSummary& summary, std::vector<OdUInt8>& out)
{
  odWritePropertySetHeader(out, {{OdPropertySetFmtid::kDocSummaryInformation, 0},
                                 {OdPropertySetFmtid::kUserDefinedProperties, 0}});
  OdPropertySectionWriter first;
  writeAll(first, summary.first);
  odPatchPropertySetOffset(out, 0, OdUInt32(out.size()));
  first.flush(out);

  OdPropertySectionWriter second;
  writeAll(second, summary.second);
  OdUInt16 codePage = 65001;
  const auto cp = summary.second.find(1);
  if (cp != summary.second.end() && cp->second.kind == OdPropertyValue::kInt16)
    codePage = OdUInt16(cp->second.integer);
  if (summary.hasDictionary)
  {
    std::vector<std::pair<OdUInt32, OdString>> names;
    for (const OdNamedProperty& p : summary.named)
      names.emplace_back(p.id, p.name);
    second.writeUserDefinedDictionary(codePage, names);
    for (const OdNamedProperty& p : summary.named)
      second.writeProperty(p.id, p.value);
  }
  odPatchPropertySetOffset(out, 1, OdUInt32(out.size()));
  second.flush(out);
}
