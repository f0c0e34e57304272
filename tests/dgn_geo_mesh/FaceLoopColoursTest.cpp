// Face colours of a drawn face-loop mesh: colour-table entries become the
// colours the DGN drawing context resolves them to, and a mesh drawn
// without one colours its faces only from its double colours.
#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgCmColor.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "MeshTestSupport.h"
#include "OdCmEntityColor.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgMeshElements.h"

using namespace meshtest;

namespace
{
class DgFaceLoopColours : public MeshDb
{
};

// Each shell's face colours as handed to the geometry.
class ColourGeometry : public dgntest::RecordingGeometry
{
public:
  std::vector<std::vector<OdCmEntityColor>> shells;
  void shell(OdInt32 n, const OdGePoint3d* v, OdInt32 size, const OdInt32* list, const OdGiEdgeData* e,
             const OdGiFaceData* f, const OdGiVertexData* vd) override
  {
    dgntest::RecordingGeometry::shell(n, v, size, list, e, f, vd);
    std::vector<OdCmEntityColor> colours;
    std::size_t faces = 0;
    for (OdInt32 i = 0; i < size; i += list[i] + 1)
      ++faces;
    if (f && f->trueColors())
      colours.assign(f->trueColors(), f->trueColors() + faces);
    shells.push_back(colours);
  }
};

class ColourDraw : public dgntest::RecordingDraw
{
public:
  ColourDraw() { geom.owner = this; }
  OdGiWorldGeometry& geometry() const override { return geom; }
  OdGiGeometry& rawGeometry() const override { return geom; }
  OdGiContext* context() const override { return ctx; }
  mutable ColourGeometry geom;
  OdGiContext* ctx = nullptr;
};

class ScreenContext : public OdGiContextForDgDatabase
{
};

std::vector<OdDgMesh::VertexData> face(std::initializer_list<OdInt32> points, OdInt32 colour)
{
  std::vector<OdDgMesh::VertexData> out;
  for (OdInt32 p : points)
  {
    OdDgMesh::VertexData v;
    v.pointIndex = p;
    v.colorIndex = colour;
    out.push_back(v);
  }
  return out;
}
} // namespace

TEST_F(DgFaceLoopColours, ColourTableEntriesAreResolvedByTheDrawingContext)
{
  db->initialize();
  OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
  for (int i = 0; i < 4; ++i)
    m->addPoint(OdGePoint3d(i & 1, i >> 1, 0));
  m->setUseColorIndices(true);
  m->addFace(face({0, 1, 3}, 3));
  m->addFace(face({0, 3, 2}, 200));

  OdSmartPtr<ScreenContext> screen(new OdRxObjectImpl<ScreenContext>(), kOdRxAttach);
  screen->setDatabase(db.get());
  ColourDraw draw;
  draw.ctx = screen.get();
  EXPECT_TRUE(m->worldDraw(&draw));
  ASSERT_EQ(draw.geom.shells.size(), 1u);
  const std::vector<OdCmEntityColor>& got = draw.geom.shells[0];
  ASSERT_EQ(got.size(), 2u);
  // Index colours of the database's table, as the context gives them.
  for (const OdCmEntityColor& c : got)
    EXPECT_TRUE(c.isByDgnIndex());
  EXPECT_EQ(got[0].colorIndex(), 3);
  EXPECT_EQ(got[1].colorIndex(), 200);

  // Without a DGN context the table's entries are not resolved, and
  // without double colours the faces take no colour of their own.
  ColourDraw plain;
  EXPECT_TRUE(m->worldDraw(&plain));
  ASSERT_EQ(plain.geom.shells.size(), 1u);
  EXPECT_TRUE(plain.geom.shells[0].empty());
}

TEST_F(DgFaceLoopColours, TheElementsOwnColourIsTakenAsTheContextResolvesIt)
{
  db->initialize();
  OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
  ASSERT_FALSE(levels.isNull());
  OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString("Roofs"), 0).get());
  ASSERT_FALSE(level.isNull());
  level->setElementColorIndex(5);
  ASSERT_FALSE(levels->add(level.get()).isNull());

  struct Case
  {
    const char* what;
    OdUInt32 color;
    OdUInt32 expected;   // the entity colour the context gives
  } cases[] = {
      {"an index colour", 2, (OdUInt32(OdDgCmColor::kByDgnIndex) << 24) | 2},
      // By level stays by level: a colour of no components of its own.
      {"by level", 0xFFFFFFFFu, OdUInt32(OdDgCmColor::kByLevel) << 24},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgMeshFaceLoops> m = add<OdDgMeshFaceLoops>();
    ASSERT_EQ(m->setLevelEntryId(level->getEntryId()), eOk);
    ASSERT_EQ(m->setColorIndex(c.color), eOk);
    for (int i = 0; i < 3; ++i)
      m->addPoint(OdGePoint3d(i & 1, i >> 1, 0));
    m->addFace(face({0, 1, 2}, -1));
    // Double colours switched on give every vertex the element's colour.
    m->setUseDoubleColors(true);
    ASSERT_TRUE(m->getUseDoubleColors());
    std::vector<OdDgMesh::VertexData> got;
    m->getFace(0, got);
    ASSERT_EQ(got.size(), 3u);
    OdDgCmColor expected;
    expected.setColor(c.expected);
    EXPECT_NEAR(got[0].color[0], expected.red() / 255.0, 1e-12);
    EXPECT_NEAR(got[0].color[1], expected.green() / 255.0, 1e-12);
    EXPECT_NEAR(got[0].color[2], expected.blue() / 255.0, 1e-12);
  }
}
