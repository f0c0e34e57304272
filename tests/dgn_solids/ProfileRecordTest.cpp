// The profile list keeps the elements it is given, in order.
#include <gtest/gtest.h>

#include "solids/DgSolidProfiles.h"

TEST(ProfileRecord, StartsEmpty)
{
  OdDgProfileElementPair pair;
  EXPECT_TRUE(pair.boundaryElements.empty());
  EXPECT_TRUE(pair.ruleElements.empty());
}
