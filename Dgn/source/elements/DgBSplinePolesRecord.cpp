#include "DgBSplinePolesRecord.h"


#include <algorithm>
#include <cmath>

#include "DgRecordFields.h"
#include "OdByteReader.h"
#include "OdError.h"
#include "OdMemoryStream.h"

using namespace OdDgRecordFields;

std::size_t OdDgBSplinePolesRecord::fieldsAt(const OdDgElement& element)
{
  return element.displayHeader().size();
}

bool OdDgBSplinePolesRecord::read(const OdDgElement& element)
{
  if (element.getElementType() != 21)
    return false;
  const std::size_t at = fieldsAt(element), end = fieldsEnd(element);
  if (end < at)
    return false;
  const bool threeD = element.is3d();
  OdByteReader r(element.recordBytes().data() + at, end - at);
  if (!r.canRead(8))
    return false;
  const OdUInt32 count = r.readU32();
  const OdUInt32 value = r.readU32();
  const std::size_t pointSize = threeD ? 24 : 16;
  // The count is checked against the bytes before anything is allocated.
  if (count > r.remaining() / pointSize)
    return false;
  std::vector<OdGePoint3d> poles(count);
  for (OdGePoint3d& p : poles)
  {
    p = readPoint(r, threeD);
    for (double* c : {&p.x, &p.y, &p.z})
      if (!(std::fabs(*c) <= 1e100))
        *c = 0.0;
  }
  m_threeD = threeD;
  m_value = value;
  m_poles.swap(poles);
  return true;
}

std::vector<OdUInt8> OdDgBSplinePolesRecord::toBytes() const
{
  std::vector<OdUInt8> out;
  putU32(out, static_cast<OdUInt32>(m_poles.size()));
  putU32(out, m_value);
  for (const OdGePoint3d& p : m_poles)
    putPoint(out, p, m_threeD);
  return out;
}

OdResult OdDgBSplinePolesRecord::write(OdDgElement& element) const
{
  if (element.getElementType() != 21 || element.is3d() != m_threeD)
    return eInvalidInput;
  OdDgBSplinePolesRecord stored;
  if (!stored.read(element) || stored.getNumPoles() != getNumPoles())
    return eInvalidInput;
  const std::vector<OdUInt8> bytes = toBytes();
  element.assertWriteEnabled();
  if (!element.patchRecord(fieldsAt(element), bytes.data(), bytes.size()))
    return eInvalidInput;
  element.setModified(true);
  return eOk;
}

OdGePoint3d OdDgBSplinePolesRecord::getPole(OdUInt32 index) const
{
  if (index >= m_poles.size())
    throw OdError(eInvalidIndex);
  return m_poles[index];
}

void OdDgBSplinePolesRecord::setPole(OdUInt32 index, const OdGePoint3d& pole)
{
  if (index >= m_poles.size())
    throw OdError(eInvalidIndex);
  m_poles[index] = pole;
  if (!m_threeD)
    m_poles[index].z = 0.0;
}

// A record is at most 0x1FFFE bytes (odDgRebuildOwnFields); its fields
// begin with the count and the value after it.
OdUInt32 OdDgBSplinePolesRecord::maxPoles(bool threeD) { return (0x1FFFE - 8) / (threeD ? 24 : 16); }

void OdDgBSplinePolesRecord::setNumPoles(OdUInt32 count)
{
  if (count > maxPoles(m_threeD))
    throw OdError(eInvalidInput);
  m_poles.resize(count, OdGePoint3d());
}

void OdDgBSplinePolesRecord::setPoles(const std::vector<OdGePoint3d>& poles)
{
  m_poles = poles;
  if (!m_threeD)
    for (OdGePoint3d& p : m_poles)
      p.z = 0.0;
}

void OdDgBSplinePolesRecord::applyUnitScale(double factor)
{
  for (OdGePoint3d& p : m_poles)
  {
    p.x *= factor;
    p.y *= factor;
    p.z *= factor;
  }
}

bool odDgRebuildOwnFields(OdDgByteArray& record, CDGDispHeader& disp, OdDgElementHeader& header,
                          const OdDgLinkageMultimap& linkages, bool linkagesChanged, std::size_t at,
                          const std::vector<OdUInt8>& fields)
{
  OdDgByteArray head;
  if (record.empty())
  {
    OdMemoryStreamPtr stream = OdMemoryStream::create(256);
    OdDgFileFilerPtr filer = OdDgFileFiler::createObject(stream.get(), nullptr);
    disp.writeFields(filer.get());
    head.resize(static_cast<std::size_t>(stream->tell()));
    stream->seek(0, OdDb::kSeekFromStart);
    stream->getBytes(head.data(), head.size());
  }
  const OdDgByteArray& base = record.empty() ? head : record;
  const OdUInt64 attrStart = 2ull * disp.attributeOffset + 4ull;
  const OdUInt64 recordEnd = std::min<OdUInt64>(base.size(), 2ull * disp.wordsToFollow + 4ull);
  if (at < OdDgRecord::kHeaderSize || at > base.size() || at > std::max<OdUInt64>(attrStart, disp.size()))
    return false;
  OdDgByteArray area;
  if (linkagesChanged || record.empty())
  {
    OdDgLinkageMultimap store = linkages;
    store.toRawArea(area, false);
  }
  else if (attrStart < recordEnd)
    area.assign(base.begin() + static_cast<std::ptrdiff_t>(attrStart),
                base.begin() + static_cast<std::ptrdiff_t>(recordEnd));
  std::size_t fixed = at + fields.size();
  fixed += fixed & 1;
  const std::size_t total = fixed + area.size() + (area.size() & 1);
  // The word count of a record is stored in 32 bits, but no reader takes a
  // record beyond what 16-bit words of an element block can address.
  if (total > 0x1FFFE)
    return false;
  OdDgByteArray out(total, 0);
  std::copy(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(at), out.begin());
  std::copy(fields.begin(), fields.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(area.begin(), area.end(), out.begin() + static_cast<std::ptrdiff_t>(fixed));
  disp.attributeOffset = static_cast<OdUInt32>((fixed - 4) / 2);
  disp.wordsToFollow = static_cast<OdUInt32>((total - 4) / 2);
  header.attributeOffset = disp.attributeOffset;
  header.wordsToFollow = disp.wordsToFollow;
  record.swap(out);
  return true;
}
