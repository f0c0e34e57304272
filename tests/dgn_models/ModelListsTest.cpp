// Walking a model's element lists and the list operations beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "models/DgModelLists.h"
#include "module/DgModule.h"
#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"
#include "references/DgRasterAttachmentLink.h"
#include "references/DgRasterComponentElements.h"
#include "OdGeMatrix3d.h"

namespace
{
// Each fixture test gets its own initialized database and works on the first model in it, usually
// after emptying the list it is about to fill. Elements are added through the database or the
// model, and the walks, searches and moves are then checked against the ids those calls gave out.
// Erasing is the recurring edge: an erased element keeps its place in the list, so the tests tell
// apart what counts entries from what looks at live elements. The plain tests in between need no
// database and check the free list functions and the release of objects a model holds.
class ModelLists : public ::testing::Test
{
protected:
  // Members are destroyed in reverse order, so the model and database go before the services that
  // made them, and the module scope goes last. Keep it declared first.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    // A fatal failure here keeps the test body from running, and front() on an empty list would be
    // undefined.
    ASSERT_FALSE(db->models().empty());
    model = db->models().front();
  }

  // A line of the model, listed with its graphic elements.
  OdDgElementId addLine()
  {
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    db->addElement(line.get(), 0, model->elementId());
    // The search keeps the id from being listed twice, whether or not addElement has already put
    // it in the list; the tests rely on exact list sizes.
    if (std::find(model->graphicElementIds().begin(), model->graphicElementIds().end(), line->elementId()) ==
        model->graphicElementIds().end())
      model->graphicElementIds().push_back(line->elementId());
    return line->elementId();
  }

  // Collects the ids in the order visited. One flag picks both the starting end and the direction
  // of each step, so false starts at the last id and goes backwards.
  std::vector<OdDgElementId> walk(bool atBeginning, bool skipErased)
  {
    std::vector<OdDgElementId> out;
    for (OdDgElementIteratorPtr it = model->createGraphicElementsIterator(atBeginning, skipErased); !it->done();
         it->step(atBeginning, skipErased))
      out.push_back(it->item());
    return out;
  }
};
} // namespace

TEST_F(ModelLists, IteratorsStartAndSkipAsAsked)
{
  model->graphicElementIds().clear();
  for (bool atBeginning : {true, false})
    for (bool skip : {true, false})
    {
      EXPECT_TRUE(model->createGraphicElementsIterator(atBeginning, skip)->done());
      // The control list was not cleared above, so an iterator that is not done is accepted when
      // that list has entries.
      EXPECT_TRUE(model->createControlElementsIterator(atBeginning, skip)->done() ||
                  !model->controlElementIds().empty());
    }

  const OdDgElementId a = addLine(), b = addLine(), c = addLine();
  ASSERT_EQ(3u, model->graphicElementIds().size());
  // Erasing leaves both ids in the list, which becomes a live, b erased, c erased.
  ASSERT_EQ(eOk, b.openObject()->erase(true));
  ASSERT_EQ(eOk, c.openObject()->erase(true));
  // Backwards over a list ending in erased ids.
  EXPECT_EQ(a, model->createGraphicElementsIterator(false, true)->item());
  EXPECT_EQ(c, model->createGraphicElementsIterator(false, false)->item());
  // The list counts erased ids; a skipping walk does not.
  EXPECT_EQ((std::vector<OdDgElementId>{a}), walk(true, true));
  EXPECT_EQ((std::vector<OdDgElementId>{a, b, c}), walk(true, false));
  EXPECT_EQ((std::vector<OdDgElementId>{c, b, a}), walk(false, false));
}

TEST_F(ModelLists, AWalkSeesTheListAsItStandsAndHoldsTheModel)
{
  model->graphicElementIds().clear();
  const OdDgElementId a = addLine();
  // The iterator is made while the list holds only a. It can reach b, added afterwards, only by
  // reading the model's list itself and not a copy taken at the start.
  OdDgElementIteratorPtr it = model->createGraphicElementsIterator();
  ASSERT_EQ(a, it->item());
  const OdDgElementId b = addLine();
  it->step();
  EXPECT_EQ(b, it->item());
  // Seeking puts the walk back on a. With b then popped off the list, the next step finds nothing
  // and the walk is done.
  EXPECT_TRUE(it->seek(a));
  model->graphicElementIds().pop_back();
  it->step();
  EXPECT_TRUE(it->done());

  // A model held only by its walk: the walk still reads its list.
  OdDgModelPtr loose = OdDgModel::createObject();
  loose->controlElementIds().push_back(a);
  OdDgElementIteratorPtr held = loose->createControlElementsIterator(true, false);
  // Drops the test's only pointer to the model, so from here just the iterator's own reference can
  // keep the list alive.
  loose = OdDgModelPtr();
  ASSERT_FALSE(held->done());
  EXPECT_EQ(a, held->item());
  // A null model is refused with an exception and does not pass for an empty walk.
  EXPECT_THROW(odDgCreateModelIterator(nullptr, true), OdError);
}

TEST_F(ModelLists, AClonedWalkStandsWhereItsSourceStandsAndWalksOnAlone)
{
  model->graphicElementIds().clear();
  const OdDgElementId a = addLine(), b = addLine(), c = addLine();
  OdDgElementIteratorPtr it = model->createGraphicElementsIterator();
  it->step();
  ASSERT_EQ(b, it->item());
  OdRxObjectPtr copy = it->clone();
  // This raw pointer owns nothing; it is good only as long as copy holds the object.
  OdDgElementIterator* clone = dynamic_cast<OdDgElementIterator*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(b, clone->item());
  clone->step();
  EXPECT_EQ(c, clone->item());
  EXPECT_EQ(b, it->item());
  it->step(false);
  EXPECT_EQ(a, it->item());
  EXPECT_EQ(c, clone->item());
}

TEST(ModelListOperations, FindIdRangeAndDisplayArrays)
{
  std::vector<OdDgElementId> list;
  // The ids are made from the addresses of these stubs, so the vector gets its full size at once.
  // Growing it later could move the stubs and leave the ids dangling.
  std::vector<OdDgElementStub> stubs(9);
  for (OdDgElementStub& s : stubs)
    list.push_back(OdDgElementId(&s));
  std::size_t first = 99, last = 99;
  // The wanted ids need not be in list order: positions 5, 2 and 7 give first 2 and last 7.
  EXPECT_TRUE(findIdRange(list, {list[5], list[2], list[7]}, first, last));
  EXPECT_EQ(2u, first);
  EXPECT_EQ(7u, last);
  OdDgElementStub other;
  // An id that is not in the list gives false and sets both positions to 0, overwriting the 2 and
  // 7 left from the call before.
  EXPECT_FALSE(findIdRange(list, {OdDgElementId(&other)}, first, last));
  EXPECT_EQ(0u, first);
  EXPECT_EQ(0u, last);
  EXPECT_FALSE(findIdRange(list, {}, first, last));

  OdDgDisplayArrayItem item;
  EXPECT_TRUE(item.elementId.isNull());
  EXPECT_EQ(INT32_MIN, item.displayValue);
  EXPECT_FALSE(item.displayFlag);
  std::vector<OdDgDisplayArrayItem> items(2);
  items[1].elementId = list[4];
  EXPECT_TRUE(displayArrayContains(items, list[4]));
  EXPECT_FALSE(displayArrayContains(items, list[3]));

  struct Order
  {
    std::vector<OdInt32> order;
    bool complete;
  };
  // An empty list and a lone -1 count as complete, as does 3, 2, 1; a list with a repeat (2, 2, 1)
  // and one with a 0 between 5 and 4 do not.
  const Order orders[] = {{{}, true}, {{3, 2, 1}, true}, {{2, 2, 1}, false}, {{-1}, true}, {{5, 0, 4}, false}};
  OdDgModuleScope module;
  OdDgModelPtr model = OdDgModel::createObject();
  for (const Order& o : orders)
  {
    EXPECT_EQ(o.complete, isLevelOrderComplete(o.order)) << o.order.size();
    // The model tests the list it keeps.
    model->levelOrder() = o.order;
    EXPECT_EQ(o.complete, model->isLevelOrderComplete()) << o.order.size();
  }
  // Testing the order must not change it: the last list is still 5, 0, 4.
  EXPECT_EQ(model->levelOrder(), orders[4].order);
}

namespace
{
// Notes when it goes, so that the order of the releases shows.
class Keepsake : public OdRxObject
{
public:
  Keepsake() = default;
  Keepsake(std::vector<int>* gone, int id) : m_gone(gone), m_id(id) {}
  ~Keepsake() override
  {
    if (m_gone)
      m_gone->push_back(m_id);
  }

private:
  // Not owned. The vector must outlive the object, since the destructor writes to it; when null,
  // nothing is noted.
  std::vector<int>* m_gone = nullptr;
  int m_id = 0;
};
} // namespace

// Objects left with a model are handed out by reference and released, last
// first, when the model goes.
TEST(ModelObjectArray, ObjectsLeftWithAModelGoWithItLastFirst)
{
  OdDgModuleScope module;
  // Declared outside the inner block so that it is still there when the model's release runs the
  // destructors.
  std::vector<int> gone;
  {
    OdDgModelPtr model = OdDgModel::createObject();
    // Attaching takes over the reference the new object starts with, so the array holds the only
    // one and the object goes with it.
    for (int id = 1; id <= 3; ++id)
      model->getObjectArray().push_back(OdRxObjectPtr(new OdRxObjectImpl<Keepsake>(&gone, id), kOdRxAttach));
    const OdDgModel& held = *model;
    EXPECT_EQ(held.getObjectArray().size(), 3u);
    EXPECT_EQ(&held.getObjectArray(), &model->getObjectArray());
    EXPECT_TRUE(gone.empty());
  }
  EXPECT_EQ(gone, std::vector<int>({3, 2, 1}));
}

TEST_F(ModelLists, RasterFramesAndAttachmentsAreFound)
{
  const OdDgElementId line = addLine();
  // A null id in the list is passed over, and a plain line does not count as a frame.
  EXPECT_FALSE(containsRasterFrame({OdDgElementId(), line}));
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::createObject();
  db->addElement(frame.get(), 0, model->elementId());
  EXPECT_TRUE(containsRasterFrame({line, frame->elementId()}));

  model->controlElementIds().clear();
  EXPECT_TRUE(odDgModelHasNoAttachments(*model));
  OdSmartPtr<OdDgReferenceAttachmentHeader> reference = OdDgReferenceAttachmentHeader::createObject();
  db->addElement(reference.get(), 0, model->elementId());
  if (model->controlElementIds().empty())
    model->controlElementIds().push_back(reference->elementId());
  EXPECT_FALSE(odDgModelHasNoAttachments(*model));
  // The erased attachment's id is still in the control list, but it no longer counts as an
  // attachment.
  ASSERT_EQ(eOk, reference->erase(true));
  EXPECT_TRUE(odDgModelHasNoAttachments(*model));
}

// A model moves its live content, not its own points; a raster attachment
// with a frame is left to the frame, one without moves itself.
TEST_F(ModelLists, TransformingAModelMovesItsLiveContent)
{
  model->graphicElementIds().clear();
  model->controlElementIds().clear();
  OdSmartPtr<OdDgLine3d> live = OdDgLine3d::createObject();
  live->setEndPoint(OdGePoint3d(1, 0, 0));
  model->addElement(live.get());
  OdSmartPtr<OdDgLine3d> erased = OdDgLine3d::createObject();
  erased->setEndPoint(OdGePoint3d(1, 0, 0));
  model->addElement(erased.get());
  ASSERT_EQ(eOk, erased->erase(true));
  // The count includes the erased line.
  EXPECT_EQ(2u, model->getGraphicElementCount());

  auto addRaster = [&] {
    OdSmartPtr<OdDgRasterAttachmentHeader> raster = OdDgRasterAttachmentHeader::createObject();
    model->addElement(raster.get());
    raster->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
    return raster;
  };
  OdSmartPtr<OdDgRasterAttachmentHeader> framed = addRaster(), loose = addRaster();
  OdSmartPtr<OdDgRasterFrame> frame = OdDgRasterFrame::createObject();
  db->addElement(frame.get(), 0, model->elementId());
  odDgRasterAttachmentSetFrameId(*framed, frame->elementId());
  ASSERT_FALSE(odDgRasterAttachmentFrameId(*framed).isNull());
  // Only the two rasters are counted; adding the frame through the database did not raise the
  // number.
  EXPECT_EQ(2u, model->getControlElementCount());

  const OdGePoint3d originBefore = model->getGlobalOrigin();
  // Moves by 10 along x: the live line's start goes from 0 to 10 and the erased line stays at 0.
  // Of the two rasters, which both began at the origin, only the one without a frame arrives at
  // 10.
  ASSERT_EQ(eOk, model->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0))));
  EXPECT_EQ(OdGePoint3d(10, 0, 0), live->getStartPoint());
  EXPECT_EQ(OdGePoint3d(0, 0, 0), erased->getStartPoint());
  auto originOf = [](const OdDgRasterAttachmentHeader& r) {
    OdGePoint3d o;
    OdGeVector3d u, v;
    r.getOrientation(o, u, v);
    return o;
  };
  EXPECT_EQ(OdGePoint3d(0, 0, 0), originOf(*framed));
  EXPECT_EQ(OdGePoint3d(10, 0, 0), originOf(*loose));
  EXPECT_EQ(originBefore, model->getGlobalOrigin());
}
