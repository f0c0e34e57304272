// The numbered flag settings of the DGN host services are the switches the
// drawing, visibility, transform and reference code reads: a host setting
// either name changes what that code does.
#include <cstring>

#include "../dgn_testkit/DgnDatabaseTestKit.h"

#include "cells/DgCellHeaderElements.h"
#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "levels/DgLevelClasses.h"
#include "geometry/DgLinearElements.h"
#include "models/DgModelRecord.h"
#include "models/DgReferenceMerge.h"
#include "references/DgReferenceRecord.h"
#include "cells/DgSmartSolid.h"
#include "tables/DgTables.h"
#include "OdGiDrawable.h"
#include "OdGiGeometry.h"
#include "OdMemoryStream.h"
#include "../dgn_testkit/DgRecordingDraw.h"
#include "elements/DgRecordOnlyElements.h"
#include "references/DgReferenceAttachment.h"

namespace
{
using Host = OdDgHostAppServices;

// Ties the named switches of the host services to their numbered flags, then shows that the code
// reading them follows. A table pairs each getter and setter with a flag number and its default,
// and one test drives every row through both routes on a host of its own. The fixture tests change
// a flag on the services of a fresh database and question the reading code straight afterwards.
// Their tables set the flag anew for each case, so no row relies on the value left by the one
// before.
struct NamedFlag
{
  int number;
  bool byDefault;
  bool (Host::*get)() const;
  void (Host::*set)(bool);
};

// Flags 6 and 7 have two rows each because two pairs of names reach the same flag. A new named
// switch needs its own row here to be covered.
const NamedFlag kNamedFlags[] = {
    {2, true, &Host::getFlagSetting2, &Host::setFlagSetting2},
    {3, false, &Host::getSmartSolidWireDisplay, &Host::setSmartSolidWireDisplay},
    {5, false, &Host::getLevelOverrideSwitch, &Host::setLevelOverrideSwitch},
    {6, true, &Host::getScaleLineStylesWithElement, &Host::setScaleLineStylesWithElement},
    {6, true, &Host::getLineStyleScalingSwitch, &Host::setLineStyleScalingSwitch},
    {7, false, &Host::getLevelDisplayDefault, &Host::setLevelDisplayDefault},
    {7, false, &Host::getNewLevelDisplayDefault, &Host::setShowNewXRefLevels},
    {8, false, &Host::getReferenceExtentsByDrawing, &Host::setReferenceExtentsByDrawing},
    {9, false, &Host::getStandardLineStyleSwitch, &Host::setStandardLineStyleSwitch},
};

TEST(DgHostFlagSettings, EachNamedSwitchIsItsNumberedFlag)
{
  for (const NamedFlag& f : kNamedFlags)
  {
    SCOPED_TRACE(testing::Message() << "flag " << f.number);
    // A new host for each row, so that defaults are read before anything has been set.
    OdDgHostAppServicesPtr host = odDgCreateHostAppServices();
    EXPECT_EQ(((*host).*f.get)(), f.byDefault);
    EXPECT_EQ(host->getFlagSetting(f.number), f.byDefault);
    // Starts with the value that is not the default, so the first write is a real change. Each
    // pass writes by number and reads by name, then the reverse. For flag 3, default false: number
    // to true, name reads true, name to false, number reads false.
    for (bool on : {!f.byDefault, f.byDefault})
    {
      host->setFlagSetting(f.number, on);
      EXPECT_EQ(((*host).*f.get)(), on);
      ((*host).*f.set)(!on);
      EXPECT_EQ(host->getFlagSetting(f.number), !on);
      ((*host).*f.set)(on);
    }
    // The other numbered flags are not touched by this switch.
    ((*host).*f.set)(!f.byDefault);
    // The tested flag now differs from its default, while a fresh host still holds all defaults.
    // Comparing the rest, from 1 up to and including kFlagSettings, would expose a setter that
    // reaches a second flag.
    OdDgHostAppServicesPtr fresh = odDgCreateHostAppServices();
    for (int n = 1; n <= Host::kFlagSettings; ++n)
      if (n != f.number)
        EXPECT_EQ(host->getFlagSetting(n), fresh->getFlagSetting(n)) << n;
  }
}

// Traits that are a drawing too, as a vectorizer's are.
class DrawingTraits : public OdGiDummySubEntityTraits, public OdGiCommonDraw
{
public:
  // Setting attributes is expected to need no geometry; a request for it surfaces as an exception.
  OdGiGeometry& rawGeometry() const override { throw OdError(eNotImplementedYet); }
  OdGiRegenType regenType() const override { return kOdGiStandardDisplay; }
  OdGiContext* context() const override { return ctx; }
  // Not owned: whoever sets it must keep the context alive while the traits are in use.
  OdGiContext* ctx = nullptr;
  OdUInt32 set(const OdDgElement& e)
  {
    // The casts reach the traits interface through the dummy traits base. The object passed is
    // still the whole one, drawing side included.
    return e.setAttributes(static_cast<OdGiSubEntityTraits*>(static_cast<OdGiDummySubEntityTraits*>(this)));
  }
};

class ScreenContext : public OdGiContextForDgDatabase
{
};

OdDgLinkageBytes brepLinkage()
{
  // Kind 4, mode 2 (a solid), scale 0.
  OdDgLinkageBytes d(12, 0);
  d[0] = 4;
  d[2] = 2;
  return d;
}

class DgHostFlagReaders : public dbtest::FreshDatabase
{
protected:
  // The entry id is passed as 0, so callers read the id from the returned record. Failures are
  // reported with EXPECT because ASSERT cannot be used in a function that returns a value; the
  // caller has to check for null.
  OdDgLevelTableRecordPtr addLevel(const wchar_t* name)
  {
    OdDgLevelTablePtr levels = db->getLevelTable(kDgOpenForWrite);
    OdDgLevelTableRecordPtr level = OdDgLevelTableRecord::cast(odDgCreateLevelRecord(OdString(name), 0).get());
    EXPECT_FALSE(level.isNull());
    if (!level.isNull())
      EXPECT_FALSE(levels->add(level.get()).isNull());
    return level;
  }
  OdSmartPtr<OdDgLineString3d> lineString()
  {
    OdSmartPtr<OdDgLineString3d> e = OdDgLineString3d::createObject();
    e->addVertex(OdGePoint3d(0, 0, 0));
    e->addVertex(OdGePoint3d(5, 0, 0));
    db->addElement(e.get(), 0);
    // Low corner first, then high corner. The box from (0, 0, 0) to (5, 1, 1) holds both vertices
    // and has some depth in y and z, although the line itself lies along x.
    const OdInt64 range[6] = {0, 0, 0, 5, 1, 1};
    EXPECT_EQ(e->setRange(range, false), eOk);
    return e;
  }
};

TEST_F(DgHostFlagReaders, FlagThreeHasStandardDisplayDrawABodysWiresInstead)
{
  OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
  db->addElement(cell.get(), 0);
  const OdDgLinkageBytes d = brepLinkage();
  ASSERT_EQ(cell->addRawLinkage(0x522E, d.data(), d.size()), eOk);
  // Makes sure the linkage turned the cell into a body. Otherwise the rows that expect nothing to
  // be drawn could pass for the wrong reason.
  ASSERT_NE(odDgBRepEntityPE(cell.get())->getBRepType(cell.get()), OdDgBRepEntityPE::eNotBRepEntity);
  // A body cell without wire children: unless the host asks for wires in
  // standard display, nothing draws.
  struct Case
  {
    bool flag;
    OdGiRegenType regen;
    OdDgBRepDrawOutcome outcome;
  } cases[] = {
      {false, kOdGiStandardDisplay, OdDgBRepDrawOutcome::kNothing},
      {true, kOdGiStandardDisplay, OdDgBRepDrawOutcome::kFallBack},
      {true, kOdGiHideOrShadeCommand, OdDgBRepDrawOutcome::kNothing},
      {false, kOdGiHideOrShadeCommand, OdDgBRepDrawOutcome::kNothing},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", regen " << int(c.regen));
    services->setFlagSetting3(c.flag);
    // The regeneration type is fixed when the draw object is made, so each case needs its own.
    dgntest::RecordingDraw draw(c.regen);
    EXPECT_EQ(odDgDrawBRepCell(cell.get(), &draw), c.outcome);
  }
}

TEST_F(DgHostFlagReaders, StoringABodyLeavesTheHostsWireSwitchAsItWas)
{
  // Both values are tried, because a store that always left the switch at one fixed value would
  // pass with that value alone.
  for (bool on : {true, false})
  {
    OdSmartPtr<OdDgCellHeader3d> cell = OdDgCellHeader3d::createObject();
    db->addElement(cell.get(), 0);
    services->setFlagSetting3(on);
    OdSmartPtr<OdMemoryStream> s = OdMemoryStream::create(2048);
    // Filler content: the test looks only at the switch, not at what was stored.
    const OdUInt8 bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    s->putBytes(bytes, sizeof bytes);
    odDgStoreSmartSolidBRep(cell.get(), s.get(), true, false, 0.0);
    EXPECT_EQ(services->getFlagSetting3(), on);
  }
}

TEST_F(DgHostFlagReaders, FlagFiveLetsALevelsOverrideAnswerShowItsElements)
{
  OdDgLevelTableRecordPtr level = addLevel(L"Hidden");
  ASSERT_FALSE(level.isNull());
  // The level is hidden, so the element can show only through the override. That takes both the
  // flag and the level's answer, as the four rows spell out.
  level->setIsDisplayed(false);
  OdSmartPtr<OdDgLineString3d> e = lineString();
  ASSERT_EQ(e->setLevelEntryId(level->getEntryId()), eOk);
  struct Case
  {
    bool flag;
    bool overrideAnswer;
    bool visible;
  } cases[] = {
      {false, false, false},
      {false, true, false},
      {true, false, false},
      {true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", answer " << c.overrideAnswer);
    services->setFlagSetting5(c.flag);
    level->setRunTimeSwitch2(c.overrideAnswer);
    EXPECT_EQ(e->isVisibleInView(OdDgElementId()), c.visible);
  }
  // The element's own invisibility still wins.
  ASSERT_EQ(e->setInvisibleFlag(true, false), eOk);
  // The last row left the flag and the override answer both true, which showed the element. Only
  // its own invisible flag can be hiding it now.
  EXPECT_FALSE(e->isVisibleInView(OdDgElementId()));
}

TEST_F(DgHostFlagReaders, FlagSevenAnswersAnAttachmentThatLeavesNewLevelsToTheHost)
{
  OdDgElementPtr model = db->getActiveModelId().openObject();
  ASSERT_FALSE(model.isNull());
  OdRxObjectPtr made = OdDgReferenceAttachmentHeader::desc()->create();
  OdDgElementPtr ref = OdDgElement::cast(made.get());
  ASSERT_FALSE(ref.isNull());
  db->addElement(ref.get(), 0, model->elementId());
  // A display mode of 0 is the precondition: it leaves new levels to the host, and only then do
  // the answers below have to follow flag 7.
  ASSERT_EQ(OdDgReferenceAttachment(*ref).getLevelDisplayMode(), 0);
  for (bool on : {true, false})
  {
    services->setFlagSetting7(on);
    EXPECT_EQ(odDgReferenceLevelDisplayFollowsHost(ref.get()), on);
    EXPECT_EQ(odDgReferenceNewLevelsShown(*ref), on);
  }
}

TEST_F(DgHostFlagReaders, FlagNineMarksStandardStyledCurvesForRegeneration)
{
  // A newly made object already carries one reference. Attaching takes that one over; adding
  // another would keep the context from ever being freed.
  OdSmartPtr<ScreenContext> screen{new OdRxObjectImpl<ScreenContext>(), kOdRxAttach};
  // Connects the context to the database whose services the cases change.
  screen->setDatabase(db.get());
  DrawingTraits traits;
  traits.ctx = screen.get();
  OdSmartPtr<OdDgLineString3d> curve = lineString();
  // With the flag on, styles 1, 3 and 7 get the bit, while 0 and 9, outside that range, do not.
  // Style 3 with the flag off shows that the style alone is not enough.
  struct Case
  {
    bool flag;
    OdUInt32 style;
    OdUInt32 bit;
  } cases[] = {
      {false, 3, 0}, {true, 3, 0x100}, {true, 1, 0x100}, {true, 7, 0x100}, {true, 0, 0}, {true, 9, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << ", style " << c.style);
    services->setFlagSetting9(c.flag);
    ASSERT_EQ(curve->setLineStyleEntryId(c.style), eOk);
    // The mask leaves out the other bits that setAttributes may return, which this test does not
    // judge.
    EXPECT_EQ(traits.set(*curve) & 0x100, c.bit);
  }
}
} // namespace
