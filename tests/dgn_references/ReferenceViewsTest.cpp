// Views of their own for the attachments of a model, in the order the
// reference order gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../dgn_testkit/DgRecordingDraw.h"
#include "database/DgDatabase.h"
#include "symbology/DgDrawUtilities.h"
#include "record/DgElementRecord.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "drawing/DgGsLayoutHelper.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "references/DgReferenceViews.h"
#include "models/DgViewClasses.h"
#include "OdRxObjectImpl.h"
#include "elements/DgRecordOnlyElements.h"

namespace
{
// Checks how a model's reference attachments are ordered around the model, given views of their
// own and kept out of the model's own drawing. The fixture puts attachments in the first model of
// a fresh database, and a hand-built order element places them before or after that model. A setup
// call then fills a device with views and marks the attachments that got one, and a world draw
// that records what it is handed shows whether the model still draws them. The mark and the
// model's dimension bit outlive each pass, so the tests set both again before relying on them.
class PlainDevice : public OdGsBaseVectorizeDevice
{
public:
  // Empty, so nothing is rendered: the tests read only the views the setup leaves on the device.
  void update(OdGsDCRect*) override {}
};
class PlainContext : public OdGiContextForDgDatabase
{
};

// A reference order element (type 66, level field 33) listing `handles`.
OdDgElementPtr referenceOrder(const std::vector<OdUInt64>& handles)
{
  // The handles start at byte 44 and take 8 bytes each, so four of them make a record of 76 bytes.
  // Whatever is not written below stays zero.
  std::vector<OdUInt8> b(36 + 8 + 8 * handles.size(), 0);
  const OdInt16 type = 66;
  std::memcpy(b.data() + 4, &type, 2);
  // The size in 16-bit words without the first four bytes: 76 bytes give (76 - 4) / 2 = 36. The
  // same number goes in at offsets 8 and 12.
  const OdUInt32 words = static_cast<OdUInt32>((b.size() - 4) / 2), level = 33;
  std::memcpy(b.data() + 8, &words, 4);
  std::memcpy(b.data() + 12, &words, 4);
  std::memcpy(b.data() + 16, &level, 4);
  const OdUInt32 count = static_cast<OdUInt32>(handles.size());
  std::memcpy(b.data() + 40, &count, 4);
  // The third handle lands at 44 + 16 = 60, which is no multiple of 8; memcpy copes with that
  // where a cast pointer might not. An empty list skips the loop and leaves a count of zero.
  for (std::size_t i = 0; i < handles.size(); ++i)
    std::memcpy(b.data() + 44 + 8 * i, &handles[i], 8);
  OdDgElementPtr e = OdDgElement::cast(OdDgReferenceOrder::desc()->create().get());
  OdDgRecordKey key;
  // The key is read from the finished buffer, since readRecord takes both and they must agree.
  key.read(b.data(), b.size(), 0);
  e->readRecord(key, b.data(), static_cast<OdUInt32>(b.size()));
  return e;
}

class ReferenceViews : public ::testing::Test
{
protected:
  // Declared first, so it exists before the services are created and is destroyed after the model,
  // the database and the services.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    // Tests start with a two-dimensional model; those that switch the bit put it back.
    model->setFlagBit0(false);
  }

  // Adds an attachment whose display mode sits in the first view's flags from bit 23 up; the other
  // views keep their defaults. It joins the model before it is returned, so the caller can list
  // its id in a reference order at once.
  OdDgElementPtr attach(OdInt32 priority, OdUInt32 displayMode)
  {
    OdDgReferenceFields f;
    f.displayPriority = priority;
    f.views[0].flags1 = displayMode << 23;
    OdDgElementPtr a = odDgNewReferenceAttachment(f);
    model->addElement(a.get());
    return a;
  }
};
} // namespace

// A zero handle in the order stands for the model itself. It yields no entry, but the others count
// from it: in the list C, 0, A, B the model is at index 1, so C gets -1, A gets 1 and B gets 2.
TEST_F(ReferenceViews, TheReferenceOrderCountsFromTheModelsOwnPlace)
{
  OdDgElementPtr a = attach(5, 0), b = attach(-1, 0), c = attach(2, 0);
  // Without an order: by display priority, ties in model order.
  std::vector<OdDgReferenceViewEntry> v = odDgOrderedReferenceViews(*model);
  // Priorities 5, -1 and 2 for a, b and c sort to b, c, a.
  ASSERT_EQ(3u, v.size());
  EXPECT_EQ(b->elementId(), v[0].attachment);
  EXPECT_EQ(c->elementId(), v[1].attachment);
  EXPECT_EQ(a->elementId(), v[2].attachment);
  // C before the model, then A, then B.
  model->addElement(referenceOrder({c->elementId().getHandle(), 0, a->elementId().getHandle(),
                                    b->elementId().getHandle()}).get());
  // The order element now overrules the priorities: a with 5 comes before b with -1.
  v = odDgOrderedReferenceViews(*model);
  ASSERT_EQ(3u, v.size());
  EXPECT_EQ(c->elementId(), v[0].attachment);
  EXPECT_EQ(-1, v[0].order);
  EXPECT_EQ(a->elementId(), v[1].attachment);
  EXPECT_EQ(1, v[1].order);
  EXPECT_EQ(b->elementId(), v[2].attachment);
  EXPECT_EQ(2, v[2].order);
}

TEST_F(ReferenceViews, EachAttachmentGetsAViewWithTheRenderModeOfItsDisplayMode)
{
  const struct
  {
    OdUInt32 mode;
    OdGsView::RenderMode expected;
  } modes[] = {{3, OdGsView::kHiddenLine}, {4, OdGsView::kFlatShaded}, {6, OdGsView::kGouraudShaded},
               {7, OdGsView::kGouraudShaded}, {0, OdGsView::kWireframe}, {63, OdGsView::kWireframe}};
  for (const auto& m : modes)
    EXPECT_EQ(m.expected, odDgReferenceViewRenderMode(m.mode, OdGsView::kWireframe)) << m.mode;

  // Equal priorities, so only the order element separates the two. Their different modes tell
  // which attachment each outer view belongs to.
  OdDgElementPtr below = attach(0, 3), above = attach(0, 4);
  model->addElement(referenceOrder({below->elementId().getHandle(), 0, above->elementId().getHandle()}).get());
  // kOdRxAttach takes over the reference the new object starts with; adding another would leak it.
  OdSmartPtr<PlainDevice> device(new OdRxObjectImpl<PlainDevice>(), kOdRxAttach);
  device->onSize(OdGsDCRect(0, 100, 100, 0));
  OdSmartPtr<PlainContext> context(new OdRxObjectImpl<PlainContext>(), kOdRxAttach);
  context->setDatabase(db.get());
  const OdDgElementId groupId = model->getViewGroup(true);
  OdDgViewGroupPtr group = OdDgViewGroup::cast(groupId.openObject().get());
  ASSERT_FALSE(group.isNull());
  const OdDgElementId viewId = group->getViewIds()[0];

  OdGsDeviceForDgModelPtr helper = odDgSetupModelViews(model->elementId(), viewId, device.get(), context.get(), true);
  // The attachment before the model, the model, the one after it.
  ASSERT_EQ(3, device->numViews());
  EXPECT_EQ(OdGsView::kHiddenLine, device->viewAt(0)->mode());
  EXPECT_EQ(OdGsView::kFlatShaded, device->viewAt(2)->mode());
  helper.release();

  // Without references, one view.
  OdSmartPtr<PlainDevice> plain(new OdRxObjectImpl<PlainDevice>(), kOdRxAttach);
  plain->onSize(OdGsDCRect(0, 100, 100, 0));
  // The attachments are still in the model; the false alone keeps them from getting views.
  OdGsDeviceForDgModelPtr alone = odDgSetupModelViews(model->elementId(), viewId, plain.get(), context.get(), false);
  EXPECT_EQ(1, plain->numViews());
}

namespace
{
// A context whose host may offer its own object to draw references with.
class HostDrawingContext : public OdGiContextForDgDatabase
{
public:
  bool offers = false;
  // Null means the host offers nothing. Otherwise a new object is made for each call.
  OdRxObjectPtr overridableObject() const override
  {
    return offers ? OdRxObjectPtr(new OdRxObjectImpl<PlainContext>(), kOdRxAttach) : OdRxObjectPtr();
  }
};

// Keeps which drawables the model hands to the geometry.
class DrawnByModel : public dgntest::RecordingDraw
{
public:
  // Addresses only, compared and never followed, so the elements must be kept alive by the test.
  // Mutable because the geometry reaches it through a const owner.
  mutable std::vector<const OdGiDrawable*> handed;
  OdGiWorldGeometry& geometry() const override { return m_geometry; }

private:
  class Geometry : public dgntest::RecordingGeometry
  {
  public:
    explicit Geometry(const DrawnByModel* o) : owner(o) {}
    // Records without drawing the element's content. Repeats are kept, so a count of exactly one
    // also rules out drawing twice.
    void draw(const OdGiDrawable* d) override { owner->handed.push_back(d); }
    const DrawnByModel* owner;
  };
  // Holds the address of the draw around it, so a DrawnByModel must not be copied.
  mutable Geometry m_geometry{this};
};
} // namespace

TEST_F(ReferenceViews, AttachmentsInViewsOfTheirOwnAreLeftOutOfTheModelsDrawing)
{
  OdDgElementPtr below = attach(0, 3), above = attach(0, 4);
  model->addElement(referenceOrder({below->elementId().getHandle(), 0, above->elementId().getHandle()}).get());
  const OdDgElementId viewId = OdDgViewGroup::cast(model->getViewGroup(true).openObject().get())->getViewIds()[0];
  // The host draws the attachments only when the switch is on and an object is offered; then the
  // flags are cleared, even if references were not asked for. Asking for references otherwise sets
  // them, and not asking leaves them alone.
  const struct
  {
    const char* name;
    bool references, modeSwitch, offers, flaggedBefore;
    int views;
    bool flaggedAfter;
  } cases[] = {
    {"views of their own", true, false, false, false, 3, true},
    {"the switch without an object", true, true, false, false, 3, true},
    {"the host draws them", true, true, true, true, 1, false},
    {"no references asked", false, false, false, false, 1, false},
    {"no references asked, flags left as they were", false, false, false, true, 1, true},
    {"no references asked, the host draws them", false, true, true, true, 1, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The same two attachments serve every row, so the flags are preset rather than inherited from
    // the row before.
    for (OdDgElementPtr a : {below, above})
      odDgReferenceSetLayoutSetupFlag(*a, c.flaggedBefore);
    OdSmartPtr<PlainDevice> device(new OdRxObjectImpl<PlainDevice>(), kOdRxAttach);
    device->onSize(OdGsDCRect(0, 100, 100, 0));
    OdSmartPtr<HostDrawingContext> context(new OdRxObjectImpl<HostDrawingContext>(), kOdRxAttach);
    context->setDatabase(db.get());
    context->setFirstModeSwitch(c.modeSwitch);
    context->offers = c.offers;
    // Held until the end of the pass, so the flags and the drawing are checked while the helper is
    // alive.
    OdGsDeviceForDgModelPtr helper =
      odDgSetupModelViews(model->elementId(), viewId, device.get(), context.get(), c.references);
    EXPECT_EQ(device->numViews(), c.views);
    for (OdDgElementPtr a : {below, above})
      EXPECT_EQ(odDgReferenceGetLayoutSetupFlag(*a), c.flaggedAfter);
    // Two- and three-dimensional models draw their attachments on
    // different paths; both leave out those drawn in their own views.
    for (bool threeD : {false, true})
    {
      model->setFlagBit0(threeD);
      DrawnByModel draw;
      model->worldDraw(&draw);
      for (OdDgElementPtr a : {below, above})
        EXPECT_EQ(std::count(draw.handed.begin(), draw.handed.end(), a.get()), c.flaggedAfter ? 0 : 1) << threeD;
    }
    model->setFlagBit0(false);
  }
  // The flag is the attachment's alone: other elements take none, and the
  // record written back does not change.
  const OdDgByteArray record = below->recordBytes();
  // The last row left the flag off, so this really changes it, and the equal bytes show it is not
  // stored in the record.
  odDgReferenceSetLayoutSetupFlag(*below, true);
  EXPECT_EQ(below->recordBytes(), record);
  // A copy of the record is not drawn in a view of its own.
  OdDgElementPtr copy = odDgNewReferenceAttachment(OdDgReferenceFields());
  copy->copyRecordFrom(*below);
  EXPECT_FALSE(odDgReferenceGetLayoutSetupFlag(*copy));
  EXPECT_EQ(copy->recordBytes(), record);
  // Copying in the other direction leaves the receiver's own flag on: a record copy neither brings
  // a flag nor clears one.
  below->copyRecordFrom(*copy);
  EXPECT_TRUE(odDgReferenceGetLayoutSetupFlag(*below));
  OdDgElementPtr order = referenceOrder({});
  odDgReferenceSetLayoutSetupFlag(*order, true);
  EXPECT_FALSE(odDgReferenceGetLayoutSetupFlag(*order));
}

namespace
{
class AuxTraits : public OdGiDummySubEntityTraits
{
public:
  OdGiAuxiliaryData* auxData() const override { return aux; }
  OdGiAuxiliaryData* aux = nullptr;
};

// The model's drawing with a DGN context and drawing data of its own, or
// without them.
class DrawnInContext : public DrawnByModel
{
public:
  // Null by default, which makes this a drawing without a DGN context.
  OdGiContext* context() const override { return dgn; }
  OdGiSubEntityTraits& subEntityTraits() const override { return traits; }
  OdGiContext* dgn = nullptr;
  mutable AuxTraits traits;
};
} // namespace

// Whether the model draws an attachment that has a view of its own: left
// out while the exclusion switch (of the drawing data, else the model's)
// is on and the drawing defers references, as one without a DGN context
// does; drawn by the model otherwise.
TEST_F(ReferenceViews, TheSwitchesOfTheDrawingDecideWhetherTheModelDrawsAttachmentsWithViewsOfTheirOwn)
{
  OdDgElementPtr a = attach(0, 0);
  // Set by hand: no device or view setup is involved, as the flag is all the drawing looks at.
  odDgReferenceSetLayoutSetupFlag(*a, true);
  OdSmartPtr<PlainContext> context(new OdRxObjectImpl<PlainContext>(), kOdRxAttach);
  context->setDatabase(db.get());
  OdSmartPtr<OdGiAuxDataForDgDatabase> aux(new OdRxObjectImpl<OdGiAuxDataForDgDatabase>(), kOdRxAttach);
  // In the last two rows the drawing data contradicts the model's switch and wins: 0 leaves the
  // attachment out though the model would draw it, and 0x4 has it drawn though the model excludes
  // it.
  const struct
  {
    const char* name;
    bool dgnContext, defer;
    int auxFlags;   // -1: no drawing data
    bool modelExcludes;
    int drawn;
  } cases[] = {
      {"no context", false, true, -1, true, 0},
      {"no context, the model takes them back", false, true, -1, false, 1},
      {"a deferring context", true, true, -1, true, 0},
      {"a context that draws references inline", true, false, -1, true, 1},
      {"drawing data excludes them", true, true, 0, false, 0},
      {"drawing data takes them back", true, true, 0x4, true, 1},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    context->setDeferReferences(c.defer);
    model->setExcludeLayoutReferences(c.modelExcludes);
    // Cast directly, -1 would become 255, which has the 0x4 bit set. Those rows do not hand the
    // data to the drawing anyway.
    aux->setExtraSwitches(c.auxFlags < 0 ? 0 : static_cast<OdUInt8>(c.auxFlags));
    for (bool threeD : {true, false})
    {
      model->setFlagBit0(threeD);
      DrawnInContext draw;
      draw.dgn = c.dgnContext ? context.get() : nullptr;
      draw.traits.aux = c.auxFlags < 0 ? nullptr : aux.get();
      model->worldDraw(&draw);
      EXPECT_EQ(std::count(draw.handed.begin(), draw.handed.end(), a.get()), c.drawn) << threeD;
    }
  }
  // Unflagged, every road draws it.
  odDgReferenceSetLayoutSetupFlag(*a, false);
  // The last row left deferring and the model's exclusion on, and no drawing data is given here,
  // so with the flag still set the count would be 0, as in the third row.
  for (bool threeD : {true, false})
  {
    model->setFlagBit0(threeD);
    DrawnInContext draw;
    draw.dgn = context.get();
    model->worldDraw(&draw);
    EXPECT_EQ(std::count(draw.handed.begin(), draw.handed.end(), a.get()), 1) << threeD;
  }
  model->setFlagBit0(false);
}
