#include <gtest/gtest.h>

#include <vector>

#include "DgElement.h"
#include "DgModule.h"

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
