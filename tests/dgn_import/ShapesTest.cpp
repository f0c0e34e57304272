// DGN shapes into the drawing: by import mode, fill and cell content a
// closed polyline (with a SOLID hatch for a solid fill), a 3D face, a line
// or a region.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "OdDbDatabase.h"
#include "OdDbSymbolTable.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "geometry/DgLinearElements.h"
#include "module/DgModule.h"
#include "shapes/DgnShapeImporters.h"
#include "symbology/DgnElementSymbology.h"
#include "viewflags/OdDgnImportViewFlags.h"

using namespace TD_DGN_IMPORT;

namespace
{
// Tries to build a region from a small outline with corners (0,0), (1,0) and (1,1).
// ByModeFillAndCellContent asks this first and leaves out its region cases when the answer is
// false, so a platform that can't make regions doesn't fail them.
bool platformMakesRegions()
{
  OdGePoint3dArray square;
  square.append(OdGePoint3d(0, 0, 0));
  square.append(OdGePoint3d(1, 0, 0));
  square.append(OdGePoint3d(1, 1, 0));
  OdDbPolylinePtr pl = createPlanarPolyline(square, 0.0);
  OdRxObjectPtrArray curves, regions;
  curves.append(OdRxObjectPtr(pl.get()));
  // Both checks are needed: the call must succeed and must also have put at least one region in
  // the output array.
  return OdDbRegion::createFromCurves(curves, regions) == eOk && !regions.isEmpty();
}

// One row of the case table. The rows are brace-initialised by position, so a field inserted in
// the middle shifts every value after it in all of them.
struct ShapeCase
{
  const char* name;
  std::vector<OdGePoint2d> vertices;
  // Zero and above is written to the 2D shape slot of the import modes. With -1, run() pushes no
  // context, and cellContent is then ignored as well.
  int mode;           // -1: no import running
  // 0 is continuous. For 1 to 7, run() first adds the linetype of that code to the database.
  OdInt32 lineStyle;
  bool solidFill;
  bool cellContent;
  // An empty list means the shape must leave nothing in the block. Order counts: a solid fill
  // lists the hatch before its polyline.
  std::vector<const OdRxClass*> kinds;  // what the block holds, in order
};

// Members are constructed in declaration order and destroyed in reverse, so the module is up
// before the database is created and outlives it. Each test gets a fresh fixture, and with it an
// empty database and a block counter back at 0.
class Shapes : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDbDatabasePtr db = OdDbDatabase::createObject();

  // Builds a 2D shape from the case, converts it into a new block of its own and returns what the
  // block then holds, in block order. Using one block per call keeps the entities of earlier cases
  // out of the result.
  std::vector<OdDbEntityPtr> run(const ShapeCase& c)
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    // The counter goes up before use, giving B1, B2 and so on; the names must differ because all
    // cases of a test share one database.
    block->setName(OdString(L"B") + OdString(std::to_string(++m_blocks).c_str()));
    OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    // The block joins the database before the conversion, so the entities put into it have object
    // ids that can be opened below.
    table->add(block.get());
    OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : c.vertices)
      shape->addVertex(p);
    shape->setLineStyleEntryId(c.lineStyle);
    if (c.lineStyle >= 1 && c.lineStyle <= 7)
      addLineCodeLinetype(c.lineStyle);
    // OutlineKeepsThePointsAndTheThickness expects this same 2.5 on the polyline.
    shape->setThickness(2.5, false);
    if (c.solidFill)
      shape->setFillColor(4, true);
    // The context has to be in place, with its mode set, before the importer runs. The cell flag
    // is written for every case that has a context, so a true from one case can't carry over to
    // the next.
    if (c.mode >= 0)
    {
      pushImportContext(nullptr, false);
      DgnImportContext* ctx = currentImportContext();
      ctx->importModes[k2dShapeImportMode] = OdUInt8(c.mode);
      ctx->importModesRead = true;
      setImportingCellElements(c.cellContent);
    }
    shape2dImporter()->convertElement(shape.get(), block.get());
    // Same condition as the push above, so pushes and pops stay paired and a later case with mode
    // -1 really runs without a context.
    if (c.mode >= 0)
      popImportContext();
    std::vector<OdDbEntityPtr> out;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      out.push_back(OdDbEntity::cast(it->objectId().openObject().get()));
    return out;
  }

private:
  // The linetype of a line code, as the run's line-style step makes it
  // before any element is imported.
  void addLineCodeLinetype(OdInt32 code)
  {
    // Code 3, for example, gives the name DGN3.
    const OdString name = OdString().format(L"DGN%d", int(code));
    OdDbLinetypeTablePtr linetypes = db->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    // Cases sharing a database may use the same code, so the record is added only once.
    if (!linetypes->getAt(name).isNull())
      return;
    OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
    linetype->setName(name);
    linetypes->add(linetype);
  }
  int m_blocks = 0;
};

TEST_F(Shapes, ByModeFillAndCellContent)
{
  // The square and the triangle repeat their first point at the end and the pentagon does not, so
  // both ways of storing a closed outline are covered.
  const std::vector<OdGePoint2d> square = {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}};
  const std::vector<OdGePoint2d> triangle = {{0, 0}, {4, 0}, {2, 3}, {0, 0}};
  const std::vector<OdGePoint2d> pentagon = {{0, 0}, {4, 0}, {5, 2}, {2, 4}, {-1, 2}};
  // All five points lie on the segment from (0,0) to (4,0). There is no area for a face, and mode
  // 1 is expected to give a line.
  const std::vector<OdGePoint2d> flat = {{0, 0}, {4, 0}, {4, 0}, {0, 0}, {0, 0}};
  const OdRxClass* region = platformMakesRegions() ? OdDbRegion::desc() : nullptr;
  std::vector<ShapeCase> cases = {
      {"square, no import (mode 0)", square, -1, 0, false, false, {OdDbPolyline::desc()}},
      {"triangle, mode 0", triangle, 0, 0, false, false, {OdDbPolyline::desc()}},
      {"square, mode 1, continuous", square, 1, 0, false, false, {OdDbFace::desc()}},
      {"triangle, mode 1", triangle, 1, 0, false, false, {OdDbFace::desc()}},
      {"degenerate, mode 1", flat, 1, 0, false, false, {OdDbLine::desc()}},
      {"square, mode 1, solid fill", square, 1, 0, true, false, {OdDbHatch::desc(), OdDbPolyline::desc()}},
      {"square, mode 2 in a cell", square, 2, 0, false, true, {OdDbPolyline::desc()}},
      {"two vertices", {{0, 0}, {1, 1}}, 0, 0, false, false, {}},
  };
  if (region)
  {
    // The same square in mode 1 gives a face when continuous; only the line style differs here,
    // and it turns the result into a region.
    cases.push_back({"square, mode 1, dashed", square, 1, 3, false, false, {region}});
    // A face has four corners at most, so five distinct ones call for a region.
    cases.push_back({"pentagon, mode 1", pentagon, 1, 0, false, false, {region}});
  }
  for (const ShapeCase& c : cases)
  {
    const std::vector<OdDbEntityPtr> got = run(c);
    // A fatal check, because the loop below indexes kinds by the position in got and the two sizes
    // must agree first.
    ASSERT_EQ(c.kinds.size(), got.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i]->isKindOf(c.kinds[i])) << c.name << " entity " << i;
  }
}

TEST_F(Shapes, OutlineKeepsThePointsAndTheThickness)
{
  // The fourth point repeats the first. The polyline must drop it and be flagged closed instead,
  // hence 3 vertices below. The list of kinds stays empty because this test doesn't read it.
  const ShapeCase c{"triangle", {{0, 0}, {4, 0}, {2, 3}, {0, 0}}, 0, 0, false, false, {}};
  const std::vector<OdDbEntityPtr> got = run(c);
  ASSERT_EQ(1u, got.size());
  OdDbPolylinePtr pl = OdDbPolyline::cast(got[0].get());
  ASSERT_FALSE(pl.isNull());
  EXPECT_TRUE(pl->isClosed());
  ASSERT_EQ(3u, pl->numVerts());
  EXPECT_DOUBLE_EQ(2.5, pl->thickness());
  for (unsigned i = 0; i < 3; ++i)
  {
    OdGePoint2d p;
    pl->getPointAt(i, p);
    EXPECT_TRUE(p.isEqualTo(c.vertices[i])) << i;
  }
}

// The hatch comes first in the block, yet it refers to the outline behind it: its loop 0 must name
// the object id of got[1] and nothing else.
TEST_F(Shapes, SolidFillHatchIsBoundToTheOutline)
{
  const ShapeCase c{"filled", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 0, 0, true, false, {}};
  const std::vector<OdDbEntityPtr> got = run(c);
  ASSERT_EQ(2u, got.size());
  OdDbHatchPtr hatch = OdDbHatch::cast(got[0].get());
  ASSERT_FALSE(hatch.isNull());
  EXPECT_TRUE(hatch->isSolidFill());
  EXPECT_TRUE(hatch->associative());
  OdDbObjectIdArray ids;
  hatch->getAssocObjIdsAt(0, ids);
  ASSERT_EQ(1u, ids.size());
  EXPECT_EQ(got[1]->objectId(), ids[0]);
  // The hatch has the fill's colour, the outline the element's own.
  OdDbLinePtr probe = OdDbLine::createObject();
  // Colour 4 is the fill colour set in run(). Putting it on a scratch line through setEntityColor
  // gives the expected value without writing a converted colour into the test.
  setEntityColor(nullptr, probe.get(), 4);
  EXPECT_EQ(probe->entityColor().color(), hatch->entityColor().color());
  EXPECT_NE(hatch->entityColor().color(), got[1]->entityColor().color());
}

// A face always stores four corners, so a triangle repeats its third one: indices 2 and 3 must
// both be (2,3,0).
TEST_F(Shapes, FaceCornersOfATriangle)
{
  const ShapeCase c{"triangle", {{0, 0}, {4, 0}, {2, 3}}, 1, 0, false, false, {}};
  const std::vector<OdDbEntityPtr> got = run(c);
  ASSERT_EQ(1u, got.size());
  OdDbFacePtr face = OdDbFace::cast(got[0].get());
  ASSERT_FALSE(face.isNull());
  OdGePoint3d p2, p3;
  face->getPointAt(2, p2);
  face->getPointAt(3, p3);
  EXPECT_TRUE(p2.isEqualTo(OdGePoint3d(2, 3, 0)));
  EXPECT_TRUE(p3.isEqualTo(p2));
}

TEST_F(Shapes, TheThreeDimensionalFlagNamesTheMode)
{
  // 2D shapes whose header says 3D take the 3D mode, whatever their class;
  // with the view's fill switch off a solid fill gives the mode's own
  // entity and no hatch.
  struct Case
  {
    bool threeD;
    bool fillShown;
    const OdRxClass* kind;
  };
  // The expected kind follows threeD alone. Rows that differ only in fillShown must give the same
  // entity.
  const Case cases[] = {
      {false, true, OdDbPolyline::desc()},
      {true, true, OdDbFace::desc()},
      {false, false, OdDbPolyline::desc()},
      {true, false, OdDbFace::desc()},
  };
  for (const Case& c : cases)
  {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    // The two flags combine to a number from 0 to 3, so the four blocks are named F0 to F3 without
    // a clash.
    block->setName(OdString(L"F") + OdString(std::to_string(int(c.threeD) * 2 + int(c.fillShown)).c_str()));
    OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
    table->add(block.get());
    OdSmartPtr<OdDgShape2d> shape = OdDgShape2d::createObject();
    for (const OdGePoint2d& p : {OdGePoint2d(0, 0), OdGePoint2d(4, 0), OdGePoint2d(4, 3), OdGePoint2d(0, 3)})
      shape->addVertex(p);
    // The setter's result matters only when the bit is being turned on; the next check confirms
    // the stored value in both cases.
    ASSERT_TRUE(shape->setPropertyBit11(c.threeD ? 1 : 0) || !c.threeD);
    ASSERT_EQ(c.threeD, shape->getPropertyBit11());
    // Only the rows with the fill switched off get a solid fill. The others have none to draw, so
    // no row may produce a hatch and one entity is expected throughout.
    if (!c.fillShown)
      ASSERT_TRUE(shape->setFillColor(4, true));
    pushImportContext(nullptr, false);
    DgnImportContext* ctx = currentImportContext();
    // The two slots hold different modes, so the resulting entity shows which one was used: a
    // polyline for the 2D slot, a face for the 3D slot.
    ctx->importModes[k2dShapeImportMode] = 0;
    ctx->importModes[k3dShapeImportMode] = 1;
    ctx->importModesRead = true;
    OdDgnImportViewFlags flags = OdDgnImportViewFlags::getCurrent();
    flags.setShowFill(c.fillShown);
    // The changed flags take effect only once pushed, so this must come before the conversion.
    flags.pushCurrent();
    shape2dImporter()->convertElement(shape.get(), block.get());
    popImportContext();
    std::vector<OdDbEntityPtr> got;
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      got.push_back(OdDbEntity::cast(it->objectId().openObject().get()));
    ASSERT_EQ(1u, got.size()) << c.threeD << c.fillShown;
    EXPECT_TRUE(got[0]->isKindOf(c.kind)) << c.threeD << c.fillShown;
  }
}

TEST_F(Shapes, SolidFillOfATiltedShapeLiesInItsOutlinesPlane)
{
  // Shapes in the planes x = 2, y = -1 and a slanted one: the SOLID hatch
  // shares the outline's plane and its loop the outline's vertices.
  const std::vector<std::vector<OdGePoint3d>> outlines = {
      {{2, 0, 0}, {2, 10, 0}, {2, 10, 5}, {2, 0, 5}},
      {{0, -1, 0}, {6, -1, 0}, {6, -1, 4}},
      {{0, 0, 0}, {4, 0, 4}, {4, 3, 4}, {0, 3, 0}, {-1, 1.5, -1}},
  };
  // All outlines go into the same model space, so each pass has to tell its own entities from
  // those of earlier passes.
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
  for (const std::vector<OdGePoint3d>& outline : outlines)
  {
    OdSmartPtr<OdDgShape3d> shape = OdDgShape3d::createObject();
    for (const OdGePoint3d& p : outline)
      shape->addVertex(p);
    ASSERT_TRUE(shape->setFillColor(2, true));
    // Counts the entities already present. On the second outline this is 2, and the loop after the
    // conversion then keeps only positions 2 and 3.
    const unsigned before = [&] {
      unsigned n = 0;
      for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
        ++n;
      return n;
    }();
    shape3dImporter()->convertElement(shape.get(), space.get());
    std::vector<OdDbEntityPtr> got;
    unsigned k = 0;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (k++ >= before)
        got.push_back(OdDbEntity::cast(it->objectId().openObject().get()));
    ASSERT_EQ(2u, got.size());
    OdDbHatchPtr hatch = OdDbHatch::cast(got[0].get());
    OdDbPolylinePtr pl = OdDbPolyline::cast(got[1].get());
    ASSERT_FALSE(hatch.isNull());
    ASSERT_FALSE(pl.isNull());
    EXPECT_TRUE(hatch->normal().isEqualTo(pl->normal(), OdGeTol(1e-12)));
    // Without this check, a hatch and an outline both wrongly left in the XY plane would still
    // agree with each other.
    EXPECT_FALSE(hatch->normal().isParallelTo(OdGeVector3d::kZAxis));
    // Elevation is measured along the normal, so the two values are comparable only because the
    // normals were found equal, direction included.
    EXPECT_NEAR(pl->elevation(), hatch->elevation(), 1e-9);
    const std::vector<OdDbHatch::Loop> loops = hatch->loops();
    ASSERT_EQ(1u, loops.size());
    ASSERT_EQ(outline.size(), loops[0].vertices.size());
    for (unsigned i = 0; i < pl->numVerts(); ++i)
    {
      // Two overloads are used: the 2D point is in the polyline's own plane and is compared with
      // the hatch loop, while the 3D point is in world coordinates and is compared with the input.
      OdGePoint2d p;
      pl->getPointAt(i, p);
      EXPECT_TRUE(p.isEqualTo(loops[0].vertices[i], OdGeTol(1e-9))) << i;
      OdGePoint3d w;
      pl->getPointAt(i, w);
      EXPECT_TRUE(w.isEqualTo(outline[i], OdGeTol(1e-9))) << i;
    }
  }
}
} // namespace

namespace
{
// The shapes of the test drawings: in the default mode each becomes one
// closed polyline through its own vertices (with a SOLID hatch first when
// it is solid filled).
TEST(ShapesRealFiles, ShapesOfTheTestDrawingsBecomeTheirOutlines)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no test drawings";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int shapes = 0;
  for (const std::string& path : files)
  {
    // Only drawings whose path contains one of these three names are examined.
    if (path.find("GlassColor") == std::string::npos && path.find("leader") == std::string::npos &&
        path.find("ExchangeData") == std::string::npos)
      continue;
    OdDgDatabasePtr dgn = services->createDatabase();
    try
    {
      dgn->readFile(OdString(path.c_str()));
    }
    catch (const OdError&)
    {
      // A drawing that can't be read is passed over. The count at the end still fails the test if
      // no shape was reached in any file.
      continue;
    }
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDgModelPtr model = dgn->getActiveModelId().openObject();
    if (model.isNull())
      continue;
    for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(); !it->done(); it->step())
    {
      OdDgElementPtr e = it->item().openObject();
      OdDgShape2d* s2 = dynamic_cast<OdDgShape2d*>(e.get());
      OdDgShape3d* s3 = dynamic_cast<OdDgShape3d*>(e.get());
      if (!s2 && !s3)
        continue;
      std::vector<OdGePoint3d> vertices;
      const OdUInt32 n = s2 ? s2->getVerticesCount() : s3->getVerticesCount();
      // 2D vertices are lifted to z = 0, so both classes can be compared with the polyline's world
      // points in one way.
      for (OdUInt32 i = 0; i < n; ++i)
        vertices.push_back(s2 ? OdGePoint3d(s2->getVertexAt(i).x, s2->getVertexAt(i).y, 0) : s3->getVertexAt(i));
      // A closing point equal to the first is dropped, as the polyline doesn't store it: five
      // stored points of a rectangle become four.
      if (vertices.size() > 1 && vertices.front().isEqualTo(vertices.back()))
        vertices.pop_back();
      OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(OdString(L"S") + OdString(std::to_string(shapes).c_str()));
      OdSmartPtr<OdDbBlockTable> table = OdDbBlockTable::cast(db->getBlockTableId().openObject(OdDb::kForWrite).get());
      table->add(block.get());
      (s2 ? shape2dImporter() : shape3dImporter())->convertElement(e.get(), block.get());
      OdDbPolylinePtr outline;
      // A solid fill puts a hatch in the block as well, so the polyline is picked out by type and
      // not by position.
      for (OdDbObjectIteratorPtr b = block->newIterator(); !b->done(); b->step())
        if (OdDbPolylinePtr pl = OdDbPolyline::cast(b->objectId().openObject().get()))
          outline = pl;
      // Such short outlines are still converted, but they are neither counted nor checked.
      if (vertices.size() <= 2)
        continue;
      ++shapes;
      // Without an import 2D shapes take mode 0 and 3D ones mode 1.
      const OdDgGraphicsElement* ge = s2 ? static_cast<OdDgGraphicsElement*>(s2) : s3;
      // An outline is required of shapes whose header says 2D and of those with fill type 1. The
      // remaining 3D ones follow mode 1 and may become a face, line or region, so nothing is
      // asserted for them.
      if (!ge->getPropertyBit11() || ge->getFillType() == 1)
      {
        ASSERT_FALSE(outline.isNull()) << path;
        ASSERT_EQ(vertices.size(), outline->numVerts()) << path;
        for (unsigned i = 0; i < outline->numVerts(); ++i)
        {
          OdGePoint3d p;
          outline->getPointAt(i, p);
          EXPECT_TRUE(p.isEqualTo(vertices[i], OdGeTol(1e-6))) << path << " vertex " << i;
        }
      }
    }
  }
  // Keeps the test from passing with nothing checked when every drawing was filtered out,
  // unreadable or without shapes.
  EXPECT_GT(shapes, 0) << "the drawings hold shapes";
}
} // namespace
