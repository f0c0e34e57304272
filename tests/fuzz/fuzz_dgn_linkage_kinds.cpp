// The typed linkage kinds built from untrusted bytes through the linkage
// factory. The first byte picks the primary id of a typed kind (the rest
// is the linkage's data after a header sized for it); every object must
// give back the bytes it came from, and a typed object's own written form
// must read back to the same form (so an edited linkage survives a write
// and a re-read). A pattern is also drawn over a square with a counting
// drawer: within the limits, its clip boundary popped; and once more as
// the pattern of a shape drawn through the shape's own drawing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "linkages/DgAreaLinkages.h"
#include "linkages/DgBitMaskLinkages.h"
#include "linkages/DgDependencyKinds.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionKinds.h"
#include "dimensions/DgDimensionTextItem.h"
#include "dimensions/DgDimensionStyleLinkages.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "linkages/DgLineStyleModLinkage.h"
#include "linkages/DgSheetLinkages.h"
#include "module/DgModule.h"
#include "symbology/DgElementPatternDraw.h"
#include "geometry/DgLinearElements.h"
#include "symbology/DgPatternDraw.h"
#include "linkages/DgValueLinkages.h"
#include "OdError.h"

namespace
{
void module()
{
  static OdDgModuleScope scope;
}

// The canonical data of a typed object; false for any other object.
bool canonical(const OdDgAttributeLinkage* l, OdDgLinkageBytes& out)
{
#define TRY_KIND(Impl)                                                                             \
  if (const Impl* k = dynamic_cast<const Impl*>(l))                                                \
  {                                                                                                \
    k->getCanonicalData(out);                                                                      \
    return true;                                                                                   \
  }
  TRY_KIND(OdDgDMRSLinkageImpl)
  TRY_KIND(OdDgDepLinkageElementIdImpl)
  TRY_KIND(OdDgDepLinkageElementIdVImpl)
  TRY_KIND(OdDgDepLinkageFarElementIdImpl)
  TRY_KIND(OdDgDepLinkageFarElementIdVImpl)
  TRY_KIND(OdDgDepLinkagePathImpl)
  TRY_KIND(OdDgPatternLinkageImpl)
  TRY_KIND(OdDgAssocRegionLinkageImpl)
  TRY_KIND(OdDgSeedPointsLinkageImpl)
  TRY_KIND(OdDgDimensionOverallLinkageImpl)
  TRY_KIND(OdDgDimensionSegmentLinkageImpl)
  TRY_KIND(OdDgDimensionPointLinkageImpl)
  TRY_KIND(OdDgDimensionSegmentFlagsLinkageImpl)
  TRY_KIND(OdDgDimensionRefValueLinkageImpl)
  TRY_KIND(OdDgDimensionTextStyleDataLinkageImpl)
  TRY_KIND(OdDgNoteLinkageImpl)
  TRY_KIND(OdDgDimensionInfoLinkageImpl)
  TRY_KIND(OdDgDimensionTextItemLinkageImpl)
  TRY_KIND(OdDgBitMaskLinkageImpl)
  TRY_KIND(OdDgThicknessLinkageImpl)
  TRY_KIND(OdDgInfiniteLineLinkageImpl)
  TRY_KIND(OdDgReferenceAttachPathLinkageImpl)
  TRY_KIND(OdDgTextAnnotationLinkageImpl)
  TRY_KIND(OdDgTextIndentationLinkageImpl)
  TRY_KIND(OdDgBoundaryClipLinkageImpl)
  TRY_KIND(OdDgOleLinkageImpl)
  TRY_KIND(OdDgLineStyleModificationLinkageImpl)
  TRY_KIND(OdDgSheetModelLinkageImpl)
  TRY_KIND(OdDgSheetAnnotationScaleLinkageImpl)
  TRY_KIND(OdDgSheetModelExtensionLinkageImpl)
#undef TRY_KIND
  return false;
}

// The whole linkage holding a typed object's own form.
OdDgLinkageBytes storedForm(const OdDgAttributeLinkage& l, const OdDgLinkageBytes& form)
{
  OdDgLinkageBytes whole;
  const OdDgAttributeLinkageHeader h = l.getHeader(false);
  const OdUInt16 word = l.getPrimaryId() == 0 ? h.word()
                                              : OdDgLinkageIo::sizeWord(static_cast<OdUInt32>(form.size() + 4), 0);
  OdDgLinkageIo::putU16(whole, word);
  OdDgLinkageIo::putU16(whole, l.getPrimaryId() == 0 ? h.storedId() : l.getPrimaryId());
  whole.insert(whole.end(), form.begin(), form.end());
  if (l.getPrimaryId() != 0)
    whole.resize(OdDgLinkageHeader::encodedSize(word), 0);
  return whole;
}

struct CountingDrawer : OdGiGeometry
{
  std::size_t lines = 0;
  int depth = 0;
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    ++lines;
  }
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void pushClipBoundary(OdGiClipBoundary*) override { ++depth; }
  void popClipBoundary() override { --depth; }
};

struct CountingWorld : OdGiWorldDraw, OdGiWorldGeometry
{
  std::size_t lines = 0;
  int depth = 0;
  OdGiWorldGeometry& geometry() const override { return const_cast<CountingWorld&>(*this); }
  OdGiGeometry& rawGeometry() const override { return const_cast<CountingWorld&>(*this); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override
  {
    ++lines;
  }
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void pushClipBoundary(OdGiClipBoundary*) override { ++depth; }
  void popClipBoundary() override { --depth; }
};

// The linkage on a shape of 40 by 30, drawn as the shape draws itself.
void drawOnShape(const OdDgLinkageBytes& raw)
{
  OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : {OdGePoint2d(1, 2), OdGePoint2d(41, 2), OdGePoint2d(41, 32), OdGePoint2d(1, 32),
                               OdGePoint2d(1, 2)})
    s->addVertex(p);
  if (raw.size() <= 4 || s->addRawLinkage(0x7D28, raw.data() + 4, raw.size() - 4) != eOk)
    return;
  CountingWorld w;
  s->worldDraw(&w);
  if (w.depth != 0 || w.lines > kMaxSegmentsPerPattern + 2 * kMaxLinesPerFamily + 8)
    std::abort();
}

void drawPattern(const OdDgAttributeLinkage* l)
{
  const OdDgPatternLinkageImpl* p = dynamic_cast<const OdDgPatternLinkageImpl*>(l);
  if (!p || p->getHatchPattern().isNull())
    return;
  OdDgPatternLoops loops;
  loops.loops.push_back({{OdGePoint3d(0, 0, 0), OdGePoint3d(50, 0, 0), OdGePoint3d(50, 50, 0), OdGePoint3d(0, 50, 0)},
                         false});
  loops.updateBox();
  CountingDrawer d;
  try
  {
    odDgDrawHatchPattern(d, nullptr, *odDgPatternValues(p->getHatchPattern().get()), OdDgPatternFrame(), loops, 0);
  }
  catch (const OdError& e)
  {
    if (e.code() != eArithmeticOverflow)
      std::abort();
  }
  if (d.depth != 0 || d.lines > kMaxSegmentsPerPattern + 2 * kMaxLinesPerFamily)
    std::abort();
}

OdDgAttributeLinkagePtr made(const OdDgLinkageBytes& raw)
{
  OdDgAttributeLinkagePtr l = odDgCreateLinkage(raw.data(), raw.size());
  if (!l)
    std::abort();
  if (l->toRawData() != raw)
    std::abort();
  return l;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  module();
  if (size < 1)
    return 0;
  const std::vector<OdUInt16> ids = odDgTypedLinkageIds();
  const OdUInt16 id = ids[data[0] % ids.size()];
  ++data;
  --size;
  if (size > 4096)
    return 0;
  OdDgLinkageBytes raw;
  if (id == 0)
  {
    // No user data: always 8 bytes.
    raw.assign(8, 0);
    raw[1] = 0x20;
    std::copy(data, data + std::min<size_t>(size, 6), raw.begin() + 2);
  }
  else
  {
    const size_t whole = ((size + 4 + 7) & ~size_t(7));
    raw.assign(whole, 0);
    raw[0] = static_cast<OdUInt8>(whole / 2 - 1);
    raw[1] = static_cast<OdUInt8>(0x10 | ((whole / 2 - 1) >> 8));
    raw[2] = static_cast<OdUInt8>(id);
    raw[3] = static_cast<OdUInt8>(id >> 8);
    std::copy(data, data + size, raw.begin() + 4);
  }
  try
  {
    OdDgAttributeLinkagePtr l = made(raw);
    drawPattern(l.get());
    if (id == 0x7D28)
      drawOnShape(raw);
    OdDgLinkageBytes form;
    if (!canonical(l.get(), form))
      return 0;
    // The stored form of the object as written after an edit reads back to
    // an object that writes the same form.
    OdDgAttributeLinkagePtr again = made(storedForm(*l, form));
    OdDgLinkageBytes form2;
    if (!canonical(again.get(), form2))
      std::abort();
    OdDgLinkageBytes form3;
    if (!canonical(made(storedForm(*again, form2)).get(), form3) || form3 != form2)
      std::abort();
  }
  catch (const OdError&)
  {
    // Writing may refuse a form no header can hold; nothing else throws.
  }
  return 0;
}
