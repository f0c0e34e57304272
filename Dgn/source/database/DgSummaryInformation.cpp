#include "DgSummaryInformation.h"

#include "OdByteReader.h"
#include "OdError.h"

namespace
{
OdString utf16Text(OdByteReader& reader, OdUInt64 units)
{
  reader.requireCount(units, 2);
  std::wstring text;
  for (OdUInt64 i = 0; i < units; ++i)
  {
    OdUInt32 ch = reader.readU16();
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < units)
    {
      const OdUInt32 low = reader.readU16();
      ++i;
      ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
    }
    if (ch == 0)
      break;
    text.push_back(static_cast<wchar_t>(ch));
  }
  return OdString(text);
}

// A code-page string: UTF-16 when the set's code page is 1200, else bytes of
// the set's code page (Windows-1252 for the files this reads, UTF-8 for 65001).
OdString codePageText(OdByteReader& reader, OdUInt32 size, int codePage)
{
  if (codePage == 1200)
  {
    const std::size_t start = reader.position();
    OdString t = utf16Text(reader, size / 2);
    reader.seek(start + size);
    return t;
  }
  reader.requireCount(size, 1);
  std::string bytes;
  for (OdUInt32 i = 0; i < size; ++i)
    bytes.push_back(static_cast<char>(reader.readU8()));
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos)
    bytes.resize(zero);
  return OdString(bytes, codePage == 65001 ? CP_UTF_8 : CP_ANSI_1252);
}

bool readValue(OdByteReader& reader, int codePage, OdDgPropertyValue& v)
{
  v.type = reader.readU16();
  reader.skip(2);
  switch (v.type)
  {
  case 2:   // VT_I2
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = reader.readI16();
    return true;
  case 11:  // VT_BOOL
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = reader.readI16() != 0;
    return true;
  case 3:   // VT_I4
  case 22:
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = reader.readI32();
    return true;
  case 18:  // VT_UI2
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = reader.readU16();
    return true;
  case 19:  // VT_UI4
  case 23:
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = reader.readU32();
    return true;
  case 20:  // VT_I8
  case 21:  // VT_UI8
  case 64:  // VT_FILETIME
    v.kind = OdDgPropertyValue::kInteger;
    v.integer = reader.readI64();
    return true;
  case 4:   // VT_R4
    v.kind = OdDgPropertyValue::kReal;
    v.real = reader.readFloat();
    return true;
  case 5:   // VT_R8
    v.kind = OdDgPropertyValue::kReal;
    v.real = reader.readDouble();
    return true;
  case 30:  // VT_LPSTR
    v.kind = OdDgPropertyValue::kText;
    v.text = codePageText(reader, reader.readU32(), codePage);
    return true;
  case 31:  // VT_LPWSTR
    v.kind = OdDgPropertyValue::kText;
    v.text = utf16Text(reader, reader.readU32());
    return true;
  case 65:  // VT_BLOB
  case 71:  // VT_CF
  {
    const OdUInt32 size = reader.readU32();
    v.kind = OdDgPropertyValue::kBytes;
    OdBinaryData data = reader.readBinary(size);
    v.bytes.assign(data.begin(), data.end());
    return true;
  }
  default:
    return false;                                  // kept out: no reader for its type
  }
}

// The dictionary (property 0): names of the other properties.
void readDictionary(OdByteReader& reader, int codePage, std::map<OdUInt32, OdString>& names)
{
  const OdUInt32 count = reader.readU32();
  reader.requireCount(count, 8);
  for (OdUInt32 i = 0; i < count; ++i)
  {
    const OdUInt32 id = reader.readU32();
    const OdUInt32 length = reader.readU32();
    if (codePage == 1200)
    {
      const std::size_t start = reader.position();
      names[id] = utf16Text(reader, length);
      reader.seek(start + 2ull * length);
      // Unicode names are padded to a multiple of four bytes.
      if ((reader.position() & 3) && reader.remaining() >= (4 - (reader.position() & 3)))
        reader.skip(4 - (reader.position() & 3));
    }
    else
      names[id] = codePageText(reader, length, codePage);
  }
}
} // namespace

bool OdDgPropertySet::read(const OdDgByteArray& stream)
{
  m_sections.clear();
  try
  {
    OdByteReader reader(stream.data(), stream.size());
    if (reader.readU16() != 0xFFFE)
      return false;
    reader.skip(2 + 4 + 16);
    const OdUInt32 sectionCount = reader.readU32();
    reader.requireCount(sectionCount, 20);
    std::vector<OdUInt32> offsets;
    for (OdUInt32 s = 0; s < sectionCount && s < 2; ++s)
    {
      reader.skip(16);
      offsets.push_back(reader.readU32());
    }
    std::vector<std::map<OdUInt32, OdDgPropertyValue>> sections;
    for (OdUInt32 offset : offsets)
    {
      OdByteReader section(stream.data(), stream.size());
      section.seek(offset);
      const OdUInt32 size = section.readU32();
      section.seek(offset);
      OdByteReader body = section.subReader(size);
      body.skip(4);
      const OdUInt32 count = body.readU32();
      body.requireCount(count, 8);
      std::vector<std::pair<OdUInt32, OdUInt32>> entries;
      for (OdUInt32 i = 0; i < count; ++i)
      {
        const OdUInt32 id = body.readU32();
        entries.emplace_back(id, body.readU32());
      }
      // The code page first: strings are read in it.
      int codePage = 1252;
      for (const auto& e : entries)
        if (e.first == 1)
        {
          body.seek(e.second);
          if (body.readU16() == 2)
          {
            body.skip(2);
            codePage = static_cast<OdUInt16>(body.readI16());
          }
        }
      std::map<OdUInt32, OdDgPropertyValue> props;
      std::map<OdUInt32, OdString> names;
      for (const auto& e : entries)
      {
        body.seek(e.second);
        if (e.first == 0)
        {
          readDictionary(body, codePage, names);
          continue;
        }
        OdDgPropertyValue v;
        v.id = e.first;
        if (readValue(body, codePage, v))
          props[v.id] = v;
      }
      for (auto& kv : props)
      {
        auto n = names.find(kv.first);
        if (n != names.end())
          kv.second.name = n->second;
      }
      sections.push_back(std::move(props));
    }
    m_sections = std::move(sections);
    return true;
  }
  catch (const OdError&)
  {
    m_sections.clear();
    return false;
  }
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
