// A save names the index entries of models the read index did not list
// through the hook the models kind installs while the module runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "module/DgModule.h"
#include "storage/DgModelIndex.h"
#include "OdAnsiString.h"
#include "OdError.h"

namespace
{
std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

OdString fixedName(const OdDgModel&)
{
  return OdString("Fixed");
}
} // namespace

TEST(DgModelIndexName, TheModelsKindNamesEntriesWhileTheModuleRuns)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  model->setName(OdString("Plan"));
  EXPECT_EQ(narrow(odDgModelIndexName(*model)), "Plan");
  {
    // Another hook holds until its undo runs; then the models kind answers
    // again.
    std::vector<std::function<void()>> undo;
    odDgSetModelIndexNameHook(&fixedName, undo);
    EXPECT_EQ(narrow(odDgModelIndexName(*model)), "Fixed");
    ASSERT_EQ(undo.size(), 1u);
    undo.front()();
  }
  EXPECT_EQ(narrow(odDgModelIndexName(*model)), "Plan");
  std::vector<std::function<void()>> none;
  EXPECT_THROW(odDgSetModelIndexNameHook(nullptr, none), OdError);
  EXPECT_TRUE(none.empty());
}
