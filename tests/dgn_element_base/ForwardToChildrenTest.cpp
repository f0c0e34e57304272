#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "geometry/DgLinearElements.h"

namespace
{
class ForwardToChildren : public ::testing::Test
{
protected:
  OdDgModuleScope module;

  // A stub holding a fresh line, with the given stub flags.
  static OdDgElementStub* stubWithLine(OdDgElementStub& stub, OdUInt64 handle, OdUInt32 flags)
  {
    stub.handle = handle;
    stub.flags = flags;
    OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
    stub.object = line;
    line->setElementId(OdDgElementId(&stub));
    return &stub;
  }
};
} // namespace

TEST_F(ForwardToChildren, PlainElementsHaveNoChildrenContainerOrProxyClass)
{
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  int calls = 0;
  line->forwardToChildren([&](OdDgElement*) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(line->getIdContainer(), nullptr);
  EXPECT_EQ(line->getProxyClassHolder(), nullptr);
  OdDgElementPtr proxy = OdDgElement::cast(OdDgProxyGraphicsElement::desc()->create().get());
  EXPECT_EQ(proxy->getProxyClassHolder(), nullptr);
  EXPECT_EQ(proxy->getIdContainer(), nullptr);
}

TEST_F(ForwardToChildren, AModelReachesOnlyItsLoadedGraphicElements)
{
  OdDgElementStub loaded, pending, empty, control;
  stubWithLine(loaded, 1, OdDgStubFlags::kLoaded);
  stubWithLine(pending, 2, OdDgStubFlags::kRestorePending);
  empty.handle = 3;
  stubWithLine(control, 4, OdDgStubFlags::kLoaded);

  OdDgModelPtr model = OdDgModel::cast(OdDgModel::desc()->create().get());
  model->graphicElementIds() = {OdDgElementId(&loaded), OdDgElementId(&pending), OdDgElementId(&empty),
                                OdDgElementId()};
  model->controlElementIds() = {OdDgElementId(&control)};

  std::vector<OdUInt64> seen;
  model->forwardToChildren([&](OdDgElement* e) {
    seen.push_back(e->elementId().getHandle());
    // Changing the model's list on the way is safe.
    model->removeElementId(e->elementId());
  });
  EXPECT_EQ(seen, std::vector<OdUInt64>{1});
  EXPECT_EQ(model->graphicElementIds().size(), 3u);

  // An empty operation is ignored.
  model->forwardToChildren(std::function<void(OdDgElement*)>());
}

TEST_F(ForwardToChildren, TheDatabaseReachesEveryModelAndItsLoadedGraphicElements)
{
  odDgForwardToChildren(nullptr, [](OdDgElement*) { ADD_FAILURE(); });
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/tika/testDGN8.dgn";
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    GTEST_SKIP() << "no " << path;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  ASSERT_FALSE(db->models().empty());

  // Every second graphic element is opened, so that loaded elements are
  // there to reach.
  std::vector<OdDgElementPtr> opened;
  for (const OdDgModelPtr& model : db->models())
  {
    const std::vector<OdDgElementId> ids = model->graphicElementIds();
    for (std::size_t i = 0; i < ids.size(); i += 2)
      opened.push_back(ids[i].openObject());
  }
  // What the walk must reach: each model, then its graphic elements that
  // are loaded.
  std::multiset<const OdDgElement*> expected;
  for (const OdDgModelPtr& model : db->models())
  {
    expected.insert(model.get());
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      OdDgElementStub* stub = id.stub();
      if (stub && !stub->hasFlag(OdDgStubFlags::kRestorePending) && stub->object.get())
        expected.insert(OdDgElement::cast(stub->object.get()).get());
    }
  }
  std::multiset<const OdDgElement*> seen;
  odDgForwardToChildren(db.get(), [&](OdDgElement* e) { seen.insert(e); });
  EXPECT_GE(seen.size(), db->models().size() + opened.size());
  EXPECT_EQ(seen, expected);
  // An empty operation is ignored.
  odDgForwardToChildren(db.get(), std::function<void(OdDgElement*)>());
}

// The elements of a 2D drawing are written with the z low of their range at
// the largest 64-bit integer: a 2D element has no z, so they are displayed.
TEST_F(ForwardToChildren, TheElementsOfATwoDimensionalDrawingAreDisplayed)
{
  const std::string path = std::string(VT_TESTDATA) + "/dgn/v8/mspython/2dMetricGeneral.dgn";
  if (FILE* f = std::fopen(path.c_str(), "rb"))
    std::fclose(f);
  else
    GTEST_SKIP() << "no " << path;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->readFile(OdString(path.c_str()));
  int graphics = 0, displayed = 0, noZ = 0;
  for (const OdDgModelPtr& model : db->models())
  {
    ASSERT_FALSE(model->is3d());
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      if (e.isNull() || !e->displayHeader().hasDisplayBlock())
        continue;
      ++graphics;
      OdInt64 range[6];
      e->displayHeader().getRawRange(range);
      if (range[2] == std::numeric_limits<OdInt64>::max())
        ++noZ;
      if (odDgIsElementDisplayed(*e))
        ++displayed;
    }
  }
  EXPECT_GT(noZ, 0);
  EXPECT_GT(graphics, 0);
  EXPECT_EQ(displayed, graphics);
}
