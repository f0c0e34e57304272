// A shared cell definition filled from a model holding a terrain model
// takes the elements the terrain shows; the model keeps only what it had.
#include "TerrainDrawFixture.h"

#include <vector>

#include "../dgn_testkit/DgSharedCellBuild.h"
#include "cells/DgSharedCellElements.h"

using namespace terraindraw;

namespace
{
class TerrainShare : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
};

std::size_t liveIds(const std::vector<OdDgElementId>& ids)
{
  std::size_t n = 0;
  for (const OdDgElementId& id : ids)
    n += !id.isNull() && !id.isErased();
  return n;
}
} // namespace

TEST_F(TerrainShare, ADefinitionFilledFromItsModelTakesWhatATerrainShows)
{
  World w(services.get(), slopeSquare(), squareTriangles());
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {0, 1, 2});
  w.addFeature(OdDgTerrainFeatureType::kBreakLine, {2, 3});
  w.onlyOn({kOdDgTerrainOptionSourceBreakLine});
  OdDgObjectArray shown;
  ASSERT_EQ(eOk, w.terrain->explode(shown));
  ASSERT_EQ(2u, shown.size());
  const std::size_t before = liveIds(w.model->graphicElementIds());

  OdDgSharedCellDefinitionPtr def = dgntest::addSharedCellDefinition(*w.db, "TERRAIN");
  ASSERT_TRUE(def->addModelContents(w.model.get(), 1));
  // The two break lines, not the terrain itself.
  ASSERT_EQ(2u, liveIds(def->childIds()));
  for (const OdDgElementId& id : def->childIds())
  {
    OdDgElementPtr child = id.openObject();
    ASSERT_FALSE(child.isNull());
    EXPECT_FALSE(child->isKindOf(OdDgTerrain::desc()));
    EXPECT_EQ(def->elementId(), child->ownerId());
  }
  // The pieces exploded for the copy are gone from the model again.
  EXPECT_EQ(before, liveIds(w.model->graphicElementIds()));
  EXPECT_FALSE(w.terrain->elementId().isErased());
}
