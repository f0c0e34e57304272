// The model operations over the sample drawings: every model is found by
// its entry id and name, reports its own lists among its references, shows
// the sheet its header asks for, and copies into a fresh model element for
// element.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "../dgn_testkit/DgnV8TestFiles.h"
#include "database/DgDatabase.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelCopy.h"
#include "models/DgModelOperations.h"
#include "models/DgModelRecord.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "references/DgRasterComponentElements.h"

namespace
{
class DgnContext : public OdGiContextForDgDatabase
{
};

class ContextDraw : public dgntest::RecordingDraw
{
public:
  OdGiContextForDgDatabasePtr dgn = OdRxObjectImpl<DgnContext>::createObject();
  OdGiContext* context() const override { return dgn.get(); }
};

// Hands every sample drawing the loader takes to `visit`, with those of
// its models that stand (the loader's tests judge the files it refuses).
void forEachSampleDrawing(const std::vector<std::string>& files,
                          const std::function<void(OdDgDatabase&, const std::vector<OdDgModelPtr>&)>& visit)
{
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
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
    std::vector<OdDgModelPtr> models;
    for (const OdDgModelPtr& model : db->models())
      if (!model->elementId().isNull() && !model->elementId().isErased())
        models.push_back(model);
    visit(*db, models);
  }
}

// A read lists with each model the view groups and named views of the
// file that show it, as a look through the view tables finds them.
TEST(ModelOperationsFiles, ReadModelsListTheViewGroupsAndNamedViewsThatShowThem)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  std::size_t groups = 0, named = 0;
  forEachSampleDrawing(files, [&](OdDgDatabase&, const std::vector<OdDgModelPtr>& models) {
    for (const OdDgModelPtr& model : models)
    {
      std::vector<OdDgElementId> walked;
      for (OdDgElementIteratorPtr it = model->createViewGroupIterator(); !it->done(); it->step())
        walked.push_back(it->item());
      EXPECT_EQ(odDgModelViewGroupIds(*model), walked);
      walked.clear();
      for (OdDgElementIteratorPtr it = model->createNamedViewIterator(); !it->done(); it->step())
        walked.push_back(it->item());
      EXPECT_EQ(odDgModelNamedViewIds(*model), walked);
      groups += model->viewGroupIds().size();
      named += model->namedViewIds().size();
    }
  });
  EXPECT_GT(groups, 0u);
  RecordProperty("named views listed", static_cast<int>(named));
}

TEST(ModelOperationsFiles, SampleModelsAreFoundListedDrawnAndCopied)
{
  const std::vector<std::string> files = dgntest::v8TestFiles();
  if (files.empty())
    GTEST_SKIP() << "no DGN V8 test files under " << VT_TESTDATA;
  int models = 0, sheets = 0, copied = 0;
  forEachSampleDrawing(files, [&](OdDgDatabase& drawing, const std::vector<OdDgModelPtr>& standing) {
    OdDgDatabase* db = &drawing;
    for (const OdDgModelPtr& model : standing)
    {
      ++models;
      const OdDgElementId byNumber = odDgModelTableGetAtEntryId(db, model->getEntryId());
      ASSERT_FALSE(byNumber.isNull());
      EXPECT_EQ(model->getEntryId(), OdDgModel::cast(byNumber.openObject().get())->getEntryId());
      if (!model->getName().isEmpty())
      {
        const OdDgElementId byName = odDgModelTableGetAt(db, model->getName());
        ASSERT_FALSE(byName.isNull());
        EXPECT_EQ(0, OdDgModel::cast(byName.openObject().get())->getName().iCompare(model->getName()));
      }
      // References: the lists in order, after the line style and ACS.
      const std::vector<OdDgElementId> refs = odDgModelCollectReferences(*model);
      std::size_t listed = 0;
      for (const std::vector<OdDgElementId>* list : {&model->graphicElementIds(), &model->controlElementIds()})
        for (const OdDgElementId& id : *list)
          listed += !id.isNull();
      EXPECT_GE(refs.size(), listed);
      for (const OdDgElementId& id : odDgModelViewGroupIds(*model))
        EXPECT_NE(refs.end(), std::find(refs.begin(), refs.end(), id));

      if (model->getType() == 1)
      {
        ++sheets;
        const CDGModel record = model->fields();
        ContextDraw draw;
        const OdUInt64 stubs = db->getStubCount(), nextHandle = db->getNextHandle();
        model->worldDraw(&draw);
        // The sheet's own drawable stays out of the handle tree.
        EXPECT_EQ(stubs, db->getStubCount());
        EXPECT_EQ(nextHandle, db->getNextHandle());
        EXPECT_EQ(0u, model->getSheetDrawId().getHandle());
        std::size_t outlines = 0;
        for (const dgntest::DrawnPrimitive& p : draw.drawn())
          outlines += p.kind == "polyline" && p.points.size() == 5 && p.points.front() == p.points.back();
        EXPECT_GE(outlines, static_cast<std::size_t>(record.isSheetBoundaryShown() + record.isPrintAreaShown()));
      }
    }
    // The first model's content copied into a new model of the same kind.
    if (db->models().empty())
      return;
    OdDgModelPtr source = db->models().front();
    std::size_t live = 0, liveControl = 0;
    for (const OdDgElementId& id : source->graphicElementIds())
      live += !id.isNull() && !id.isErased();
    for (const OdDgElementId& id : source->controlElementIds())
    {
      if (id.isNull() || id.isErased())
        continue;
      // Raster attachments are made anew where they are attached: a copy
      // of the content leaves them out.
      OdDgElementPtr e = id.openObject();
      if (e.get() && e->isKindOf(OdDgRasterAttachmentHeader::desc()))
        continue;
      ++liveControl;
    }
    if (live == 0 || live > 2000)
      return;
    OdDgModelPtr target = OdDgModel::createObject();
    CDGModel record = source->fields();
    record.setName(OdString("Copy of first"));
    target->setHeaderData(record.toStreamAsIs());
    odDgModelTableAdd(db, target.get(), false);
    try
    {
      ASSERT_TRUE(odDgModelCopyModelContent(*target, source.get(), OdGeMatrix3d::kIdentity));
    }
    catch (const OdError& e)
    {
      ADD_FAILURE() << "copy failed: " << e.code();
      return;
    }
    ++copied;
    EXPECT_EQ(live, target->graphicElementIds().size());
    EXPECT_EQ(liveControl, target->controlElementIds().size());
  });
  EXPECT_GT(models, 0);
  RecordProperty("sheets", sheets);
  RecordProperty("copied", copied);
}
} // namespace
