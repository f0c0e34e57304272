// The raster attachment record's own fields (scan resolution, origin,
// extents and the values its components are built from when a file has
// none), shared by the files of the attachment's operations.
#pragma once

#include <algorithm>

#include "OdByteReader.h"
#include "OdError.h"
#include "OdGePoint3d.h"
#include "record/DgRecordBytes.h"

namespace OdDgRasterAttachmentFields
{
using OdDgRecordFields::putDouble;
using OdDgRecordFields::putU16;
using OdDgRecordFields::putU32;

// The record's own fields after the element header. A record of layout 0
// (older files) carries two more words at the end; every other layout
// ends after the second rendering value.
struct FixedFields
{
  OdInt16 layout = 3;
  OdInt16 reservedWord = 0;
  // Two reserved words, then the rotation and the skew an older record
  // gives its placement.
  OdUInt32 reserved[4] = {};
  OdInt32 scanX = 96;
  OdInt32 scanY = 96;
  OdGePoint3d origin;
  double extentX = 100.0;
  double extentY = 100.0;
  double renderValue1 = 1.0;
  double renderValue2 = 1.0;
  OdUInt32 legacyDisplayFlags = 0;
  OdUInt32 legacyReserved = 0;

  void read(OdByteReader& in)
  {
    layout = in.readI16();
    reservedWord = in.readI16();
    for (OdUInt32& r : reserved)
      r = in.readU32();
    scanX = in.readI32();
    scanY = in.readI32();
    origin.x = in.readDouble();
    origin.y = in.readDouble();
    origin.z = in.readDouble();
    extentX = in.readDouble();
    extentY = in.readDouble();
    renderValue1 = in.readDouble();
    renderValue2 = in.readDouble();
    if (layout == 0)
    {
      legacyDisplayFlags = in.readU32();
      legacyReserved = in.readU32();
    }
  }
  void write(OdDgByteArray& out) const
  {
    putU16(out, OdUInt16(layout));
    putU16(out, OdUInt16(reservedWord));
    for (OdUInt32 r : reserved)
      putU32(out, r);
    putU32(out, OdUInt32(scanX));
    putU32(out, OdUInt32(scanY));
    for (double d : {origin.x, origin.y, origin.z, extentX, extentY, renderValue1, renderValue2})
      putDouble(out, d);
    if (layout == 0)
    {
      putU32(out, legacyDisplayFlags);
      putU32(out, legacyReserved);
    }
  }
};


// The fields a record holds (the defaults for a record too short to hold
// them) and, in `consumed`, the bytes they take.
inline FixedFields readFixedFields(const OdDgByteArray& data, std::size_t* consumed = nullptr)
{
  FixedFields fields;
  std::size_t used = data.size();
  try
  {
    OdByteReader in(data.data(), data.size());
    fields.read(in);
    used = in.position();
  }
  catch (const OdError&)
  {
    fields = FixedFields();
  }
  if (consumed)
    *consumed = used;
  return fields;
}

// Changes the fields and hands back the new own fields with whatever
// followed them.
template <class F> OdDgByteArray changedFixedFields(const OdDgByteArray& data, F change)
{
  std::size_t consumed = 0;
  FixedFields fields = readFixedFields(data, &consumed);
  change(fields);
  OdDgByteArray out;
  fields.write(out);
  if (consumed < data.size())
    out.insert(out.end(), data.begin() + std::ptrdiff_t(consumed), data.end());
  return out;
}
} // namespace OdDgRasterAttachmentFields
