/*
 * Checks CDGViewGroup, first on values built in memory, then on the sample drawings. A group's
 * fields go out through writeFields and come back through readFields or readRecord, while its view
 * order also travels on its own through makeViewOrderLinkage and applyViewOrderLinkage. Getters
 * called after a refused call show that the earlier state survived. The last test walks from group
 * elements to their child views and compares what is written with the stored bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "models/DgViewGroupRecord.h"
#include "models/DgViewRecord.h"
#include "OdError.h"

TEST(DgViewGroupRecord, DefaultsAndShortFields)
{
  CDGViewGroup g;
  const OdDgViewGroupBytes b = g.writeFields();
  ASSERT_EQ(CDGViewGroup::kFieldsSize, b.size());
  // Bytes 4 to 7 are the level entry id in little-endian order, so a new group starts with 64.
  const OdUInt8 head[] = {0, 0, 0, 0, 64, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(head, b.data(), sizeof head));
  EXPECT_EQ((std::vector<OdUInt8>{7, 6, 5, 4, 3, 2, 1, 0}), g.getViewOrder());

  // Colour 3 differs from the default 0xFFFFFFFF, so it shows whether a refused read left anything
  // behind. The second refused record ends exactly where the fields would begin.
  g.setColor(3);
  EXPECT_THROW(g.readFields(b.data(), b.size() - 1), OdError);
  EXPECT_THROW(g.readRecord(OdDgViewGroupBytes(CDGViewGroup::kFieldsAt)), OdError);
  EXPECT_EQ(3u, g.getColor());
  g.readFields(b.data(), b.size());
  EXPECT_EQ(0xFFFFFFFFu, g.getColor());
  EXPECT_EQ(b, g.writeFields());
}

TEST(DgViewGroupRecord, ViewOrderIsAPermutation)
{
  // An order needs exactly eight entries, with each of 0 to 7 present once. The refused cases hold
  // seven entries, nine entries, the value 8, and a 6 given twice.
  const struct
  {
    std::vector<OdUInt8> order;
    int result;
  } cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7}, 0}, {{3, 1, 2, 0, 4, 5, 7, 6}, 0}, {{0, 1, 2, 3, 4, 5, 6}, 5},
      {{0, 1, 2, 3, 4, 5, 6, 7, 0}, 5}, {{0, 1, 2, 3, 4, 5, 6, 8}, 5}, {{0, 1, 2, 3, 4, 5, 6, 6}, 5},
  };
  for (const auto& c : cases)
  {
    CDGViewGroup g;
    EXPECT_EQ(c.result, g.setViewOrder(c.order));
    const std::vector<OdUInt8> standard{7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(c.result == 0 ? c.order : standard, g.getViewOrder());
  }
}

TEST(DgViewGroupRecord, NextFreeIndexAndModelIndex)
{
  // The second argument tells whether the group has children at all. With views listed, the result
  // is the largest index plus one, not the first gap: {0, 3, 1} gives 4 although 2 is free. The
  // result is 16 bits wide, so 0xFFFF wraps to 0.
  EXPECT_EQ(0, CDGViewGroup::nextFreeViewIndex({}, false));
  EXPECT_EQ(1, CDGViewGroup::nextFreeViewIndex({}, true));   // children, none a view
  EXPECT_EQ(1, CDGViewGroup::nextFreeViewIndex({0}, true));
  EXPECT_EQ(4, CDGViewGroup::nextFreeViewIndex({0, 3, 1}, true));
  EXPECT_EQ(0, CDGViewGroup::nextFreeViewIndex({2, 0xFFFF}, true));
  const OdUInt16 eighth = CDGViewGroup::nextFreeViewIndex({0, 1, 2, 3, 4, 5, 6, 7}, true);
  EXPECT_EQ(8, eighth);
  CDGView v;
  EXPECT_EQ(5, v.setIndex(eighth));  // a group takes at most eight views

  // Pairs are view index and model index. The first pair in list order whose view index is not
  // 0xFFFF decides, so {2, 9} wins over {0, 1}.
  EXPECT_EQ(-1, CDGViewGroup::modelIndexOf({}));
  EXPECT_EQ(-1, CDGViewGroup::modelIndexOf({{0xFFFF, 4}}));
  EXPECT_EQ(9, CDGViewGroup::modelIndexOf({{0xFFFF, 4}, {2, 9}, {0, 1}}));
}

TEST(DgViewGroupRecord, ViewOrderLinkage)
{
  CDGViewGroup g;
  const std::vector<std::pair<OdUInt16, bool>> views = {{0, true}, {1, true}, {2, true}, {3, true},
                                                        {4, false}, {5, false}, {6, false}, {7, false}};
  // The views that are on are taken in the group's order, 7 down to 0, and stored as index plus
  // one, which leaves 0 for an empty slot: 3, 2, 1, 0 become 4, 3, 2, 1 from byte 12 on.
  const OdDgLinkageBytes b = g.makeViewOrderLinkage(views);
  ASSERT_EQ(24u, b.size());
  const OdUInt8 head[] = {0x0B, 0x10, 0x51, 0x57, 0x06, 0x58, 0, 0, 8, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(head, b.data(), sizeof head));
  ASSERT_TRUE(g.applyViewOrderLinkage(b));
  // Views the linkage does not name come first in ascending order, then the named ones as stored.
  // The old order of the views that are off is lost: 7, 6, 5, 4 returns as 4, 5, 6, 7.
  EXPECT_EQ((std::vector<OdUInt8>{4, 5, 6, 7, 3, 2, 1, 0}), g.getViewOrder());

  // No view on: eight zeros, read back as ascending order.
  const std::vector<std::pair<OdUInt16, bool>> off = {{0, false}, {5, false}};
  ASSERT_TRUE(g.applyViewOrderLinkage(g.makeViewOrderLinkage(off)));
  EXPECT_EQ((std::vector<OdUInt8>{0, 1, 2, 3, 4, 5, 6, 7}), g.getViewOrder());

  const struct
  {
    std::vector<OdUInt8> data;
    std::vector<OdUInt8> order;
  } cases[] = {
      // bytes above 8 passed over; ten bytes read as their first eight
      {{9, 2, 200, 1, 0, 0, 0, 0, 3, 4}, {2, 3, 4, 5, 6, 7, 1, 0}},
      // a view listed again is taken once: the order stays a permutation
      {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 0}},
      {{8, 7, 8, 7, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 7, 6}},
  };
  for (const auto& c : cases)
  {
    // Byte 8 carries the number of data bytes that follow the 12-byte header.
    OdDgLinkageBytes l = {0, 0x10, 0x51, 0x57, 0x06, 0x58, 0, 0, static_cast<OdUInt8>(c.data.size()), 0, 0, 0};
    l.insert(l.end(), c.data.begin(), c.data.end());
    ASSERT_TRUE(g.applyViewOrderLinkage(l));
    EXPECT_EQ(c.order, g.getViewOrder());
  }
  // Another array id, a count past the linkage, too short: order unchanged.
  const std::vector<OdUInt8> kept = g.getViewOrder();
  OdDgLinkageBytes other = b;
  other[4] = 0x07;
  EXPECT_FALSE(g.applyViewOrderLinkage(other));
  OdDgLinkageBytes past = b;
  past[8] = 200;
  EXPECT_FALSE(g.applyViewOrderLinkage(past));
  EXPECT_FALSE(g.applyViewOrderLinkage(OdDgLinkageBytes(b.begin(), b.begin() + 11)));
  EXPECT_EQ(kept, g.getViewOrder());
}

// The view groups of the sample files: fields write back as read, and the
// views of a group are numbered apart.
TEST(DgViewGroupRecord, SampleFilesRoundTrip)
{
  std::vector<std::string> files;
  for (const char* sub : {"/dgn/v8/mspython", "/dgn/v8/tika"})
  {
    const std::string dir = std::string(VT_TESTDATA) + sub;
    if (DIR* d = opendir(dir.c_str()))
    {
      while (dirent* e = readdir(d))
      {
        const std::string name = e->d_name;
        // The length test must come first: for a three-character name, size() - 4 wraps to npos,
        // which is also what rfind returns when it finds nothing, so the name would pass as a
        // drawing.
        if (name.size() > 4 && name.rfind(".dgn") == name.size() - 4)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  // Declared before the services and the databases, so it is destroyed after them.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int groups = 0;
  int orderLinkages = 0;
  for (const std::string& file : files)
  {
    SCOPED_TRACE(file);
    OdDgDatabasePtr db = services->createDatabase();
    try
    {
      db->readFile(OdString(file.c_str()));
    }
    catch (const OdError&)
    {
      continue;
    }
    for (const OdDgElementId& groupId : db->nonModelElementIds())
    {
      OdDgElementPtr group = groupId.openObject();
      if (!group || group->getElementType() != 97)
        continue;
      ++groups;
      const OdDgViewGroupBytes& r = group->recordBytes();
      ASSERT_GE(r.size(), CDGViewGroup::kFieldsAt + CDGViewGroup::kFieldsSize);
      CDGViewGroup g;
      g.readRecord(r);
      OdUInt32 level;
      // Taken straight from the record, because a field read and written at the same wrong offset
      // would still pass the round trip below.
      std::memcpy(&level, r.data() + CDGViewGroup::kFieldsAt + 4, 4);
      EXPECT_EQ(level, g.getLevelEntryId());
      const OdDgViewGroupBytes out = g.writeFields();
      EXPECT_TRUE(std::equal(out.begin(), out.end(), r.begin() + CDGViewGroup::kFieldsAt));

      std::vector<std::pair<OdUInt16, OdInt32>> views;
      std::vector<OdUInt16> indexes;
      std::vector<std::pair<OdUInt16, bool>> onViews;
      for (const OdDgElementId& childId : group->childIds())
      {
        OdDgElementPtr e = childId.openObject();
        if (!e || e->getElementType() != 98)
          continue;
        CDGView v;
        v.readRecord(e->recordBytes());
        views.emplace_back(v.getIndex(), v.getModelIndex());
        onViews.emplace_back(v.getIndex(), v.getViewOn());
        indexes.push_back(v.getIndex());
      }
      // The checks after the loop call indexes.back(), which is undefined on an empty vector.
      ASSERT_FALSE(views.empty());
      // The stored view order linkage reads, and one that lists each view
      // that is on once (files also hold views listed twice) is rebuilt
      // byte for byte from the order it gives and the views that are on.
      for (const OdDgLinkageBytes* l : group->linkages().linkages(CDGViewGroup::kViewOrderLinkageId))
      {
        ASSERT_TRUE(g.applyViewOrderLinkage(*l));
        const std::vector<OdUInt8>& order = g.getViewOrder();
        EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), CDGViewGroup().getViewOrder().begin()));
        // The stored bytes without their empty slots, to be matched with index plus one of the
        // views that are on.
        std::vector<OdUInt8> listed(l->begin() + 12, l->begin() + 20);
        listed.erase(std::remove(listed.begin(), listed.end(), 0), listed.end());
        std::vector<OdUInt8> on;
        for (const auto& v : onViews)
          if (v.second)
            on.push_back(static_cast<OdUInt8>(v.first + 1));
        if (l->size() == 24 && std::is_permutation(listed.begin(), listed.end(), on.begin(), on.end()))
        {
          ++orderLinkages;
          EXPECT_EQ(*l, g.makeViewOrderLinkage(onViews));
        }
        break;
      }
      ASSERT_LE(views.size(), 8u);
      // Views of one group have distinct indexes of 0 to 7, so a new view
      // gets the one after the largest.
      std::sort(indexes.begin(), indexes.end());
      EXPECT_TRUE(std::adjacent_find(indexes.begin(), indexes.end()) == indexes.end());
      EXPECT_LE(indexes.back(), 7);
      EXPECT_EQ(indexes.back() + 1, CDGViewGroup::nextFreeViewIndex(indexes, true));
    }
  }
  // Unreadable files are skipped above, so without these counts the test could pass having
  // compared nothing.
  EXPECT_GT(groups, 0);
  EXPECT_GT(orderLinkages, 0);
}
