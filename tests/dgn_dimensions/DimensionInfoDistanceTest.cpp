// The info linkage's further distance of a dimension: kept in storage
// units, answered in working units only while the linkage's flag C5 is on
// and the value is held. Every case is a fixture made here.
#include <gtest/gtest.h>

#include "DimensionDrawSetUp.h"

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"

namespace
{
class DimensionInfoDistance : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimension> dim = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
};
} // namespace

TEST_F(DimensionInfoDistance, ADistanceOfNothingMakesNoLinkage)
{
  EXPECT_DOUBLE_EQ(dim->getInfoDistance(), 0.0);
  // Outside a model a working unit is 1e10 storage units: 1e-21 stays
  // below the threshold of 1e-10 storage units.
  dim->setInfoDistance(1e-21);
  EXPECT_TRUE(dim->kindRecordOfTool().getInfoLinkage(false).isNull());
  EXPECT_FALSE(dim->kindRecordOfTool().isProxyCellValid());
}

TEST_F(DimensionInfoDistance, TheDistanceCountsOnlyWithFlagC5)
{
  dim->setInfoDistance(2.5);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = dim->kindRecordOfTool().getInfoLinkage(false);
  ASSERT_FALSE(info.isNull());
  EXPECT_TRUE(info->hasValue16());
  EXPECT_DOUBLE_EQ(info->getValue16(), 2.5e10);
  // Without flag C5 the distance reads as none.
  EXPECT_DOUBLE_EQ(dim->getInfoDistance(), 0.0);

  dim->kindRecordOfTool().setInfoFlag(19, 5, true);
  EXPECT_DOUBLE_EQ(dim->getInfoDistance(), 2.5);
  dim->setInfoDistance(-4.0);
  EXPECT_DOUBLE_EQ(dim->getInfoDistance(), -4.0);

  // Nothing in an existing linkage: stored, and no longer held.
  dim->setInfoDistance(0.0);
  info = dim->kindRecordOfTool().getInfoLinkage(false);
  ASSERT_FALSE(info.isNull());
  EXPECT_FALSE(info->hasValue16());
  EXPECT_DOUBLE_EQ(dim->getInfoDistance(), 0.0);
  // The switch stays the linkage's own.
  EXPECT_TRUE(dim->kindRecordOfTool().getInfoFlag(19, 5));
}
