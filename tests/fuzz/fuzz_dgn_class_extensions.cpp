// Linkages, X-attributes and dimension option blocks built from untrusted
// bytes through the DGN module's registries. The first byte chooses the
// road:
//   0 the rest is one whole linkage (header included): its object, written
//     back, must be the bytes it came from;
//   1 the rest is a handler id (4 bytes), an X-attribute id (4 bytes) and
//     the data;
//   2 the rest is a dimension option block (length, type, fields); an
//     option that reads it must write the same fields back;
//   3 the rest is a dimension record's option area: an area that reads
//     writes back at its length, and stays so read and written again;
//   4 the rest is one element record read by a text, text node, cell and
//     B-spline pole list; a record whose fields read must give back the
//     bytes they came from;
//   5 the rest is a text attribute linkage: a part that reads it goes
//     through a text property block and is written; what it wrote goes
//     through the same way unchanged.
#include <cmath>
#include <cstring>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "elements/DgBSplinePolesRecord.h"
#include "cells/DgCellRecord.h"
#include "record/DgElementRecord.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextPropertyBlock.h"
#include "elements/DgTextRecord.h"
#include "storage/DgFiler.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdFlatMemStream.h"
#include "OdMemoryStream.h"
#include "dimensions/DgDimOptions.h"

namespace
{
void module()
{
  static OdDgModuleScope scope;
}

OdUInt32 u32(const uint8_t* p)
{
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<OdUInt32>(p[3]) << 24);
}

void linkage(const uint8_t* data, size_t size)
{
  OdDgAttributeLinkagePtr l;
  try
  {
    l = odDgCreateLinkage(data, size);
  }
  catch (const OdError& e)
  {
    // Only a filter-member or byte-array linkage of its header alone is
    // refused to the caller.
    const OdUInt16 id = static_cast<OdUInt16>(data[2] | (data[3] << 8));
    if (e.code() == eInvalidInput && size == 4 && (id == 0x56DD || id == 0x5751))
      return;
    std::abort();
  }
  if (!l)
  {
    if (size >= 4)
      std::abort();
    return;
  }
  const OdDgLinkageBytes back = l->toRawData();
  if (back.size() != size || !std::equal(back.begin(), back.end(), data))
    std::abort();
  l->getHeader(true);
}

void xattribute(const uint8_t* data, size_t size)
{
  if (size < 8)
    return;
  OdDgXAttributePtr x = odDgCreateXAttribute(u32(data), u32(data + 4), data + 8, size - 8);
  if (x->getHandlerId() != u32(data))
    std::abort();
  // The bytes are kept as given, or, by a kind that writes a record read
  // whole back from its fields, once in that form: which then stays.
  const std::vector<OdUInt8> held = x->getData();
  if (held.size() == size - 8 && std::equal(held.begin(), held.end(), data + 8))
    return;
  OdDgXAttributePtr again = odDgCreateXAttribute(u32(data), u32(data + 4), held.data(), held.size());
  if (again->getData() != held)
    std::abort();
}

void option(const uint8_t* data, size_t size)
{
  if (size < 2)
    return;
  OdDgDimOptionPtr o = OdDgDimOption::createObject(data[1]);
  if (!o)
    return;
  OdStreamBufPtr in = OdFlatMemStream::create(static_cast<const void*>(data + 2), size - 2);
  OdDgFileFilerPtr reader = OdDgFileFiler::createObject(in.get(), nullptr);
  try
  {
    o->readData(reader.get());
  }
  catch (const OdError&)
  {
    return;   // cut short: refused
  }
  OdMemoryStreamPtr out = OdMemoryStream::create();
  OdDgFileFilerPtr writer = OdDgFileFiler::createObject(out.get(), nullptr);
  o->writeData(writer.get());
  if (out->tell() != 2u * o->blockLength())
    std::abort();
}
void optionArea(const uint8_t* data, size_t size)
{
  OdDgDimOptionArea area;
  if (!area.read(data, size))
    return;
  std::vector<OdUInt8> out;
  area.write(out);
  if (out.size() != size)
    std::abort();
  // Values that never reach a record (NaN, infinities, subnormals) come
  // back as 0 and the reserved word of a terminator symbology block as 0;
  // after that, reading and writing again changes nothing.
  OdDgDimOptionArea again;
  if (!again.read(out.data(), out.size()))
    std::abort();
  std::vector<OdUInt8> twice;
  again.write(twice);
  if (twice != out)
    std::abort();
}
template <class Record>
void fields(const OdDgElement& e, std::size_t at)
{
  Record r;
  if (!r.read(e))
    return;
  const std::vector<OdUInt8> back = r.toBytes();
  const OdDgByteArray& stored = e.recordBytes();
  if (at + back.size() > stored.size() || !std::equal(back.begin(), back.end(), stored.begin() + at))
    std::abort();
}

// A text whose record announces more enter-data fields than it has room
// for reads without them: its count word is written as 0, and every other
// byte comes back as stored.
template <>
void fields<OdDgTextRecord>(const OdDgElement& e, std::size_t at)
{
  OdDgTextRecord r;
  if (!r.read(e))
    return;
  const std::vector<OdUInt8> back = r.toBytes();
  OdDgByteArray stored = e.recordBytes();
  const std::size_t countAt = at + (e.is3d() ? 96 : 64);
  if (countAt + 2 > stored.size() || back.size() < countAt + 2 - at)
    std::abort();
  const OdUInt16 announced = static_cast<OdUInt16>(stored[countAt] | (stored[countAt + 1] << 8));
  if (announced != r.getEnterDataFieldCount())
  {
    if (r.getEnterDataFieldCount() != 0)
      std::abort();
    stored[countAt] = stored[countAt + 1] = 0;
  }
  if (at + back.size() > stored.size() || !std::equal(back.begin(), back.end(), stored.begin() + at))
    std::abort();
}

// Poles come back as stored, except coordinates that are no numbers or lie
// beyond 1e100: those are read as 0 (no drawing could use them), so there
// the bytes written back hold 0 where the record held the odd value.
void poleFields(const OdDgElement& e)
{
  OdDgBSplinePolesRecord r;
  if (!r.read(e))
    return;
  const std::vector<OdUInt8> back = r.toBytes();
  const OdDgByteArray& stored = e.recordBytes();
  const std::size_t at = OdDgBSplinePolesRecord::fieldsAt(e);
  if (at + back.size() > stored.size() || !std::equal(back.begin(), back.begin() + 8, stored.begin() + at))
    std::abort();
  for (std::size_t i = 8; i + 8 <= back.size(); i += 8)
  {
    if (std::equal(back.begin() + i, back.begin() + i + 8, stored.begin() + at + i))
      continue;
    double was, now;
    std::memcpy(&was, stored.data() + at + i, 8);
    std::memcpy(&now, back.data() + i, 8);
    if (now != 0.0 || std::fabs(was) <= 1e100)
      std::abort();
  }
}

void record(const uint8_t* data, size_t size)
{
  if (size < OdDgRecord::kHeaderSize)
    return;
  OdDgRecordKey key;
  OdDgElementPtr e;
  try
  {
    key.read(data, size, 0);
    e = OdDgProxyGraphicsElement::createObject();
    e->readRecord(key, data, static_cast<OdUInt32>(size));
  }
  catch (const OdError&)
  {
    return;
  }
  fields<OdDgTextRecord>(*e, OdDgTextRecord::kFieldsAt);
  fields<OdDgTextNodeRecord>(*e, OdDgTextNodeRecord::kFieldsAt);
  fields<OdDgCellRecord>(*e, OdDgCellRecord::kFieldsAt);
  poleFields(*e);
  OdDgCellRecord::getName(*e);
}

void textAttributes(const uint8_t* data, size_t size)
{
  // One pass through the block may settle values the setters refuse to
  // keep (a code page flag over a code page of 0, angles beyond a turn);
  // what it wrote must then pass through again unchanged.
  OdDgLinkageBytes written[2];
  OdDgLinkageBytes in(data, data + size);
  for (OdDgLinkageBytes& out : written)
  {
    CDGAttribText part;
    if (part.readLinkage(in.data(), in.size()) != eOk)
    {
      if (&out == &written[0])
        return;
      std::abort();
    }
    OdDgTextPropertyBlock block;
    odDgUnpackTextProperties(part, block);
    odDgPackTextProperties(block, part);
    out = part.writeLinkage();
    if (out.size() % 8 || out.size() > 152)
      std::abort();
    in = out;
  }
  if (written[0] != written[1])
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  module();
  switch (data[0] % 6)
  {
  case 0:
    linkage(data + 1, size - 1);
    break;
  case 1:
    xattribute(data + 1, size - 1);
    break;
  case 2:
    option(data + 1, size - 1);
    break;
  case 3:
    optionArea(data + 1, size - 1);
    break;
  case 4:
    record(data + 1, size - 1);
    break;
  case 5:
    textAttributes(data + 1, size - 1);
    break;
  }
  return 0;
}
