// Materials, gradient fills, transparency and database defaults of graphic
// elements.
#include "../dgn_testkit/LevelDatabaseFixture.h"

#include "geometry/DgBSplineCurveElements.h"
#include "elements/DgGradientFill.h"
#include "OdGeLineSeg3d.h"
#include "OdGeNurbCurve3d.h"
#include "geometry/DgComplexElements.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

using namespace levelfixture;

namespace
{
class GraphicOperations : public DatabaseTest
{
protected:
  // A material table that refers by handle (or by name) and one material.
  OdDgElementId addMaterial(const char* name, bool byName)
  {
    if (materialTable.isNull())
      materialTable = db->getMaterialTable(kDgOpenForWrite);
    EXPECT_FALSE(materialTable.isNull());
    materialTable->setReferByName(byName);
    OdSmartPtr<OdDgMaterialTableRecord> m =
        OdDgMaterialTableRecord::cast(OdDgMaterialTableRecord::desc()->create().get());
    m->setName(OdString(name));
    const OdDgElementId id = db->addElement(m.get(), 0, materialTable->elementId());
    materialTable->appendChildId(id);
    return id;
  }
  OdSmartPtr<OdDgMaterialTable> materialTable;
};
} // namespace

TEST_F(GraphicOperations, MaterialsOnlyForKindsThatTakeThem)
{
  const OdDgElementId steel = addMaterial("Steel", false);
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();

  EXPECT_TRUE(shape->setMaterial(steel));
  EXPECT_EQ(shape->getMaterial(), steel);
  // Lines take no material: false, and nothing is checked or changed.
  line->setOpenMode(kDgForRead);
  EXPECT_FALSE(line->setMaterial(steel));
  EXPECT_FALSE(line->setMaterial(OdString("Steel"), false));
  EXPECT_TRUE(line->getMaterial().isNull());

  // By name, in a table that refers by name.
  const OdDgElementId brick = addMaterial("Brick", true);
  EXPECT_TRUE(shape->setMaterial(OdString("Brick"), false));
  EXPECT_EQ(shape->getMaterialName(), OdString("Brick"));
  EXPECT_EQ(shape->getMaterial(), brick);
  // A name no material has clears the material.
  EXPECT_TRUE(shape->setMaterial(OdString("Glass"), false));
  EXPECT_TRUE(shape->getMaterial().isNull());

  // Outside a database there is nothing to find.
  OdSmartPtr<OdDgShape3d> loose = make<OdDgShape3d>();
  EXPECT_TRUE(loose->getMaterial().isNull());
}

TEST_F(GraphicOperations, AHandleThatLeadsToNoMaterialIsNoMaterial)
{
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  ASSERT_EQ(shape->setInternalMaterial(2, line->elementId().getHandle()), eOk);
  EXPECT_TRUE(shape->getMaterial().isNull());
  ASSERT_EQ(shape->setInternalMaterial(2, 0x7FFFFF), eOk);
  EXPECT_TRUE(shape->getMaterial().isNull());
  // A name kept beside such a handle still finds its material; a handle
  // that leads to a material wins over the name.
  const OdDgElementId steel = addMaterial("Steel", false);
  const OdDgElementId brick = addMaterial("Brick", false);
  ASSERT_EQ(shape->setMaterialName(OdString("Brick")), eOk);
  ASSERT_EQ(shape->setInternalMaterial(2, line->elementId().getHandle()), eOk);
  EXPECT_EQ(shape->getMaterial(), brick);
  ASSERT_EQ(shape->setInternalMaterial(2, steel.getHandle()), eOk);
  EXPECT_EQ(shape->getMaterial(), steel);
}

TEST_F(GraphicOperations, GradientFillWithAndWithoutEnable)
{
  OdDgGradientFill gradient;
  gradient.setAngle(0.5);
  OdSmartPtr<OdDgShape3d> shape = add<OdDgShape3d>();
  EXPECT_TRUE(shape->setGradientFill(gradient, true));
  EXPECT_EQ(shape->getFillType(), 2u);
  EXPECT_DOUBLE_EQ(shape->getGradientFill().getAngle(), 0.5);
  EXPECT_TRUE(shape->setGradientFill(gradient, false));
  EXPECT_EQ(shape->getFillType(), 0u);

  OdSmartPtr<OdDgLine3d> line = add<OdDgLine3d>();
  EXPECT_FALSE(line->setGradientFill(gradient, true));
  EXPECT_EQ(line->getFillType(), 0u);
  EXPECT_DOUBLE_EQ(line->getGradientFill().getAngle(), OdDgGradientFill().getAngle());
}

TEST_F(GraphicOperations, TransparencyReachesTheChildrenWhenAsked)
{
  // A complex element with a component (cells keep their own symbology and
  // hand the defaults only to loose members: tests/dgn_cells).
  OdSmartPtr<OdDgComplexString> cell = add<OdDgComplexString>();
  OdDgElementPtr child = cell->addNewChild(OdDgLine3d::desc());
  ASSERT_FALSE(child.isNull());
  EXPECT_EQ(cell->setTransparency(0x02000080u, false), eOk);
  EXPECT_EQ(cell->getTransparency(), 0x02000080u);
  EXPECT_EQ(child->getTransparency(), 0x020000FFu);
  EXPECT_EQ(cell->setTransparency(0x02000040u, true), eOk);
  EXPECT_EQ(child->getTransparency(), 0x02000040u);
}

TEST_F(GraphicOperations, DatabaseDefaultsAreTheActiveSymbologyOfANewElement)
{
  OdDgLevelTableRecordPtr level = addLevel("Active");
  db->setActiveLevelEntryId(level->getEntryId());
  db->setActiveColor(5);
  db->setActiveLineStyleEntryId(2);
  db->setActiveLineWeight(4);

  // A new complex element with a component (cells keep their own symbology
  // and hand the defaults only to loose members: tests/dgn_cells).
  OdSmartPtr<OdDgComplexString> chain = make<OdDgComplexString>();
  OdSmartPtr<OdDgLine3d> child = OdDgLine3d::createObject();
  chain->appendChild(child.get());
  chain->setDatabaseDefaults(db.get(), false);
  EXPECT_EQ(chain->database(), db.get());
  EXPECT_EQ(chain->getLevelEntryId(), level->getEntryId());
  EXPECT_EQ(chain->getLevelId(), level->elementId());
  EXPECT_EQ(chain->getColorIndex(), 5u);
  EXPECT_EQ(chain->getLineStyleEntryId(), 2);
  EXPECT_EQ(chain->getLineWeight(), 4);
  EXPECT_NE(child->getColorIndex(), 5u);

  // Without a database given the element's own decides; another one is
  // refused, and one outside any database needs one given.
  db->setActiveColor(6);
  EXPECT_EQ(errorOf([&] { chain->setDatabaseDefaults(nullptr, false); }), -1);
  EXPECT_EQ(chain->getColorIndex(), 6u);
  OdDgDatabasePtr other = services->createDatabase();
  other->initialize();
  EXPECT_EQ(errorOf([&] { chain->setDatabaseDefaults(other.get(), false); }), eWrongDatabase);
  EXPECT_EQ(chain->getColorIndex(), 6u);
  OdSmartPtr<OdDgLine3d> free = OdDgLine3d::createObject();
  EXPECT_EQ(errorOf([&] { free->setDatabaseDefaults(nullptr, false); }), eNoDatabase);

  // The defaults are a new element's: one the database holds keeps its
  // symbology and so do its components, whichever database is named.
  db->addElement(chain.get(), 0);
  ASSERT_TRUE(chain->isDBRO());
  const OdUInt32 childColor = child->getColorIndex();
  db->setActiveColor(7);
  for (OdDgDatabase* given : {db.get(), static_cast<OdDgDatabase*>(nullptr)})
    for (bool children : {false, true})
      EXPECT_EQ(errorOf([&] { chain->setDatabaseDefaults(given, children); }), eAlreadyInDb);
  EXPECT_EQ(errorOf([&] { chain->setDatabaseDefaults(other.get(), true); }), eWrongDatabase);
  EXPECT_EQ(chain->getColorIndex(), 6u);
  EXPECT_EQ(child->getColorIndex(), childColor);
  OdSmartPtr<OdDgLine3d> resident = add<OdDgLine3d>();
  EXPECT_EQ(errorOf([&] { resident->setDatabaseDefaults(db.get(), false); }), eAlreadyInDb);
  EXPECT_NE(resident->getColorIndex(), 7u);
}

TEST_F(GraphicOperations, BSplineCurvesTakeAFillOnlyWhileClosed)
{
  OdSmartPtr<OdDgBSplineCurve3d> curve = add<OdDgBSplineCurve3d>();
  ASSERT_EQ(curve->setFromNurbCurve(OdGeNurbCurve3d(OdGeLineSeg3d(OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0)))),
            eOk);
  ASSERT_FALSE(curve->getClosedFlag());
  EXPECT_FALSE(curve->setFillColor(3, true));
  EXPECT_EQ(curve->getFillColor(), 0u);
  ASSERT_EQ(curve->setClosedFlag(true), eOk);
  ASSERT_TRUE(curve->getClosedFlag());
  EXPECT_TRUE(curve->setFillColor(3, true));
  EXPECT_EQ(curve->getFillType(), 1u);
  EXPECT_EQ(curve->getFillColor(), 3u);
}

// A complex element moved to a level takes its drawing components with it.
TEST_F(GraphicOperations, ALevelGivenToAComplexElementReachesItsComponents)
{
  OdDgLevelTableRecordPtr level = addLevel("Walls");
  OdSmartPtr<OdDgComplexString> chain = add<OdDgComplexString>();
  OdDgElementPtr child = chain->addNewChild(OdDgLine3d::desc());
  ASSERT_FALSE(child.isNull());
  ASSERT_NE(child->getLevelId(), level->elementId());
  chain->setLevelId(level->elementId(), true);
  EXPECT_EQ(chain->getLevelId(), level->elementId());
  EXPECT_EQ(child->getLevelId(), level->elementId());
  EXPECT_EQ(child->getLevelEntryId(), level->getEntryId());
}
