// Fitting a view to its model: a sheet model's paper counts as content.
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelOperations.h"
#include "module/DgModule.h"
#include "models/DgViewClasses.h"
#include "OdGeExtents3d.h"

namespace
{
class ModelViewFit : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  OdDgViewPtr view;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    model->graphicElementIds().clear();
    OdDgViewGroupPtr group = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get());
    ASSERT_FALSE(group.isNull());
    view = OdDgView::cast(group->getAt(0).openObject().get());
    ASSERT_FALSE(view.isNull());
  }
};
} // namespace

TEST_F(ModelViewFit, AnEmptySheetIsFittedToItsPaperAndADesignModelIsNot)
{
  // A design model with nothing drawn leaves the view alone.
  const std::array<double, 3> before = view->getDelta();
  EXPECT_FALSE(view->fitToModel());
  EXPECT_EQ(before, view->getDelta());

  model->setType(1);
  OdGeExtents3d paper;
  ASSERT_EQ(eOk, model->getSheetBoundaryExtents(paper));
  const double width = paper.maxPoint().x - paper.minPoint().x;
  const double height = paper.maxPoint().y - paper.minPoint().y;
  ASSERT_GT(width, 0.0);
  ASSERT_TRUE(view->fitToModel());
  // The paper with its margin, widened to the window's proportion.
  const std::array<double, 3> fitted = view->getDelta();
  EXPECT_GE(fitted[0], width);
  EXPECT_GE(fitted[1], height);
  EXPECT_LE(fitted[0], width * 1.5);
}
