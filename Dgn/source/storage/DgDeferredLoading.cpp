/*
 * Answers questions about records that stay unloaded, working on their raw bytes. The type in the
 * record key selects a rule, and the rule's optional callbacks decide on deferral, entry number
 * and name; a type without a rule may wait and has neither number nor name. The text and linkage
 * readers clamp lengths to the bytes at hand, so a damaged count shortens the result. Reference
 * attachments are instead found by a key built from handles.
 */
#include "storage/DgDeferredLoading.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "database/DgDatabase.h"
#include "storage/DgRecordTypeRules.h"
#include "OdByteReader.h"
#include "OdError.h"

OdString odDgReadWideText(OdByteReader& reader, std::size_t chars)
{
  std::wstring text;
  for (std::size_t i = 0; i < chars && reader.remaining() >= 2; ++i)
  {
    const OdUInt16 ch = reader.readU16();
    // The zero unit has been consumed by now but the units after it have not, so the reader need
    // not stand at the end of a fixed-width field.
    if (ch == 0)
      break;
    text.push_back(static_cast<wchar_t>(ch));
  }
  return OdString(text);
}

OdString odDgReadLinkageText(OdByteReader& reader, std::size_t n)
{
  n = std::min(n, reader.remaining());
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i)
    bytes.push_back(static_cast<char>(reader.readU8()));
  // The mark has to go before the search for a zero byte, because its own fourth byte is zero and
  // would cut the text to three bytes.
  if (bytes.size() >= 4 && static_cast<OdUInt8>(bytes[0]) == 0xFF && static_cast<OdUInt8>(bytes[1]) == 0xFE &&
      bytes[2] == 1 && bytes[3] == 0)
    bytes.erase(0, 4);
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos)
    bytes.resize(zero);
  return OdString(bytes, CP_UTF_8);
}

OdUInt32 odDgLinkageSize(OdUInt32 headerWord)
{
  const OdUInt32 mantissa = headerWord & 0xFF;
  const OdUInt32 exponent = (headerWord >> 8) & 0x0F;
  if (mantissa == 0)
    return 0;
  // The low byte is a mantissa and the next four bits a shift, counting 16-bit units without the
  // first: mantissa 3 and shift 1 give 2 * (6 + 1) = 14 bytes. The smallest non-zero result is 4,
  // the largest fits 32 bits.
  return 2u * ((mantissa << exponent) + 1u);
}

bool mayDeferLoading(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                         const OdDgXAttributeChunk* xattr)
{
  // The kind of the type decides; a type no kind gave a rule may wait.
  const OdDgUnloadedRecordRule* rule = odDgUnloadedRecordRule(key.header.type);
  if (!rule)
    return true;
  if (rule->loadsAtOnce)
    return false;
  return rule->mayStayUnloaded ? rule->mayStayUnloaded(key, record, size, xattr) : true;
}

OdUInt32 rawTableEntryNumber(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size)
{
  const OdDgUnloadedRecordRule* rule = odDgUnloadedRecordRule(h.type);
  return rule && rule->entryNumber ? rule->entryNumber(h, record, size) : 0;
}

OdString readNameFromStringLinkage(const OdDgElementHeader& h, const OdUInt8* record, std::size_t size)
{
  const OdUInt64 s = std::min<OdUInt64>(h.recordSize(), size);
  // Capping the start at `s` keeps the unsigned `s - f` from wrapping when the attributes would
  // begin past the record's end; the loop then finds nothing.
  const OdUInt64 f = std::min<OdUInt64>(s, h.attributeStart());
  OdByteReader linkages(record, static_cast<std::size_t>(s));
  OdUInt64 consumed = 0;
  while (consumed + 4 <= s - f)
  {
    linkages.seek(static_cast<std::size_t>(f + consumed));
    const OdUInt32 word = linkages.readU32();
    OdUInt64 linkage = odDgLinkageSize(word);
    // A size that is unknown or too large becomes all that is left. This ends the walk after that
    // linkage and guarantees that `consumed` grows on each pass and stays within the record.
    if (linkage == 0 || linkage > s - f - consumed)
      linkage = s - f - consumed;
    // 12 bytes are the header word, the string id and the byte count. With a 16-byte linkage, at
    // most 4 bytes of text remain in `body`, whatever the count says.
    if ((word >> 16) == 0x56D2 && linkage >= 12)
    {
      OdByteReader body = linkages.subReader(static_cast<std::size_t>(linkage - 4));
      const OdUInt32 id = body.readU32();
      const OdUInt32 bytes = body.readU32();
      if (id == 1)
        return odDgReadLinkageText(body, bytes);
    }
    consumed += linkage;
  }
  return OdString();
}

void readUnloadedEntryName(const OdDgRecordKey& key, const OdUInt8* record, std::size_t size,
                               const OdDgXAttributeChunk* xattr, OdString& name, OdUInt32& number, bool& mayDefer)
{
  name = OdString();
  number = 0;
  const OdDgUnloadedRecordRule* rule = odDgUnloadedRecordRule(key.header.type);
  if (!rule)
    return;
  try
  {
    // The number is stored before the name is tried, so it survives when readName throws; readName
    // may also replace it.
    if (rule->entryNumber)
      number = rule->entryNumber(key.header, record, size);
    if (rule->readName)
      rule->readName(key.header, record, size, xattr, name, number, mayDefer);
  }
  catch (const OdError& e)
  {
    // An X-attribute of another class than its handler's is a damaged
    // registry, not a damaged record: the read stops.
    if (e.code() == eNotThatKindOfClass)
      throw;
    // A record too short for its name keeps what was read; it is found by
    // its handle.
  }
}

OdString odDgReferencePathKey(bool isOverride, const OdUInt8* record, std::size_t size, OdUInt64 parentHandle,
                              OdUInt64 elementHandle)
{
  char text[32];
  if (!isOverride || parentHandle == 0)
  {
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(elementHandle));
    return OdString(text);
  }
  // The override names its attachment by the handles of the path from the
  // parent down: up to 20, the list ending at the first 0.
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(parentHandle));
  std::string key = text;
  OdByteReader reader(record, size);
  reader.seek(std::min<std::size_t>(44, size));
  for (int i = 0; i < 20 && reader.remaining() >= 8; ++i)
  {
    const OdUInt64 handle = reader.readU64();
    if (handle == 0)
      break;
    // Parent 5 with stored handles 7, 9, 0 gives "5_7_9"; if the first handle is 0, the key is
    // just "5".
    std::snprintf(text, sizeof text, "_%lld", static_cast<long long>(handle));
    key += text;
  }
  return OdString(key.c_str());
}

void registerReferencePathKey(OdDgDatabase* db, bool isOverride, const OdUInt8* record, std::size_t size,
                              const OdDgElementId& parentId, const OdDgElementId& elementId)
{
  if (!db || elementId.isNull())
    return;
  const OdUInt64 parent = parentId.isNull() ? 0 : parentId.getHandle();
  db->setHandlePathElement(odDgReferencePathKey(isOverride, record, size, parent, elementId.getHandle()), elementId);
}
