#include <gtest/gtest.h>

#include "elements/DgElement.h"
#include "registry/DgElementTypeTable.h"
#include "module/DgModule.h"
#include "geometry/DgArcElements.h"
#include "cells/DgCellHeaderElements.h"
#include "geometry/DgLinearElements.h"
#include "geometry/DgMeshElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "geometry/DgDgnStoreHeader.h"
#include "tags/DgTagElements.h"
#include "printstyles/DgPrintStyleTable.h"
#include "../dgn_testkit/TestAllocator.h"
#include "../dgn_testkit/ErrorOf.h"

namespace
{
class DgTypeTable : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdDgElementTypeTable* table() { return OdDgElementTypeTable::getInstance(); }
  OdRxClass* find(int type, OdUInt32 subtype, bool threeD)
  {
    return table()->lookup(type, odDgElementColumn(type, subtype, threeD));
  }
};
} // namespace

TEST_F(DgTypeTable, KeysOfLoadedElementsChooseTheirSlots)
{
  struct Case
  {
    int type;
    OdUInt32 subtype;
    bool threeD;
    OdRxClass* (*cls)();
  } cases[] = {
      {2, 13, false, &OdDgCellHeader2d::desc},       // cells choose by dimension only
      {2, 13, true, &OdDgCellHeader3d::desc},
      {39, 235, false, &OdDgTagDefinitionSet::desc}, // type 39: only 28 keeps its subtype
      {39, 28, false, &OdDgDgnStoreHeader::desc},
      {105, 257, true, &OdDgMeshFaceLoops::desc},    // the low byte of a wide kind
      {33, 53, true, &OdDgDimNote::desc},
      {33, 10, false, &OdDgDimAngleLines10::desc},  // kind code 10 has a class of its own
      {95, 250, false, &OdDgDictionary::desc},
      {66, 236, false, &OdDgPrintStyleTableRecord::desc},
      {3, 0, true, &OdDgLine3d::desc},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find(c.type, c.subtype, c.threeD), c.cls()) << c.type << "/" << c.subtype;
  // Empty slots and types without a row give no class: the loader makes a
  // proxy of them.
  EXPECT_EQ(find(33, 20, false), nullptr);
  EXPECT_EQ(find(106, 1, true), nullptr);
  EXPECT_EQ(find(107, 2, true), nullptr);
  EXPECT_EQ(find(200, 0, false), nullptr);
}

TEST_F(DgTypeTable, PairsOutsideTheRowsGoToTheOverflowMap)
{
  OdRxClass* cls = OdDgLine2d::desc();
  table()->registerClass(33, 60, cls);
  EXPECT_EQ(find(33, 60, false), cls);
  table()->registerClass(95, 251, cls);                 // a row of 251 slots ends at 250
  EXPECT_EQ(table()->lookup(95, 251), cls);
  table()->registerClass(200, 3, cls);
  EXPECT_EQ(table()->lookup(200, 3), cls);
  EXPECT_EQ(table()->lookup(200, 4), nullptr);
  table()->registerClass(0xFFFF, 0xFF, cls);             // classes without a type: ignored
  EXPECT_EQ(table()->lookup(0xFFFF, 0xFF), nullptr);
  for (auto key : {std::make_pair(33, 60), std::make_pair(95, 251), std::make_pair(200, 3)})
  {
    table()->unregisterClass(static_cast<OdUInt16>(key.first), static_cast<OdUInt8>(key.second));
    EXPECT_EQ(table()->lookup(key.first, static_cast<OdUInt32>(key.second)), nullptr);
  }
  table()->unregisterClass(201, 1);                      // never registered: no error
  // A later registration replaces the earlier one.
  table()->registerClass(3, 0, OdDgArc2d::desc());
  EXPECT_EQ(find(3, 0, false), OdDgArc2d::desc());
  table()->registerClass(3, 0, OdDgLine2d::desc());
  EXPECT_EQ(find(3, 0, false), OdDgLine2d::desc());
}

TEST_F(DgTypeTable, RowsThatCannotBeMadeLeaveTheTableAsItWas)
{
  // A table of its own: the module's stays untouched.
  OdDgElementTypeTable own;
  own.registerClass(3, 0, OdDgLine2d::desc());
  own.registerClass(200, 3, OdDgArc2d::desc());
  // The rows array alone is far above this; the error itself is not.
  testalloc::refuseFrom = 1024;
  const OdResult code = dgntest::errorOf([&] { own.initialize(); });
  testalloc::refuseFrom = 0;
  EXPECT_EQ(code, eOutOfMemory);
  EXPECT_EQ(own.lookup(3, 0), OdDgLine2d::desc());
  EXPECT_EQ(own.lookup(200, 3), OdDgArc2d::desc());
  EXPECT_EQ(own.lookup(95, 250), nullptr);
  // Made again, every entry is empty and the rows keep their sizes.
  own.initialize();
  EXPECT_EQ(own.lookup(3, 0), nullptr);
  EXPECT_EQ(own.lookup(200, 3), nullptr);
  own.registerClass(95, 250, OdDgLine2d::desc());
  EXPECT_EQ(own.lookup(95, 250), OdDgLine2d::desc());
}
