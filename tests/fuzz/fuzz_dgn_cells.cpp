// Cell records from untrusted bytes, read both as 2D and 3D cells: their
// fields, embedded B-rep and clip linkages, annotation attribute and kinds
// are asked, the cell is written back, converted, transformed and drawn.
// Then cells made with untrusted transformations (NaN, infinities, zero
// axes) move their members, and a resident cell is handed untrusted undo
// records of its child list. Every path must end without a crash.
#include <cstddef>
#include <cstdint>

#include "cells/DgCellBoundaryClip.h"
#include "cells/DgCellKinds.h"
#include "cells/DgCellRecord.h"
#include "elements/DgElement.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "storage/DgUndoFiler.h"
#include "OdMemoryStream.h"
#include "FuzzInput.h"
#include "OdError.h"
#include "OdGiGeometry.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"

namespace
{
// Runs one input through three stages: the bytes as a cell record for the 2D and then the 3D
// class, the same bytes as numbers that place a fresh 3D cell, and the same bytes as undo data for
// a cell kept in a database. An OdError counts as a refusal and ends only the stage or step that
// raised it, while a broken rule traps. Drawing goes to a sink that discards geometry and keeps
// just a count of open clip boundaries. The database and its cell outlive each call, so the undo
// stage has to leave the cell's child list as it found it.
class NullGeometry : public OdGiWorldGeometry
{
public:
  void polyline(OdInt32, const OdGePoint3d*, const OdGeVector3d*, const OdGeVector3d*, OdGiSelectionMarker) override {}
  void polygon(OdInt32, const OdGePoint3d*) override {}
  void circularArc(const OdGePoint3d&, const OdGePoint3d&, const OdGePoint3d&, OdGiArcType,
                   const OdGeVector3d*) override
  {
  }
  void circle(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d*) override {}
  void ellipArc(const OdGeEllipArc3d&, const OdGePoint3d*, OdGiArcType) override {}
  void nurbs(const OdGeNurbCurve3d&) override {}
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData*, const OdGiFaceData*,
             const OdGiVertexData*) override
  {
  }
  void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData*, const OdGiFaceData*,
            const OdGiVertexData*) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, double, double, double,
            const OdString&) override
  {
  }
  void text(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdChar*, OdInt32, bool,
            const OdGiTextStyle*) override
  {
  }
  void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
  void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
  // Each push adds one and each pop takes one away, so a balanced drawing ends at 0; a push left
  // open ends at 1 and trips the check in asCell.
  void pushClipBoundary(OdGiClipBoundary*, OdGiAbstractClipBoundary*) override { ++depth; }
  void popClipBoundary() override { --depth; }
  void draw(const OdGiDrawable* d) override
  {
    // Nested drawables draw through the same owner, so their clip pushes and pops land in the same
    // depth count.
    if (d && owner)
      d->worldDraw(owner);
  }
  OdGiWorldDraw* owner = nullptr;
  int depth = 0;
};

class NullDraw : public OdGiWorldDraw
{
public:
  NullDraw() { m_geometry.owner = this; }
  OdGiWorldGeometry& geometry() const override { return m_geometry; }
  OdGiGeometry& rawGeometry() const override { return m_geometry; }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  // Mutable because the const accessors above hand out a non-const reference to it.
  mutable NullGeometry m_geometry;
};

void asCell(OdRxClass* cls, const std::uint8_t* data, std::size_t size)
{
  try
  {
    OdDgRecordKey key;
    key.read(data, size, 0);
    OdDgElementPtr e = OdDgElement::cast(cls->create().get());
    e->readRecord(key, data, static_cast<OdUInt32>(size));
    // The element was created here and not opened through a database, so write mode is set by hand
    // before the conversions and transforms below.
    e->setOpenMode(kDgForWrite);
    OdDgCellHeaderElement* cell = dynamic_cast<OdDgCellHeaderElement*>(e.get());
    if (!cell)
      return;
    cell->getOrigin();
    cell->getTransformation();
    cell->getName();
    cell->computeClassMap();
    cell->isAssocRegion();
    cell->isSimpleCell();
    cell->getAnnotationScale();
    OdDgCellEmbeddedBRep brep;
    cell->getEmbeddedBRep(brep);
    cell->getEmbeddedDataKind();
    odDgLightCellKind(cell);
    odDgIsBRepEntityRecord(*cell);
    OdGiClipBoundary boundary;
    OdGiExtendedClipBoundary loops;
    // Caught here so that a refused clip linkage still lets the cell be drawn, measured and
    // written.
    try
    {
      cell->getBoundaryClip(boundary, loops, true);
      // Bounds the loop count by the input length: 40 bytes that yield 41 loops would trap.
      if (loops.m_loopPoints.size() > size)
        __builtin_trap();
    }
    catch (const OdError&)
    {
    }
    NullDraw draw;
    cell->worldDraw(&draw);
    if (draw.m_geometry.depth != 0)
      __builtin_trap();
    OdGeExtents3d ext;
    cell->getGeomExtents(ext);
    OdDgByteArray back;
    cell->writeRecord(back);
    // A refused conversion must not skip the origin, transform and second write that follow.
    try
    {
      cell->convertTo2d();
      cell->convertTo3d();
    }
    catch (const OdError&)
    {
    }
    cell->setOrigin(cell->getOrigin());
    cell->transformBy(OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3)));
    cell->writeRecord(back);
  }
  catch (const OdError&)
  {
  }
}

// Values are taken from the input in a fixed order: member count, two points per line, origin,
// twelve matrix numbers, scale. Reordering the reads changes what a saved input means.
void placed(FuzzInput& in)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  // Gives 0 to 3 lines: a byte of 7 makes three, a byte of 4 leaves the cell empty.
  const int members = in.byte() % 4;
  for (int i = 0; i < members; ++i)
  {
    OdSmartPtr<OdDgLine3d> l = OdDgLine3d::createObject();
    l->setStartPoint(in.point());
    l->setEndPoint(in.point());
    cell->add(l.get());
  }
  cell->setOrigin(in.point());
  OdGeMatrix3d m;
  // Only the upper three rows come from the input; the last keeps its identity values.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col)
      m(row, col) = in.number();
  cell->setTransformation(m);
  cell->scaleTransformation(in.number());
  cell->transformBy(m);
  OdGeExtents3d ext;
  cell->getGeomExtents(ext);
  OdDgByteArray back;
  cell->writeRecord(back);
  OdDgObjectArray pieces;
  cell->explode(pieces);
  cell->convertTo2d();
}
// A child list record from untrusted bytes: refused, or a list of ids the
// reading filer trusts; the cell gets its own list back afterwards.
void childListUndo(OdDgCellHeaderElement& cell, const std::uint8_t* data, std::size_t size)
{
  // A copy, because the undo and the removals below change the cell's own list.
  const std::vector<OdDgElementId> own = cell.childIds();
  OdMemoryStreamPtr stream = OdMemoryStream::create(size + 1);
  if (size)
    stream->putBytes(data, size);
  OdDgUndoFilerPtr filer = OdDgUndoFiler::createForReading(stream.get(), cell.database());
  const OdResult r = cell.applyPartialUndo(filer.get(), OdDgCellHeaderElement::kUndoChildList);
  // A refused record must leave the list exactly as it was; an accepted one may change it, but not
  // to hold null ids.
  if (r != eOk && cell.childIds() != own)
    __builtin_trap();
  for (const OdDgElementId& id : cell.childIds())
    if (id.isNull())
      __builtin_trap();
  // Walks a copy, since removing from the list being iterated would invalidate the loop.
  for (const OdDgElementId& id : std::vector<OdDgElementId>(cell.childIds()))
    cell.removeChildId(id);
  for (const OdDgElementId& id : own)
    cell.appendChildId(id);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // Built on the first call, before any class descriptor is used, and destroyed after the statics
  // below, which are constructed later.
  static OdDgModuleScope module;
  asCell(OdDgCellHeader2d::desc(), data, size);
  asCell(OdDgCellHeader3d::desc(), data, size);
  FuzzInput in{data, size};
  try
  {
    placed(in);
  }
  catch (const OdError&)
  {
  }
  static OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  static OdDgDatabasePtr db = services->createDatabase();
  static OdSmartPtr<OdDgCellHeader2d> resident = [] {
    OdSmartPtr<OdDgCellHeader2d> c = OdDgCellHeader2d::createObject();
    db->addElement(c.get(), 0);
    // Three members give the undo stage a non-empty list to replace and restore.
    for (int i = 0; i < 3; ++i)
      c->add(OdDgLine2d::createObject().get());
    return c;
  }();
  try
  {
    childListUndo(*resident, data, size);
  }
  catch (const OdError&)
  {
  }
  return 0;
}
