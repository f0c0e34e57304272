// A terrain drawn in the tests: a database with a model holding a control
// element (vertices, triangles, features made here) and the terrain that
// names it, and a world draw that keeps every primitive with the traits
// it was drawn under.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "module/DgModule.h"
#include "terrain/DgTerrainDraw.h"
#include "terrain/DgTerrainElements.h"
#include "../dgn_testkit/DgRecordingDraw.h"

namespace terraindraw
{
// Traits that keep every value they are given.
class FullTraits : public OdGiSubEntityTraits
{
public:
  // Starts by layer, which the tests compare with after a draw to see that a colour set on the way
  // was put back.
  OdCmEntityColor colour = OdCmEntityColor(OdCmEntityColor::kByLayer);
  OdCmEntityColor secondary = OdCmEntityColor(OdCmEntityColor::kNone);
  OdDbStub* layerId = nullptr;
  OdDbStub* type = nullptr;
  OdDbStub* materialId = nullptr;
  const OdGiMapper* mapperSet = nullptr;
  int weight = 0;
  OdGiTransparency transp;
  OdGiFillType fill = kOdGiFillNever;
  OdUInt32 flags = 0;
  OdUInt32 locks = 0;
  // The indexed setter drops its value and color() answers 0, so only colours set through
  // setTrueColor reach the snapshots.
  void setColor(OdUInt16) override {}
  void setTrueColor(const OdCmEntityColor& c) override { colour = c; }
  void setLayer(OdDbStub* l) override { layerId = l; }
  void setLineType(OdDbStub* t) override { type = t; }
  void setSelectionMarker(OdGiSelectionMarker) override {}
  void setFillType(OdGiFillType f) override { fill = f; }
  void setLineWeight(int w) override { weight = w; }
  // Line type scale, thickness and plot style name are not kept; their getters answer 1.0, 0.0 and
  // null whatever was set.
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDbStub*) override {}
  void setTransparency(const OdGiTransparency& t) override { transp = t; }
  void setDrawFlags(OdUInt32 f) override { flags = f; }
  void setMaterial(OdDbStub* m) override { materialId = m; }
  void setSecondaryTrueColor(const OdCmEntityColor& c) override { secondary = c; }
  void setLockFlags(OdUInt32 l) override { locks = l; }
  OdUInt32 lockFlags() const override { return locks; }
  OdCmEntityColor secondaryTrueColor() const override { return secondary; }
  OdDbStub* visualStyleHeld = nullptr;
  void setVisualStyleId(OdDbStub* v) override { visualStyleHeld = v; }
  OdDbStub* visualStyleId() const override { return visualStyleHeld; }
  // Holds the bare pointer without owning the mapper, so whoever sets it must keep it alive while
  // primitives are drawn.
  void setMapper(const OdGiMapper* m) override { mapperSet = m; }
  const OdGiMapper* mapper() const override { return mapperSet; }
  OdUInt16 color() const override { return 0; }
  OdCmEntityColor trueColor() const override { return colour; }
  OdDbStub* layer() const override { return layerId; }
  OdDbStub* lineType() const override { return type; }
  OdGiFillType fillType() const override { return fill; }
  int lineWeight() const override { return weight; }
  double lineTypeScale() const override { return 1.0; }
  double thickness() const override { return 0.0; }
  OdDbStub* plotStyleName() const override { return nullptr; }
  OdGiTransparency transparency() const override { return transp; }
  OdUInt32 drawFlags() const override { return flags; }
  OdDbStub* material() const override { return materialId; }
};

// What the traits said when a primitive was drawn.
struct Snapshot
{
  OdCmEntityColor color;
  OdDbStub* layer = nullptr;
  OdDbStub* type = nullptr;
  int weight = 0;
  OdUInt8 alpha = 255;
  OdDbStub* material = nullptr;
  // Good for telling whether a mapper was set and which; the transform is copied beside it because
  // nothing here keeps the mapper alive.
  const OdGiMapper* mapper = nullptr;
  OdGeMatrix3d mapperTransform;  // that mapper's transform, when there was one
};

// Each override lets the base class record the primitive first and then calls note(), so
// snapshots, withNormals and styles line up with `drawn` index by index.
class SnapshotGeometry : public dgntest::RecordingGeometry
{
public:
  // Must be set before the first primitive, since note() reads through it unchecked; the
  // constructor of TerrainDraw does that.
  const FullTraits* traits = nullptr;
  std::vector<Snapshot> snapshots;
  std::vector<bool> withNormals;  // per primitive: a shell given vertex normals
  std::vector<OdGiTextStyle> styles;  // per primitive: the text style of a text
  // Grows only when a text is drawn: primitives before that text get empty entries, and those
  // after the last text have none.
  std::vector<std::vector<OdUInt32>> codes;  // per primitive: the character codes of a text

  // Fills the per-primitive vectors up to the size of `drawn`. It is a loop because it follows
  // what the base class recorded: no new entry adds nothing, and several new entries all get the
  // traits, normals flag and style of this call.
  void note(bool normals = false, const OdGiTextStyle* style = nullptr)
  {
    while (snapshots.size() < drawn.size())
    {
      // The values follow the order of the fields in Snapshot, so a field added or moved there has
      // to be added or moved here too.
      snapshots.push_back(Snapshot{traits->colour, traits->layerId, traits->type, traits->weight, traits->transp.alpha(),
                                   traits->materialId, traits->mapperSet,
                                   traits->mapperSet ? traits->mapperSet->transform() : OdGeMatrix3d()});
      withNormals.push_back(normals);
      styles.push_back(style ? *style : OdGiTextStyle());
    }
  }
  void polyline(OdInt32 n, const OdGePoint3d* v, const OdGeVector3d* normal, const OdGeVector3d* e,
                OdGiSelectionMarker marker) override
  {
    // The base call has to come first: note() finds new primitives by comparing sizes with
    // `drawn`, and would see none before it.
    RecordingGeometry::polyline(n, v, normal, e, marker);
    note();
  }
  void polygon(OdInt32 n, const OdGePoint3d* v) override
  {
    RecordingGeometry::polygon(n, v);
    note();
  }
  void nurbs(const OdGeNurbCurve3d& curve) override
  {
    RecordingGeometry::nurbs(curve);
    note();
  }
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 size, const OdInt32* faces, const OdGiEdgeData* e,
             const OdGiFaceData* f, const OdGiVertexData* vd) override
  {
    RecordingGeometry::shell(n, v, size, faces, e, f, vd);
    note(vd && vd->normals());
  }
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* chars, OdInt32 count, bool raw, const OdGiTextStyle* style) override
  {
    RecordingGeometry::text(position, normal, direction, chars, count, raw, style);
    // Replaces the recorded normal, so for a text `normal` holds the direction it reads in and the
    // real normal is not available.
    drawn.back().normal = direction;  // the reading direction, for the tests
    // Brings the list level with `drawn`, which makes back() the entry of this text even when
    // lines or polygons came before it.
    codes.resize(drawn.size());
    // Goes by `count` and not by a terminator; null characters leave the entry empty.
    for (OdInt32 i = 0; chars && i < count; ++i)
      codes.back().push_back(static_cast<OdUInt32>(chars[i]));
    note(false, style);
  }
};

// A screen context of the test's database.
struct Screen : OdGiContextForDgDatabase
{
};

// Ties the recording geometry to one set of traits. Without a database context() is null, and the
// tests use both forms, because texts are measured in their font only under a database context.
class TerrainDraw : public dgntest::RecordingDraw
{
public:
  explicit TerrainDraw(OdDgDatabase* db = nullptr, OdGiRegenType regen = kOdGiStandardDisplay)
    : RecordingDraw(regen)
  {
    // Both pointers lead back into this object, so it must stay where it was built; a copy would
    // still read the traits of the first one.
    m_geo.owner = this;
    m_geo.traits = &traits;
    if (db)
    {
      // Attaching takes over the reference the new object is born with, so the smart pointer is
      // its only owner.
      ctx = OdSmartPtr<Screen>(new OdRxObjectImpl<Screen>(), kOdRxAttach);
      ctx->setDatabase(db, false);
    }
  }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiWorldGeometry& geometry() const override { return m_geo; }
  OdGiGeometry& rawGeometry() const override { return m_geo; }
  OdGiContext* context() const override { return ctx.get(); }
  const std::vector<dgntest::DrawnPrimitive>& all() const { return m_geo.drawn; }
  const SnapshotGeometry& geo() const { return m_geo; }
  std::size_t countOf(const char* kind) const
  {
    std::size_t n = 0;
    for (const auto& p : m_geo.drawn)
      n += p.kind == kind;
    return n;
  }
  // Mutable because the const accessors hand out writable references; public so that a test can
  // preset a trait and look at it after the draw.
  mutable FullTraits traits;
  OdSmartPtr<Screen> ctx;

private:
  mutable SnapshotGeometry m_geo;
};

// A database whose model holds a control element and a terrain naming it.
struct World
{
  // Declared first and so destroyed last: the model and element pointers below let go before the
  // database does.
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  OdDgTerrainControlElementPtr control;
  OdDgTerrainPtr terrain;

  // `prepare` gives the control element what it carries before it joins
  // the model (the X-attributes of a file, say).
  World(OdDgHostAppServices* services, const std::vector<OdGePoint3d>& points,
        const std::vector<OdDgTerrainTriangle>& triangles,
        const std::function<void(OdDgTerrainControlElement&)>& prepare = nullptr)
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    model->setOpenMode(kDgForWrite);
    control = OdDgTerrainControlElement::createObject();
    control->setOpenMode(kDgForWrite);
    OdGePoint3dArray v;
    for (const OdGePoint3d& p : points)
      v.push_back(p);
    // With no points setVertices is not called at all, and the control element stays as it was
    // created.
    if (!v.isEmpty())
      control->setVertices(v);
    for (const OdDgTerrainTriangle& t : triangles)
      control->addTriangle(t);
    // Runs after the vertices and triangles are in, so it can build on them or replace them.
    if (prepare)
      prepare(*control);
    model->addElement(control.get());
    terrain = OdDgTerrain::createObject();
    terrain->setOpenMode(kDgForWrite);
    model->addElement(terrain.get());
    // The terrain refers to its control element by id and not by pointer, so the link is made
    // last, when both are in the model.
    terrain->setTerrainControlElementId(control->elementId());
  }
  template <class Kind>
  Kind& option() const
  {
    // The smart pointer from getOptions ends with this statement; the returned reference relies on
    // the terrain holding the option and is good only while this World lives.
    Kind* k = dynamic_cast<Kind*>(terrain->getOptions(Kind::kCode).get());
    EXPECT_NE(nullptr, k);
    return *k;
  }
  void onlyOn(std::initializer_list<OdUInt32> codes) const
  {
    // Switches codes 1 to 14 off before the listed ones go on, so what is drawn afterwards comes
    // from those alone. An empty list leaves them all off.
    for (OdUInt32 code = 1; code <= 14; ++code)
      terrain->getOptions(code)->setDisplayOn(false);
    for (OdUInt32 code : codes)
      terrain->getOptions(code)->setDisplayOn(true);
  }
  void addFeature(OdInt32 type, const std::vector<OdUInt32>& indexes) const
  {
    OdDgTerrainFeature f;
    f.setType(type);
    OdDgTerrainIndexArray a;
    // The indexes count from 0 into the points given to the constructor, and their order is kept.
    for (OdUInt32 i : indexes)
      a.push_back(i);
    f.setVertexIndices(a);
    control->addFeature(f);
  }
};

// A 2 x 2 square split into two triangles, rising in y: z = y.
inline std::vector<OdGePoint3d> slopeSquare()
{
  // The sides are 10 long and the corners run counterclockwise seen from above. With z equal to y
  // the slope is 45 degrees.
  return {{0, 0, 0}, {10, 0, 0}, {10, 10, 10}, {0, 10, 10}};
}
// The same square with one highest corner (2) and one lowest (0).
inline std::vector<OdGePoint3d> tent()
{
  // The four heights 0, 1, 10 and 5 all differ, so no two corners tie for highest or lowest.
  return {{0, 0, 0}, {10, 0, 1}, {10, 10, 10}, {0, 10, 5}};
}
// Both triangles share the diagonal from corner 0 to corner 2, and the indexes fit either square
// above. The flag hides the second triangle while the first stays visible.
inline std::vector<OdDgTerrainTriangle> squareTriangles(bool secondVisible = true)
{
  return {OdDgTerrainTriangle{0, 1, 2, true}, OdDgTerrainTriangle{0, 2, 3, secondVisible}};
}
} // namespace terraindraw
