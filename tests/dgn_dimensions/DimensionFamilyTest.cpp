// The family's list of kinds against what the running module registers:
// the type table's entries of type 33 are exactly the listed kinds, and
// each kind's object carries its code and the tool of its code.
#include <gtest/gtest.h>

#include <set>

#include "dimensions/DgDimensionFamily.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"

TEST(DgDimensionFamily, ListedKindsAreTheTypeTablesDimensionEntries)
{
  OdDgModuleScope module;
  OdDgElementTypeTable* table = OdDgElementTypeTable::getInstance();
  ASSERT_NE(table, nullptr);

  std::set<OdUInt32> codes;
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
  {
    SCOPED_TRACE(row.code);
    EXPECT_TRUE(codes.insert(row.code).second) << "code listed twice";
    ASSERT_NE(row.desc(), nullptr);
    EXPECT_EQ(table->lookup(kOdDgDimensionElementType, row.code), row.desc());

    OdRxObjectPtr made = row.desc()->create();
    OdSmartPtr<OdDgDimension> dimension = OdDgDimension::cast(made.get());
    ASSERT_FALSE(dimension.isNull());
    EXPECT_EQ(dimension->getElementType(), kOdDgDimensionElementType);
    EXPECT_EQ(static_cast<OdUInt32>(dimension->getKindTypeCode()), row.code);
    EXPECT_EQ(dimension->getDimensionType(), row.code);
    const OdDgDimTool* tool = dynamic_cast<const OdDgDimTool*>(dimension.get());
    ASSERT_NE(tool, nullptr);
    for (int pair = OdDgDimTool::kBit15; pair <= OdDgDimTool::kRadialCode; ++pair)
      EXPECT_EQ(tool->offers(static_cast<OdDgDimTool::Pair>(pair)),
                ((OdDgDimTool::pairsOfKind(row.code) >> pair) & 1u) != 0)
          << "pair " << pair;
  }

  // Every code the header names, and no class of type 33 beside them: code
  // 0 is valid in a record but has none.
  const std::set<OdUInt32> named = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 50, 51, 52, 53};
  EXPECT_EQ(codes, named);
  for (OdUInt32 column = 0; column < 256; ++column)
    if (!codes.count(column))
      EXPECT_EQ(table->lookup(kOdDgDimensionElementType, column), nullptr) << "column " << column;
  OdDgDimTemplate tmpl;
  EXPECT_EQ(tmpl.setDimensionType(0), eOk);
  EXPECT_EQ(tmpl.setDimensionType(10), eOk);
}
