// A raster frame's clip loops: which elements it takes, the ids it gives
// them, the lists made from the attachment's clip components, the loops
// it answers, the X-attribute a save writes and the reactor on each loop.
#include <gtest/gtest.h>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdGsDevice.h"
#include "OdMemoryStream.h"
#include "OdRxObjectImpl.h"
#include "elements/DgElementReactor.h"
#include "elements/DgOwnRecordElements.h"
#include "extensions/DgXAttributesRaster.h"
#include "geometry/DgComplexElements.h"
#include "geometry/DgLinearElements.h"
#include "references/DgRasterAttachmentLink.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterFrameClips.h"
#include "storage/DgElementIterator.h"
#include "storage/DgUndoFiler.h"

namespace
{
// Builds raster frames in a fresh model, gives them clip loops as elements, as points or from the
// attachment's clip components, and checks what the frame then holds. A frame keeps masks and
// boundaries in two separate lists, each read through its own iterator or through
// `collectClipLoops`, whose first argument is true for masks. A change marks the clip data as
// changed; a save writes both lists into one X-attribute and clears the mark, and a later read
// builds the loops from it. A reactor on each loop reports changes to the frame, and from there
// they can reach its graphics model.
OdGePoint2dArray square(double x0, double y0, double size)
{
  OdGePoint2dArray p;
  p.push_back(OdGePoint2d(x0, y0));
  p.push_back(OdGePoint2d(x0 + size, y0));
  p.push_back(OdGePoint2d(x0 + size, y0 + size));
  p.push_back(OdGePoint2d(x0, y0 + size));
  return p;
}

// The shape belongs to no database and has no id, which a frame demands of a loop it is to take.
OdSmartPtr<OdDgShape2d> shape(const OdGePoint2dArray& points)
{
  OdSmartPtr<OdDgShape2d> s = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : points)
    s->addVertex(p);
  return s;
}

// Runs the iterator to its end, so each call needs a new one.
std::size_t countOf(OdSmartPtr<OdDgElementIterator> it)
{
  std::size_t n = 0;
  for (; !it->done(); it->step())
    ++n;
  return n;
}

class RasterFrameClips : public dbtest::FreshModel
{
protected:
  // The frame is put into the model first because the loops' reactors refer to it by its id.
  OdSmartPtr<OdDgRasterFrame> addFrame()
  {
    OdSmartPtr<OdDgRasterFrame> f = OdDgRasterFrame::createObject();
    model->addElement(f.get());
    return f;
  }
  // A clip component of the attachment: a boundary or a mask with points.
  OdDgElementId addClipComponent(OdDgRasterAttachmentHeader& a, bool boundary, const OdGePoint2dArray& points)
  {
    OdSmartPtr<OdDgRasterAttachmentComponentClip> c = OdDgRasterAttachmentComponentClip::createObject();
    db->addElement(c.get(), 0, a.elementId());
    // The component gets its id from `addElement`, so it can be listed as a child only after that.
    // The attachment must be in the database as well, since its id is the owner.
    a.appendChildId(c->elementId());
    c->setClipFlag(boundary);
    c->setClipPoints(points);
    return c->elementId();
  }
};

// Records the notices it hears.
class CountingModel : public OdGsModel
{
public:
  int modified = 0;
  OdGiDrawable* last = nullptr;
  void onModified(OdGiDrawable* drawable, OdGiDrawable*) override
  {
    ++modified;
    last = drawable;
  }
};

// A graphics node of that model.
class Node : public OdGsCache
{
public:
  // A plain pointer that does not keep the model alive, so the model has to outlast the node.
  OdGsModel* owner = nullptr;
  OdGsModel* model() const override { return owner; }
};
} // namespace

TEST_F(RasterFrameClips, OnlyNewClosedCurvesAreTaken)
{
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  // A line string whose ends differ is not closed.
  OdSmartPtr<OdDgLineString2d> open = OdDgLineString2d::createObject();
  open->addVertex(OdGePoint2d(0, 0));
  open->addVertex(OdGePoint2d(1, 0));
  open->addVertex(OdGePoint2d(1, 1));
  // A shape in the database has an id already.
  OdSmartPtr<OdDgShape2d> resident = shape(square(0, 0, 1));
  model->addElement(resident.get());
  OdSmartPtr<OdDgLine2d> line = OdDgLine2d::createObject();
  struct Case
  {
    const char* what;
    // Plain pointers too. The smart pointers above keep the elements alive through the loop.
    OdDgElement* element;
  } refused[] = {{"no element", nullptr}, {"an open line string", open.get()}, {"a resident shape", resident.get()},
                 {"a line", line.get()}};
  for (const Case& c : refused)
  {
    EXPECT_FALSE(f->addClipMaskElement(c.element)) << c.what;
    EXPECT_FALSE(f->addClipBoundaryElement(c.element)) << c.what;
  }
  EXPECT_EQ(countOf(f->newClipMaskIterator()), 0u);
  // Refused elements leave no trace, not even the mark that clip data changed.
  EXPECT_FALSE(f->isClipDataChanged());

  OdSmartPtr<OdDgShape2d> loop = shape(square(0, 0, 2));
  ASSERT_TRUE(f->addClipMaskElement(loop.get()));
  EXPECT_FALSE(loop->elementId().isNull());
  // A loop gets an id that opens to it, but its handle is 0.
  EXPECT_EQ(loop->elementId().getHandle(), 0u);
  EXPECT_EQ(loop->elementId().openObject().get(), loop.get());
  EXPECT_EQ(countOf(f->newClipMaskIterator()), 1u);
  EXPECT_EQ(countOf(f->newClipBoundaryIterator()), 0u);
  EXPECT_TRUE(f->isClipDataChanged());
  // Added once: after that it has an id.
  EXPECT_FALSE(f->addClipMaskElement(loop.get()));
  EXPECT_FALSE(f->addClipBoundaryElement(loop.get()));
  // The loop carries one reactor of this frame.
  std::size_t reactors = 0;
  // Other reactors are passed over. The two refused attempts above must not have added a second
  // one for the frame.
  for (const OdDgElementReactorPtr& r : loop->getReactors())
    if (auto* clip = dynamic_cast<OdDgResterFrameClipItemReactor*>(r.get()))
    {
      ++reactors;
      EXPECT_EQ(clip->getFrameId(), f->elementId());
    }
  EXPECT_EQ(reactors, 1u);
  // Attaching again hands back the reactor that is already there, so repeated calls do not pile up
  // notices.
  EXPECT_EQ(odDgAttachClipItemReactor(loop->elementId(), f->elementId()).get(),
            odDgAttachClipItemReactor(loop->elementId(), f->elementId()).get());
  EXPECT_TRUE(odDgAttachClipItemReactor(OdDgElementId(), f->elementId()).isNull());

  // Clearing frees the ids: the loop is a free element again.
  f->clearClipElements();
  EXPECT_TRUE(loop->elementId().isNull());
  EXPECT_EQ(countOf(f->newClipMaskIterator()), 0u);
}

TEST_F(RasterFrameClips, ComponentsOfOneKindReplaceThatListAlone)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  a->setDatabaseDefaults(db.get());
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  // One loop in each list beforehand, to tell replacing from adding and to see the other list left
  // alone.
  ASSERT_TRUE(f->addClipBoundaryFromPoints(square(0, 0, 10)));
  ASSERT_TRUE(f->addClipMaskFromPoints(square(1, 1, 1)));
  OdDgElementId boundaryBefore;
  {
    auto it = f->newClipBoundaryIterator();
    boundaryBefore = it->item();
  }

  OdGePoint2dArray two;
  two.push_back(OdGePoint2d(0, 0));
  two.push_back(OdGePoint2d(1, 1));
  // A mixed list: two good masks, a boundary, a mask of only two points, the attachment itself,
  // which is no clip component, and a null id.
  const std::vector<OdDgElementId> ids = {addClipComponent(*a, false, square(2, 2, 1)),
                                          addClipComponent(*a, false, square(4, 4, 1)),
                                          addClipComponent(*a, true, square(0, 0, 5)),
                                          addClipComponent(*a, false, two), a->elementId(), OdDgElementId()};
  f->setClipMaskElements(ids);
  // Only the squares at (2, 2) and (4, 4) remain. The earlier mask at (1, 1) is gone, and the
  // unsuitable ids are passed over without an error.
  EXPECT_EQ(countOf(f->newClipMaskIterator()), 2u);
  // The boundary and its id stay as they were.
  EXPECT_EQ(countOf(f->newClipBoundaryIterator()), 1u);
  EXPECT_EQ(f->newClipBoundaryIterator()->item(), boundaryBefore);
  // The masks are shapes through the components' points.
  const std::vector<OdGePoint2dArray> masks = f->collectClipLoops(true, OdGePoint2d(), 0.01, 1.0, 1.0);
  ASSERT_EQ(masks.size(), 2u);
  // The masks keep the order of the ids given.
  EXPECT_TRUE(masks[0][0].isEqualTo(OdGePoint2d(2, 2)));
  EXPECT_TRUE(masks[1][0].isEqualTo(OdGePoint2d(4, 4)));

  // The same list now serves the other kind: its one boundary replaces the old one, and the two
  // masks stay.
  f->setClipBoundaryElements(ids);
  EXPECT_EQ(countOf(f->newClipBoundaryIterator()), 1u);
  EXPECT_EQ(countOf(f->newClipMaskIterator()), 2u);
}

TEST_F(RasterFrameClips, LoopsAreMovedByTheOriginAndScaledByTheFactors)
{
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  OdSmartPtr<OdDgShape3d> loop = OdDgShape3d::createObject();
  // The last point repeats the first to close the loop. The height of 5 does not appear in the
  // flat result.
  for (const OdGePoint3d& p : {OdGePoint3d(11, 22, 5), OdGePoint3d(13, 22, 5), OdGePoint3d(13, 26, 5),
                               OdGePoint3d(11, 22, 5)})
    loop->addVertex(p);
  ASSERT_TRUE(f->addClipBoundaryElement(loop.get()));
  const std::vector<OdGePoint2dArray> loops = f->collectClipLoops(false, OdGePoint2d(10, 20), 0.01, 2.0, 0.5);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_FALSE(loops[0].empty());
  // The origin is taken off before scaling: (11 - 10) * 2 = 2 and (22 - 20) * 0.5 = 1. The next
  // point gives (13 - 10) * 2 = 6 and again 1.
  EXPECT_TRUE(loops[0][0].isEqualTo(OdGePoint2d(2, 1)));
  EXPECT_TRUE(loops[0][1].isEqualTo(OdGePoint2d(6, 1)));
  // Masks are asked for here, and the only loop is a boundary.
  EXPECT_TRUE(f->collectClipLoops(true, OdGePoint2d(10, 20), 0.01, 2.0, 0.5).empty());
}

TEST_F(RasterFrameClips, AFramesDimensionPicksTheShapeItBuilds)
{
  OdSmartPtr<OdDgRasterFrame> flat = addFrame();
  ASSERT_TRUE(flat->addClipMaskFromPoints(square(0, 0, 1)));
  EXPECT_NE(dynamic_cast<OdDgShape2d*>(flat->newClipMaskIterator()->item().openObject().get()), nullptr);

  OdSmartPtr<OdDgRasterFrame> solid = OdDgRasterFrame::createObject();
  // This bit makes the frame build 3D shapes from points. It is set before the points are added,
  // because the shape is made then.
  solid->setPropertyBit11(true);
  model->addElement(solid.get());
  ASSERT_TRUE(solid->addClipMaskFromPoints(square(0, 0, 1)));
  EXPECT_NE(dynamic_cast<OdDgShape3d*>(solid->newClipMaskIterator()->item().openObject().get()), nullptr);
}

TEST_F(RasterFrameClips, TheSaveWritesTheLoopsAndTheyComeBack)
{
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  ASSERT_TRUE(f->addClipMaskFromPoints(square(1, 1, 1)));
  ASSERT_TRUE(f->addClipBoundaryFromPoints(square(0, 0, 10)));
  ASSERT_TRUE(f->addClipBoundaryFromPoints(square(20, 0, 10)));
  // The handle is the same in the file and in the database read from it, so it finds the frame
  // again there.
  const OdUInt64 handle = f->elementId().getHandle();
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());
  // The save clears the mark.
  EXPECT_FALSE(f->isClipDataChanged());
  ASSERT_TRUE(f->hasXAttribute(OdDgRasterClipXAttribute::kHandlerId));
  // Masks first, then boundaries, the index running on.
  OdDgRasterClipXAttributePtr x =
      OdDgRasterClipXAttributePtr(dynamic_cast<OdDgRasterClipXAttribute*>(
          f->getXAttributeObjects(OdDgRasterClipXAttribute::kHandlerId).front().get()));
  ASSERT_FALSE(x.isNull());
  ASSERT_EQ(x->getClipCount(), 3u);
  EXPECT_FALSE(x->getClip(0).flag);
  EXPECT_TRUE(x->getClip(1).flag);
  EXPECT_TRUE(x->getClip(2).flag);
  // The boundaries do not start again at 0: the mask has 0, and they have 1 and 2.
  EXPECT_EQ(x->getClip(2).id, 2u);

  // Writing leaves the stream at its end, so it is wound back before the second database reads it.
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(stream.get());
  OdDgElementPtr e = again->getElementId(handle).openObject();
  OdDgRasterFrame* back = dynamic_cast<OdDgRasterFrame*>(e.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(countOf(back->newClipMaskIterator()), 1u);
  EXPECT_EQ(countOf(back->newClipBoundaryIterator()), 2u);
  // Loops built while reading are no change. Otherwise a drawing just opened would already count
  // as altered.
  EXPECT_FALSE(back->isClipDataChanged());
  const std::vector<OdGePoint2dArray> loops = back->collectClipLoops(false, OdGePoint2d(), 0.01, 1.0, 1.0);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_TRUE(loops[1][0].isEqualTo(OdGePoint2d(20, 0)));
}

TEST_F(RasterFrameClips, AChangedLoopTellsTheFrameAndItsModel)
{
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  OdSmartPtr<OdDgShape2d> loop = shape(square(0, 0, 2));
  ASSERT_TRUE(f->addClipMaskElement(loop.get()));
  // The written bytes are not used. The save is here to clear the mark, so that the notice below
  // is what sets it.
  db->writeFile(OdMemoryStream::create().get());
  ASSERT_FALSE(f->isClipDataChanged());
  // Not mutually linked: the frame hears and its model draws it again.
  OdSmartPtr<CountingModel> gs(new OdRxObjectImpl<CountingModel>(), kOdRxAttach);
  OdSmartPtr<Node> node(new OdRxObjectImpl<Node>(), kOdRxAttach);
  node->owner = gs.get();
  f->setGsNode(node.get());
  // The event is sent by hand, so the loop itself need not change.
  OdDgElementEventBroadcast(*loop, kDgEventModified);
  EXPECT_TRUE(f->isClipDataChanged());
  // One notice for one event, naming the frame and not the loop as what has to be drawn again.
  EXPECT_EQ(gs->modified, 1);
  EXPECT_EQ(gs->last, f.get());
  // The node is destroyed before the frame at the end of the test, so the frame must let go of it
  // first.
  f->setGsNode(nullptr);

  // A reactor naming no raster frame is refused; one naming none does
  // nothing.
  OdSmartPtr<OdDgResterFrameClipItemReactor> wrong(new OdRxObjectImpl<OdDgResterFrameClipItemReactor>(), kOdRxAttach);
  // The model's id is valid but opens to something that is not a raster frame.
  wrong->setFrameId(model->elementId());
  EXPECT_EQ(dbtest::codeOf([&] { wrong->modified(loop.get()); }), eNotThatKindOfClass);
  OdSmartPtr<OdDgResterFrameClipItemReactor> none(new OdRxObjectImpl<OdDgResterFrameClipItemReactor>(), kOdRxAttach);
  EXPECT_EQ(dbtest::codeOf([&] { none->modified(loop.get()); }), eOk);
}

TEST_F(RasterFrameClips, AClipAddedToAMutualFrameMarksTheAttachment)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  a->setDatabaseDefaults(db.get());
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  odDgRasterAttachmentSetFrameId(*a, frame->elementId());
  // Adding and linking may already have marked the attachment. Cleared here, the mark can only
  // come from the calls below.
  a->setModified(false);
  OdGePoint2dArray points;
  points.push_back(OdGePoint2d(0, 0));
  points.push_back(OdGePoint2d(1, 0));
  points.push_back(OdGePoint2d(1, 1));
  // The attachment's own clips passing on to the frame are no news.
  ASSERT_TRUE(frame->addClipMaskFromPoints(points));
  EXPECT_FALSE(a->isModified());
  // The same three points as above, given as an element and not as points. This way in does mark
  // the attachment.
  OdSmartPtr<OdDgShape2d> loop = OdDgShape2d::createObject();
  for (const OdGePoint2d& p : points)
    loop->addVertex(p);
  ASSERT_TRUE(frame->addClipBoundaryElement(loop.get()));
  EXPECT_TRUE(a->isModified());
}

TEST_F(RasterFrameClips, AnUndoReadTellsTheAttachmentAndAFileReadDoesNot)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  a->setDatabaseDefaults(db.get());
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  odDgRasterAttachmentSetFrameId(*a, frame->elementId());
  a->setModified(false);
  OdSmartPtr<OdDgUndoFiler> undo = OdDgUndoFiler::createForWriting(db.get());
  OdSmartPtr<OdDgFileFiler> file = OdDgFileFiler::createObject(OdMemoryStream::create().get(), db.get());
  // The file filer goes first, as the mark would stay set after the undo filer and hide a wrong
  // answer. Nothing is read from either filer beforehand; the call is made directly.
  frame->postReadFields(file.get());
  EXPECT_FALSE(a->isModified());
  frame->postReadFields(undo.get());
  EXPECT_TRUE(a->isModified());
}

TEST_F(RasterFrameClips, ARecordReadAnewBringsItsOwnLoops)
{
  OdSmartPtr<OdDgRasterFrame> withLoops = addFrame();
  ASSERT_TRUE(withLoops->addClipMaskFromPoints(square(0, 0, 1)));
  ASSERT_TRUE(withLoops->addClipMaskFromPoints(square(5, 0, 1)));
  // Puts the loops into the X-attribute, from which the copying frame then builds its own.
  withLoops->prepareForSave();
  OdSmartPtr<OdDgRasterFrame> other = addFrame();
  // A loop of the other kind, so that one left over from before the copy would be seen.
  ASSERT_TRUE(other->addClipBoundaryFromPoints(square(0, 0, 9)));
  ASSERT_EQ(countOf(other->newClipBoundaryIterator()), 1u);
  // Taking the other frame's record and X-attributes replaces the loops.
  other->copyRecordFrom(*withLoops);
  EXPECT_EQ(countOf(other->newClipBoundaryIterator()), 0u);
  EXPECT_EQ(countOf(other->newClipMaskIterator()), 2u);
}

TEST_F(RasterFrameClips, AComplexLoopComesBackWithItsMembers)
{
  OdSmartPtr<OdDgRasterFrame> f = addFrame();
  OdSmartPtr<OdDgComplexShape> chain = OdDgComplexShape::createObject();
  const OdGePoint2dArray corners = square(2, 3, 6);
  for (std::size_t i = 0; i < corners.size(); ++i)
  {
    const OdGePoint2d& a = corners[i];
    // The remainder closes the ring: the fourth line runs from (2, 9) back to (2, 3).
    const OdGePoint2d& b = corners[(i + 1) % corners.size()];
    OdSmartPtr<OdDgLine3d> line = OdDgLine3d::createObject();
    line->setStartPoint(OdGePoint3d(a.x, a.y, 0));
    line->setEndPoint(OdGePoint3d(b.x, b.y, 0));
    chain->add(line.get());
  }
  ASSERT_TRUE(f->addClipBoundaryElement(chain.get()));
  const OdUInt64 handle = f->elementId().getHandle();
  OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::create();
  db->writeFile(stream.get());

  stream->seek(0, OdDb::kSeekFromStart);
  OdDgDatabasePtr again = services->createDatabase();
  again->readFile(stream.get());
  OdDgElementPtr e = again->getElementId(handle).openObject();
  OdDgRasterFrame* back = dynamic_cast<OdDgRasterFrame*>(e.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(countOf(back->newClipBoundaryIterator()), 1u);
  const std::vector<OdGePoint2dArray> loops = back->collectClipLoops(false, OdGePoint2d(), 0.01, 1.0, 1.0);
  ASSERT_EQ(loops.size(), 1u);
  // At least four and not exactly four, as corners where two lines meet may appear more than once.
  ASSERT_GE(loops[0].size(), 4u);
  bool farCorner = false;
  // (8, 9) lies opposite the starting corner, so finding it shows that the lines in the middle of
  // the chain came back too.
  for (const OdGePoint2d& p : loops[0])
    farCorner = farCorner || p.isEqualTo(OdGePoint2d(8, 9));
  EXPECT_TRUE(farCorner);

  // Saved again from the drawing that read it, after its members were
  // used, the loop still comes back once with all its members.
  ASSERT_TRUE(back->addClipMaskFromPoints(square(3, 4, 1)));
  OdSmartPtr<OdMemoryStream> second = OdMemoryStream::create();
  again->writeFile(second.get());
  second->seek(0, OdDb::kSeekFromStart);
  OdDgDatabasePtr third = services->createDatabase();
  third->readFile(second.get());
  OdDgElementPtr e3 = third->getElementId(handle).openObject();
  OdDgRasterFrame* last = dynamic_cast<OdDgRasterFrame*>(e3.get());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(countOf(last->newClipMaskIterator()), 1u);
  const std::vector<OdGePoint2dArray> kept = last->collectClipLoops(false, OdGePoint2d(), 0.01, 1.0, 1.0);
  ASSERT_EQ(kept.size(), 1u);
  // Members written twice or lost on the second save would change the number of points.
  EXPECT_EQ(kept[0].size(), loops[0].size());
}
