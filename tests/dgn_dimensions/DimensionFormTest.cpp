// A new dimension has no form of its own until its 3D bit is set or
// cleared; every other element, and every dimension read from a file,
// has one from the start.
#include <gtest/gtest.h>

#include <string>

#include "../dgn_testkit/ElementFixtures.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "geometry/DgColorTableElement.h"

namespace
{
class DimensionForm : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// The 3D bit of the element's display block.
bool storedBit11(const OdDgElement& e)
{
  return e.getPropertyBit11();
}
} // namespace

TEST_F(DimensionForm, ANewDimensionTakesTheFormItsThreeDBitIsGiven)
{
  for (const bool threeD : {true, false})
  {
    SCOPED_TRACE(threeD ? "3D" : "2D");
    OdSmartPtr<OdDgDimension> dim = OdDgDimSizeArrow::createObject();
    EXPECT_TRUE(dim->isFormUndecided());
    EXPECT_FALSE(dim->is3d());
    EXPECT_FALSE(storedBit11(*dim));
    EXPECT_EQ(33, dim->getElementType());
    EXPECT_EQ(3u, dim->getElementClass());

    const OdDgByteArray before = dim->recordBytes();
    dim->set3dFlag(threeD);
    EXPECT_FALSE(dim->isFormUndecided());
    EXPECT_EQ(threeD, dim->is3d());
    EXPECT_EQ(threeD, storedBit11(*dim));
    // The bit reaches the record bytes, and only it changes there.
    const OdDgByteArray after = dim->recordBytes();
    ASSERT_EQ(before.size(), after.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
      differing += before[i] != after[i];
    EXPECT_EQ(threeD ? 1u : 0u, differing);

    // Once decided, the bit no longer changes the form.
    dim->set3dFlag(!threeD);
    EXPECT_FALSE(dim->isFormUndecided());
    EXPECT_EQ(threeD, dim->is3d());
    EXPECT_EQ(!threeD, storedBit11(*dim));
  }
}

TEST_F(DimensionForm, OtherElementsHaveTheirFormAndKeepIt)
{
  // A new 2D text answers its form; the 3D bit changes the bit alone.
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  EXPECT_FALSE(text->isFormUndecided());
  text->set3dFlag(true);
  EXPECT_TRUE(storedBit11(*text));
  EXPECT_FALSE(text->is3d());
  EXPECT_FALSE(text->isFormUndecided());

  // A copy of an undecided dimension is undecided too.
  OdSmartPtr<OdDgDimension> dim = OdDgDimSizeArrow::createObject();
  OdSmartPtr<OdDgDimension> copy = OdDgDimSizeArrow::createObject();
  copy->set3dFlag(true);
  ASSERT_FALSE(copy->isFormUndecided());
  copy->copyRecordFrom(*dim);
  EXPECT_TRUE(copy->isFormUndecided());
  EXPECT_FALSE(copy->is3d());

  // Without a display block the bit and the form stay as they are.
  OdSmartPtr<OdDgElement> table = OdDgColorTable::createObject();
  ASSERT_EQ(nullptr, table->getDisplayHeaderIfBlock());
  const OdDgByteArray before = table->recordBytes();
  table->set3dFlag(true);
  EXPECT_FALSE(table->getPropertyBit11());
  EXPECT_FALSE(table->is3d());
  EXPECT_EQ(before, table->recordBytes());
}

TEST_F(DimensionForm, DimensionsOfADrawingHaveTheirForm)
{
  const std::string path = dgel::v8Folder() + "/mspython/2dMetricGeneral.dgn";
  if (!dgel::fileExists(path))
    GTEST_SKIP() << "no " << path;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  std::size_t dimensions = 0;
  db->forEachStub([&](OdDgElementStub& stub) {
    OdDgElementPtr e = OdDgElementId(&stub).openObject();
    if (e.isNull() || e->getElementType() != 33)
      return;
    ++dimensions;
    EXPECT_FALSE(e->isFormUndecided());
    EXPECT_FALSE(e->is3d());
  });
  EXPECT_GT(dimensions, 50u);
}
