#include "elements/DgBSplinePolesRecord.h"
#include "record/DgRecordRebuild.h"

#include <algorithm>

#include "elements/DgRecordFields.h"
#include "OdError.h"
#include "OdMemoryStream.h"

using namespace OdDgRecordFields;

std::size_t OdDgBSplinePolesRecord::fieldsAt(const OdDgElement& element)
{
  return element.displayHeader().size();
}

bool OdDgBSplinePolesRecord::read(const OdDgElement& element)
{
  if (element.recordType() != 21)
    return false;
  const std::size_t at = fieldsAt(element), end = fieldsEnd(element);
  if (end < at)
    return false;
  OdByteReader r(element.recordBytes().data() + at, end - at);
  return readFields(r, element.is3d());
}

OdResult OdDgBSplinePolesRecord::write(OdDgElement& element) const
{
  if (element.recordType() != 21 || element.is3d() != is3d())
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
  const OdUInt64 attrStart = disp.attributeStart();
  const OdUInt64 recordEnd = std::min<OdUInt64>(base.size(), disp.recordSize());
  if (at < OdDgRecord::kHeaderSize || at > base.size() || at > std::max<OdUInt64>(attrStart, disp.size()))
    return false;
  OdDgByteArray area;
  if (linkagesChanged || record.empty())
  {
    // Read only: without clearing the changed flags the store is left as
    // it is, so no copy of it is needed to write its area.
    linkages.toRawArea(area);
  }
  // An attribute offset that points into the head or the old fields names
  // no linkage area: those bytes are not linkages and are not carried.
  else if (attrStart >= at && attrStart < recordEnd)
    area.assign(base.begin() + static_cast<std::ptrdiff_t>(attrStart),
                base.begin() + static_cast<std::ptrdiff_t>(recordEnd));
  // The word count of a record is stored in 32 bits, but no reader takes a
  // record beyond what 16-bit words of an element block can address.
  OdDgByteArray out;
  if (!OdDgSurfaceRecordBytes::layOut(base, at, fields, area, out, disp.attributeOffset, disp.wordsToFollow))
    return false;
  header.attributeOffset = disp.attributeOffset;
  header.wordsToFollow = disp.wordsToFollow;
  record.swap(out);
  return true;
}
