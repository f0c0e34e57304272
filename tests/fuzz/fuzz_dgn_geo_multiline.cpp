// Any bytes as the fields of a multiline: what reads must write back and
// read again to the same fields, whatever the counts and breaks say. As an
// element, drawing and explode must end within their caps and leave the
// record as it was, and edits that change the record's size (vertices and
// profile lines added or removed, justification, transforms) must keep
// what it holds readable.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../dgn_common/DgRecordingDraw.h"
#include "../dgn_elements/ElementFixtures.h"
#include "DgElement.h"
#include "DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"

namespace
{
void exercise(const OdDgMultilineData& d, bool threeD)
{
  const std::vector<OdUInt8> fields = d.toBytes();
  const OdUInt32 fixed = static_cast<OdUInt32>(108 + fields.size());
  if (fixed > 0x1FFFE)
    return;
  std::vector<OdUInt8> r = dgel::graphicRecord(36, fixed, fixed, 0x44);
  std::copy(fields.begin(), fields.end(), r.begin() + 108);
  if (threeD)
    dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x0800));
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  OdDgMultiline* ml = OdDgMultiline::cast(e.get()).get();
  if (!ml)
    __builtin_trap();
  const OdDgByteArray stored = e->recordBytes();
  dgntest::RecordingDraw draw;
  e->worldDraw(&draw);
  for (const dgntest::DrawnPrimitive& p : draw.drawn())
    if (p.points.size() > 3)
      __builtin_trap();
  OdDgObjectArray pieces;
  e->explode(pieces);
  if (e->recordBytes() != stored)
    __builtin_trap();

  e->setOpenMode(kDgForWrite);
  const OdUInt32 points = ml->getPointsCount(), profiles = ml->getProfilesCount();
  try
  {
    OdDgMultilinePoint p;
    p.point = OdGePoint3d(1, 2, 3);
    p.breaks.resize(1);
    ml->addPoint(p);
    if (ml->getPointsCount() != points + 1)
      __builtin_trap();
  }
  catch (const OdError&)
  {
    if (ml->getPointsCount() != points)
      __builtin_trap();
  }
  try
  {
    OdDgMultilineProfile p;
    p.distance = 0.5;
    p.symbology.scalePresent = 1;
    p.symbology.lineStyleScale = 2.0;
    ml->addProfile(p);
  }
  catch (const OdError&)
  {
    if (ml->getProfilesCount() != profiles)
      __builtin_trap();
  }
  ml->setJustification(static_cast<OdUInt8>(points % 5));
  e->transformBy(OdGeMatrix3d::scaling(2.0));
  e->explode(pieces);
  // What the edited element writes reads back as a multiline.
  OdDgByteArray written;
  e->writeRecord(written);
  OdDgRecordKey again;
  again.read(written.data(), written.size(), 0);
  OdDgElementPtr back = OdDgElement::cast(OdDgMultiline::desc()->create().get());
  back->readRecord(again, written.data(), static_cast<OdUInt32>(written.size()));
  if (OdDgMultiline::cast(back.get())->getPointsCount() != ml->getPointsCount())
    __builtin_trap();
  ml->removeAllPoints();
  ml->removeAllProfiles();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static OdDgModuleScope module;
  const std::vector<OdUInt8> bytes(data, data + size);
  for (bool threeD : {false, true})
  {
    OdDgMultilineData d;
    if (!d.read(bytes.data(), bytes.size(), threeD))
      continue;
    const std::vector<OdUInt8> again = d.toBytes();
    OdDgMultilineData back;
    if (!back.read(again.data(), again.size(), threeD) || back.toBytes() != again)
      __builtin_trap();
    exercise(d, threeD);
  }
  return 0;
}
