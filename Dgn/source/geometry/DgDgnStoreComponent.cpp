#include "elements/DgElement.h"

#include <algorithm>
#include <map>

#include "geometry/DgBSplineSurfaceRecordBytes.h"
#include "elements/DgRecordFields.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdStreamBuf.h"
#include "geometry/DgBSplineSurfaceElements.h"

using namespace OdDgRecordFields;

OdUInt32 odDgXorChecksum32(const OdUInt8* bytes, std::size_t length)
{
  OdByteReader r(bytes, length);
  OdUInt32 c = 0;
  while (r.canRead(4))
    c ^= r.readU32();
  // The last one to three bytes count as the low bytes of one more word.
  OdUInt32 tail = 0;
  for (int shift = 0; !r.atEnd(); shift += 8)
    tail |= static_cast<OdUInt32>(r.readU8()) << shift;
  return c ^ tail;
}

namespace
{
// The component's own fields: from the end of its head (and a complex
// record's child count) to its attribute area; empty when those cross.
OdByteReader ownFields(const OdDgElement& component)
{
  const OdDgByteArray& r = component.recordBytes();
  const std::size_t at = OdDgSurfaceRecordBytes::fieldsBegin(component);
  const std::size_t end = std::min(OdDgSurfaceRecordBytes::fieldsEnd(component), r.size());
  if (end < at)
    return OdByteReader();
  OdByteReader record(r.data(), end);
  record.seek(at);
  return record.subReader(record.remaining());
}
} // namespace

OdDgDgnStoreComponent::OdDgDgnStoreComponent()
{
  initNewRecord(38, 0, false);
  replaceFields(fieldBytes(Fields()));
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

bool OdDgDgnStoreComponent::parseFields(const OdUInt8* bytes, std::size_t size, Fields& f)
{
  OdByteReader r(bytes, size);
  Fields out;
  if (!r.canRead(8))
    return false;
  out.sizeWord = r.readU32();
  out.formWord = r.readU32();
  OdUInt32 n = out.sizeWord;
  if (out.formWord == 0)
  {
    if (!r.canRead(20))
      return false;
    out.extWord1 = r.readU32();
    out.extWord2 = r.readU32();
    out.extWord3 = r.readU32();
    out.extWord4 = r.readU32();
    out.extDataSize = r.readU32();
    n = out.extDataSize;
  }
  // A size that promises more than the record holds is refused before any
  // allocation.
  if (n > r.remaining())
    return false;
  // Copied straight from the record: a chunk's data are tens of
  // kilobytes, not worth clearing first.
  out.data.assign(r.current(), r.current() + n);
  r.skip(n);
  out.trailing.assign(r.current(), r.current() + r.remaining());
  f = std::move(out);
  return true;
}

std::vector<OdUInt8> OdDgDgnStoreComponent::fieldBytes(const Fields& in)
{
  Fields f = in;
  const OdUInt32 n = static_cast<OdUInt32>(f.data.size());
  std::vector<OdUInt8> out;
  out.reserve(28 + f.data.size() + f.trailing.size());
  if (f.formWord != 0)
    f.sizeWord = n;
  else
  {
    f.extDataSize = n;
    // Only a stream held whole by this component gets its checksum filled
    // in: with components following (size word above 0) the checksum is the
    // whole stream's, and a whole stream whose XOR is 0 must keep its 0.
    if (f.extWord3 == 0 && f.sizeWord == 0)
      f.extWord3 = odDgXorChecksum32(f.data);
  }
  putU32(out, f.sizeWord);
  putU32(out, f.formWord);
  if (f.formWord == 0)
  {
    putU32(out, f.extWord1);
    putU32(out, f.extWord2);
    putU32(out, f.extWord3);
    putU32(out, f.extWord4);
    putU32(out, f.extDataSize);
  }
  out.insert(out.end(), f.data.begin(), f.data.end());
  out.insert(out.end(), f.trailing.begin(), f.trailing.end());
  return out;
}

bool OdDgDgnStoreComponent::readFields(Fields& f) const
{
  const OdByteReader own = ownFields(*this);
  return parseFields(own.data(), own.size(), f);
}

bool OdDgDgnStoreComponent::hasValidFields() const
{
  Fields f;
  return readFields(f);
}

OdDgDgnStoreComponent::Fields OdDgDgnStoreComponent::fields() const
{
  Fields f;
  readFields(f);
  return f;
}

OdResult OdDgDgnStoreComponent::replaceFields(const std::vector<OdUInt8>& fields)
{
  const std::size_t begin = OdDgSurfaceRecordBytes::fieldsBegin(*this);
  const std::size_t end = OdDgSurfaceRecordBytes::fieldsEnd(*this);
  if (!recordBytes().empty() && end >= begin && end - begin == fields.size() &&
      std::equal(fields.begin(), fields.end(), recordBytes().begin() + static_cast<std::ptrdiff_t>(begin)))
    return eOk;
  return replaceOwnFields(fields);
}

OdResult OdDgDgnStoreComponent::change(const std::function<void(Fields&)>& edit)
{
  assertWriteEnabled();
  Fields f;
  if (!readFields(f))
    return eInvalidInput;
  edit(f);
  // Written as the writer writes: sizes from the data, a zero checksum of
  // the extended form filled in.
  const OdResult res = replaceFields(fieldBytes(f));
  if (res == eOk)
    setModified(true);
  return res;
}

OdUInt32 OdDgDgnStoreComponent::getDataSize() const { return static_cast<OdUInt32>(fields().data.size()); }
std::vector<OdUInt8> OdDgDgnStoreComponent::getData() const { return fields().data; }

OdUInt8* OdDgDgnStoreComponent::getDataForWrite()
{
  assertWriteEnabled();
  Fields f;
  if (!readFields(f) || f.data.empty())
    return nullptr;
  // The data follow the size and form words, and in the extended form the
  // four extended words and the extended data size.
  const std::size_t at = OdDgSurfaceRecordBytes::fieldsBegin(*this) + (f.formWord == 0 ? 28 : 8);
  OdUInt8* bytes = recordFieldsForWrite(at, f.data.size());
  if (bytes)
    setModified(true);
  return bytes;
}

OdResult OdDgDgnStoreComponent::setData(const OdUInt8* bytes, OdUInt32 length)
{
  if (length && !bytes)
    return eInvalidInput;
  if (length > OdDgSurfaceRecordBytes::kMaxRecord)
    return eInvalidInput;
  return change([&](Fields& f) {
    f.data.assign(bytes, bytes + length);
    if (length & 1)
      f.trailing.assign(1, 0);
  });
}

OdUInt32 OdDgDgnStoreComponent::getSizeWord() const { return fields().sizeWord; }
OdResult OdDgDgnStoreComponent::setSizeWord(OdUInt32 value) { return change([&](Fields& f) { f.sizeWord = value; }); }
OdUInt32 OdDgDgnStoreComponent::getFormWord() const { return fields().formWord; }
OdResult OdDgDgnStoreComponent::setFormWord(OdUInt32 value) { return change([&](Fields& f) { f.formWord = value; }); }
OdUInt32 OdDgDgnStoreComponent::getExtWord1() const { return fields().extWord1; }
OdResult OdDgDgnStoreComponent::setExtWord1(OdUInt32 value) { return change([&](Fields& f) { f.extWord1 = value; }); }
OdUInt32 OdDgDgnStoreComponent::getExtWord2() const { return fields().extWord2; }
OdResult OdDgDgnStoreComponent::setExtWord2(OdUInt32 value) { return change([&](Fields& f) { f.extWord2 = value; }); }
OdUInt32 OdDgDgnStoreComponent::getExtWord3() const { return fields().extWord3; }
OdResult OdDgDgnStoreComponent::setExtWord3(OdUInt32 value) { return change([&](Fields& f) { f.extWord3 = value; }); }
OdUInt32 OdDgDgnStoreComponent::getExtWord4() const { return fields().extWord4; }
OdResult OdDgDgnStoreComponent::setExtWord4(OdUInt32 value) { return change([&](Fields& f) { f.extWord4 = value; }); }
OdUInt32 OdDgDgnStoreComponent::getExtDataSize() const { return fields().extDataSize; }
OdResult OdDgDgnStoreComponent::setExtDataSize(OdUInt32 value)
{
  return change([&](Fields& f) { f.extDataSize = value; });
}

OdResult OdDgDgnStoreComponent::storeBRepStream(OdStreamBuf* stream)
{
  if (!stream)
    return eInvalidInput;
  const OdUInt64 length = stream->length();
  if (length > OdDgSurfaceRecordBytes::kMaxRecord)
    return eInvalidInput;
  std::vector<OdUInt8> data(static_cast<std::size_t>(length));
  stream->seek(0, OdDb::kSeekFromStart);
  if (!data.empty())
    stream->getBytes(data.data(), data.size());
  return change([&](Fields& f) {
    f.data.swap(data);
    f.trailing.clear();
    f.sizeWord = 0;
    f.formWord = 0;
    f.extWord1 = kBRepKind1;
    f.extWord2 = kBRepKind2;
    f.extWord3 = 0;
    f.extWord4 = static_cast<OdUInt32>(f.data.size());
    if (f.data.size() & 1)
      f.trailing.push_back(0);
  });
}

OdResult odDgAssembleDgnStoreStream(const std::vector<const OdDgDgnStoreComponent*>& components,
                                    std::vector<OdUInt8>& stream, OdUInt32* kind1, OdUInt32* kind2)
{
  std::vector<OdDgDgnStoreComponent::Fields> parts;
  for (const OdDgDgnStoreComponent* c : components)
  {
    OdDgDgnStoreComponent::Fields f;
    if (!c || !c->readFields(f))
      return eInvalidInput;
    parts.push_back(std::move(f));
  }
  return odDgAssembleDgnStoreFields(parts, stream, kind1, kind2);
}

OdResult odDgAssembleDgnStoreFields(const std::vector<OdDgDgnStoreComponent::Fields>& parts,
                                    std::vector<OdUInt8>& stream, OdUInt32* kind1, OdUInt32* kind2)
{
  const OdDgDgnStoreComponent::Fields* first = nullptr;
  std::map<OdUInt32, const OdDgDgnStoreComponent::Fields*> rest;
  for (const OdDgDgnStoreComponent::Fields& f : parts)
  {
    if (f.formWord == 0)
    {
      if (first)
        return eInvalidInput;
      first = &f;
    }
    else if (!rest.emplace(f.formWord, &f).second)
      return eInvalidInput;
  }
  if (!first)
    return eInvalidInput;
  // The sequence runs 1, 2, ... without a gap.
  OdUInt32 expect = 1;
  for (const auto& kv : rest)
    if (kv.first != expect++)
      return eInvalidInput;
  const OdUInt64 total = first->extWord4;
  std::uint64_t have = first->data.size();
  for (const auto& kv : rest)
    have += kv.second->data.size();
  if (have != total)
    return eInvalidInput;
  std::vector<OdUInt8> out;
  out.reserve(static_cast<std::size_t>(total));
  out.insert(out.end(), first->data.begin(), first->data.end());
  for (const auto& kv : rest)
    out.insert(out.end(), kv.second->data.begin(), kv.second->data.end());
  if (first->extWord3 != 0 && odDgXorChecksum32(out) != first->extWord3)
    return eInvalidInput;
  if (kind1)
    *kind1 = first->extWord1;
  if (kind2)
    *kind2 = first->extWord2;
  stream.swap(out);
  return eOk;
}
