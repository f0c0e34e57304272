// Lines and multi-vertex elements from untrusted record bytes: the first
// byte picks the kind and dimension, the rest become the element's own
// fields behind a display block. Every query, drawing, explode, transform
// and edit must end without a crash, a hang or an allocation the bytes do
// not justify; an element that drew or exploded is unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePlane.h"
#include "OdGiGeometry.h"
#include "geometry/DgLinearElements.h"

namespace
{
// Runs one step and swallows OdError only; any other exception still ends the run. A throw skips
// the rest of that step, not the steps after it.
template <class F> void guarded(F f)
{
  try
  {
    f();
  }
  catch (const OdError&)
  {
  }
}

// Shared by the 2D and 3D vertex classes. Calls made outside guarded() are expected to report
// failure through their result: an OdError thrown there would leave the fuzz target.
template <class MV, class P> void exerciseVertices(MV& e, const P& probe)
{
  double d = 0;
  P p = probe;
  guarded([&] { e.getEndParam(d); });
  e.getStartPoint(p);
  // Asks at the middle of the range, then before its start: an end parameter of 4 gives 2 and -4.
  // If getEndParam threw, `d` may still be 0.
  e.getPointAtParam(d * 0.5, p);
  e.getPointAtParam(-d, p);
  e.getParamAtPoint(probe, d);
  e.getDistAtPoint(probe, d);
  double area = 0;
  e.getArea(area);
  OdGePlane plane;
  e.getPlane(plane);
  // Five vertices give index 2; with none, index 0 names no vertex, and an error thrown for it is
  // absorbed.
  guarded([&] { e.getParamAtVertex(e.getVerticesCount() / 2); });
  e.isClosed();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static OdDgModuleScope module;
  if (size < 1 || size > 200000)
    return 0;
  // Holds functions, not class descriptors, so desc() is first called below, after the module is
  // set up. The remainder taken there must match the table's length: 12 entries, so byte 14 picks
  // entry 2, OdDgLineString2d.
  static OdRxClass* (*const kinds[])() = {&OdDgLine2d::desc,        &OdDgLine3d::desc,        &OdDgLineString2d::desc,
                                          &OdDgLineString3d::desc,  &OdDgShape2d::desc,       &OdDgShape3d::desc,
                                          &OdDgCurve2d::desc,       &OdDgCurve3d::desc,       &OdDgConic2d::desc,
                                          &OdDgConic3d::desc,       &OdDgPointString2d::desc, &OdDgPointString3d::desc};
  OdRxClass* cls = kinds[data[0] % 12]();
  OdDgElementPtr fresh = OdDgElement::cast(cls->create().get());
  OdDgByteArray record;
  // A new element of the class supplies the start of the record, and the input goes behind all
  // that it writes.
  fresh->writeRecord(record);
  record.insert(record.end(), data + 1, data + size);
  if (record.size() & 1)
    record.push_back(0);
  if (record.size() > 0x1FFFE)
    return 0;
  // The whole tail is own fields: no linkages.
  const OdUInt32 words = static_cast<OdUInt32>((record.size() - 4) / 2);
  // A 200-byte record stores (200 - 4) / 2 = 98 in both places, low byte first.
  for (int i = 0; i < 4; ++i)
  {
    record[8 + i] = static_cast<OdUInt8>(words >> (8 * i));
    record[12 + i] = static_cast<OdUInt8>(words >> (8 * i));
  }
  OdDgRecordKey key;
  guarded([&] { key.read(record.data(), record.size(), 0); });
  OdDgElementPtr e = OdDgElement::cast(cls->create().get());
  // A failure here does not end the run: the element is used below in whatever state the read left
  // it.
  guarded([&] { e->readRecord(key, record.data(), static_cast<OdUInt32>(record.size())); });
  e->setOpenMode(kDgForWrite);

  // Kept as a copy, since a reference to the element's own bytes would only be compared with
  // itself.
  const OdDgByteArray before = e->recordBytes();
  for (OdGiRegenType regen : {kOdGiStandardDisplay, kOdGiHideOrShadeCommand, kOdGiForExtents})
  {
    dgntest::RecordingDraw draw(regen);
    guarded([&] { e->worldDraw(&draw); });
  }
  OdDgObjectArray pieces;
  guarded([&] { e->explode(pieces); });
  OdGeExtents3d ext;
  e->getGeomExtents(ext);
  // Must stay ahead of the edits below, which may change the record.
  if (e->recordBytes() != before)
    __builtin_trap();

  if (OdDgMultiVertex2d* m = OdDgMultiVertex2d::cast(e.get()))
  {
    exerciseVertices(*m, OdGePoint2d(1, 1));
    if (OdDgShape2d* s = OdDgShape2d::cast(e.get()))
      s->isSelfIntersecting();
    // Each edit has its own guard, so a refused conversion does not keep the next edit from being
    // tried.
    guarded([&] { m->convertTo3d(); });
    guarded([&] { m->addVertex(OdGePoint2d(2, 3)); });
    guarded([&] { m->reverseCurve(); });
  }
  else if (OdDgMultiVertex3d* m = OdDgMultiVertex3d::cast(e.get()))
  {
    exerciseVertices(*m, OdGePoint3d(1, 1, 1));
    if (OdDgShape3d* s = OdDgShape3d::cast(e.get()))
      s->isSelfIntersecting();
    guarded([&] { m->convertTo2d(); });
    guarded([&] { m->insertVertexAt(1, OdGePoint3d(2, 3, 4)); });
  }
  else if (OdDgLine2d* l = OdDgLine2d::cast(e.get()))
  {
    // One guard covers the whole sequence here, so an error in the first query skips the
    // conversion too.
    guarded([&] {
      double d = 0;
      l->getEndParam(d);
      l->getParamAtPoint(OdGePoint2d(1, 1), d);
      l->convertTo3d();
    });
  }
  else if (OdDgLine3d* l = OdDgLine3d::cast(e.get()))
  {
    guarded([&] {
      double d = 0;
      l->getEndParam(d);
      l->getParamAtPoint(OdGePoint3d(1, 1, 1), d);
      l->convertTo2d();
    });
  }
  // Reached by all twelve kinds, after any edits. Turning about Z keeps a 2D element in its plane.
  guarded([&] { e->transformBy(OdGeMatrix3d::rotation(0.3, OdGeVector3d::kZAxis)); });
  return 0;
}
