/*
 * Reads and writes the two X-attributes that wrap a binary-XML document behind a short header. The
 * item-type layout lives in two free functions over a plain field struct, the named document's in
 * layout() and dataChanged. Both classes hold the stored bytes and also the layout their fields
 * gave at that time, m_formOfStored. On writing, the fields are laid out again and compared with
 * that form, which shows edits made in place through the root node and otherwise lets the stored
 * bytes go out untouched.
 */
#include "extensions/DgXAttributesBinXml.h"
#include "extensions/DgXAttributeBytes.h"

#include <algorithm>

#include "record/DgRecordBytes.h"
#include "OdByteReader.h"
#include "OdError.h"

RX_CONS_DEFINE_MEMBERS(OdDgItemTypeXAttribute, OdDgXAttribute, OdDgItemTypeXAttribute)
RX_CONS_DEFINE_MEMBERS(OdDgBinXMLXAttribute, OdDgXAttribute, OdDgBinXMLXAttribute)

namespace
{
typedef std::vector<OdUInt8> Bytes;

using dgxattr::putU32;

// The mark that opens both layouts; readers do not check it.
constexpr OdUInt32 kLayoutMark = 0x01010000;

// The stored bytes when the fields still give the layout they gave when
// the bytes were read or set, else the layout of the fields now.
void handOut(const Bytes& stored, const Bytes& formOfStored, const Bytes& now, OdBinaryData& data)
{
  // Compares two layouts made by the same writer, not the stored bytes, which may be laid out
  // differently. A handle of 5 stored in the 8-byte form would be written in the 4-byte form, yet
  // both layouts agree, so the 8-byte original goes out.
  const Bytes& out = now == formOfStored ? stored : now;
  data.resize(static_cast<unsigned>(out.size()));
  if (!out.empty())
    std::copy(out.begin(), out.end(), data.asArrayPtr());
}

Bytes tail(const Bytes& data, std::size_t from)
{
  // A start at or past the end gives an empty vector, so no iterator is formed beyond the data.
  return from < data.size() ? Bytes(data.begin() + static_cast<std::ptrdiff_t>(from), data.end()) : Bytes();
}

// A document as the writers store it: one without root attributes gets
// "instanceId" and "xmlns" at write time. They are not kept in the object,
// so a schema or name set later still reaches the next write.
OdDgBinXMLData withRootAttributes(const OdDgBinXMLData& document, const OdString& xmlns, const OdString* name)
{
  // Works on a copy, so the caller's document stays without the added attributes.
  OdDgBinXMLData out(document);
  if (out.getAttributeCount() == 0)
  {
    // The item-type writer passes null here because its document already carries the class name.
    if (name)
      out.setName(*name);
    out.setHeaderByte(0);
    // This one has to come first: the item-type reader takes the schema from the attribute at
    // index 1, by position and not by name.
    out.addAttribute(OdDgBinXMLData::Attribute(OdString("instanceId"), OdString()));
    out.addAttribute(OdDgBinXMLData::Attribute(OdString("xmlns"), xmlns));
  }
  return out;
}
} // namespace

// ---------------------------------------------------------------------------

bool odDgReadItemTypeXAttribute(const std::vector<OdUInt8>& data, OdDgItemTypeXAttributeFields& fields)
{
  // Everything is read into new values first: data that end early leave
  // the fields as they were.
  try
  {
    OdByteReader r(data.data(), data.size());
    r.skip(4);
    // Bit 0x10 tells the handle's size: it is set in 0x15 and clear in 0x05. The document then
    // starts at offset 9 or 13.
    const OdUInt8 flag = r.readU8();
    // The 4-byte form widens without its sign, so every handle the writer
    // stores in it comes back unchanged.
    const OdUInt64 library = (flag & 0x10) ? OdUInt64(r.readU32()) : r.readU64();
    OdDgBinXMLData document;
    document.readFromBytes(tail(data, r.position()), {});
    OdString schema = fields.schema;
    OdString version = fields.version;
    if (document.getAttributeCount() >= 2)
    {
      OdDgBinXMLData::Attribute a;
      document.getAttribute(1, a);
      // Splits at the first dot, since the version has one of its own: "Furniture.01.00" gives
      // "Furniture" and "01.00". Without a dot the whole text is the schema and the version stays.
      const int dot = a.second.find(L'.');
      if (dot >= 0)
      {
        schema = a.second.left(dot);
        version = a.second.mid(dot + 1);
      }
      else
        schema = a.second;
    }
    // The first change to the caller's fields, made after the last read that can throw.
    fields.library = library;
    fields.document = document;
    fields.schema = schema;
    fields.version = version;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

std::vector<OdUInt8> odDgWriteItemTypeXAttribute(const OdDgItemTypeXAttributeFields& fields)
{
  Bytes out;
  putU32(out, kLayoutMark);
  // The largest handle for the short form is 0xFFFFFFFF; one more needs 8 bytes.
  if (fields.library <= 0xFFFFFFFFu)
  {
    out.push_back(0x15);
    putU32(out, static_cast<OdUInt32>(fields.library));
  }
  else
  {
    out.push_back(0x05);
    // Low half first, to match the reader's readU64: 0x100000002 is stored as the words 2 and 1.
    putU32(out, static_cast<OdUInt32>(fields.library));
    putU32(out, static_cast<OdUInt32>(fields.library >> 32));
  }
  OdString xmlns = fields.schema;
  xmlns += OdString(".");
  xmlns += fields.version;
  Bytes document;
  withRootAttributes(fields.document, xmlns, nullptr).writeToBytes(document, {});
  out.insert(out.end(), document.begin(), document.end());
  return out;
}

// ---------------------------------------------------------------------------

OdDgItemTypeXAttribute::OdDgItemTypeXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

void OdDgItemTypeXAttribute::setLibraryId(OdUInt64 handle)
{
  m_fields.library = handle;
  rewrite();
}
void OdDgItemTypeXAttribute::setSchemaName(const OdString& name)
{
  m_fields.schema = name;
  rewrite();
}
void OdDgItemTypeXAttribute::setSchemaVersion(const OdString& version)
{
  m_fields.version = version;
  rewrite();
}
void OdDgItemTypeXAttribute::setClassName(const OdString& name)
{
  m_fields.document.setName(name);
  rewrite();
}
void OdDgItemTypeXAttribute::setRootNode(const OdDgBinXMLNode& node)
{
  m_fields.document.setRootNode(node);
  rewrite();
}

void OdDgItemTypeXAttribute::setRootNode(const OdDgBinXMLNodePtr& node)
{
  if (node)
    setRootNode(*node);
}

void OdDgItemTypeXAttribute::rewrite()
{
  // Both copies are equal after a setter, so a later difference in writeRawData can come only from
  // an edit that bypassed the setters.
  m_data = odDgWriteItemTypeXAttribute(m_fields);
  m_formOfStored = m_data;
}

void OdDgItemTypeXAttribute::dataChanged()
{
  m_readable = odDgReadItemTypeXAttribute(m_data, m_fields);
  // Taken after a failed read too, then from the fields as they were. Unreadable bytes are
  // therefore handed back unchanged until a field changes.
  m_formOfStored = odDgWriteItemTypeXAttribute(m_fields);
}

void OdDgItemTypeXAttribute::writeRawData(OdBinaryData& data) const
{
  // Lays the fields out on each call, because an edit made through the root node gives this object
  // no notice.
  handOut(m_data, m_formOfStored, odDgWriteItemTypeXAttribute(m_fields), data);
}

// ---------------------------------------------------------------------------

OdDgBinXMLXAttribute::OdDgBinXMLXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

void OdDgBinXMLXAttribute::setName(const OdString& name)
{
  m_name = name;
  rewrite();
}

void OdDgBinXMLXAttribute::setRootNode(const OdDgBinXMLNode& node)
{
  m_document.setRootNode(node);
  rewrite();
}

void OdDgBinXMLXAttribute::setRootNode(const OdDgBinXMLNodePtr& node)
{
  if (node)
    setRootNode(*node);
}

void OdDgBinXMLXAttribute::rewrite()
{
  m_data = layout();
  m_formOfStored = m_data;
}

void OdDgBinXMLXAttribute::writeRawData(OdBinaryData& data) const
{
  handOut(m_data, m_formOfStored, layout(), data);
}

std::vector<OdUInt8> OdDgBinXMLXAttribute::layout() const
{
  Bytes out;
  putU32(out, kLayoutMark);
  for (int i = 0; i < m_name.getLength(); ++i)
  {
    const OdUInt32 unit = static_cast<OdUInt32>(m_name.getAt(i)) & 0xFFFFu;
    OdDgRecordFields::putU16(out, static_cast<OdUInt16>(unit));
  }
  // These two bytes are the zero unit that ends the name; the reader's loop depends on it.
  out.push_back(0);
  out.push_back(0);
  putU32(out, 1);
  putU32(out, 0);
  // A name "Part" gives the namespace "Part.01.00"; the version is fixed for this kind.
  OdString xmlns = m_name;
  xmlns += OdString(".01.00");
  Bytes document;
  withRootAttributes(m_document, xmlns, &m_name).writeToBytes(document, {});
  out.insert(out.end(), document.begin(), document.end());
  return out;
}

void OdDgBinXMLXAttribute::dataChanged()
{
  // Set back to true only as the last step of a full read, so any OdError on the way leaves it
  // false.
  m_readable = false;
  try
  {
    OdByteReader r(m_data.data(), m_data.size());
    r.skip(4);
    std::wstring name;
    // Data without a closing zero unit leave this loop through the reader's OdError, with the old
    // name and document kept.
    for (OdUInt16 unit = r.readU16(); unit != 0; unit = r.readU16())
      name.push_back(static_cast<wchar_t>(unit));
    r.skip(8);
    OdDgBinXMLData document;
    document.readFromBytes(tail(m_data, r.position()), {});
    // Name and document change together, once both have been read.
    m_name = OdString(name);
    m_document = document;
    m_readable = true;
  }
  catch (const OdError&)
  {
  }
  m_formOfStored = layout();
}
