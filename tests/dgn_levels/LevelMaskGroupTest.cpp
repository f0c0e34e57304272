#include <gtest/gtest.h>

#include "levels/DgLevelMaskGroup.h"
#include "OdError.h"

TEST(LevelMaskGroup, GroupValueAndAttachPaths)
{
  OdDgReferenceAttachmentLevelMaskGroupImpl g;
  OdDgByteArray out;
  g.writeFields(out);
  EXPECT_EQ(out, (OdDgByteArray{1, 0, 0, 0}));
  const OdUInt8 d[] = {9, 8, 7, 6};
  g.readFields(d, 4);
  g.writeFields(out);
  EXPECT_EQ(out, OdDgByteArray(d, d + 4));
  EXPECT_THROW(g.readFields(d, 3), OdError);

  // The last handle of the first path names the attachment.
  const std::vector<OdUInt64> path = {10, 20, 30};
  g.readPath(&path);
  EXPECT_EQ(g.getReferenceAttachHandle(), 30u);
  std::vector<OdUInt64> write;
  EXPECT_FALSE(g.pathToWrite(&path, write));
  g.readPath(nullptr);
  EXPECT_EQ(g.getReferenceAttachHandle(), 30u);
  const std::vector<OdUInt64> empty;
  g.readPath(&empty);
  EXPECT_EQ(g.getReferenceAttachHandle(), 0u);

  // A new handle replaces the paths by one of that handle alone; then the
  // stored path matches and stays.
  g.setReferenceAttachHandle(40);
  ASSERT_TRUE(g.pathToWrite(&path, write));
  EXPECT_EQ(write, std::vector<OdUInt64>{40});
  EXPECT_FALSE(g.pathToWrite(&write, write));
  // Handle 0 never removes a stored path, and without one writes none.
  g.setReferenceAttachHandle(0);
  EXPECT_FALSE(g.pathToWrite(&path, write));
  EXPECT_FALSE(g.pathToWrite(nullptr, write));
}
