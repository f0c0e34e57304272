// How a raster attachment reaches its components: the components' setters
// check write access, the attachment's setters open a resident component
// for write, a new attachment answers what new components hold, and
// forgetting the components lets them be found anew.
#include <gtest/gtest.h>

#include <functional>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "OdError.h"
#include "elements/DgElement.h"
#include "references/DgRasterComponentElements.h"

namespace
{
typedef OdSmartPtr<OdDgRasterAttachmentHeader> AttachmentPtr;
using dbtest::codeOf;

// Each test gets a fresh database and model from the base fixture. The helpers look at an
// attachment's children directly, so a test can tell whether a setter or getter created a
// component instead of trusting what the attachment answers.
class RasterComponentAccess : public dbtest::FreshModel
{
protected:
  // The returned attachment is still open for write after it joins the model, so tests call
  // setters on it at once. It has no components yet: those appear with the first setter that needs
  // one.
  AttachmentPtr placedNew()
  {
    AttachmentPtr a = OdDgRasterAttachmentHeader::createObject();
    model->addElement(a.get());
    return a;
  }
  static int components(const OdDgElement& e)
  {
    int n = 0;
    // Ids of erased children may still be listed, so the ones marked erased are skipped and only
    // live components count.
    for (const OdDgElementId& id : e.childIds())
      if (!id.isErased())
        ++n;
    return n;
  }
  // The resident child of class `cls`, null when there is none.
  static OdDgElementPtr child(const OdDgElement& e, OdRxClass* cls)
  {
    // The first match in child order wins, so the answer is only unambiguous while the attachment
    // holds one component of the class.
    for (const OdDgElementId& id : e.childIds())
    {
      // Opening may give null, hence the null test before the class is asked.
      OdDgElementPtr c = id.openObject();
      if (!c.isNull() && c->isKindOf(cls))
        return c;
    }
    return OdDgElementPtr();
  }
};
} // namespace

TEST_F(RasterComponentAccess, ComponentSettersNeedWriteAccess)
{
  // The four components stand alone, outside any model. Newly created ones accept writes, which
  // lets the entries below be added before the mode changes.
  OdSmartPtr<OdDgRasterAttachmentComponentRender> render = OdDgRasterAttachmentComponentRender::createObject();
  OdSmartPtr<OdDgRasterAttachmentComponentClip> clip = OdDgRasterAttachmentComponentClip::createObject();
  OdSmartPtr<OdDgRasterAttachmentComponentTransparency> index =
    OdDgRasterAttachmentComponentTransparency::createObject();
  OdSmartPtr<OdDgRasterAttachmentComponentRGBTransparency> rgb =
    OdDgRasterAttachmentComponentRGBTransparency::createObject();
  // Entry 0 has to exist in both lists: setEntry and removeEntry are later called with index 0,
  // and the refusal must come from the open mode, not from a bad index.
  index->addEntry(OdDgRasterTransparencyEntry{3, 0.5});
  rgb->addEntry(OdDgRasterRGBTransparencyEntry{1, 2, 0.5});
  // The bytes are taken before the switch to read mode, in the order render, clip, index, rgb that
  // the final comparisons rely on.
  const OdDgByteArray before[] = {render->recordBytes(), clip->recordBytes(), index->recordBytes(),
                                  rgb->recordBytes()};
  // The casts give the braced list one element type; four different pointer types would not form a
  // list to loop over.
  for (OdDgElement* e : {static_cast<OdDgElement*>(render.get()), static_cast<OdDgElement*>(clip.get()),
                         static_cast<OdDgElement*>(index.get()), static_cast<OdDgElement*>(rgb.get())})
    e->setOpenMode(kDgForRead);

  OdGePoint2dArray points;
  points.push_back(OdGePoint2d(0, 0));
  // The lambdas capture by reference, so the components and the points must outlive this table.
  const std::function<void()> setters[] = {
    [&] { render->setFlagBit18(true); },
    [&] { render->setFlagBit21(true); },
    [&] { render->setFlagBit22(false); },
    [&] { render->setFlagBit23(true); },
    [&] { render->setRotatedFlag(true); },
    [&] { render->setRenderBit20(true); },
    [&] { render->setViewFlag(2, false); },
    [&] { render->setDisplayPlane(3); },
    [&] { render->setDisplayFlags(0); },
    [&] { render->setFirstByte(5); },
    [&] { render->setSecondByte(5); },
    [&] { render->setColor1(1); },
    [&] { render->setColor2(1); },
    [&] { render->setColor3(1); },
    [&] { render->setColor4(1); },
    [&] { render->setThirdByte(1); },
    [&] { render->setWordValue(7); },
    [&] { render->setFirstDouble(2.0); },
    [&] { render->setSecondDouble(2.0); },
    [&] { clip->setClipFlag(true); },
    [&] { clip->setClipPointCount(4); },
    [&] { clip->setClipPoints(points); },
    [&] { clip->setClipValue(9); },
    [&] { index->setEntry(OdDgRasterTransparencyEntry{4, 1.0}, 0); },
    [&] { index->addEntry(OdDgRasterTransparencyEntry{4, 1.0}); },
    [&] { index->removeEntry(0); },
    [&] { rgb->setEntry(OdDgRasterRGBTransparencyEntry{4, 5, 1.0}, 0); },
    [&] { rgb->addEntry(OdDgRasterRGBTransparencyEntry{4, 5, 1.0}); },
    [&] { rgb->removeEntry(0); },
  };
  // The position in the table is printed on failure, since the lambdas carry no names.
  for (std::size_t i = 0; i < sizeof(setters) / sizeof(setters[0]); ++i)
    EXPECT_EQ(codeOf(setters[i]), eNotOpenForWrite) << i;
  // An error code alone would not show that a setter checked access before changing its data;
  // unchanged record bytes do.
  EXPECT_EQ(render->recordBytes(), before[0]);
  EXPECT_EQ(clip->recordBytes(), before[1]);
  EXPECT_EQ(index->recordBytes(), before[2]);
  EXPECT_EQ(rgb->recordBytes(), before[3]);
}

TEST_F(RasterComponentAccess, AttachmentSettersChangeTheResidentRenderingOpenForWrite)
{
  AttachmentPtr a = placedNew();
  // This first setter creates the rendering component that the loop looks up. Without it the
  // lookup would give null and the test would stop there.
  a->setDisplayPlane(2);
  ASSERT_EQ(components(*a), 1);
  struct Case
  {
    const char* name;
    std::function<void(OdDgRasterAttachmentHeader&)> set;
    std::function<bool(const OdDgRasterAttachmentHeader&)> took;
  };
  // Stored values can be coarser than the ones set: opacity 0.5 becomes the byte 127 (0.5 * 255 =
  // 127.5, cut down) and reads back as 127/255, while level -1.0 becomes the byte -128.
  const Case cases[] = {
    {"transparency", [](OdDgRasterAttachmentHeader& r) { r.setTransparencyOn(true); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getTransparencyOn(); }},
    {"invert", [](OdDgRasterAttachmentHeader& r) { r.setInvertOn(true); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getInvertOn(); }},
    {"bit 22", [](OdDgRasterAttachmentHeader& r) { r.setRenderBit22(false); },
     [](const OdDgRasterAttachmentHeader& r) { return !r.getRenderBit22(); }},
    {"view", [](OdDgRasterAttachmentHeader& r) { r.setViewDisplay(4, false); },
     [](const OdDgRasterAttachmentHeader& r) { return !r.getViewDisplay(4); }},
    {"plane", [](OdDgRasterAttachmentHeader& r) { r.setDisplayPlane(3); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getDisplayPlane() == 3; }},
    {"level", [](OdDgRasterAttachmentHeader& r) { r.setLevelA(-1.0); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getLevelAByte() == -128; }},
    {"colour", [](OdDgRasterAttachmentHeader& r) { r.setForegroundColor(0x123456); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getForegroundColor() == 0x123456u; }},
    {"opacity", [](OdDgRasterAttachmentHeader& r) { r.setOpacity(0.5); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getOpacity() == 127.0 / 255.0; }},
    {"render value", [](OdDgRasterAttachmentHeader& r) { r.setRenderValue2(4.5); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getRenderValue2() == 4.5; }},
    {"render mode", [](OdDgRasterAttachmentHeader& r) { r.setRenderMode(6); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getRenderMode() == 6u; }},
    {"rotated", [](OdDgRasterAttachmentHeader& r) { r.setRotatedFlag(true); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getRotatedFlag(); }},
    {"clip switch", [](OdDgRasterAttachmentHeader& r) { r.setClipOn(true); },
     [](const OdDgRasterAttachmentHeader& r) { return r.getClipOn(); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdDgElementPtr render = child(*a, OdDgRasterAttachmentComponentRender::desc());
    ASSERT_FALSE(render.isNull());
    // The mark left by creation or by the previous case is cleared, otherwise the check after the
    // setter would pass without any new write.
    render->setModified(false);
    EXPECT_EQ(codeOf([&] { c.set(*a); }), eOk);
    EXPECT_TRUE(c.took(*a));
    // The change went through a write open: the component is marked.
    EXPECT_TRUE(render->isModified());
  }
  // All the cases, the clip switch included, landed on the same component; none added a second
  // one.
  EXPECT_EQ(components(*a), 1);

  // A change inside a transaction is recorded, so aborting puts it back.
  const double opacity = a->getOpacity();
  const OdUInt32 background = a->getBackgroundColor();
  // The values to return to are those from just before the transaction, not the defaults: opacity
  // is 127/255 here, left by the loop above.
  db->startTransaction();
  a->setOpacity(0.0);
  a->setBackgroundColor(0x010203);
  // Shows that the change really took hold, so the comparisons after the abort cannot pass merely
  // because nothing happened.
  EXPECT_DOUBLE_EQ(a->getOpacity(), 0.0);
  db->abortTransaction();
  EXPECT_DOUBLE_EQ(a->getOpacity(), opacity);
  EXPECT_EQ(a->getBackgroundColor(), background);
}

TEST_F(RasterComponentAccess, ANewAttachmentAnswersTheDefaultsOfNewComponents)
{
  AttachmentPtr kept = OdDgRasterAttachmentHeader::createObject();
  AttachmentPtr resident = placedNew();
  // Both must answer alike, whether or not the attachment belongs to a model.
  for (OdDgRasterAttachmentHeader* a : {kept.get(), resident.get()})
  {
    SCOPED_TRACE(a == kept.get() ? "kept beside" : "resident");
    // The attachment counts views from 1, so the eight views are 1 to 8.
    for (OdUInt32 view = 1; view <= 8; ++view)
      EXPECT_TRUE(a->getViewDisplay(view)) << view;
    EXPECT_DOUBLE_EQ(a->getOpacity(), 1.0);
    EXPECT_EQ(a->getScanResolution(), OdGePoint2d(96, 96));
    EXPECT_EQ(a->getUVector(), OdGeVector3d(1, 0, 0));
    EXPECT_EQ(a->getVVector(), OdGeVector3d(0, 1, 0));
    EXPECT_DOUBLE_EQ(a->getRenderValue1(), 1.0);
    EXPECT_DOUBLE_EQ(a->getRenderValue2(), 1.0);
    EXPECT_EQ(a->getRenderMode(), 1u);
    EXPECT_EQ(a->getDisplayPlane(), 1u);
    EXPECT_FALSE(a->getTransparencyOn());
    EXPECT_FALSE(a->getInvertOn());
    EXPECT_TRUE(a->getRenderBit22());
    EXPECT_EQ(a->getBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(a->getForegroundColor(), 0u);
    EXPECT_EQ(a->getTransparentColor(), 0xFFFFFFu);
    // Asking adds nothing.
    EXPECT_EQ(components(*a), 0);
  }
}

TEST_F(RasterComponentAccess, ForgettingTheComponentsFindsThemAnew)
{
  AttachmentPtr a = placedNew();
  a->setOpacity(0.0);
  a->setScanResolution(OdGePoint2d(300, 300));
  a->addTransparencyEntry(OdDgRasterTransparencyEntry{3, 1.0});
  // Opacity, scan resolution and the transparency entry each live in a component of their own,
  // which makes three.
  ASSERT_EQ(components(*a), 3);
  EXPECT_DOUBLE_EQ(a->getOpacity(), 0.0);

  a->resetComponents();
  // Stricter than a count of zero from components(), which would also accept erased ids still in
  // the list.
  EXPECT_TRUE(a->childIds().empty());
  // The defaults answer again until a setter makes the components anew.
  EXPECT_DOUBLE_EQ(a->getOpacity(), 1.0);
  EXPECT_EQ(a->getScanResolution(), OdGePoint2d(96, 96));
  EXPECT_EQ(a->getTransparencyCount(), 0u);
  // Only the component this setter needs comes back, so the count is one and not the earlier
  // three.
  a->setOpacity(0.0);
  EXPECT_EQ(components(*a), 1);
  EXPECT_DOUBLE_EQ(a->getOpacity(), 0.0);

  // Components kept beside an attachment outside a database go too.
  AttachmentPtr outside = OdDgRasterAttachmentHeader::createObject();
  // With no database to hold them, these components are not resident children, so the check goes
  // through the getters.
  outside->setInvertOn(true);
  outside->addRGBTransparencyEntry(OdDgRasterRGBTransparencyEntry{1, 2, 0.5});
  outside->resetComponents();
  EXPECT_FALSE(outside->getInvertOn());
  EXPECT_EQ(outside->getRGBTransparencyCount(), 0u);

  a->setOpenMode(kDgForRead);
  // Forgetting counts as a write. It is refused before anything is dropped, so the component made
  // by the last setOpacity remains.
  EXPECT_EQ(codeOf([&] { a->resetComponents(); }), eNotOpenForWrite);
  EXPECT_EQ(components(*a), 1);
}
