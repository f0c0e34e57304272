#include "extensions/DgXAttributesDisplayStyle.h"

#include <algorithm>
#include <cstring>

#include "extensions/DgXAttributeBytes.h"
#include "OdError.h"

using namespace dgxattr;

RX_CONS_DEFINE_MEMBERS(OdDgDisplayStyleTypeFilterXAttribute, OdDgZippedXAttribute, OdDgDisplayStyleTypeFilterXAttribute)

namespace
{
// Header: a reserved word, the filter word, the mode, a reserved 32 bits.
constexpr std::size_t kHeaderSize = 12;
// Entry head: its 16-bit size (the head included) and two flag bytes.
constexpr std::size_t kEntryHead = 4;
} // namespace

OdDgDisplayStyleTypeFilterXAttribute::OdDgDisplayStyleTypeFilterXAttribute()
{
  setClassValue(kHandlerId);
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::setFilterWord(OdUInt16 word)
{
  m_filterWord = word;
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::setFilterMode(const OdInt32& mode)
{
  m_filterMode = mode;
  rewrite();
}

bool OdDgDisplayStyleTypeFilterXAttribute::holds(const std::string& name) const
{
  return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::string OdDgDisplayStyleTypeFilterXAttribute::getHandlerName(OdUInt32 index) const
{
  return index < m_names.size() ? m_names[index] : std::string();
}

void OdDgDisplayStyleTypeFilterXAttribute::setHandlerName(OdUInt32 index, const std::string& name)
{
  if (index >= m_names.size() || name.empty() || m_names[index] == name || holds(name))
    return;
  m_names[index] = name;
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::addHandlerName(const std::string& name)
{
  // The entry's 16-bit size holds its head, the name and its zero byte.
  if (name.empty() || holds(name) || name.size() > 0xFFFF - 5)
    return;
  m_names.push_back(name);
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::removeHandlerName(OdUInt32 index)
{
  if (index >= m_names.size())
    return;
  m_names.erase(m_names.begin() + index);
  rewrite();
}

void OdDgDisplayStyleTypeFilterXAttribute::setDataChanged(bool changed)
{
  if (changed)
    rewrite();
  m_changed = changed;
}

void OdDgDisplayStyleTypeFilterXAttribute::writeRawData(OdBinaryData& data) const
{
  OdDgZippedXAttribute::writeRawData(data);
  m_changed = false;
}

void OdDgDisplayStyleTypeFilterXAttribute::dataChanged()
{
  OdDgZippedXAttribute::dataChanged();
  // What was read is what the stored bytes say, whether or not it was
  // whole enough to take values from.
  m_changed = false;
  const std::vector<OdUInt8>& plain = getData();
  if (plain.size() < kHeaderSize)
    return;
  OdByteReader r(plain.data(), plain.size());
  r.skip(2);
  m_filterWord = r.readU16();
  m_filterMode = static_cast<OdInt32>(r.readU32() & 3u);
  r.skip(4);
  // New data replace the list: the same object read twice must not merge
  // two payloads.
  m_names.clear();
  while (r.remaining() >= kEntryHead)
  {
    const std::size_t size = r.readU16();
    r.skip(2);
    if (size < kEntryHead || size - kEntryHead > r.remaining())
      break;
    const std::size_t count = size - kEntryHead;
    const char* name = reinterpret_cast<const char*>(plain.data() + r.position());
    r.skip(count);
    // The stored name ends with a zero byte, which is not part of it.
    const std::size_t length = std::find(name, name + count, '\0') - name;
    std::string stored(name, length);
    if (!stored.empty() && !holds(stored))
      m_names.push_back(std::move(stored));
  }
}

void OdDgDisplayStyleTypeFilterXAttribute::rewrite()
{
  std::vector<OdUInt8> plain;
  putU16(plain, 0);
  putU16(plain, m_filterWord);
  putU32(plain, static_cast<OdUInt32>(m_filterMode));
  putU32(plain, 0);
  for (const std::string& name : m_names)
  {
    putU16(plain, static_cast<OdUInt16>(name.size() + 5));
    plain.push_back(1);
    plain.push_back(0);
    plain.insert(plain.end(), name.begin(), name.end());
    plain.push_back(0);
  }
  setData(plain);
  m_changed = true;
}
