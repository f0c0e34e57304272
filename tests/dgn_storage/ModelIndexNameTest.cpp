// Loads and saves fill models from their index entries and write the
// entries from the models through the hooks the models kind installs
// while the module runs.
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

OdDgModelIndexEntry fixedEntry(const OdDgModel&, double time)
{
  OdDgModelIndexEntry e;
  e.name = OdString("Fixed");
  e.time = time;
  return e;
}

void fixedFill(const OdDgModelIndexEntry&, OdDgModel& model)
{
  model.setEntryId(77);
}
} // namespace

TEST(DgModelIndexName, TheModelsKindWritesEntriesWhileTheModuleRuns)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = OdDgModel::cast(db->getDefaultModelId().openObject().get());
  ASSERT_FALSE(model.isNull());
  model->setName(OdString("Plan"));
  model->setDescription(OdString("Ground floor"));
  OdDgModelIndexEntry entry = odDgModelIndexEntryFor(*model, 5000.0);
  EXPECT_EQ(narrow(entry.name), "Plan");
  EXPECT_EQ(narrow(entry.description), "Ground floor");
  EXPECT_EQ(entry.number, model->getEntryId());
  EXPECT_EQ(entry.time, 5000.0);
  {
    // Other hooks hold until their undo runs; then the models kind answers
    // again.
    std::vector<std::function<void()>> undo;
    odDgSetModelIndexHooks({&fixedEntry, &fixedFill}, undo);
    EXPECT_EQ(narrow(odDgModelIndexEntryFor(*model, 0.0).name), "Fixed");
    OdDgModelPtr loaded = OdDgModel::createObject();
    odDgFillModelFromIndexEntry(entry, *loaded);
    EXPECT_EQ(loaded->getEntryId(), 77u);
    ASSERT_EQ(undo.size(), 1u);
    undo.front()();
  }
  EXPECT_EQ(narrow(odDgModelIndexEntryFor(*model, 0.0).name), "Plan");
  // The models kind fills a model being loaded (no header yet) from the
  // entry: the texts wait beside the header that is still to come.
  OdDgModelPtr loaded = OdDgModel::createObject();
  entry.number = 12;
  odDgFillModelFromIndexEntry(entry, *loaded);
  EXPECT_EQ(loaded->getEntryId(), 12u);
  EXPECT_EQ(narrow(loaded->getName()), "Plan");
  EXPECT_EQ(narrow(loaded->getDescription()), "Ground floor");
  std::vector<std::function<void()>> none;
  EXPECT_THROW(odDgSetModelIndexHooks({&fixedEntry, nullptr}, none), OdError);
  EXPECT_THROW(odDgSetModelIndexHooks({nullptr, &fixedFill}, none), OdError);
  EXPECT_TRUE(none.empty());
}
