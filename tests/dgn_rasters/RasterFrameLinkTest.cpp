// A raster frame and its raster attachment: the search for the attachment,
// linking, the test that the link holds both ways, and the settings copied
// from one to the other.
#include <gtest/gtest.h>

#include <limits>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdGeMatrix3d.h"
#include "elements/DgHatchPatterns.h"
#include "elements/DgOwnRecordElements.h"
#include "geometry/DgColorTableElement.h"
#include "references/DgRasterAttachmentLink.h"
#include "references/DgRasterComponentElements.h"
#include "references/DgRasterFrameClips.h"
#include "references/DgRasterImageDraw.h"
#include "text/DgTextElements.h"

namespace
{
// The element-id dependencies (0x56D0) of an element that list `handle`.
std::size_t linksListing(const OdDgElement& e, OdUInt64 handle)
{
  std::size_t n = 0;
  for (const OdDgLinkageBytes* b : e.linkages().linkages(0x56D0))
  {
    OdDgElementIdDependency d;
    // A linkage the reader does not accept adds nothing. One that lists the handle twice still
    // adds 1, because the comparison with 0 turns its count into true or false, so the result
    // counts linkages and not mentions.
    if (odDgReadElementIdDependency(*b, d))
      n += std::count(d.roots.begin(), d.roots.end(), handle) > 0;
  }
  return n;
}

// A loaded image of a given colour depth, for the image kind it makes.
class DepthImage : public OdGiRasterImage
{
public:
  // The depth alone tells one image from another here; the size is fixed at 2 by 2 and each pixel
  // reads 0.
  explicit DepthImage(OdUInt32 depth) : m_depth(depth) {}
  OdUInt32 pixelWidth() const override { return 2; }
  OdUInt32 pixelHeight() const override { return 2; }
  OdUInt32 colorDepth() const override { return m_depth; }
  OdUInt32 pixelAt(OdUInt32, OdUInt32) const override { return 0; }

private:
  OdUInt32 m_depth;
};

// The helpers return elements that have already joined the model, so they have the element ids
// that linking needs. A test that wants settings in place before the attachment joins builds it by
// hand instead.
class RasterFrameLink : public dbtest::FreshModel
{
protected:
  OdSmartPtr<OdDgRasterAttachmentHeader> addAttachment()
  {
    OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
    a->setDatabaseDefaults(db.get());
    model->addElement(a.get());
    // After this the attachment names no frame, so a test that later finds one knows that its own
    // call put it there.
    dropOwnFrame(*a);
    return a;
  }
  // A new attachment comes with a frame of its own; these tests link
  // frames they make, so that one goes.
  void dropOwnFrame(OdDgRasterAttachmentHeader& a)
  {
    // The id is held in a local because the attachment's copy is cleared before the frame is
    // opened and erased. In this order the attachment no longer names the frame when the erase
    // runs.
    const OdDgElementId id = a.getRasterFrameId();
    if (id.isNull())
      return;
    a.setRasterFrameId(OdDgElementId());
    OdDgElementPtr made = id.openObject();
    made->erase(true);
  }
  OdSmartPtr<OdDgRasterFrame> addFrame()
  {
    OdSmartPtr<OdDgRasterFrame> f = OdDgRasterFrame::createObject();
    model->addElement(f.get());
    return f;
  }
};
} // namespace

// A search that finds nothing must not be remembered as a final answer. The cached id stays null
// after the failure, and that leaves the next getRasterReferenceId free to look through the model
// again.
TEST_F(RasterFrameLink, AFailedSearchIsTriedAgainOnceTheModelGainsAnAttachment)
{
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  EXPECT_TRUE(frame->getRasterReferenceId().isNull());
  EXPECT_TRUE(frame->getCachedRasterReferenceId().isNull());
  // An attachment that names the frame, added after the first search.
  OdSmartPtr<OdDgRasterAttachmentHeader> a = addAttachment();
  // Only the attachment's side is written. The frame is not told about it and has to find the
  // attachment by searching.
  odDgRasterAttachmentSetFrameId(*a, frame->elementId());
  EXPECT_EQ(frame->getRasterReferenceId(), a->elementId());
  // Null before and set now: the result of the search was kept in the frame.
  EXPECT_EQ(frame->getCachedRasterReferenceId(), a->elementId());
  EXPECT_TRUE(frame->isLinkMutual());
}

// A frame that has not joined a model has no attachments to search, so the getter can only answer
// with an id put into the cache by hand.
TEST_F(RasterFrameLink, AFrameOutsideAModelFindsNothingUntilGivenAnId)
{
  OdSmartPtr<OdDgRasterFrame> loose = OdDgRasterFrame::createObject();
  EXPECT_TRUE(loose->getRasterReferenceId().isNull());
  EXPECT_FALSE(loose->isLinkMutual());
  OdSmartPtr<OdDgRasterAttachmentHeader> a = addAttachment();
  loose->setCachedRasterReferenceId(OdDgElementId());
  EXPECT_TRUE(loose->getRasterReferenceId().isNull()) << "a null id changes nothing";
  loose->setCachedRasterReferenceId(a->elementId());
  // The id comes back although the frame is still outside the model, so the getter relies on the
  // cached id here and needs no search.
  EXPECT_EQ(loose->getRasterReferenceId(), a->elementId());
  // Not resident: never mutual.
  EXPECT_FALSE(loose->isLinkMutual());
}

TEST_F(RasterFrameLink, LinkingMovesOnlyTheFramesOwnLinkage)
{
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  OdSmartPtr<OdDgRasterAttachmentHeader> first = addAttachment();
  OdSmartPtr<OdDgRasterAttachmentHeader> second = addAttachment();
  // The dependency linkages list plain handles, so the frame's handle is what linksListing has to
  // look for.
  const OdUInt64 own = frame->elementId().getHandle();

  frame->setRasterReferenceId(first->elementId());
  // One call writes both directions: the attachment gets a dependency linkage that lists the
  // frame, and its frame id names the frame. The frame's own reference makes the link mutual.
  EXPECT_EQ(linksListing(*first, own), 1u);
  EXPECT_EQ(first->getRasterFrameId(), frame->elementId());
  EXPECT_TRUE(frame->isLinkMutual());
  // The same attachment again adds nothing.
  frame->setRasterReferenceId(first->elementId());
  EXPECT_EQ(linksListing(*first, own), 1u);

  // Another dependency of the first attachment stays when the frame moves.
  OdDgElementIdDependency other;
  // This dependency shares the linkage id 0x56D0 with the frame's but lists another root, own +
  // 1000. Removing by linkage id alone would take it away too, so the move has to compare the
  // roots.
  other.appId = 77;
  other.roots.push_back(own + 1000);
  const OdDgLinkageBytes b = odDgMakeElementIdDependency(other);
  // The linkage id is passed on its own, so the first four of the made bytes are left out and the
  // length shrinks by the same four.
  first->addRawLinkage(0x56D0, b.data() + 4, b.size() - 4);
  frame->setRasterReferenceId(second->elementId());
  // After the move the first attachment has 0 linkages for the frame and still 1 for own + 1000,
  // while the second has gained 1 for the frame.
  EXPECT_EQ(linksListing(*first, own), 0u);
  EXPECT_EQ(linksListing(*first, own + 1000), 1u);
  EXPECT_EQ(linksListing(*second, own), 1u);
  EXPECT_EQ(frame->getRasterReferenceId(), second->elementId());

  // A null id or an element that is no raster attachment changes nothing.
  frame->setRasterReferenceId(OdDgElementId());
  // The frame's own id is a valid id of a resident element, so this call is turned down for the
  // kind of element and not for a bad id.
  frame->setRasterReferenceId(frame->elementId());
  EXPECT_EQ(frame->getRasterReferenceId(), second->elementId());
}

// Two frames point at one attachment, but the attachment can name only one of them. The link is
// mutual for that one alone, and only a mutual link passes changes on.
TEST_F(RasterFrameLink, AnAttachmentOfAnotherFrameIsNotMutualAndHearsNothing)
{
  OdSmartPtr<OdDgRasterFrame> owner = addFrame();
  OdSmartPtr<OdDgRasterFrame> other = addFrame();
  OdSmartPtr<OdDgRasterAttachmentHeader> a = addAttachment();
  a->setFileName(OdString(L"kept.jpg"));
  odDgRasterAttachmentSetFrameId(*a, owner->elementId());
  // This writes the frame's side only. The attachment goes on naming the owner, as the mutual test
  // of the owner shows below.
  other->setCachedRasterReferenceId(a->elementId());
  EXPECT_TRUE(owner->isLinkMutual());
  EXPECT_FALSE(other->isLinkMutual());
  other->setFileName(OdString(L"other.jpg"));
  EXPECT_EQ(a->getFileName(), OdString(L"kept.jpg"));
}

TEST_F(RasterFrameLink, SettingsComeFromTheAttachment)
{
  // Built by hand and not with addAttachment, so that the settings are in place before it joins
  // the model. Its own frame is not dropped here; naming the test's frame further down replaces
  // it.
  OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
  a->setDatabaseDefaults(db.get());
  a->setFileName(OdString(L"raster.jpg"));
  a->setKey4Text(OdString(L"four"));
  a->setKey2Text(OdString(L"two"));
  // The two axes have different lengths, 2 and 3, so a placement that swapped them or lost their
  // scale would not pass.
  a->setOrientation(OdGePoint3d(100, 200, 0), OdGeVector3d(2, 0, 0), OdGeVector3d(0, 3, 0));
  a->setExtent(OdGePoint2d(1280, 1290));
  a->setRenderValue1(0.25);
  a->setRenderValue2(0.75);
  a->setRenderBit22(true);
  a->setDisplayPlane(3);
  a->setTransparencyOn(true);
  a->setViewDisplay(2, true);
  a->setViewDisplay(8, true);
  a->setForegroundColor(0x0000FF);
  a->setBackgroundColor(0xFFFFFF);
  model->addElement(a.get());
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  odDgRasterAttachmentSetFrameId(*a, frame->elementId());

  // With the three switches on, names, placement and rendering settings arrive together. Later
  // tests pass only the third and still receive colours, render mode and levels.
  frame->updateFromAttachment(true, true, true);
  EXPECT_TRUE(frame->isAttachmentSyncEnabled());
  EXPECT_EQ(frame->getFileName(), OdString(L"raster.jpg"));
  EXPECT_EQ(frame->getKey4Text(), OdString(L"four"));
  EXPECT_EQ(frame->getKey2Text(), OdString(L"two"));
  OdGePoint3d origin;
  OdGeVector3d u, v;
  a->getOrientation(origin, u, v);
  // The matrix is checked by what it does: it takes the origin to the attachment's origin, the X
  // axis to u and the Y axis to v. The attachment gives no third axis, so Z must stay the unit
  // axis.
  const OdGeMatrix3d m = frame->getTransformation();
  EXPECT_TRUE(m * OdGePoint3d::kOrigin == origin);
  EXPECT_TRUE((m * OdGeVector3d::kXAxis).isEqualTo(u));
  EXPECT_TRUE((m * OdGeVector3d::kYAxis).isEqualTo(v));
  EXPECT_TRUE((m * OdGeVector3d::kZAxis).isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_EQ(frame->getExtent(), a->getExtent());
  EXPECT_EQ(frame->getRenderValue1(), 0.25);
  EXPECT_EQ(frame->getRenderValue2(), 0.75);
  // Bit 22 lies just below the eight view switches, which take bits 31 to 24 of the same word.
  EXPECT_NE(frame->getFrameDisplayFlags() & (1u << 22), 0u);
  EXPECT_EQ(frame->getFrameDisplayPlane(), 3u);
  EXPECT_TRUE(frame->getTransparencyOn());
  // The attachment numbers views from 1 and the frame from 0. View 2 of the attachment is index 1
  // of the frame, and view 8 is index 7.
  for (OdUInt32 view = 1; view <= 8; ++view)
    EXPECT_EQ(frame->getViewDisplay(view - 1), a->getViewDisplay(view)) << view;
  // The foreground goes to colour 3 and the background to colour 2. The attachment holds RGB
  // values while the frame holds colour table indices, so each is compared through the table
  // lookup.
  EXPECT_EQ(frame->getColorValue(3), OdDgColorTable::getColorIndexByRGB(db.get(), 0x0000FF));
  EXPECT_EQ(frame->getColorValue(2), OdDgColorTable::getColorIndexByRGB(db.get(), 0xFFFFFF));
  // The attachment keeps no loaded image: kind 0, the four-byte layout.
  EXPECT_EQ(frame->getImageKind(), 0);
}

TEST_F(RasterFrameLink, FrameChangesReachAMutuallyLinkedAttachment)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = addAttachment();
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  odDgRasterAttachmentSetFrameId(*a, frame->elementId());
  // Without a mutual link the setters below would change the frame alone, so the test stops here
  // if the link does not hold.
  ASSERT_TRUE(frame->isLinkMutual());

  frame->setFileName(OdString(L"new.png"));
  frame->setKey2Text(OdString(L"k2"));
  EXPECT_EQ(a->getFileName(), OdString(L"new.png"));
  EXPECT_EQ(a->getKey2Text(), OdString(L"k2"));

  OdGeMatrix3d m;
  m.setCoordSystem(OdGePoint3d(5, 6, 0), OdGeVector3d(0.5, 0, 0), OdGeVector3d(0, 0.5, 0), OdGeVector3d::kZAxis);
  // The opposite way to the settings test: the frame's matrix is taken apart again into the
  // attachment's origin and axes.
  frame->setTransformation(m);
  OdGePoint3d origin;
  OdGeVector3d u, v;
  a->getOrientation(origin, u, v);
  EXPECT_TRUE(origin.isEqualTo(OdGePoint3d(5, 6, 0)));
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(0.5, 0, 0)));

  frame->setTransparencyOn(true);
  EXPECT_TRUE(a->getTransparencyOn());
  frame->setColorValue(3, 1);
  // The index 1 is turned back into an RGB value on the way, the reverse of what happens when the
  // frame takes its colours from the attachment.
  EXPECT_EQ(a->getForegroundColor(), OdDgColorTable::lookupRGB(db.get(), 1));

  // While syncing is off the attachment hears nothing.
  frame->setAttachmentSyncEnabled(false);
  // The attachment still has new.png from the earlier call, so the comparison shows that this name
  // stopped at the frame.
  frame->setFileName(OdString(L"quiet.png"));
  EXPECT_EQ(a->getFileName(), OdString(L"new.png"));
}

TEST(RasterFrameLevels, FractionsAreStoredAsRoundedEighthBitValues)
{
  struct Case
  {
    // The fraction is held to 0..1, multiplied by 255 and rounded: 0.5 gives 127.5 and so 128,
    // 0.25 gives 63.75 and so 64, 0.998 gives 254.49 and so 254. Both 2.0 and -1.0 end at the
    // nearer limit. NaN needs its own answer, 0, since it fails ordered comparisons and has no
    // defined conversion to an integer.
    double fraction;
    OdUInt8 level;
  } cases[] = {{0.5, 128}, {1.0, 255}, {0.0, 0}, {0.25, 64}, {0.998, 254}, {2.0, 255}, {-1.0, 0},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases)
    EXPECT_EQ(odDgRasterFrameLevel(c.fraction), c.level) << c.fraction;
}

TEST_F(RasterFrameLink, TheLinkModeSaysWhichSideTakesTheSettings)
{
  struct Case
  {
    // Mode 0 leaves both names as they are, mode 1 gives the frame's name to the attachment, and
    // mode 2 gives the attachment's name to the frame.
    int mode;
    const wchar_t* frameName;
    const wchar_t* attachmentName;
  } cases[] = {{0, L"frame.jpg", L"attachment.jpg"},
               {1, L"frame.jpg", L"frame.jpg"},
               {2, L"attachment.jpg", L"attachment.jpg"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdSmartPtr<OdDgRasterAttachmentHeader> a = OdDgRasterAttachmentHeader::createObject();
    a->setDatabaseDefaults(db.get());
    a->setFileName(OdString(L"attachment.jpg"));
    model->addElement(a.get());
    dropOwnFrame(*a);
    OdSmartPtr<OdDgRasterFrame> frame = addFrame();
    // Named before linking, so this name cannot reach the attachment through syncing. Whatever it
    // receives comes from the link mode.
    frame->setFileName(OdString(L"frame.jpg"));
    frame->setRasterReferenceId(a->elementId(), c.mode);
    // The link itself is made in both directions whatever the mode; the mode decides only about
    // the settings.
    EXPECT_EQ(frame->getRasterReferenceId(), a->elementId());
    EXPECT_EQ(a->getRasterFrameId(), frame->elementId());
    EXPECT_EQ(frame->getFileName(), OdString(c.frameName));
    EXPECT_EQ(a->getFileName(), OdString(c.attachmentName));
  }
}

TEST_F(RasterFrameLink, TransparentColoursReachTheAttachmentsTables)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = addAttachment();
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  odDgRasterAttachmentSetFrameId(*a, frame->elementId());
  ASSERT_TRUE(frame->isLinkMutual());
  // Both tables must start empty, since an empty table gains an entry while a filled one has its
  // first entry changed.
  ASSERT_EQ(a->getRGBTransparencyCount(), 0u);
  ASSERT_EQ(a->getIndexTransparencyCount(), 0u);

  // Empty tables gain one entry with the frame's entry transparency.
  ASSERT_EQ(frame->setImageKind(1), eOk);
  // Set before the colour, because the entry that is appended takes its transparency from this
  // value.
  ASSERT_EQ(frame->setEntryTransparency(0.5), eOk);
  ASSERT_EQ(frame->setTransparentRgb(0x00102030u), eOk);
  ASSERT_EQ(a->getRGBTransparencyCount(), 1u);
  // A single transparent colour is stored as a range whose two ends are equal.
  EXPECT_EQ(a->getRGBTransparency(0).color1, 0x00102030u);
  EXPECT_EQ(a->getRGBTransparency(0).color2, 0x00102030u);
  // Compared with what the frame reads back and not with 0.5, so rounding within the frame cannot
  // upset the check.
  EXPECT_NEAR(a->getRGBTransparency(0).transparency, frame->getEntryTransparency(), 1e-12);
  ASSERT_EQ(frame->setImageKind(3), eOk);
  ASSERT_EQ(frame->setTransparentIndex(7), eOk);
  ASSERT_EQ(a->getIndexTransparencyCount(), 1u);
  EXPECT_EQ(a->getIndexTransparency(0).index, 7);
  EXPECT_NEAR(a->getIndexTransparency(0).transparency, frame->getEntryTransparency(), 1e-12);

  // A first entry that is there takes the new colour and keeps its own
  // transparency; nothing is appended.
  OdDgRasterRGBTransparencyEntry range = a->getRGBTransparency(0);
  // Moved away from the frame's 0.5, so that a transparency overwritten by the frame's would show.
  // The index entry gets 0.75 for the same reason.
  range.transparency = 0.25;
  a->setRGBTransparency(0, range);
  OdDgRasterTransparencyEntry entry = a->getIndexTransparency(0);
  entry.transparency = 0.75;
  a->setIndexTransparency(0, entry);
  // The tables keep their transparencies in steps of 1/255.
  const double keptRange = a->getRGBTransparency(0).transparency;
  const double keptEntry = a->getIndexTransparency(0).transparency;
  ASSERT_NEAR(keptRange, 0.25, 1.0 / 255);
  ASSERT_NEAR(keptEntry, 0.75, 1.0 / 255);
  ASSERT_EQ(frame->setImageKind(6), eOk);
  ASSERT_EQ(frame->setTransparentRgb(0x00AABBCCu), eOk);
  ASSERT_EQ(frame->setTransparentIndex(9), eOk);
  ASSERT_EQ(a->getRGBTransparencyCount(), 1u);
  ASSERT_EQ(a->getIndexTransparencyCount(), 1u);
  EXPECT_EQ(a->getRGBTransparency(0).color1, 0x00AABBCCu);
  EXPECT_EQ(a->getRGBTransparency(0).color2, 0x00AABBCCu);
  EXPECT_DOUBLE_EQ(a->getRGBTransparency(0).transparency, keptRange);
  EXPECT_EQ(a->getIndexTransparency(0).index, 9);
  EXPECT_DOUBLE_EQ(a->getIndexTransparency(0).transparency, keptEntry);
  EXPECT_EQ(frame->getTransparentRgb(), 0x00AABBCCu);
  EXPECT_EQ(frame->getTransparentIndex(), 9);

  // While syncing is off the tables stay.
  frame->setAttachmentSyncEnabled(false);
  // The setter still succeeds, for the frame takes the colour itself; only the attachment's table
  // is left out.
  ASSERT_EQ(frame->setTransparentRgb(0x00010203u), eOk);
  EXPECT_EQ(a->getRGBTransparency(0).color1, 0x00AABBCCu);
}

// The render mode and the tint and fourth colours come over from the
// attachment's rendering settings.
TEST_F(RasterFrameLink, RenderModeAndRenderColoursComeFromTheAttachment)
{
  OdSmartPtr<OdDgRasterAttachmentHeader> a = addAttachment();
  OdSmartPtr<OdDgRasterFrame> frame = addFrame();
  odDgRasterAttachmentSetFrameId(*a, frame->elementId());
  a->setTintColor(0x00FF00);
  a->setRenderColor4(0x0000FF);
  a->setRenderMode(7);
  // With syncing on, the mode 2 could reach the attachment and replace its 7. Keeping it in the
  // frame gives the two sides different modes, so the 7 at the end must have come from the update.
  frame->setAttachmentSyncEnabled(false);
  ASSERT_EQ(eOk, frame->setRenderMode(2));
  frame->setAttachmentSyncEnabled(true);
  frame->updateFromAttachment(false, false, true);
  EXPECT_TRUE(frame->hasColor(1));
  // Colour 1 is the tint and colour 4 the fourth render colour, both converted from RGB to table
  // indices.
  EXPECT_EQ(OdDgColorTable::getColorIndexByRGB(db.get(), 0x00FF00), frame->getColorValue(1));
  EXPECT_EQ(OdDgColorTable::getColorIndexByRGB(db.get(), 0x0000FF), frame->getColorValue(4));
  EXPECT_EQ(7u, frame->getRenderMode());
}

// The levels by the kind of the loaded image: a two-colour image takes the
// two entries of the index table (swapped when inverted, a missing one as
// 0) and no opacity; a true-colour one the first colour range and the
// opacity; an image of another kind nothing more.
TEST_F(RasterFrameLink, LevelsFollowTheKindOfTheLoadedImage)
{
  // The last four fields are the expected results. Before the update the frame holds 11, 22 and 77
  // as its levels, so one of these numbers in its own column means that the update left that level
  // alone.
  const struct
  {
    const char* what;
    OdUInt32 depth;
    int indexEntries;
    bool inverted;
    int kind, twoColor, table, opacity;
  } cases[] = {
      {"two colours, one entry", 1, 1, false, 9, 128, 0, 77},
      {"two colours, one entry, inverted", 1, 1, true, 9, 0, 128, 77},
      {"two colours, two entries", 1, 2, false, 9, 128, 64, 77},
      {"two colours, no table", 1, 0, false, 9, 0, 0, 77},
      {"true colours", 24, 0, false, 1, 11, 191, 51},
      {"deeper colours", 32, 0, false, 6, 11, 22, 77},
  };
  for (const auto& c : cases)
  {
    // A new pair for each case, since entries added to the tables would otherwise carry over into
    // the next one.
    OdSmartPtr<OdDgRasterAttachmentHeader> a = addAttachment();
    OdSmartPtr<OdDgRasterFrame> frame = addFrame();
    odDgRasterAttachmentSetFrameId(*a, frame->elementId());
    // Whole steps of 1/255, so that the levels come out as exactly 128 and 64. In the inverted
    // case with one entry, 128 and the 0 for the missing entry change places.
    const double levels[2] = {128.0 / 255.0, 64.0 / 255.0};
    for (int i = 0; i < c.indexEntries; ++i)
    {
      OdDgRasterTransparencyEntry entry;
      entry.index = static_cast<OdUInt8>(i);
      entry.transparency = levels[i];
      a->addTransparencyEntry(entry);
    }
    // The 32-bit image gets this range as well, yet its expected table level stays 22: the range
    // counts only for the 24-bit image, where it gives 191.
    if (c.depth > 8)
    {
      OdDgRasterRGBTransparencyEntry range;
      range.color1 = range.color2 = 0x00102030;
      range.transparency = 191.0 / 255.0;
      a->addRGBTransparencyEntry(range);
    }
    a->setInvertOn(c.inverted);
    // For the true-colour image 0.2 * 255 gives the level 51; the other cases keep 77.
    a->setOpacity(0.2);
    // The image is put straight into the holder, so no file is read. Depth 1 leads to kind 9,
    // depth 24 to kind 1 and depth 32 to kind 6.
    a->getImageHolder().image = std::make_shared<DepthImage>(c.depth);
    // The starting levels must stay in the frame. Passed on, they could change the attachment's
    // tables and opacity that the update is about to read.
    frame->setAttachmentSyncEnabled(false);
    ASSERT_EQ(eOk, frame->setTwoColorLevel(11)) << c.what;
    ASSERT_EQ(eOk, frame->setTableTransparencyLevel(22)) << c.what;
    ASSERT_EQ(eOk, frame->setOpacityLevel(77)) << c.what;
    frame->setAttachmentSyncEnabled(true);

    frame->updateFromAttachment(false, false, true);
    EXPECT_EQ(c.kind, frame->getImageKind()) << c.what;
    if (c.kind == 9)
      EXPECT_EQ(c.twoColor, frame->getTwoColorLevel()) << c.what;
    else
      EXPECT_EQ(11, frame->getTwoColorLevel()) << c.what;
    EXPECT_EQ(c.table, frame->getTableTransparencyLevel()) << c.what;
    EXPECT_EQ(c.opacity, frame->getOpacityLevel()) << c.what;
  }
}
