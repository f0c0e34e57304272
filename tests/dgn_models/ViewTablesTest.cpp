/*
 * Checks how view groups and named views are listed and found by name, first with fixed strings
 * and a null database, then on the DGN V8 drawings in the test data folder. For each drawing that
 * can be read, the group names are looked up again in upper case and the named views' records are
 * parsed for their switch. Two counters run across all the files, so the test cannot pass by
 * having compared nothing.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <string>

#include "DgModule.h"
#include "DgViewRecord.h"
#include "DgViewTables.h"
#include "OdError.h"

TEST(DgViewTables, ModelViewGroupName)
{
  EXPECT_EQ(OdString("Default for Model"), odDgModelViewGroupName(OdString("Model")));
  EXPECT_EQ(OdString("Default for "), odDgModelViewGroupName(OdString()));
  EXPECT_TRUE(odDgViewGroupIds(nullptr).empty());
  EXPECT_TRUE(odDgFindViewGroup(nullptr, OdString("x")).isNull());
}

// In the sample files every view group is found by its name in any case
// (the first of equal names wins), and the named views carry the switch.
TEST(DgViewTables, SampleFilesFindByName)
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
        // The length check keeps the subtraction from wrapping round and leaves out a bare ".dgn".
        // If the ending is missing, rfind returns npos, which never equals size - 4.
        if (name.size() > 4 && name.rfind(".dgn") == name.size() - 4)
          files.push_back(dir + "/" + name);
      }
      closedir(d);
    }
  }
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int named = 0, namedGroups = 0;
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
      // An unreadable drawing is passed over rather than failed, which is why the totals are
      // checked at the end.
      continue;
    }
    const std::vector<OdDgElementId> groups = odDgViewGroupIds(db.get());
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
      OdDgElementPtr g = groups[i].openObject();
      ASSERT_TRUE(g);
      EXPECT_EQ(97, g->getElementType());
      const OdString name = g->getStringLinkageText(1);
      if (name.isEmpty())
        continue;
      OdDgElementId first;
      // The expected group comes from a plain walk in list order. With duplicate names that is the
      // earliest one, which need not be groups[i].
      for (const OdDgElementId& id : groups)
        if (id.openObject()->getStringLinkageText(1) == name)
        {
          first = id;
          break;
        }
      OdString upper = name;
      upper.makeUpper();
      EXPECT_EQ(first, odDgFindViewGroup(db.get(), upper));
      ++namedGroups;
    }
    for (const OdDgElementId& id : odDgNamedViewIds(db.get()))
    {
      OdDgElementPtr v = id.openObject();
      CDGView view;
      view.readRecord(v->recordBytes());
      EXPECT_TRUE(view.isNamedView());
      ++named;
      const OdString name = v->getStringLinkageText(1);
      if (!name.isEmpty())
      {
        // Only a hit is required here, not this very view, so repeated view names do no harm.
        EXPECT_FALSE(odDgFindNamedView(db.get(), name).isNull());
      }
    }
    EXPECT_TRUE(odDgFindViewGroup(db.get(), OdString("no such group \x01")).isNull());
  }
  EXPECT_GT(namedGroups, 0);
  EXPECT_GT(named, 0);
}
