// What the module's tests share: the module started through the program's
// module table, DGN host services that answer drawing-side services, small
// drawings made in code, and a draw target that records what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbHostAppServices.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdDwgDbModule.h"
#include "OdGiTextStyle.h"
#include "OdGiWorldDrawDummy.h"
#include "OdImportModules.h"
#include "OdRxDynamicLinker.h"
#include "OdRxObjectImpl.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"

namespace dwgtest
{
// DGN host services that read drawings through drawing-side services of
// their own.
class DrawingHostServices : public OdDgHostAppServices
{
public:
  // The pointer leads into this object, so it is good only while the host services object lives.
  // Whoever keeps it must keep the services too.
  OdDbHostAppServices* drawingHostServices() const override { return &m_drawing; }

private:
  // Mutable because the override above is const yet has to hand out a pointer through which the
  // services can be changed.
  mutable OdDbHostAppServices m_drawing;
};

inline OdDgHostAppServicesPtr drawingHostServices()
{
  // Attaching hands the new object's first reference to the smart pointer without adding another,
  // so the object goes when its last pointer does.
  return OdDgHostAppServicesPtr(new OdRxObjectImpl<DrawingHostServices>(), kOdRxAttach);
}

// The DGN library started, and the module loaded by name from the
// program's table for the test's duration.
struct ModuleTest : public ::testing::Test
{
  // Declared ahead of the module pointer: members are destroyed in reverse order, so the library
  // scope ends last.
  OdDgModuleScope library;
  OdRxModulePtr module;

  void SetUp() override
  {
    // The registration must come first, since the load below finds the module by its name in that
    // table.
    odImportRegisterStaticModules();
    module = odrxDynamicLinker()->loadModule(kOdDwgDbModuleName, false);
    // A fatal failure here keeps the test body from running, but TearDown still runs, which is why
    // it checks the pointer again.
    ASSERT_FALSE(module.isNull());
  }
  void TearDown() override
  {
    if (!module.isNull())
    {
      // The fixture's own reference is dropped before the unload, so no pointer into the module is
      // left here when it goes.
      module.release();
      odrxDynamicLinker()->unloadModule(kOdDwgDbModuleName);
    }
  }
  // Null when no module is loaded or when it is of another type. The pointer is borrowed and must
  // not be used after TearDown.
  OdDwgDbModule* dwg() const { return dynamic_cast<OdDwgDbModule*>(module.get()); }
};

// Dashes are signed lengths, with a gap negative. The pattern length sums their absolute values,
// so {1.0, -0.5} gives two dashes and a length of 1.5, and the default empty list gives none and
// 0.
inline OdDbObjectId addLinetype(OdDbDatabase* db, const wchar_t* name, std::vector<double> dashes = {})
{
  OdDbObjectPtr table = db->getLinetypeTableId().openObject(OdDb::kForWrite);
  OdDbLinetypeTableRecordPtr record = OdDbLinetypeTableRecord::createObject();
  record->setName(OdString(name));
  // The count is set first, so that the indexes written by the loop exist.
  record->setNumDashes(int(dashes.size()));
  double length = 0;
  for (std::size_t i = 0; i < dashes.size(); ++i)
  {
    record->setDashLengthAt(int(i), dashes[i]);
    length += std::abs(dashes[i]);
  }
  record->setPatternLength(length);
  return static_cast<OdDbSymbolTable*>(table.get())->add(record.get());
}

inline OdDbObjectId addLine(OdDbDatabase* db, const OdGePoint3d& a, const OdGePoint3d& b)
{
  OdDbObjectPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(a);
  line->setEndPoint(b);
  return static_cast<OdDbBlockTableRecord*>(space.get())->appendOdDbEntity(line.get());
}

// What reached a draw target: primitives with the traits in force.
struct Drawn
{
  std::string kind;
  // The meaning depends on the kind: vertices for polylines and polygons, a centre and then the
  // radius as x for circles and arcs given by radius, and nothing for kinds recorded by name
  // alone, such as meshes.
  std::vector<OdGePoint3d> points;
  OdDbStub* lineType = nullptr;
  OdCmEntityColor color;
  int lineWeight = 0;
  OdGeMatrix3d transform;  // the target's model transforms composed
};

// Trait setters only remember the latest value, and note() copies it into each primitive. A trait
// set after a primitive therefore doesn't touch the one already recorded.
class RecordingTarget : public OdGiWorldDraw_Dummy
{
public:
  std::vector<Drawn> drawn;
  // Counts pushes and is not lowered by a pop, unlike depth and pushedClips, which return to 0
  // after balanced drawing.
  int pushedTransforms = 0;
  int pushedClips = 0;
  int clipsEverPushed = 0;
  int depth = 0;  // transforms now pushed
  // Borrowed, not owned. While it is null, the base class's context is used.
  OdGiContext* giContext = nullptr;
  OdDbStub* currentLineType = nullptr;
  OdCmEntityColor currentColor;
  int currentWeight = 0;
  // Each entry already includes those below it, so the last one alone is the whole transform in
  // force.
  std::vector<OdGeMatrix3d> stack;

  OdGiContext* context() const override { return giContext ? giContext : OdGiWorldDraw_Dummy::context(); }
  void setLineType(OdDbStub* id) override { currentLineType = id; }
  void setTrueColor(const OdCmEntityColor& c) override { currentColor = c; }
  void setLineWeight(int w) override { currentWeight = w; }
  void pushModelTransform(const OdGeMatrix3d& m) override
  {
    ++pushedTransforms;
    ++depth;
    // The newer matrix stands on the right and so acts on a point first. With a move by 10 pushed
    // and then a scaling by 2, x = 1 becomes 2 and then 12.
    stack.push_back(stack.empty() ? m : stack.back() * m);
  }
  void pushModelTransform(const OdGeVector3d& normal) override
  {
    // Goes through the matrix overload, so a push by normal is counted once and composed in the
    // same way.
    pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
  }
  void popModelTransform() override
  {
    // Lowered even when the stack is empty, so one pop too many shows as a negative depth.
    --depth;
    if (!stack.empty())
      stack.pop_back();
  }
  void pushClipBoundary(OdGiClipBoundary*) override
  {
    ++pushedClips;
    ++clipsEverPushed;
  }
  void popClipBoundary() override { --pushedClips; }
  void polyline(OdInt32 n, const OdGePoint3d* pts, const OdGeVector3d* = nullptr, const OdGeVector3d* = nullptr,
                OdGiSelectionMarker = -1) override
  {
    note("polyline", std::vector<OdGePoint3d>(pts, pts + n));
  }
  void circle(const OdGePoint3d& c, double r, const OdGeVector3d&, const OdGeVector3d* = nullptr) override
  {
    // The radius travels as the x of a second point. A circle through three points has the same
    // kind, and its three points tell it apart.
    note("circle", {c, OdGePoint3d(r, 0, 0)});
  }
  void circle(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c) override { note("circle", {a, b, c}); }
  void circularArc(const OdGePoint3d& center, double r, const OdGeVector3d&, const OdGeVector3d&, double,
                   OdGiArcType = kOdGiArcSimple) override
  {
    note("arc", {center, OdGePoint3d(r, 0, 0)});
  }
  void circularArc(const OdGePoint3d& a, const OdGePoint3d& b, const OdGePoint3d& c, OdGiArcType = kOdGiArcSimple,
                   const OdGeVector3d* = nullptr) override
  {
    note("arc", {a, b, c});
  }
  void polygon(OdInt32 n, const OdGePoint3d* pts) override { note("polygon", std::vector<OdGePoint3d>(pts, pts + n)); }
  void pline(const OdGiPolyline&, OdUInt32 = 0, OdUInt32 = 0) override { note("pline", {}); }
  void ellipArc(const OdGeEllipArc3d&, const OdGePoint3d* = nullptr, OdGiArcType = kOdGiArcSimple) override
  {
    note("ellipse", {});
  }
  void nurbs(const OdGeNurbCurve3d&) override { note("nurbs", {}); }
  void xline(const OdGePoint3d& a, const OdGePoint3d& b) override { note("xline", {a, b}); }
  void ray(const OdGePoint3d& a, const OdGePoint3d& b) override { note("ray", {a, b}); }
  void mesh(OdInt32, OdInt32, const OdGePoint3d*, const OdGiEdgeData* = nullptr, const OdGiFaceData* = nullptr,
            const OdGiVertexData* = nullptr) override
  {
    note("mesh", {});
  }
  void shell(OdInt32, const OdGePoint3d*, OdInt32, const OdInt32*, const OdGiEdgeData* = nullptr,
             const OdGiFaceData* = nullptr, const OdGiVertexData* = nullptr) override
  {
    note("shell", {});
  }
  void text(const OdGePoint3d& p, const OdGeVector3d& normal, const OdGeVector3d& direction, const OdChar*, OdInt32,
            bool, const OdGiTextStyle* style) override
  {
    // The fourth point packs the style's size, width factor and obliquing angle, all 0 without a
    // style. The characters themselves are not recorded.
    note("text", {p, OdGePoint3d(normal.x, normal.y, normal.z), OdGePoint3d(direction.x, direction.y, direction.z),
                  OdGePoint3d(style ? style->textSize() : 0, style ? style->xScale() : 0,
                              style ? style->obliquingAngle() : 0)});
  }

private:
  void note(const char* kind, std::vector<OdGePoint3d> points)
  {
    Drawn d;
    d.kind = kind;
    d.points = std::move(points);
    d.lineType = currentLineType;
    d.color = currentColor;
    d.lineWeight = currentWeight;
    // With nothing pushed this is the identity matrix. Points are stored as they were given, so a
    // test must apply this transform itself to get them in the outermost space.
    d.transform = stack.empty() ? OdGeMatrix3d() : stack.back();
    drawn.push_back(d);
  }
};
} // namespace dwgtest
