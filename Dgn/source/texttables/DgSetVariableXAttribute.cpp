/*
 * Keeps one record both as bytes and as fields: a number, a marker, a text and entries sorted by
 * key. Incoming bytes are parsed into the fields and built again from them, and writing hands out
 * the bytes, so a field change shows there only after a rewrite. Bytes that fail to parse stay as
 * they came, with the error code as read status.
 */
#include "texttables/DgSetVariableXAttribute.h"

#include <iterator>
#include <string>
#include <vector>

#include "texttables/DgSchemaText.h"
#include "OdByteReader.h"

RX_CONS_DEFINE_MEMBERS(OdDgSetVariableAsPropertyXAttribute, OdDgXAttribute, OdDgSetVariableAsPropertyXAttribute)

namespace
{
const OdUInt16 kMarkerSet = 0xECDA;
const OdUInt16 kMarkerClear = 0xECDB;

// A text that must begin here: its first unit is required, the rest runs
// to a 0 unit or the end of the data.
OdString readText(OdByteReader& r)
{
  // Reading this unit here makes a missing text an error; odDgReadSchemaText alone would give an
  // empty string at the end of the data.
  const OdUInt16 first = r.readU16();
  if (first == 0)
    return OdString();
  OdString text;
  text += static_cast<OdChar>(first);
  text += odDgReadSchemaText(r);
  return text;
}
} // namespace

bool OdDgSetVariableAsPropertyXAttribute::KeyOrder::operator()(const OdString& a, const OdString& b) const
{
  const OdChar* x = a.c_str();
  const OdChar* y = b.c_str();
  const int n = a.getLength() < b.getLength() ? a.getLength() : b.getLength();
  // Units compare as unsigned 16-bit values, the form they are stored in, whatever the width of
  // OdChar. A prefix sorts first: "ab" before "abc".
  for (int i = 0; i < n; ++i)
    if (static_cast<OdUInt16>(x[i]) != static_cast<OdUInt16>(y[i]))
      return static_cast<OdUInt16>(x[i]) < static_cast<OdUInt16>(y[i]);
  return a.getLength() < b.getLength();
}

OdDgSetVariableAsPropertyXAttribute::OdDgSetVariableAsPropertyXAttribute() : m_text(L"       0")
{
  setClassValue(kHandlerId);
  m_xAttrId = 1;
  rewrite();
}

void OdDgSetVariableAsPropertyXAttribute::dataChanged()
{
  m_readStatus = eOk;
  try
  {
    parse();
  }
  catch (const OdError& e)
  {
    m_readStatus = e.code();
    return;
  }
  // This normalises the bytes: entries come out in key order, and the words parse skips get fixed
  // values.
  rewrite();
}

void OdDgSetVariableAsPropertyXAttribute::parse()
{
  OdByteReader r(m_data.data(), m_data.size());
  r.skip(6); // the leading 1 and 0x1500, not compared
  m_number = r.readI32();
  // Any other marker reads as false and is written back as kMarkerClear.
  m_marker = r.readU16() == kMarkerSet;
  m_text = OdString();
  // New data replace the entries: none of the former record stays. The
  // object is written back from its fields, so an entry kept from an
  // earlier record would be added to the data just handed in.
  m_entries.clear();
  m_text = readText(r);
  while (!r.atEnd())
  {
    r.skip(4);
    const OdString value = readText(r);
    const OdString key = readText(r);
    // A repeated key keeps its last value.
    m_entries[key] = value;
  }
}

void OdDgSetVariableAsPropertyXAttribute::writeRawData(OdBinaryData& data) const
{
  data.resize(static_cast<OdUInt32>(m_data.size()));
  if (!m_data.empty())
    std::copy(m_data.begin(), m_data.end(), data.asArrayPtr());
}

void OdDgSetVariableAsPropertyXAttribute::rewrite()
{
  std::vector<OdUInt8> out;
  out.reserve(2048);
  dgxattr::putU32(out, 1);
  dgxattr::putU16(out, 0x1500);
  dgxattr::putU32(out, static_cast<OdUInt32>(m_number));
  dgxattr::putU16(out, m_marker ? kMarkerSet : kMarkerClear);
  odDgPutSchemaText(out, m_text);
  for (const auto& e : m_entries)
  {
    dgxattr::putU32(out, 0);
    // The value goes before the key, as parse expects. Value "5" with key "ab" takes 4 + 4 + 6 =
    // 14 bytes.
    odDgPutSchemaText(out, e.second);
    odDgPutSchemaText(out, e.first);
  }
  m_data = out;
}

bool OdDgSetVariableAsPropertyXAttribute::getEntryAt(OdUInt32 index, OdString& value, OdString& key) const
{
  if (index >= m_entries.size())
    return false;
  // The index counts in key order, so adding or removing an entry can shift it.
  const auto it = std::next(m_entries.begin(), index);
  value = it->second;
  key = it->first;
  return true;
}

OdDgSetVariableAsPropertyXAttribute::Entries OdDgSetVariableAsPropertyXAttribute::getEntries() const
{
  return Entries(m_entries.begin(), m_entries.end());
}

void OdDgSetVariableAsPropertyXAttribute::setEntries(const Entries& entries)
{
  for (const auto& e : entries)
    m_entries[e.first] = e.second;
  rewrite();
}

OdString OdDgSetVariableAsPropertyXAttribute::getEntry(const OdString& key) const
{
  const auto it = m_entries.find(key);
  // An absent key and an empty value look the same to the caller.
  return it == m_entries.end() ? OdString() : it->second;
}

void OdDgSetVariableAsPropertyXAttribute::removeEntryAt(OdUInt32 index)
{
  if (index >= m_entries.size())
    return;
  m_entries.erase(std::next(m_entries.begin(), index));
  rewrite();
}
