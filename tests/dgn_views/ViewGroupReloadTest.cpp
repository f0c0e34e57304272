// The view groups of the real drawings, read and read again after a save:
// the table lists every group record, and both ways of finding a group's
// model agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "models/DgViewClasses.h"
#include "models/DgViewTables.h"
#include "OdError.h"

namespace
{
std::vector<OdDgElementId> liveMembers(OdDgDatabase* db)
{
  std::vector<OdDgElementId> out;
  for (const OdDgElementId& id : db->getViewGroupTable()->members())
    if (!id.isNull() && !id.isErased())
      out.push_back(id);
  return out;
}

// Checks one database; the number of groups whose model was found.
int checkGroups(OdDgDatabase* db)
{
  const std::vector<OdDgElementId> scanned = odDgViewGroupIds(db);
  EXPECT_EQ(liveMembers(db), scanned);
  int withModel = 0;
  for (const OdDgElementId& id : scanned)
  {
    OdDgViewGroupPtr group = OdDgViewGroup::cast(id.openObject().get());
    EXPECT_FALSE(group.isNull());
    if (group.isNull())
      continue;
    const OdDgElementId byViews = db->getViewGroupModelId(id);
    EXPECT_EQ(byViews, group->getModelId()) << "group handle " << id.getHandle();
    withModel += !byViews.isNull();
  }
  return withModel;
}
} // namespace

TEST(ViewGroupReload, TheTableListsEveryGroupAndItsModelAgreesBeforeAndAfterASave)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no V8 test data";
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int groups = 0, withModel = 0;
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
    groups += static_cast<int>(odDgViewGroupIds(db.get()).size());
    withModel += checkGroups(db.get());
    // An active model without a group of its own is saved with one.
    const std::size_t made = !db->getActiveModelId().isNull() && db->findActiveModelViewGroupId().isNull() ? 1 : 0;
    const std::string out = "/tmp/vt_dgn_vgreload_" + std::to_string(::getpid()) + ".dgn";
    db->writeFile(OdString(out.c_str()));
    OdDgDatabasePtr back = services->createDatabase();
    back->readFile(OdString(out.c_str()));
    std::remove(out.c_str());
    EXPECT_EQ(odDgViewGroupIds(db.get()).size() + made, odDgViewGroupIds(back.get()).size());
    checkGroups(back.get());
  }
  EXPECT_GT(groups, 0);
  EXPECT_GT(withModel, 0);
}
