// A raster attachment and its frame seen from the attachment: a new
// attachment gets a frame of its own, takes the frame's settings, tells the
// frame of its own, makes its clip components anew from the frame's loops
// when the frame says they changed, and keeps the frame it found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdGeMatrix3d.h"
#include "OdGiRasterImagePixels.h"
#include "OdGsDevice.h"
#include "OdRxObjectImpl.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgArcElements.h"
#include "geometry/DgColorTableElement.h"
#include "linkages/DgElementOrigin.h"
#include "references/DgRasterAttachmentLink.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterImageDraw.h"

namespace
{
// Builds on a fresh database and model, so the frames counted in the model are those the test
// itself has caused.
class RasterAttachmentFrame : public dbtest::FreshModel
{
protected:
  // Gives an attachment that belongs to the database but is not yet in the model; at this point it
  // has no frame. Tests add it themselves, which lets them name a frame or mark a clone first.
  // Steps of 0.5 over an extent of 50 x 25 make an image of 100 x 50 pixels.
  OdSmartPtr<OdDgRasterAttachmentHeader> newAttachment()
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
    // The defaults go first, so that the values set below stand over them.
    a->setDatabaseDefaults(db.get());
    a->setFileName(OdString(L"picture.png"));
    a->setAlternateFileName(OdString(L"other.png"));
    a->setOrientation(OdGePoint3d(10, 20, 0), OdGeVector3d(0.5, 0, 0), OdGeVector3d(0, 0.5, 0));
    a->setExtent(OdGePoint2d(50, 25));
    return a;
  }
  // Follows the attachment's stored id instead of searching the model, so it shows what the
  // attachment itself believes. The result is null when the id is null, when the element does not
  // open or when it is not a frame.
  OdSmartPtr<OdDgRasterFrame> frameOf(const OdDgRasterAttachmentHeader& a)
  {
    const OdDgElementId id = a.getRasterFrameId();
    OdDgElementPtr e = id.isNull() ? OdDgElementPtr() : id.openObject();
    return OdSmartPtr<OdDgRasterFrame>(dynamic_cast<OdDgRasterFrame*>(e.get()));
  }
  // The graphics model drawing a frame: it counts the changes it hears of.
  class CountingModel : public OdGsModel
  {
  public:
    int modified = 0;
    // Counts calls without looking at the drawable, so a test using it should hang only one
    // drawable on the model.
    void onModified(OdGiDrawable*, OdGiDrawable*) override { ++modified; }
  };
  class Node : public OdGsCache
  {
  public:
    // A plain pointer that holds no reference: whoever sets it has to keep the model alive as long
    // as the node is in use.
    OdGsModel* owner = nullptr;
    OdGsModel* model() const override { return owner; }
  };
  // Counts elements of type 94 in the model, whether or not an attachment still names them. That
  // is how a second frame, or one left behind, is noticed.
  std::size_t framesInModel()
  {
    std::size_t n = 0;
    for (const OdDgElementId& id : model->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      // The comparison adds 1 or 0; the null check comes first, so an element that did not open is
      // never asked for its type.
      n += !e.isNull() && e->getElementType() == 94;
    }
    return n;
  }
};
} // namespace

TEST_F(RasterAttachmentFrame, ANewAttachmentGetsOneFrameOfItsOwnWithItsSettings)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  EXPECT_TRUE(a->getRasterFrameId().isNull());
  // Joining the model is what makes the frame: the id is null right before this call and names an
  // element right after it.
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // Once the frame is made the wish for one is gone, which is why asking again further down adds
  // nothing.
  EXPECT_FALSE(a->isFrameWanted());
  EXPECT_EQ(framesInModel(), 1u);
  // The link is checked from both ends: the attachment names the frame, the frame names the
  // attachment, and the frame confirms that the two agree.
  EXPECT_EQ(f->getRasterReferenceId(), a->elementId());
  EXPECT_TRUE(f->isLinkMutual());
  EXPECT_EQ(f->getFileName(), OdString(L"picture.png"));
  EXPECT_EQ(f->getAlternateFileName(), OdString(L"other.png"));
  // The frame keeps its placement as a matrix. Column 3 holds the origin and column 0 the step of
  // one pixel along a row, so entry[0][3] is 10 and entry[0][0] is 0.5.
  const OdGeMatrix3d m = f->getTransformation();
  EXPECT_TRUE(OdGePoint3d(m.entry[0][3], m.entry[1][3], m.entry[2][3]).isEqualTo(OdGePoint3d(10, 20, 0)));
  EXPECT_TRUE(OdGeVector3d(m.entry[0][0], m.entry[1][0], m.entry[2][0]).isEqualTo(OdGeVector3d(0.5, 0, 0)));
  EXPECT_TRUE(f->getExtent().isEqualTo(OdGePoint2d(50, 25)));
  // Asking again makes no second frame.
  a->ensureRasterFrame();
  EXPECT_EQ(framesInModel(), 1u);
  EXPECT_EQ(frameOf(*a)->elementId(), f->elementId());
}

TEST_F(RasterAttachmentFrame, AnAttachmentThatNamesAFrameOrIsACloneGetsNone)
{
  // This frame is put into the model by hand and accounts for the one frame counted after the
  // attachment has joined.
  OdSmartPtr<OdDgRasterFrame> own = OdDgRasterFrame::createObject();
  model->addElement(own.get());
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  // Named before it joins: the frame it names stands.
  odDgRasterAttachmentSetFrameId(*a, own->elementId());
  model->addElement(a.get());
  EXPECT_EQ(a->getRasterFrameId(), own->elementId());
  EXPECT_EQ(framesInModel(), 1u);

  OdSmartPtr<OdDgRasterAttachmentHeader> cloned = newAttachment();
  // The mark has to be set before the attachment joins the model, since joining is the moment at
  // which a frame is made.
  cloned->markAsClone();
  EXPECT_FALSE(cloned->isFrameWanted());
  model->addElement(cloned.get());
  EXPECT_TRUE(cloned->getRasterFrameId().isNull());
  EXPECT_EQ(framesInModel(), 1u);
}

TEST_F(RasterAttachmentFrame, AFrameAskedForIsMadeForACopyAndAfterTheFirstOne)
{
  // A copy added to a model gets no frame of itself, but one asked for.
  OdSmartPtr<OdDgRasterAttachmentHeader> cloned = newAttachment();
  cloned->markAsClone();
  model->addElement(cloned.get());
  ASSERT_TRUE(cloned->getRasterFrameId().isNull());
  const OdDgElementId made = cloned->getOrCreateRasterFrameId();
  ASSERT_FALSE(made.isNull());
  // The second request finds the frame made by the first and gives its id back, so callers may ask
  // as often as they like.
  EXPECT_EQ(cloned->getOrCreateRasterFrameId(), made);
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*cloned);
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(f->getRasterReferenceId(), cloned->elementId());
  EXPECT_TRUE(f->isLinkMutual());
  EXPECT_EQ(f->getFileName(), OdString(L"picture.png"));
  EXPECT_TRUE(f->getExtent().isEqualTo(OdGePoint2d(50, 25)));
  EXPECT_EQ(framesInModel(), 1u);

  // An attachment whose first frame was let go gets a second one.
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  const OdDgElementId first = a->getRasterFrameId();
  ASSERT_FALSE(first.isNull());
  // Lets go of the link only; the first frame itself remains an element of the model.
  a->setRasterFrameId(OdDgElementId(), 0);
  const OdDgElementId second = a->getOrCreateRasterFrameId();
  ASSERT_FALSE(second.isNull());
  EXPECT_NE(second, first);
  EXPECT_EQ(frameOf(*a)->getRasterReferenceId(), a->elementId());
  // The clone's frame, the first frame that was let go and the second one made for the same
  // attachment.
  EXPECT_EQ(framesInModel(), 3u);
}

TEST_F(RasterAttachmentFrame, OpacityAndClipSwitchReachTheFrameAndItsGraphics)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // A new object starts with one reference, and kOdRxAttach hands that one to the smart pointer
  // instead of adding another; without it the object would never be freed.
  OdSmartPtr<CountingModel> gs(new OdRxObjectImpl<CountingModel>(), kOdRxAttach);
  OdSmartPtr<Node> node(new OdRxObjectImpl<Node>(), kOdRxAttach);
  node->owner = gs.get();
  // The frame finds the graphics model through this node, so the counter hears of changes only
  // from here on.
  f->setGsNode(node.get());

  a->setTransparencyLevel(0.6);
  // Both sides mean the same share, with no turning round to 1 - 0.6. The tolerance of 1/255 is
  // one step of a value kept in a byte, where 0.6 is 153.
  EXPECT_NEAR(f->getOpacityFraction(), a->getTransparencyLevel(), 1.0 / 255);
  EXPECT_NEAR(f->getOpacityFraction(), 0.6, 1.0 / 255);
  EXPECT_EQ(gs->modified, 1);
  // The clip switch: the frame takes a change, its graphics hear of each setting.
  a->setClipOn(true);
  EXPECT_TRUE(f->getClipOn());
  EXPECT_EQ(gs->modified, 2);
  a->setClipOn(true);
  // Setting the switch to the value it already has changes nothing in the frame, but its graphics
  // are told all the same: the count goes from 2 to 3.
  EXPECT_EQ(gs->modified, 3);
  // The frame lives in the fixture's database and outlasts the local node, so the node is taken
  // off before it goes.
  f->setGsNode(nullptr);
}

TEST_F(RasterAttachmentFrame, TheAttachmentTakesTheFramesSettings)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // Changed on the frame alone, then taken by the attachment.
  f->setAttachmentSyncEnabled(false);
  ASSERT_EQ(f->setFileName(OdString(L"moved.png")), eOk);
  ASSERT_EQ(f->setKey4Text(OdString(L"four")), eOk);
  OdGeMatrix3d m;
  m.setCoordSystem(OdGePoint3d(1, 2, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 2, 0), OdGeVector3d::kZAxis);
  ASSERT_EQ(f->setTransformation(m), eOk);
  ASSERT_EQ(f->setExtent(OdGePoint2d(200, 100)), eOk);
  // The frame counts views from 0 and the attachment from 1: index 2 here is view 3 in the check
  // further down.
  ASSERT_EQ(f->setViewDisplay(2, false), eOk);
  ASSERT_EQ(f->setTransparencyOn(true), eOk);
  ASSERT_EQ(f->setColorValue(3, 1), eOk);
  ASSERT_EQ(f->setRenderValue1(0.25), eOk);
  // Derived from the attachment's present mode, so the new value is sure to differ from it and an
  // update that does nothing cannot pass.
  const OdUInt32 renderCode = a->getRenderMode() + 3;
  ASSERT_EQ(f->setRenderMode(renderCode), eOk);
  f->setAttachmentSyncEnabled(true);
  // Switching the syncing back on does not make up for what was missed: the attachment keeps its
  // old name until it is told to update.
  EXPECT_EQ(a->getFileName(), OdString(L"picture.png"));

  // The three flags choose groups of settings. The first one brings the file name and the key text
  // and leaves the placement untouched.
  a->updateFromFrame(true, false, false);
  EXPECT_EQ(a->getFileName(), OdString(L"moved.png"));
  EXPECT_EQ(a->getKey4Text(), OdString(L"four"));
  EXPECT_TRUE(a->getOrigin().isEqualTo(OdGePoint3d(10, 20, 0))) << "geometry not asked for";

  // With the first flag off, the other two bring the placement and the display settings. The name
  // already taken is not needed again.
  a->updateFromFrame(false, true, true);
  OdGePoint3d origin;
  OdGeVector3d u, v;
  a->getOrientation(origin, u, v);
  EXPECT_TRUE(origin.isEqualTo(OdGePoint3d(1, 2, 0)));
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(2, 0, 0)));
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(0, 2, 0)));
  EXPECT_TRUE(a->getExtent().isEqualTo(OdGePoint2d(200, 100)));
  EXPECT_FALSE(a->getViewDisplay(3));
  EXPECT_TRUE(a->getViewDisplay(1));
  EXPECT_TRUE(a->getTransparencyOn());
  EXPECT_DOUBLE_EQ(a->getRenderValue1(), 0.25);
  EXPECT_EQ(a->getRenderMode(), renderCode);
  // The frame holds a colour index, the attachment the colour itself: index 1 is looked up in the
  // database's colour table on the way over.
  EXPECT_EQ(a->getForegroundColor(), OdDgColorTable::lookupRGB(db.get(), 1));
}

// The frame's vectors stand as they are, whatever its extent: the extent
// follows them, never the other way round.
TEST_F(RasterAttachmentFrame, TheFramesVectorsStandAfterItsPlacementIsTaken)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  f->setAttachmentSyncEnabled(false);
  OdGeMatrix3d m;
  // The numbers are chosen to disagree. The image has 100 x 50 pixels, so an extent of 200 x 100
  // would call for steps of 2 and 2, while the matrix says 2 and 3. If the vectors were worked out
  // from the extent, v would come out as 2 and the last check would fail.
  m.setCoordSystem(OdGePoint3d(5, 6, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0), OdGeVector3d::kZAxis);
  ASSERT_EQ(f->setTransformation(m), eOk);
  ASSERT_EQ(f->setExtent(OdGePoint2d(200, 100)), eOk);
  f->setAttachmentSyncEnabled(true);
  a->updateFromFrame(false, true, false);
  OdGePoint3d origin;
  OdGeVector3d u, v;
  a->getOrientation(origin, u, v);
  EXPECT_TRUE(origin.isEqualTo(OdGePoint3d(5, 6, 0)));
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(2, 0, 0))) << u.x << " " << u.y;
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(0, 3, 0))) << v.x << " " << v.y;
}

TEST_F(RasterAttachmentFrame, TheFrameHearsOfTheAttachmentsChanges)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // Each change reaches the frame with its group of settings.
  a->setFileName(OdString(L"renamed.png"));
  EXPECT_EQ(f->getFileName(), OdString(L"renamed.png"));
  a->setOrientation(OdGePoint3d(7, 8, 0), OdGeVector3d(0.5, 0, 0), OdGeVector3d(0, 0.5, 0));
  EXPECT_TRUE(f->getTransformation().getCsOrigin().isEqualTo(OdGePoint3d(7, 8, 0)));
  a->setViewDisplay(2, false);
  // Here the numbering shows from the other side: view 2 of the attachment is index 1 of the
  // frame, and index 0, which is view 1, stays on.
  EXPECT_FALSE(f->getViewDisplay(1));
  EXPECT_TRUE(f->getViewDisplay(0));
  a->setLevelAByte(64);
  EXPECT_EQ(f->getLevelA(), 64);
  // A clip switch that changes reaches the frame.
  a->setClipOn(true);
  EXPECT_TRUE(f->getClipOn());
  a->setClipOn(false);
  EXPECT_FALSE(f->getClipOn());
  // A change on the frame goes the other way and does not come back.
  ASSERT_EQ(f->setFileName(OdString(L"fromframe.png")), eOk);
  // With syncing on, the frame's setter writes to the attachment, whose own setter would normally
  // tell the frame again. Both must end with the new name, so the chain has to stop after one
  // pass.
  EXPECT_EQ(a->getFileName(), OdString(L"fromframe.png"));
  EXPECT_EQ(f->getFileName(), OdString(L"fromframe.png"));
  // Asked for one group, the frame takes only that one.
  f->setAttachmentSyncEnabled(false);
  ASSERT_EQ(f->setFileName(OdString(L"frameonly.png")), eOk);
  f->setAttachmentSyncEnabled(true);
  // The middle flag stands for the placement only, so the differing name on the frame survives
  // this call.
  a->notifyFrame(false, true, false);
  EXPECT_EQ(f->getFileName(), OdString(L"frameonly.png"));
  a->notifyFrame(true, false, false);
  // Now the group of names is asked for and the attachment's name wins, the one it took from the
  // frame a few steps earlier.
  EXPECT_EQ(f->getFileName(), OdString(L"fromframe.png"));
  // Nothing draws the frame: the graphics notice finds nobody to tell.
  a->notifyFrameGraphics();
}

TEST_F(RasterAttachmentFrame, MovingEitherMovesBoth)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // Each move must be applied once on either side. From x = 10 a step of 5 gives 15; if the
  // frame's change came back to the attachment as a second move, it would be 20.
  ASSERT_EQ(a->transformBy(OdGeMatrix3d::translation(OdGeVector3d(5, 0, 0))), eOk);
  EXPECT_TRUE(a->getOrigin().isEqualTo(OdGePoint3d(15, 20, 0)));
  EXPECT_TRUE(f->getTransformation().getCsOrigin().isEqualTo(OdGePoint3d(15, 20, 0)));
  ASSERT_EQ(f->transformBy(OdGeMatrix3d::translation(OdGeVector3d(0, 5, 0))), eOk);
  EXPECT_TRUE(f->getTransformation().getCsOrigin().isEqualTo(OdGePoint3d(15, 25, 0)));
  EXPECT_TRUE(a->getOrigin().isEqualTo(OdGePoint3d(15, 25, 0)));
  // Moving shifts the origin alone: the extent is still the one the attachment was made with.
  EXPECT_TRUE(f->getExtent().isEqualTo(OdGePoint2d(50, 25)));
}

TEST_F(RasterAttachmentFrame, ChangedFrameLoopsBecomeTheAttachmentsClipsBeforeTheirNextUse)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // Added with the frame told, so the frame holds this mask as well. Otherwise the mask would be
  // lost when the components are rebuilt from the frame's loops.
  a->addClipMask(OdGePoint2dArray{OdGePoint2d(0, 0), OdGePoint2d(1, 0), OdGePoint2d(1, 1)});
  EXPECT_EQ(a->getClipMaskCount(), 1u);
  const OdGePoint2dArray loop{OdGePoint2d(12, 22), OdGePoint2d(30, 22), OdGePoint2d(30, 40), OdGePoint2d(12, 40)};
  ASSERT_TRUE(f->addClipBoundaryFromPoints(loop));
  // Only sets a flag on the attachment. The rebuilding waits until the clips are next asked for,
  // so several edits of the frame cost one rebuild.
  f->markAttachmentClipsChanged();
  EXPECT_TRUE(a->isClipSyncPending());
  // The counts make the components anew: the frame's one boundary and the
  // mask the frame took from the attachment.
  EXPECT_EQ(a->getClipBoundaryCount(), 1u);
  EXPECT_FALSE(a->isClipSyncPending());
  ASSERT_EQ(a->getClipMaskCount(), 1u);
  EXPECT_TRUE(a->getClipMask(0)[1].isEqualTo(OdGePoint2d(1, 0)));
  const OdGePoint2dArray got = a->getClipBoundary(0);
  // The loop may come back with more points than it was given, so only the given ones are
  // compared, in order.
  ASSERT_GE(got.size(), loop.size());
  for (std::size_t i = 0; i < loop.size(); ++i)
    EXPECT_TRUE(got[i].isEqualTo(loop[i])) << i;
  // Without a frame the next count clears a stale flag and the lists stay
  // as they were.
  OdSmartPtr<OdDgRasterAttachmentHeader> loose = newAttachment();
  // It was never added to the model, so no frame was made for it.
  ASSERT_TRUE(frameOf(*loose).isNull());
  const OdGePoint2dArray kept{OdGePoint2d(2, 3), OdGePoint2d(7, 3), OdGePoint2d(7, 9)};
  loose->addClipBoundary(kept, false);
  // Set by hand, since there is no frame that could do it. The next count must clear it without
  // emptying the lists, although there is nothing to rebuild them from.
  loose->setClipSyncPending(true);
  EXPECT_EQ(loose->getClipBoundaryCount(), 1u);
  EXPECT_FALSE(loose->isClipSyncPending());
  EXPECT_EQ(loose->getClipMaskCount(), 0u);
  const OdGePoint2dArray still = loose->getClipBoundary(0);
  ASSERT_EQ(still.size(), kept.size());
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_TRUE(still[i].isEqualTo(kept[i])) << i;
}

// A curved loop of the frame reaches the attachment stroked at a chord
// deviation of a tenth of a unit, whatever the image's pixel size.
TEST_F(RasterAttachmentFrame, AFramesCurvedLoopIsStrokedAtATenthOfAUnit)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  const OdGePoint3d centre(30, 30, 0);
  // With a radius of 10 and a deviation of 0.1 a chord may span 2 * acos(0.99), about 0.283
  // radians, so an even stroke needs 23 chords for the full circle. The pixel step is 0.5, so a
  // tolerance taken from the pixels would give another number.
  const double radius = 10.0;
  OdSmartPtr<OdDgEllipse3d> circle = OdDgEllipse3d::createObject();
  circle->setOrigin(centre);
  circle->setPrimaryAxis(radius);
  circle->setSecondaryAxis(radius);
  ASSERT_TRUE(f->addClipBoundaryElement(circle.get()));
  f->markAttachmentClipsChanged();
  ASSERT_EQ(a->getClipBoundaryCount(), 1u);
  const OdGePoint2dArray loop = a->getClipBoundary(0);
  // Makes sure there are chords to measure, as the loop below would pass without a check on an
  // empty list.
  ASSERT_GE(loop.size(), 8u);
  // Every chord stays within the deviation of the circle, and the stroke
  // is not much finer than it asks.
  double largest = 0.0;
  for (std::size_t i = 0; i + 1 < loop.size(); ++i)
  {
    const OdGePoint2d middle((loop[i].x + loop[i + 1].x) / 2, (loop[i].y + loop[i + 1].y) / 2);
    // The middle of a chord is its point farthest from the arc: the radius less the distance of
    // that middle from the centre is the deviation. For 23 even chords it is about 0.093.
    const double sagitta = radius - std::hypot(middle.x - centre.x, middle.y - centre.y);
    EXPECT_LE(sagitta, 0.1 + 1e-9) << i;
    largest = std::max(largest, sagitta);
  }
  // The lower limit catches a stroke that is needlessly fine: 32 even chords would already stay
  // below 0.05.
  EXPECT_GT(largest, 0.05);
}

TEST_F(RasterAttachmentFrame, TheAttachmentsClipEditsBecomeTheFramesLoops)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  const OdGePoint2dArray square{OdGePoint2d(11, 21), OdGePoint2d(20, 21), OdGePoint2d(20, 30), OdGePoint2d(11, 30)};
  const OdGePoint2dArray hole{OdGePoint2d(13, 23), OdGePoint2d(15, 23), OdGePoint2d(15, 25)};
  a->addClipBoundary(square);
  a->addClipMask(hole);
  // Reads the loops from the frame anew on each call, so every check sees the present state. With
  // a zero point and factors of 1 the coordinates come back as they were put in and can be
  // compared directly.
  const auto loops = [&](bool masks) { return f->collectClipLoops(masks, OdGePoint2d(0, 0), 0.1, 1.0, 1.0); };
  ASSERT_EQ(loops(false).size(), 1u);
  ASSERT_EQ(loops(true).size(), 1u);
  EXPECT_TRUE(loops(false)[0][2].isEqualTo(OdGePoint2d(20, 30)));
  EXPECT_TRUE(loops(true)[0][1].isEqualTo(OdGePoint2d(15, 23)));
  // A changed loop and a removed one follow.
  OdGePoint2dArray moved = square;
  // Only the third corner moves, from (20, 30) to (25, 35), so a frame still holding the old loop
  // is told apart by that one point.
  moved[2] = OdGePoint2d(25, 35);
  a->setClipBoundary(0, moved);
  // The size is checked again because the changed loop has to replace the old one, not join it.
  ASSERT_EQ(loops(false).size(), 1u);
  EXPECT_TRUE(loops(false)[0][2].isEqualTo(OdGePoint2d(25, 35)));
  a->removeClipMask(0);
  EXPECT_TRUE(loops(true).empty());
  // Masks and boundaries are separate lists: removing the only mask leaves the boundary in place.
  EXPECT_EQ(loops(false).size(), 1u);
  // Loops taken back from the frame leave the frame's loops as they are.
  f->markAttachmentClipsChanged();
  EXPECT_EQ(a->getClipBoundaryCount(), 1u);
  // The count above has just rebuilt the attachment's clips from the frame. Had the rebuilding
  // told the frame of each clip as an ordinary edit does, the frame's list could have changed
  // under it.
  ASSERT_EQ(loops(false).size(), 1u);
  EXPECT_TRUE(loops(false)[0][2].isEqualTo(OdGePoint2d(25, 35)));
}

// An add or a remove tells the frame only when asked to; clip indexes
// count in 16 bits for every operation.
TEST_F(RasterAttachmentFrame, ClipEditsTellTheFrameWhenAskedAndIndexesCountIn16Bits)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  const auto loops = [&](bool masks) { return f->collectClipLoops(masks, OdGePoint2d(0, 0), 0.1, 1.0, 1.0); };
  const OdGePoint2dArray square{OdGePoint2d(11, 21), OdGePoint2d(20, 21), OdGePoint2d(20, 30), OdGePoint2d(11, 30)};
  const OdGePoint2dArray hole{OdGePoint2d(13, 23), OdGePoint2d(15, 23), OdGePoint2d(15, 25)};
  // The second argument says whether the frame is told. With false the attachment has the clip and
  // the frame does not, until something else hands the list over.
  a->addClipBoundary(square, false);
  a->addClipMask(hole, false);
  EXPECT_EQ(a->getClipBoundaryCount(), 1u);
  EXPECT_EQ(a->getClipMaskCount(), 1u);
  EXPECT_TRUE(loops(false).empty()) << "the frame was not told";
  EXPECT_TRUE(loops(true).empty());
  a->addClipMask(hole);
  // The frame gets both masks, including the one added silently before: what is handed over is the
  // present list, not the single edit.
  EXPECT_EQ(loops(true).size(), 2u) << "told, the frame takes the whole list";

  // 0x10000 is index 0.
  EXPECT_TRUE(a->getClipBoundary(0x10000u)[2].isEqualTo(OdGePoint2d(20, 30)));
  OdGePoint2dArray moved = square;
  moved[2] = OdGePoint2d(25, 35);
  a->setClipBoundary(0x10000u, moved);
  EXPECT_TRUE(a->getClipBoundary(0)[2].isEqualTo(OdGePoint2d(25, 35)));
  EXPECT_TRUE(loops(false)[0][2].isEqualTo(OdGePoint2d(25, 35))) << "a set always tells the frame";
  // 0x10001 is index 1, the second of the two masks. If the upper bits counted, the index would
  // lie outside the list and nothing would be removed.
  a->removeClipMask(0x10001u, false);
  EXPECT_EQ(a->getClipMaskCount(), 1u);
  EXPECT_EQ(loops(true).size(), 2u) << "not told of the removal";
  // Without the second argument the frame is told, so this time both lists end up empty.
  a->removeClipBoundary(0x10000u);
  EXPECT_EQ(a->getClipBoundaryCount(), 0u);
  EXPECT_TRUE(loops(false).empty());
}

TEST_F(RasterAttachmentFrame, TheFrameFoundStandsWhileALinkageListsIt)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  const OdDgElementId first = a->getRasterFrameId();
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(a->getRasterFrameId(), first);
  OdSmartPtr<OdDgRasterFrame> other = OdDgRasterFrame::createObject();
  model->addElement(other.get());
  // Replaces the link to the first frame, although that frame is still in the model.
  a->setRasterFrameId(other->elementId());
  EXPECT_EQ(a->getRasterFrameId(), other->elementId());
  // The frame takes itself to another attachment: the linkage goes, and
  // the frame found before with it.
  OdSmartPtr<OdDgRasterAttachmentHeader> b = newAttachment();
  // Marked as a clone so that joining the model makes no frame for it; otherwise it would already
  // have one of its own before the other frame is moved to it.
  b->markAsClone();
  model->addElement(b.get());
  other->setRasterReferenceId(b->elementId());
  // The id found earlier must not be answered from memory once the link is gone, and the
  // attachment does not fall back to its first frame either.
  EXPECT_TRUE(a->getRasterFrameId().isNull());
  EXPECT_EQ(b->getRasterFrameId(), other->elementId());
  // Clearing a link that is already gone has to be harmless.
  a->setRasterFrameId(OdDgElementId());
  EXPECT_TRUE(a->getRasterFrameId().isNull());
}

TEST_F(RasterAttachmentFrame, TheImageKindComesFromTheLoadedImage)
{
  // The kinds are codes that do not follow the order of the depths: 24 bits give 1 while 1 bit
  // gives 9. Each pair therefore has to be listed.
  const struct
  {
    OdUInt32 depth;
    OdInt16 kind;
  } cases[] = {{1, 9}, {4, 2}, {8, 3}, {24, 1}, {32, 6}};
  for (const auto& c : cases)
  {
    // A new attachment for each depth, so the kind starts at 0 and cannot be left over from the
    // case before.
    OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
    model->addElement(a.get());
    OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
    ASSERT_FALSE(f.isNull());
    EXPECT_EQ(f->getImageKind(), 0) << "nothing loaded";
    a->imageCache().setImage(OdGiRasterImagePixels::create(4, 4, c.depth, std::vector<OdUInt32>(256, 0)));
    // Only the third flag is set: the kind of image travels with that group, apart from names and
    // placement.
    f->updateFromAttachment(false, false, true);
    EXPECT_EQ(f->getImageKind(), c.kind) << c.depth;
  }
}

TEST_F(RasterAttachmentFrame, TheFramesLayersAreThoseOfTheAttachmentsPage)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // The frame keeps no list of layers itself; it asks the attachment's image cache, which is still
  // empty here.
  EXPECT_EQ(f->getPdfLayerCount(), 0u);
  OdGiPdfLayer walls, notes;
  walls.name = OdString(L"walls");
  notes.name = OdString(L"notes");
  notes.on = false;
  *a->imageCache().pdfLayers = OdGiPdfLayerArray{walls, notes};
  ASSERT_EQ(f->getPdfLayerCount(), 2u);
  EXPECT_EQ(f->getPdfLayerName(1), OdString(L"notes"));
  // No setting has been made on the frame for this layer, so the answer is the layer's own state,
  // which is off.
  EXPECT_FALSE(f->getPdfLayerVisibility(OdString(L"notes")));
  ASSERT_EQ(f->setPdfLayerVisibility(OdString(L"walls"), false), eOk);
  // The frame's setting now stands over the layer's own state. It is kept by the frame and handed
  // to the drawing below.
  EXPECT_FALSE(f->getPdfLayerVisibility(OdString(L"walls")));
  EXPECT_TRUE(a->imageCache().isReloadRequested() || !a->imageCache().image) << "asked of the attachment's cache";
  // The drawing takes the frame's own fields and overrides.
  ASSERT_EQ(f->setScanResolution(OdGePoint2d(150, 150)), eOk);
  ASSERT_EQ(f->setPageNumber(2), eOk);
  // Gathers what the drawing needs in one place: name and origin as first taken from the
  // attachment, resolution and page as just set on the frame.
  const OdDgRasterFrameSource s = odDgRasterFrameSource(*f);
  EXPECT_EQ(s.fileName, OdString(L"picture.png"));
  EXPECT_DOUBLE_EQ(s.resolution, 150.0);
  EXPECT_EQ(s.pageNumber, 2u);
  EXPECT_TRUE(s.origin.isEqualTo(OdGePoint3d(10, 20, 0)));
  // The overrides go by the layer's position in the list, not by its name: walls is layer 0, and
  // its entry is false because it was switched off.
  ASSERT_EQ(s.layerOverrides.count(0), 1u);
  EXPECT_FALSE(s.layerOverrides.at(0));
}

// A character above U+FFFF is kept by the frame and by the attachment as
// its surrogate pair and read back whole by both: their names compare
// equal, so handing the names over rewrites neither and keeps the frame's
// PDF layer settings.
TEST_F(RasterAttachmentFrame, ANameBeyondTheBasicPlaneReadsAlikeInTheFrameAndTheAttachment)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  // 0x1F5FA lies above U+FFFF, so in 16-bit units it takes two: 0x1F5FA - 0x10000 is 0xF5FA, which
  // splits into 0xD83D and 0xDDFA. Reading those back as two characters would make the name differ
  // from the one given.
  const OdChar name[] = {'m', static_cast<OdChar>(0x1F5FA), '.', 'p', 'd', 'f', 0};
  // Set before the attachment joins the model, so the frame is given this name when it is made.
  a->setFileName(OdString(name));
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  EXPECT_EQ(a->getFileName(), OdString(name));
  EXPECT_EQ(f->getFileName(), OdString(name));
  OdGiPdfLayer walls;
  walls.name = OdString(L"walls");
  *a->imageCache().pdfLayers = OdGiPdfLayerArray{walls};
  // This setting serves as the witness: the frame drops its layer settings when its file name
  // changes, so it survives only if the names are found equal.
  ASSERT_EQ(f->setPdfLayerVisibility(OdString(L"walls"), false), eOk);
  f->updateFromAttachment(true, false, false);
  EXPECT_FALSE(f->getPdfLayerVisibility(OdString(L"walls"))) << "settings forgotten for a name that did not change";
  // The same in the other direction: taking the frame's name must not count as a new name for the
  // attachment and come back to the frame as a change.
  a->updateFromFrame(true, false, false);
  EXPECT_EQ(a->getFileName(), OdString(name));
  EXPECT_FALSE(f->getPdfLayerVisibility(OdString(L"walls")));
}

TEST_F(RasterAttachmentFrame, AFrameStandsWhereItsAttachmentsImageBegins)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = newAttachment();
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> f = frameOf(*a);
  ASSERT_FALSE(f.isNull());
  // Differs from both origins used below, so an answer that is merely the fallback cannot pass for
  // the frame's place.
  const OdGePoint3d fallback(-1, -2, -3);
  EXPECT_TRUE(getElementOrigin(OdDgElementPtr(f.get()), fallback).isEqualTo(OdGePoint3d(10, 20, 0)));
  a->setOrientation(OdGePoint3d(-4, 5, 6), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  // The frame was not touched directly: the new origin reached it through the attachment's setter,
  // and the origin is read from the frame's present placement.
  EXPECT_TRUE(getElementOrigin(OdDgElementPtr(f.get()), fallback).isEqualTo(OdGePoint3d(-4, 5, 6)));
}
