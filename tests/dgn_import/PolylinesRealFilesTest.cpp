// The chain importers on the complex strings and complex shapes of a real
// drawing: every chain of the active model of "Complex Element Sample
// dataset.dgn" becomes one polyline within the chain's box or, where its
// members lie in no plane, the generic conversion's entities.
#include "CurvesFixtures.h"

#include <string>

#include "OdGeExtents3d.h"
#include "geometry/DgComplexElements.h"
#include "polylines/DgnComplexChainImport.h"
#include "storage/DgElementIterator.h"

using namespace curvestest;
using namespace TD_DGN_IMPORT;

namespace
{
const std::string kComplex = std::string(VT_TESTDATA) + "/dgn/v8/mspython/Complex Element Sample dataset.dgn";

class ChainsOfARealDrawing : public ImportFixture
{
protected:
  void SetUp() override
  {
    FILE* f = std::fopen(kComplex.c_str(), "rb");
    if (!f)
      GTEST_SKIP() << "no " << kComplex;
    std::fclose(f);
    ImportFixture::SetUp();
    file = services->createDatabase();
    file->readFile(OdString(kComplex.c_str()));
    OdDbLinetypeTablePtr linetypes = drawing->getLinetypeTableId().safeOpenObject(OdDb::kForWrite);
    for (int code = 1; code <= 7; ++code)
    {
      OdDbLinetypeTableRecordPtr linetype = OdDbLinetypeTableRecord::createObject();
      linetype->setName(OdString().format(L"DGN%d", code));
      linetypes->add(linetype);
    }
  }
  OdDgDatabasePtr file;
};

TEST_F(ChainsOfARealDrawing, EveryChainBecomesAPolylineOnItsStroke)
{
  OdDgElementPtr model = file->getActiveModelId().openObject();
  ASSERT_FALSE(model.isNull());
  int strings = 0, shapes = 0, polylines = 0;
  for (OdDgElementIteratorPtr it = static_cast<OdDgModel*>(model.get())->createGraphicElementsIterator(); !it->done();
       it->step())
  {
    OdDgElementPtr element = it->item().openObject();
    const OdDgComplexCurve* chain = OdDgComplexCurve::cast(element.get());
    if (!chain)
      continue;
    const bool shape = OdDgComplexShape::cast(chain) != nullptr;
    shape ? ++shapes : ++strings;
    SCOPED_TRACE(testing::Message() << (shape ? "shape " : "string ") << std::hex << it->item().getHandle());
    for (const OdDbEntityPtr& e : entities())
      e->upgradeOpen(), e->erase();
    (shape ? complexShapeImporter() : complexStringImporter())->convertElement(element, owner);
    ASSERT_FALSE(entities().empty());
    // A chain that became the importer's polyline has its members recorded
    // as runs of it; any other went to the generic conversion.
    OdDgnImportPathData record;
    const std::vector<OdDgElementPtr> members = chain->getMembers();
    ASSERT_FALSE(members.empty());
    if (!importer.getImportedPath(members.front()->elementId(), record) || record.wholeElement)
      continue;
    OdDbPolylinePtr pl = OdDbPolyline::cast(record.objectIds.last().openObject().get());
    ASSERT_FALSE(pl.isNull());
    ++polylines;
    ASSERT_GE(pl->numVerts(), 2u);
    if (shape)
      EXPECT_TRUE(pl->isClosed());
    // Every vertex lies within the chain's box, give or take the chain
    // tolerance.
    OdGeExtents3d box;
    ASSERT_EQ(chain->getGeomExtents(box), eOk);
    const double slack = (box.maxPoint() - box.minPoint()).length() / 500 + 1e-9;
    for (unsigned i = 0; i < pl->numVerts(); ++i)
    {
      OdGePoint3d p;
      pl->getPointAt(i, p);
      for (int axis = 0; axis < 3; ++axis)
      {
        EXPECT_GE(p[axis], box.minPoint()[axis] - slack);
        EXPECT_LE(p[axis], box.maxPoint()[axis] + slack);
      }
    }
  }
  // The drawing's active model holds 4 complex strings and 3 complex shapes.
  EXPECT_EQ(strings, 4);
  EXPECT_EQ(shapes, 3);
  EXPECT_GT(polylines, 0);
}
} // namespace
