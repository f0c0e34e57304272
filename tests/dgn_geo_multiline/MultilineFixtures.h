// Multilines as a file would give them, shared by the multiline tests.
#pragma once

#include <algorithm>
#include <vector>

#include "../dgn_testkit/ElementFixtures.h"
#include "elements/DgRecordFields.h"
#include "geometry/DgMultilineElements.h"
#include "record/DgElementRecord.h"

namespace mltest
{
// Two profile lines one unit either side of a straight two-point path,
// square caps at both ends.
inline OdDgMultilineData straight(double length)
{
  OdDgMultilineData d;
  OdDgMultilineProfile low, high;
  low.distance = -1.0;
  high.distance = 1.0;
  d.profiles = {low, high};
  d.profileWords = {0, 0};
  OdDgMultilinePoint a, b;
  a.point = OdGePoint3d(0, 0, 0);
  b.point = OdGePoint3d(length, 0, 0);
  d.points = {a, b};
  d.originCapAngle = d.endCapAngle = 1.5707963267948966;
  return d;
}

// A 3D multiline element holding the fields, as a file would give it.
inline OdDgElementPtr element(const OdDgMultilineData& d)
{
  const std::vector<OdUInt8> fields = d.toBytes();
  const OdUInt32 fixed = static_cast<OdUInt32>(108 + fields.size());
  std::vector<OdUInt8> r = dgel::graphicRecord(36, fixed, fixed, 0x44);
  std::copy(fields.begin(), fields.end(), r.begin() + 108);
  // The 3D bit of the display block's properties word.
  dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x0800));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}
} // namespace mltest
