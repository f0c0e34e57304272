// Any bytes as the fields of a multiline: what reads must write back and
// read again to the same fields, whatever the counts and breaks say. As an
// element, drawing and explode must end within their caps and leave the
// record as it was, and edits that change the record's size (vertices and
// profile lines added or removed, justification, transforms) must keep
// what it holds readable.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "linkages/DgAssociations.h"
#include "geometry/DgMultilineElements.h"
#include "linestyles/DgMultilineStyle.h"

namespace
{
void put16(std::vector<OdUInt8>& r, std::size_t at, OdUInt16 v)
{
  r[at] = static_cast<OdUInt8>(v);
  r[at + 1] = static_cast<OdUInt8>(v >> 8);
}

// A graphic record of element type 36 holding `fields` after its header
// and display block; 3D when asked.
std::vector<OdUInt8> multilineRecord(const std::vector<OdUInt8>& fields, bool threeD)
{
  const std::size_t size = 108 + fields.size() + (fields.size() & 1);
  std::vector<OdUInt8> r(size, 0);
  put16(r, 4, 36);
  put16(r, 6, 0x1000);
  const OdUInt32 words = static_cast<OdUInt32>((size - 4) / 2);
  for (int i = 0; i < 4; ++i)
    r[8 + i] = r[12 + i] = static_cast<OdUInt8>(words >> (8 * i));
  r[20] = 0x44;
  std::copy(fields.begin(), fields.end(), r.begin() + 108);
  if (threeD)
    r[45] = static_cast<OdUInt8>(r[45] | 0x08);
  return r;
}

// The input as the data of a dependency linkage on the element: whatever
// reads as vertex associations names vertices only, an edit keeps the
// element readable, and taking the associations off leaves none.
void exerciseAssociations(OdDgElement& e, OdDgMultiline& ml, const std::vector<OdUInt8>& bytes)
{
  const std::size_t n = std::min<std::size_t>(bytes.size(), 1024);
  if (e.addRawLinkage(0x56D0, bytes.data(), n) != eOk)
    return;
  const OdDgMultilineData d = ml.data();
  if (d.points.size() != ml.getPointsCount())
    __builtin_trap();
  try
  {
    if (!d.points.empty())
    {
      OdDgMultilinePoint p = d.points.back();
      OdSmartPtr<OdDgLinearAssociation> a = OdDgLinearAssociation::createObject();
      a->setElementId(0x42);
      p.association = a;
      if (ml.setPoint(ml.getPointsCount() - 1, p) == eOk && ml.data().points.back().association.isNull())
        __builtin_trap();
    }
    ml.removeAssociations();
    if (!ml.isFreeOfAssociations())
      __builtin_trap();
  }
  catch (const OdError&)
  {
  }
}

void exercise(const OdDgMultilineData& d, bool threeD, const std::vector<OdUInt8>& bytes)
{
  const std::vector<OdUInt8> fields = d.toBytes();
  if (108 + fields.size() > 0x1FFFE)
    return;
  const std::vector<OdUInt8> r = multilineRecord(fields, threeD);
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
  exerciseAssociations(*e, *ml, bytes);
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
    p.symbology().scalePresent = 1;
    p.symbology().lineStyleScale = 2.0;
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
    exercise(d, threeD, bytes);
  }
  return 0;
}
