// The element interface of a dimension: points with their limits, the
// value records in and out, the plain settings with what they refuse, the
// change notice (modified, stored proxy cell no longer valid, cached text
// layouts gone) and the annotation scale.
#include <array>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../dgn_testkit/DgnV8FilesFixture.h"
#include "database/DgDatabase.h"
#include "database/DgHostAppServices.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimStyleTable.h"
#include "dimensions/DgDimensionFamily.h"
#include "dimensions/DgDimensionInfoLinkage.h"
#include "linkages/DgAssociations.h"
#include "module/DgModule.h"
#include "registry/DgExtensionRegistries.h"
#include "text/DgTextTableClasses.h"
#include "OdError.h"
#include "OdGeQuaternion.h"

namespace
{
// Test fixture whose static helpers build a dimension of a chosen kind, tag points with
// recognisable associations and put a dimension into the drawn state that the change notice is
// expected to undo.
class DimensionInterface : public ::testing::Test
{
protected:
  // As a fixture member this is constructed before the test body runs and destroyed after it, so
  // it outlives the smart pointers that the body declares. gtest builds a new fixture for each
  // test.
  OdDgModuleScope module;

  // A new dimension of a kind code, with `points` points at x = 0, 10, ...
  // and its stored fields made by a first setting.
  static OdSmartPtr<OdDgDimension> dimension(OdUInt32 code, OdUInt32 points = 0)
  {
    // Looks the code up in the table of kinds and creates the object through that row's class
    // descriptor. A code with no row falls through to the null pointer at the end, which is why
    // tests that try less usual kinds assert on null first.
    for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
      if (row.code == code)
      {
        OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(row.desc()->create().get());
        // The 2D form is fixed before any point goes in. Later tests count on it, such as those
        // that serialise the record with toBytes(false).
        d->set3dFlag(false);
        d->setScaleFactor(1.0);
        for (OdUInt32 i = 0; i < points; ++i)
        {
          // Only the position is set, so the texts, offsets and association stay at their defaults
          // and a test can tell its own values from the initial ones.
          OdDgDimPoint p;
          p.setPoint(OdGePoint3d(10.0 * i, 0, 0));
          d->appendPoint(p);
        }
        return d;
      }
    return OdSmartPtr<OdDgDimension>();
  }

  // Makes an association that carries nothing but an element id. Tests use the id to recognise a
  // point after it has moved, and markDrawn uses the same object as a cached layout.
  static OdDgAssocPointRootPtr association(OdUInt64 element)
  {
    OdSmartPtr<OdDgLinearAssociation> link =
      OdDgLinearAssociation::cast(OdDgLinearAssociation::desc()->create().get());
    link->setElementId(element);
    return OdDgAssocPointRootPtr(link.get());
  }

  static OdUInt64 associatedElement(const OdDgDimPoint& p)
  {
    // The cast gives null both for a point without an association and for an association of
    // another class, so either case reads as element 0.
    const OdDgLinearAssociation* l = dynamic_cast<const OdDgLinearAssociation*>(p.getDimAssoc().get());
    return l ? l->getElementId() : 0;
  }

  // Marks the dimension as drawn: a cached layout and a valid proxy cell.
  static void markDrawn(OdDgDimension& d)
  {
    // Two layouts under different keys, 0 and 3, so a test can expect a count of 2 before a change
    // and 0 after a notice. Call this after the dimension is set up, since setters such as
    // appendPoint drop the layouts again.
    d.addMeasuredText(association(1), 0);
    d.addMeasuredText(association(2), 3);
    d.setCheckWordMatch(true);
  }
};
} // namespace

// The limit is 255 points. One append more is ignored without an error, and neither the count nor
// the last point may change.
TEST_F(DimensionInterface, AppendingAtTwoHundredFiftyFivePointsChangesNothing)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 255);
  ASSERT_EQ(d->getPointsCount(), 255u);
  OdDgDimPoint extra;
  // A position and a text that none of the existing points has, so an overwritten last point would
  // show up in the checks below.
  extra.setPoint(OdGePoint3d(-5, -5, 0));
  extra.setPrimaryText(L"over");
  d->appendPoint(extra);
  EXPECT_EQ(d->getPointsCount(), 255u);
  // Index 254 is the last of the 255 points; the helper puts it at x = 10 * 254 = 2540.
  EXPECT_TRUE(d->getPoint(254).getPoint().isEqualTo(OdGePoint3d(2540, 0, 0)));
  EXPECT_TRUE(d->getPoint(254).getPrimaryText().isEmpty());
}

// removePoint answers false once a removal would leave fewer points than the kind needs, and then
// leaves the points alone.
TEST_F(DimensionInterface, APointGoesOnlyWhileTheKindKeepsItsLeastNumber)
{
  struct Case
  {
    OdUInt32 code;
    OdUInt32 points;
    bool removed;
  };
  // Read the rows in pairs to find a least number: kind 1 gives up a point at 3 but not at 2, so
  // it needs 2; kind 5 goes from 4 to 3 and stops there; kind 19 goes from 2 to 1. Kind 53 lets a
  // point go even at 2.
  const Case cases[] = {{1, 2, false},  {1, 3, true},  {4, 2, false},  {15, 2, false}, {52, 2, false},
                        {52, 3, true},  {5, 3, false}, {5, 4, true},   {9, 3, false},  {17, 3, false},
                        {50, 3, false}, {51, 4, true}, {19, 1, false}, {19, 2, true},  {53, 2, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.code) + " with " + std::to_string(c.points));
    // Built anew for each row, because a successful removal changes the count that the next row
    // depends on.
    OdSmartPtr<OdDgDimension> d = dimension(c.code, c.points);
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(d->removePoint(0), c.removed);
    // For kind 1 with 3 points the count becomes 2; with 2 points the refusal leaves 2. With point
    // 0 gone, the former point 1 at x = 10 must be the new first one.
    EXPECT_EQ(d->getPointsCount(), c.removed ? c.points - 1 : c.points);
    if (c.removed)
      EXPECT_TRUE(d->getPoint(0).getPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
  }
  OdSmartPtr<OdDgDimension> d = dimension(1, 3);
  // Index 3 is one past the last of three points. Here a bad index gives false, whereas getPoint
  // and setPoint throw eInvalidIndex for one.
  EXPECT_FALSE(d->removePoint(3));
  EXPECT_EQ(d->getPointsCount(), 3u);
}

// Associations belong to their points, so they must shift together with them; otherwise a point
// would end up tied to the element of its neighbour.
TEST_F(DimensionInterface, RemovingAPointMovesTheLaterAssociationsDown)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 4);
  for (OdUInt32 i = 0; i < 4; ++i)
  {
    // Read, change and write back, so that the position already stored goes in again with the new
    // association.
    OdDgDimPoint p = d->getPoint(i);
    p.setDimAssoc(association(100 + i));
    d->setPoint(i, p);
  }
  // The points carry elements 100, 101, 102 and 103. Removing index 1 drops 101, and 102 and 103
  // move down to indices 1 and 2.
  ASSERT_TRUE(d->removePoint(1));
  ASSERT_EQ(d->getPointsCount(), 3u);
  EXPECT_EQ(associatedElement(d->getPoint(0)), 100u);
  EXPECT_EQ(associatedElement(d->getPoint(1)), 102u);
  EXPECT_EQ(associatedElement(d->getPoint(2)), 103u);
  // Clears the association of the three points that are left, without removing the points
  // themselves.
  d->removeAllAssociations();
  for (OdUInt32 i = 0; i < 3; ++i)
    EXPECT_TRUE(d->getPoint(i).getDimAssoc().isNull()) << i;
}

// Shows which parts of a written point replace the stored ones without condition and which are
// kept when the value leaves them empty or zero.
TEST_F(DimensionInterface, WritingAPointKeepsWhatTheValueLeavesOpen)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  OdDgDimPoint p = d->getPoint(1);
  // Fills the point with values that differ from the defaults, so that the second write below has
  // something to keep or to overwrite.
  p.setOffset(2.5);
  p.setTextOffset(-1.25);
  p.setJustification(3);
  p.setPrimaryText(L"first");
  p.setSecondaryUpperToleranceText(L"+1");
  p.setNoWitnessLine(true);
  d->setPoint(1, p);

  OdDgDimPoint back = d->getPoint(1);
  EXPECT_EQ(back.getOffset(), 2.5);
  EXPECT_EQ(back.getTextOffset(), -1.25);
  EXPECT_EQ(back.getJustification(), 3u);
  EXPECT_TRUE(back.getNoWitnessLine());
  EXPECT_EQ(back.getPrimaryText(), OdString(L"first"));
  EXPECT_EQ(back.getSecondaryUpperToleranceText(), OdString(L"+1"));

  // Justification 0 keeps the stored one; an empty text keeps the stored
  // text while the presence bit follows the value.
  OdDgDimPoint over;
  over.setPoint(OdGePoint3d(7, 7, 0));
  // The presence bit is switched on while the text itself stays empty, which separates the two:
  // the bit is taken from the value, the text from what was stored.
  over.setPrimaryTextFlag(true);
  d->setPoint(1, over);
  back = d->getPoint(1);
  EXPECT_TRUE(back.getPoint().isEqualTo(OdGePoint3d(7, 7, 0)));
  EXPECT_EQ(back.getJustification(), 3u);
  // The plain flags are not merged. The new value has this one off, so the stored one goes off as
  // well.
  EXPECT_FALSE(back.getNoWitnessLine());
  EXPECT_TRUE(back.getPrimaryTextFlag());
  EXPECT_EQ(back.getPrimaryText(), OdString(L"first"));
  // The counterpart of the primary text: the new value has the presence bit off, so the tolerance
  // text "+1" reads back as empty.
  EXPECT_FALSE(back.getSecondaryUpperToleranceTextFlag());
  EXPECT_TRUE(back.getSecondaryUpperToleranceText().isEmpty());

  // A justification other than 0 does replace the stored one, here 3 by 4.
  over.setJustification(4);
  d->setPoint(1, over);
  EXPECT_EQ(d->getPoint(1).getJustification(), 4u);
  EXPECT_FALSE(d->getPoint(1).getFlagBit14());
}

TEST_F(DimensionInterface, APointOutsideThePointsIsAnInvalidIndex)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  // With two points, 2 is the first index past the end, 255 equals the limit on points, and
  // 0xFFFFFFFF is the largest OdUInt32, which would wrap to 0 if code added 1 to it before
  // comparing.
  for (const OdUInt32 index : {2u, 255u, 0xFFFFFFFFu})
  {
    SCOPED_TRACE(index);
    try
    {
      d->getPoint(index);
      // Reached only when the call did not throw. ADD_FAILURE records the failure and goes on, so
      // the write below is still tried.
      ADD_FAILURE() << "read";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidIndex);
    }
    try
    {
      d->setPoint(index, OdDgDimPoint());
      ADD_FAILURE() << "written";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eInvalidIndex);
    }
  }
  // A refused write must not have grown the list to reach the index.
  EXPECT_EQ(d->getPointsCount(), 2u);
}

// The notice goes out on the call and not on an actual difference: the rows include values that
// are refused and a point written back just as it was read.
TEST_F(DimensionInterface, EverySetterSendsTheChangeNotice)
{
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimension&)> change;
  };
  // The rows named "refused" pass a value that the setter does not store, such as weight 32 or
  // scale 0.0. They still have to invalidate the drawn state like the accepted ones. A new setter
  // that sends the notice belongs in this list.
  const std::vector<Case> cases = {
    {"setPoint", [](OdDgDimension& d) { d.setPoint(0, d.getPoint(0)); }},
    {"appendPoint", [](OdDgDimension& d) { d.appendPoint(OdDgDimPoint()); }},
    {"removePoint", [](OdDgDimension& d) { d.removePoint(2); }},
    {"setDimTextAttributes",
     [](OdDgDimension& d) {
       OdDgDimTextAttributes a;
       a.setDefaults();
       d.setDimTextAttributes(a);
     }},
    {"setDimTextFormat", [](OdDgDimension& d) { d.setDimTextFormat(OdDgDimTextFormatData()); }},
    {"setDimGeometry", [](OdDgDimension& d) { d.setDimGeometry(OdDgDimGeometrySettings()); }},
    {"setScaleFactor", [](OdDgDimension& d) { d.setScaleFactor(2.0); }},
    {"setExtensionLineStyle", [](OdDgDimension& d) { d.setExtensionLineStyle(3); }},
    {"setExtensionLineWeight", [](OdDgDimension& d) { d.setExtensionLineWeight(4); }},
    {"refused setExtensionLineWeight", [](OdDgDimension& d) { d.setExtensionLineWeight(32); }},
    {"refused setScaleFactor", [](OdDgDimension& d) { d.setScaleFactor(0.0); }},
    {"refused setDimTextFormat",
     [](OdDgDimension& d) {
       OdDgDimTextFormatData f;
       // 7 is not an accepted accuracy, so the stored one stays while the notice is still sent.
       f.setPrimaryAccuracy(7);
       d.setDimTextFormat(f);
     }},
    {"setExtensionLineColor", [](OdDgDimension& d) { d.setExtensionLineColor(5); }},
    {"setModeCode", [](OdDgDimension& d) { d.setModeCode(2); }},
    {"refused setModeCode", [](OdDgDimension& d) { d.setModeCode(8); }},
    {"setStoredTypeCode", [](OdDgDimension& d) { d.setStoredTypeCode(2); }},
    {"setRotationMatrix", [](OdDgDimension& d) { d.setRotationMatrix(OdGeMatrix3d()); }},
    {"setRotation", [](OdDgDimension& d) { d.setRotation(OdGeQuaternion(0, 1, 0, 0)); }},
    {"setTextStyleEntryId", [](OdDgDimension& d) { d.setTextStyleEntryId(4); }},
    {"removeAllAssociations", [](OdDgDimension& d) { d.removeAllAssociations(); }},
    {"setAnnotationScale", [](OdDgDimension& d) { d.setAnnotationScale(2.0); }},
    {"setFlagWord", [](OdDgDimension& d) { d.setFlagWord(d.getFlagWord() ^ 0x40u); }},
    {"setToleranceFlag", [](OdDgDimension& d) { d.setToleranceFlag(!d.getToleranceFlag()); }},
    {"setOptionWord", [](OdDgDimension& d) { d.setOptionWord(0x0003u); }},
    {"setReversedAngle", [](OdDgDimension& d) { d.setReversedAngle(true); }},
    {"setExtendedMode", [](OdDgDimension& d) { d.setExtendedMode(2); }},
    {"setInfoDistance5", [](OdDgDimension& d) { d.setInfoDistance5(2.5); }},
    {"setInfoCode1", [](OdDgDimension& d) { d.setInfoCode1(3); }},
    {"setInfoFlag9", [](OdDgDimension& d) { d.setInfoFlag9(true); }},
    {"refused setInfoFactor2", [](OdDgDimension& d) { d.setInfoFactor2(1.0); }},
    {"setInfoValue2", [](OdDgDimension& d) { d.setInfoValue2(-7); }},
    {"tool setStackedFlag",
     [](OdDgDimension& d) {
       // This setter belongs to OdDgDimTool, so the reference is cast down first. The ASSERT
       // returns from the lambda alone; the checks in the loop then still run and fail too, as
       // nothing was changed.
       OdDgDimTool* tool = dynamic_cast<OdDgDimTool*>(&d);
       ASSERT_NE(tool, nullptr);
       tool->setStackedFlag(true);
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Three points are needed for the removePoint(2) row: kind 1 refuses to go below two, and
    // index 2 must exist.
    OdSmartPtr<OdDgDimension> d = dimension(1, 3);
    markDrawn(*d);
    // Confirms that there is something to drop, since a count that was 0 from the start would let
    // the check after the change pass for nothing.
    ASSERT_EQ(d->cachedTextLayoutCount(), 2u);
    c.change(*d);
    // The three parts of the notice seen from outside: the layout count is 0, a lookup under a key
    // used before finds nothing, and the proxy cell no longer counts as valid.
    EXPECT_EQ(d->cachedTextLayoutCount(), 0u);
    EXPECT_TRUE(d->findMeasuredText(0).isNull());
    EXPECT_FALSE(d->hasCheckWordMatch());
  }
}

// The note settings that send the change notice drop the cached text
// layouts too; a refused value as well as a taken one. Their proxy cell
// goes stale through the setting itself.
TEST_F(DimensionInterface, NoteSettingsWithANoticeDropTheCachedLayouts)
{
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimToolNote&)> set;
  };
  const Case cases[] = {
    {"terminator 5", [](OdDgDimToolNote& n) { n.setNoteTerminator(5); }},
    {"refused terminator 6", [](OdDgDimToolNote& n) { n.setNoteTerminator(6); }},
    {"scale 2.5", [](OdDgDimToolNote& n) { n.setNoteScaleFactor(2.5); }},
    {"elbow mode 1", [](OdDgDimToolNote& n) { n.setNoteElbowMode(1); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Kind 53 is the one whose object is an OdDgDimToolNote, which the cast below relies on.
    OdSmartPtr<OdDgDimension> d = dimension(53, 2);
    ASSERT_FALSE(d.isNull());
    OdDgDimToolNote* note = dynamic_cast<OdDgDimToolNote*>(d.get());
    ASSERT_NE(note, nullptr);
    markDrawn(*d);
    // Building and marking the dimension may already have set the modified state. It is cleared
    // here so that the check below can only be met by the setting under test.
    d->setModified(false);
    c.set(*note);
    EXPECT_TRUE(d->isModified());
    EXPECT_EQ(d->cachedTextLayoutCount(), 0u);
  }
}

// The opposite of the notice test: these setters change or confirm a state but leave the cached
// layouts in place, so the count stays at 2 throughout.
TEST_F(DimensionInterface, TheQuietSettersKeepTheCachedLayouts)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  markDrawn(*d);
  d->setTextFlagBit10(true);
  EXPECT_TRUE(d->getTextFlagBit10());
  d->deleteOption(7);
  // A new dimension is not annotative, so this asks for the state it already has and nothing needs
  // rescaling.
  d->setAnnotative(false);
  EXPECT_EQ(d->cachedTextLayoutCount(), 2u);
  d->setTextFlagBit10(false);
  EXPECT_FALSE(d->getTextFlagBit10());
  // A layout cached again replaces the one held; a null one drops it.
  const OdDgAssocPointRootPtr layout = association(9);
  // Key 3 already holds a layout from markDrawn, so this replaces it rather than adding a third.
  d->addMeasuredText(layout, 3);
  // Compares the pointers, so the cache must hand back the very object it was given and not a
  // copy.
  EXPECT_EQ(d->findMeasuredText(3).get(), layout.get());
  // Dropping key 3 leaves the layout under key 0, hence a count of 1.
  d->addMeasuredText(OdRxObjectPtr(), 3);
  EXPECT_EQ(d->cachedTextLayoutCount(), 1u);
}

// Each field of the format is judged for itself: one refused accuracy does not stop the other
// accuracy or the flags from being stored.
TEST_F(DimensionInterface, ARefusedAccuracyKeepsTheStoredOneAndTheRestGoesIn)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  OdDgDimTextFormatData f;
  // 130 and 16 are both accepted and become the stored values that the second write is measured
  // against.
  f.setPrimaryAccuracy(130);
  f.setSecondaryAccuracy(16);
  f.setFlags(0x80000101u);
  d->setDimTextFormat(f);
  // 131 is refused, so 130 stays, while 66 is accepted and replaces 16.
  f.setPrimaryAccuracy(131);
  f.setSecondaryAccuracy(66);
  // Shares no bit with the first flags: those had bits 31, 8 and 0, these have 20 and 5. Reading
  // back exactly this value shows that the flags are replaced and not merged.
  f.setFlags(0x00100020u);
  d->setDimTextFormat(f);
  OdDgDimTextFormatData back;
  d->getDimTextFormat(back);
  EXPECT_EQ(back.getPrimaryAccuracy(), 130u);
  EXPECT_EQ(back.getSecondaryAccuracy(), 66u);
  EXPECT_EQ(back.getFlags(), 0x00100020u);
}

TEST_F(DimensionInterface, GeometryGoesInAndComesBackInFieldOrder)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  OdDgDimGeometrySettings g;
  // Each distance gets its own value, 0.5, 1.5, 2.5 and so on, so two swapped fields would be
  // noticed. These values are exact in binary, which allows the comparison with ==.
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    g.setDistance(i, 0.5 + i);
  d->setDimGeometry(g);
  OdDgDimGeometrySettings back;
  d->getDimGeometry(back);
  for (int i = 0; i < OdDgDimGeometrySettings::kCount; ++i)
    EXPECT_EQ(back.getDistance(i), 0.5 + i) << i;
  // Looks into the record itself, to pin the index of one field: slot 4 received 0.5 + 4 = 4.5. A
  // writer and a reader that were both shifted by one would pass the loop above but not this.
  EXPECT_EQ(d->dimensionRecord().fixedPart().geometryDistances[4], 4.5) << "the minimum leader";
}

TEST_F(DimensionInterface, TheSettingsKeepTheirOldValueForWhatTheyRefuse)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  // The accepted weights run from -2 to 31. The neighbours on either side, -3 and 32, are ignored
  // without an error and the last accepted weight stays.
  d->setExtensionLineWeight(-2);
  EXPECT_EQ(d->getExtensionLineWeight(), -2);
  d->setExtensionLineWeight(32);
  d->setExtensionLineWeight(-3);
  EXPECT_EQ(d->getExtensionLineWeight(), -2);
  d->setExtensionLineWeight(31);
  EXPECT_EQ(d->getExtensionLineWeight(), 31);
  // The style has its top bit set, so it must survive as an unsigned 32-bit value without a sign
  // or range check cutting it.
  d->setExtensionLineStyle(0x80000001u);
  d->setExtensionLineColor(254);
  EXPECT_EQ(d->getExtensionLineStyle(), 0x80000001u);
  EXPECT_EQ(d->getExtensionLineColor(), 254u);

  d->setScaleFactor(2.5);
  // Zero and negative scales are both refused, so 2.5 remains.
  for (const double refused : {0.0, -1.0})
    d->setScaleFactor(refused);
  EXPECT_EQ(d->getScaleFactor(), 2.5);

  // 7 is the highest mode code taken; 8 is refused and leaves 7.
  d->setModeCode(7);
  d->setModeCode(8);
  EXPECT_EQ(d->getModeCode(), 7u);

  // 50 is accepted as a type code, 20 and 49 are not, so being smaller than an accepted code is
  // not enough.
  d->setStoredTypeCode(50);
  d->setStoredTypeCode(20);
  d->setStoredTypeCode(49);
  EXPECT_EQ(d->getStoredTypeCode(), 50u);
}

// A text colour or weight counts only while its use flag is on. Without the flag, reading the
// attributes gives the colour or weight of the element.
TEST_F(DimensionInterface, TextColourAndWeightNotGivenAreTheElementsOwn)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  // The element colour is 6 and the text colour below is 9, so the value read back tells which of
  // the two was used.
  ASSERT_EQ(d->setColorIndex(6), eOk);
  OdDgDimTextAttributes a;
  a.setWidth(1.5);
  a.setHeight(2.5);
  a.setUseColor(true);
  a.setColor(9);
  // The weight is given without switching its use on, so the 4 is not what comes back; the line
  // weight of the element is.
  a.setWeight(4);
  // Bit 10 is added to the flags already there, since assigning 0x400 alone would wipe out the
  // others. The cast is needed because the result of the | is wider than 16 bits.
  a.setFlags(static_cast<OdUInt16>(a.getFlags() | 0x400u));
  d->setDimTextAttributes(a);
  OdDgDimTextAttributes back;
  d->getDimTextAttributes(back);
  EXPECT_EQ(back.getWidth(), 1.5);
  EXPECT_EQ(back.getHeight(), 2.5);
  EXPECT_EQ(back.getColor(), 9u);
  EXPECT_FALSE(back.getUseWeight());
  EXPECT_EQ(back.getWeight(), static_cast<OdUInt32>(d->getLineWeight()));
  EXPECT_TRUE(d->getTextFlagBit10());
  // With the use flag off again the 9 no longer shows, and the colour reads as the element's 6.
  a.setUseColor(false);
  d->setDimTextAttributes(a);
  d->getDimTextAttributes(back);
  EXPECT_EQ(back.getColor(), 6u);
}

// A font id that cannot be resolved makes the whole call fail, and it must fail before anything is
// stored: no new width, no new colour and no change notice.
TEST_F(DimensionInterface, AFontTheDatabaseDoesNotKnowStoresNothing)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  // The dimension has to belong to a database here, as the font id is looked up there.
  db->models().front()->addElement(d.get());
  OdDgDimTextAttributes a;
  a.setDefaults();
  a.setWidth(3.0);
  d->setDimTextAttributes(a);
  // Marked after the first, successful setting, because that one sends the notice and would clear
  // the marks.
  markDrawn(*d);

  // Starts from the accepted attributes and changes the width and colour as well as the font, so
  // that a partial write would be visible in the values read back.
  OdDgDimTextAttributes unknown = a;
  unknown.setWidth(9.0);
  unknown.setColor(7);
  unknown.setFontEntryId(0x7654321u);
  EXPECT_THROW(d->setDimTextAttributes(unknown), OdError);
  OdDgDimTextAttributes back;
  d->getDimTextAttributes(back);
  EXPECT_EQ(back.getWidth(), 3.0);
  EXPECT_EQ(back.getColor(), 2u);
  EXPECT_EQ(back.getFontEntryId(), 0u);
  EXPECT_EQ(d->cachedTextLayoutCount(), 2u) << "nothing changed";
  EXPECT_TRUE(d->hasCheckWordMatch());
}

// Where the annotative switch is kept depends on the version of the record: 7 and 8 use the info
// linkage, 11 uses the overall setting of the record. The getter has to give the same answer for
// both.
TEST_F(DimensionInterface, OlderRecordsKeepTheAnnotativeSwitchInTheInfoLinkage)
{
  for (const OdUInt8 version : {OdUInt8(7), OdUInt8(8), OdUInt8(11)})
  {
    SCOPED_TRACE(int(version));
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    // Works on a copy of the record and puts it back through setDimensionRecord, which is how the
    // version is changed here.
    EDimension r = d->dimensionRecord();
    r.setVersion(version);
    ASSERT_EQ(d->setDimensionRecord(r), eOk);
    EXPECT_FALSE(d->getUseAnnotationScale());
    d->setAnnotative(true);
    EXPECT_TRUE(d->getUseAnnotationScale());
    // For version 8 the linkage must exist and the overall switch be off; for 11 it is the other
    // way round. The two places are never both in use.
    EXPECT_EQ(d->kindRecord().hasInfoLinkage(), version <= 8);
    EXPECT_EQ(d->kindRecord().isOverallAnnotative(), version > 8);
    d->setAnnotative(false);
    EXPECT_FALSE(d->getUseAnnotationScale());
  }
}

// Sizes are stored already multiplied by the annotation scale, so switching the scale on, or
// changing it, has to rescale the text, the geometry and the point offsets together.
TEST_F(DimensionInterface, SwitchingToTheModelsAnnotationScaleRescalesTheSizes)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  OdDgModelPtr model = db->models().front();
  model->setAnnotationScale(2.0);
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  // The dimension must be in the model before it is made annotative, because it takes its scale of
  // 2.0 from there.
  model->addElement(d.get());
  OdDgDimTextAttributes a;
  a.setDefaults();
  d->setDimTextAttributes(a);
  OdDgDimGeometrySettings g;
  g.setDefaults();
  d->setDimGeometry(g);
  OdDgDimPoint p = d->getPoint(1);
  // An offset on a single point, to show that the rescaling reaches the points and not just the
  // general settings: 3.0 becomes 6.0 at scale 2.
  p.setOffset(3.0);
  d->setPoint(1, p);

  d->setAnnotative(true);
  EXPECT_TRUE(d->getUseAnnotationScale());
  EXPECT_EQ(d->getAnnotationScale(), 2.0);
  OdDgDimTextAttributes back;
  d->getDimTextAttributes(back);
  // The text height and the minimum leader end up at twice the defaults they were given, as the
  // scale goes from none to 2.
  EXPECT_EQ(back.getHeight(), 1.0);
  OdDgDimGeometrySettings gb;
  d->getDimGeometry(gb);
  EXPECT_EQ(gb.getMinLeader(), 2.0);
  EXPECT_EQ(d->getPoint(1).getOffset(), 6.0);

  // A new scale on an annotative dimension rescales from the old one.
  d->setAnnotationScale(8.0);
  // The step from 2 to 8 is a factor of 8 / 2 = 4: the height goes from 1.0 to 4.0 and the offset
  // from 6.0 to 24.0. Multiplying by 8 instead would give an offset of 48.
  EXPECT_EQ(d->getAnnotationScale(), 8.0);
  d->getDimTextAttributes(back);
  EXPECT_EQ(back.getHeight(), 4.0);
  EXPECT_EQ(d->getPoint(1).getOffset(), 24.0);
}

namespace
{
// Adds nothing to its base; it gives the tests that read drawings a suite of their own, apart from
// those that build their dimensions in memory.
class DimensionInterfaceFiles : public DgnV8FilesFixture
{
};
} // namespace

// Every point of every dimension of the test drawings written back as it
// reads leaves the record as it was.
TEST_F(DimensionInterfaceFiles, EveryStoredPointReadsAndWritesBackUnchanged)
{
  std::size_t dimensions = 0, points = 0;
  // The callback gets the elements of type 33. One that is not an OdDgDimension is skipped and not
  // counted.
  forEachOfType(33, [&](OdDgElement& e) {
    OdDgDimension* d = dynamic_cast<OdDgDimension*>(&e);
    if (!d)
      return;
    ++dimensions;
    // A copy of the record taken before the first write, as the loop writes to the dimension
    // itself.
    EDimension before = d->dimensionRecord();
    for (OdUInt32 i = 0; i < d->getPointsCount(); ++i, ++points)
    {
      const OdDgDimPoint p = d->getPoint(i);
      const CDGDimensionPoint& stored = *before.points()[i];
      // The value carries the low 15 bits of the stored flags; bit 15 is masked off since the
      // point does not report it. The byte comparison below still covers that bit, so a write must
      // leave it alone. The ASSERT ends just this callback.
      ASSERT_EQ(p.getFlags(), stored.flags() & 0x7FFFu);
      EXPECT_TRUE(p.getPoint().isEqualTo(stored.getPoint()));
      d->setPoint(i, p);
    }
    EDimension after = d->dimensionRecord();
    ASSERT_EQ(before.points().size(), after.points().size());
    for (std::size_t i = 0; i < before.points().size(); ++i)
      EXPECT_TRUE(*before.points()[i] == *after.points()[i]) << "point " << i;
    // Compares the serialised record as well, so that a change outside the points is caught too.
    // The bytes are made in the form, 2D or 3D, that the dimension has.
    EXPECT_TRUE(before.toBytes(d->is3d()) == after.toBytes(d->is3d()));
  });
  // A lower bound on the dimensions seen. Without it the test would pass if the drawings were
  // missing or no element matched. The second check asks for more than one point per dimension on
  // average.
  EXPECT_GE(dimensions, 421u);
  EXPECT_GT(points, dimensions);
}

TEST_F(DimensionInterface, TheStylesAreLinkedThroughTheirTables)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  // Created without a database on purpose; it joins the model further down, so the same object
  // shows the behaviour on both sides of that step.
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  // Outside a database the text style id is only stored, and no dimension
  // style can be linked.
  d->setTextStyleEntryId(77);
  EXPECT_EQ(d->getTextStyleEntryId(), 77u);
  EXPECT_FALSE(d->kindRecord().hasTextStyleData());
  // Nothing is stored here, unlike the text style id above: the getter still answers 0.
  d->setDimStyleEntryId(1);
  EXPECT_EQ(d->getDimStyleEntryId(), 0u);
  db->models().front()->addElement(d.get());

  OdDgTextStyleTableRecordPtr text = OdDgTextStyleTableRecord::createObject();
  text->setName(OdString(L"dimension text"));
  text->setUnderlineFlag(true);
  // The record must be added before its entry id is used, as the table is what makes the id known
  // to the database.
  db->getTextStyleTable(kDgOpenForWrite)->add(text.get());
  // Marked only now, so that the layouts dropped by linking the text style are seen as its effect.
  markDrawn(*d);
  d->setTextStyleEntryId(text->getEntryId());
  EXPECT_EQ(d->getTextStyleEntryId(), text->getEntryId());
  EXPECT_TRUE(d->kindRecord().hasTextStyleData());
  // Linking copies properties of the style into the flag word: bit 18 follows the underline that
  // was set on the record, while bit 20 stays clear.
  EXPECT_TRUE((d->getFlagWord() >> 18) & 1u) << "the style's underline";
  EXPECT_FALSE((d->getFlagWord() >> 20) & 1u);
  EXPECT_EQ(d->cachedTextLayoutCount(), 0u);
  // An id that the table does not have removes the text style data again. The dimension style
  // further down behaves differently and keeps its old link.
  d->setTextStyleEntryId(text->getEntryId() + 100);
  EXPECT_FALSE(d->kindRecord().hasTextStyleData());

  OdSmartPtr<OdDgDimStyleTable> table = db->getDimStyleTable(kDgOpenForWrite);
  OdDgDimStyleTableRecordPtr style = OdDgDimStyleTableRecord::createObject();
  style->setName(OdString(L"linked"));
  CDGDimStyleTable(table.get()).add(style.get());
  // The id must not be 0, because 0 is the value that removes a link and the checks below could
  // not tell the two apart.
  ASSERT_NE(style->getEntryId(), 0u);
  d->setDimStyleEntryId(style->getEntryId());
  EXPECT_EQ(d->getDimStyleEntryId(), style->getEntryId());
  d->setDimStyleEntryId(style->getEntryId() + 100);
  EXPECT_EQ(d->getDimStyleEntryId(), style->getEntryId()) << "an unknown id keeps the link";
  // With a database, 0 is an explicit request to unlink and is honoured, where an unknown id is
  // ignored.
  d->setDimStyleEntryId(0);
  EXPECT_EQ(d->getDimStyleEntryId(), 0u);
}

// Copying a record must carry the validity over as it is. Both values are tried, since a copy that
// set a constant would pass with one of them.
TEST_F(DimensionInterface, ACloneKeepsTheProxyCellValidityItsSourceHas)
{
  for (const bool valid : {true, false})
  {
    SCOPED_TRACE(valid);
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    // Set after the helper is done, because the setters it calls mark the proxy cell as no longer
    // valid.
    d->setCheckWordMatch(valid);
    // What a clone is made by: the source's record copied over.
    OdSmartPtr<OdDgDimension> copy = dimension(1);
    copy->copyRecordFrom(*d);
    EXPECT_EQ(copy->hasCheckWordMatch(), valid);
    EXPECT_EQ(copy->getPointsCount(), 2u);
  }
}

// A dimension open for read throws eNotOpenForWrite from its setters, and the throw has to come
// before any effect: the record bytes, the cached layouts and the proxy cell validity are compared
// afterwards.
TEST_F(DimensionInterface, ADimensionOpenForReadRefusesEverySetterAndKeepsItsRecord)
{
  // Weight 40 and mode 9 are values that a writable dimension ignores silently. Here they must
  // throw as well, so the open mode has to be checked before the value is.
  const std::vector<std::pair<const char*, std::function<void(OdDgDimension&)>>> setters = {
    {"setPoint", [](OdDgDimension& d) { d.setPoint(0, OdDgDimPoint()); }},
    {"appendPoint", [](OdDgDimension& d) { d.appendPoint(OdDgDimPoint()); }},
    {"removePoint", [](OdDgDimension& d) { d.removePoint(2); }},
    {"removeAllAssociations", [](OdDgDimension& d) { d.removeAllAssociations(); }},
    {"setDimTextAttributes", [](OdDgDimension& d) { d.setDimTextAttributes(OdDgDimTextAttributes()); }},
    {"setDimTextFormat", [](OdDgDimension& d) { d.setDimTextFormat(OdDgDimTextFormatData()); }},
    {"setDimGeometry", [](OdDgDimension& d) { d.setDimGeometry(OdDgDimGeometrySettings()); }},
    {"setExtensionLineWeight", [](OdDgDimension& d) { d.setExtensionLineWeight(40); }},
    {"setModeCode", [](OdDgDimension& d) { d.setModeCode(9); }},
    {"setStoredTypeCode", [](OdDgDimension& d) { d.setStoredTypeCode(2); }},
    {"setTextFlagBit10", [](OdDgDimension& d) { d.setTextFlagBit10(true); }},
    {"setAnnotationScale", [](OdDgDimension& d) { d.setAnnotationScale(3.0); }},
    {"setAnnotative", [](OdDgDimension& d) { d.setAnnotative(true); }},
    {"setTextStyleEntryId", [](OdDgDimension& d) { d.setTextStyleEntryId(5); }},
  };
  for (const auto& s : setters)
  {
    SCOPED_TRACE(s.first);
    OdSmartPtr<OdDgDimension> d = dimension(1, 3);
    // The marks are set while the dimension is still open for write; after the change of mode
    // below it is only used through the setter under test and through getters.
    markDrawn(*d);
    // false asks for the 2D form, which is the one the helper gives its dimensions.
    const std::vector<OdUInt8> before = d->dimensionRecord().toBytes(false);
    d->setOpenMode(kDgForRead);
    try
    {
      s.second(*d);
      ADD_FAILURE() << "no error";
    }
    catch (const OdError& e)
    {
      EXPECT_EQ(e.code(), eNotOpenForWrite);
    }
    EXPECT_TRUE(d->dimensionRecord().toBytes(false) == before);
    EXPECT_EQ(d->cachedTextLayoutCount(), 2u);
    EXPECT_TRUE(d->hasCheckWordMatch());
  }
}

// The numbered info flags: false while the dimension has no linkage, the
// linkage made only for true, each flag apart from the others, none of
// them in a stored flag word, and all of them going with a copy of the
// record but not into the saved linkage bytes.
TEST_F(DimensionInterface, NumberedInfoFlagsStandApartAndStayOutOfTheStoredWords)
{
  // The name doubles as the flag's number: it is turned back into an integer below to ask the
  // linkage directly.
  struct Case
  {
    const char* name;
    std::function<bool(const OdDgDimension&)> get;
    std::function<void(OdDgDimension&, bool)> set;
  };
  const std::vector<Case> cases = {
    {"4", [](const OdDgDimension& d) { return d.getInfoFlag4(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag4(on); }},
    {"6", [](const OdDgDimension& d) { return d.getInfoFlag6(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag6(on); }},
    {"8", [](const OdDgDimension& d) { return d.getInfoFlag8(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag8(on); }},
    {"9", [](const OdDgDimension& d) { return d.getInfoFlag9(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag9(on); }},
    {"10", [](const OdDgDimension& d) { return d.getInfoFlag10(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag10(on); }},
    {"11", [](const OdDgDimension& d) { return d.getInfoFlag11(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag11(on); }},
    {"12", [](const OdDgDimension& d) { return d.getInfoFlag12(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag12(on); }},
    {"13", [](const OdDgDimension& d) { return d.getInfoFlag13(); }, [](OdDgDimension& d, bool on) { d.setInfoFlag13(on); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    ASSERT_FALSE(d->dimensionRecord().hasInfoLinkage());
    EXPECT_FALSE(c.get(*d));
    // Switching off a flag that is off already must not create a linkage as a side effect.
    c.set(*d, false);
    EXPECT_FALSE(d->dimensionRecord().hasInfoLinkage());
    c.set(*d, true);
    ASSERT_TRUE(d->dimensionRecord().hasInfoLinkage());
    EXPECT_TRUE(c.get(*d));
    const OdSmartPtr<OdDgDimensionInfoLinkageImpl> info = d->dimensionRecord().getInfoLinkage(false);
    ASSERT_FALSE(info.isNull());
    // The flag shows in none of the stored words, yet the linkage must not count as empty;
    // otherwise it could be taken for one without content although it holds the flag.
    EXPECT_EQ(info->getPresenceFlags(), 0u);
    EXPECT_EQ(info->getFlagsA(), 0u);
    EXPECT_EQ(info->getFlagsC(), 0u);
    EXPECT_FALSE(info->isEmpty());
    // The same table serves for the cross check. Comparing the name pointers is enough to skip the
    // row itself, as both loops run over the same vector.
    for (const Case& other : cases)
      if (other.name != c.name)
      {
        EXPECT_FALSE(other.get(*d)) << other.name;
      }
    // A copy of the record keeps the flag; the saved linkage does not.
    OdSmartPtr<OdDgDimensionInfoLinkageImpl> copy = OdDgDimensionInfoLinkageImpl::createObject();
    copy->copyFrom(info);
    EXPECT_TRUE(copy->getUnplacedFlag(std::atoi(c.name)));
    // Writes the linkage to bytes and builds a new one from them. The copy above still has the
    // flag, this one does not, because the flag exists in memory alone.
    const auto raw = info->toRawData();
    const OdSmartPtr<OdDgDimensionInfoLinkageImpl> back =
        OdDgDimensionInfoLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
    ASSERT_FALSE(back.isNull());
    EXPECT_FALSE(back->hasUnplacedFlag(std::atoi(c.name)));
    c.set(*d, false);
    EXPECT_FALSE(c.get(*d));
  }
}

// First the answers of a dimension without a linkage, then the refused values, then a run of
// settings in which refused ones must leave the last accepted one.
TEST_F(DimensionInterface, InfoValuesKeepTheirDefaultsAndIgnoreWhatTheyRefuse)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  EXPECT_DOUBLE_EQ(d->getInfoDistance5(), 0.0);
  EXPECT_EQ(d->getInfoCode1(), 0u);
  EXPECT_DOUBLE_EQ(d->getInfoFactor2(), 1.0);
  // An absent value is reported by false and the output is left untouched, so the 42 must survive
  // both calls.
  int out = 42;
  EXPECT_FALSE(d->getInfoValue1(out));
  EXPECT_FALSE(d->getInfoValue2(out));
  EXPECT_EQ(out, 42);

  // Refused values and a code equal to the current one make no linkage.
  d->setInfoDistance5(0.0);
  d->setInfoDistance5(-1.0);
  // The factor is compared with 1.0 within a tolerance, so a difference of 1e-12 counts as 1.0 and
  // is not stored.
  d->setInfoFactor2(1.0 + 1e-12);
  d->setInfoFactor2(-2.0);
  d->setInfoCode1(0);
  EXPECT_FALSE(d->dimensionRecord().hasInfoLinkage());

  // The rows are applied in order to the same dimension, so an expected value can come from an
  // earlier row.
  struct Factor
  {
    double set;
    double expected;
  };
  // Setting 1.0 after 2.0 leaves 2.0.
  const std::vector<Factor> factors = {{2.0, 2.0}, {1.0, 2.0}, {0.0, 2.0}, {-3.0, 2.0}, {0.5, 0.5}};
  // After 2.0 is stored, 1.0, 0.0 and -3.0 are refused one after the other and 2.0 stays, until
  // 0.5 is accepted.
  for (const Factor& f : factors)
  {
    SCOPED_TRACE(f.set);
    d->setInfoFactor2(f.set);
    EXPECT_DOUBLE_EQ(d->getInfoFactor2(), f.expected);
  }
  // The same scheme for the distance, which must be above zero: 0.0 and -1.0 leave the 4.0, and
  // 0.25 replaces it.
  const std::vector<Factor> distances = {{4.0, 4.0}, {0.0, 4.0}, {-1.0, 4.0}, {0.25, 0.25}};
  for (const Factor& f : distances)
  {
    SCOPED_TRACE(f.set);
    d->setInfoDistance5(f.set);
    EXPECT_DOUBLE_EQ(d->getInfoDistance5(), f.expected);
  }
  // Code 0 is an ordinary value here: after 7 it is a change and goes in, while on a new dimension
  // it equals the current code and did nothing.
  for (OdUInt32 code : {5u, 7u, 0u, 1u})
  {
    d->setInfoCode1(code);
    EXPECT_EQ(d->getInfoCode1(), code);
  }
  // Zero is stored as a value that is present, so the getter answers true with 0, in contrast to
  // the absent value tested at the top.
  d->setInfoValue1(0);
  d->setInfoValue2(-300);
  ASSERT_TRUE(d->getInfoValue1(out));
  EXPECT_EQ(out, 0);
  ASSERT_TRUE(d->getInfoValue2(out));
  EXPECT_EQ(out, -300);
}

// Each info value lands in its own value of the linkage and marks only
// that value present: the distance in double 14, the code in the low three
// bits of word C, the factor in double 6, the two integers in the 16-bit
// values 0 and 1.
TEST_F(DimensionInterface, EachInfoValueLivesInItsOwnLinkageValue)
{
  using Info = OdDgDimensionInfoLinkageImpl;
  // presence is the full presence word expected and holds looks at the stored value itself, so a
  // value put in the wrong slot fails even if the interface would read it back correctly.
  struct Case
  {
    const char* name;
    std::function<void(OdDgDimension&)> set;
    OdUInt32 presence;
    std::function<bool(const Info&)> holds;
  };
  // Code 5 is binary 101 and fits the low three bits, so word C as a whole and its field both read
  // 5. Its presence bit is 19, or 0x80000.
  const std::vector<Case> cases = {
    {"distance 5", [](OdDgDimension& d) { d.setInfoDistance5(2.5); }, 1u << 14,
     [](const Info& i) { return i.getValue14() == 2.5; }},
    {"code 1", [](OdDgDimension& d) { d.setInfoCode1(5); }, 1u << 19,
     [](const Info& i) { return i.getFlagsC() == 5u && i.getFieldC0() == 5; }},
    {"factor 2", [](OdDgDimension& d) { d.setInfoFactor2(2.0); }, 1u << 6,
     [](const Info& i) { return i.getValue6() == 2.0; }},
    {"value 1", [](OdDgDimension& d) { d.setInfoValue1(-7); }, 1u << 0,
     [](const Info& i) { return i.getValue0() == -7; }},
    {"value 2", [](OdDgDimension& d) { d.setInfoValue2(300); }, 1u << 1,
     [](const Info& i) { return i.getValue1() == 300; }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new dimension per row, since the presence bits of earlier rows would otherwise add up.
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    c.set(*d);
    const OdSmartPtr<Info> info = d->dimensionRecord().getInfoLinkage(false);
    ASSERT_FALSE(info.isNull());
    // Tested for equality and not with a mask, so a second bit set by mistake is found.
    EXPECT_EQ(info->getPresenceFlags(), c.presence);
    EXPECT_TRUE(c.holds(*info));
  }
}

TEST_F(DimensionInterface, AnInfoCodeAlreadyHeldIsNoChange)
{
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  // The first setting is a real change and would clear the marks, so it comes before markDrawn.
  d->setInfoCode1(4);
  markDrawn(*d);
  d->setInfoCode1(4);
  EXPECT_EQ(d->cachedTextLayoutCount(), 2u);
  EXPECT_TRUE(d->hasCheckWordMatch());
  // A value always goes in, the linkage made for it.
  OdSmartPtr<OdDgDimension> e = dimension(1, 2);
  // 0 counts as something to store, unlike a code that is already held, so this creates the
  // linkage.
  e->setInfoValue1(0);
  EXPECT_TRUE(e->dimensionRecord().hasInfoLinkage());
  int out = 9;
  ASSERT_TRUE(e->getInfoValue1(out));
  EXPECT_EQ(out, 0);
}

// The extended mode: without an info linkage only modes 2 and 3 make one;
// bit 9 of the flag word says centred or not, bit 10 stays as it was.
TEST_F(DimensionInterface, TheExtendedModeLivesInFlagBitNineAndInTheInfoLinkage)
{
  // Covers the mode with and without a linkage present beforehand, and with bit 10 both clear and
  // set.
  struct Case
  {
    bool withLinkage;
    OdUInt32 flagsBefore; // bits 9-10
    OdUInt32 mode;
    OdUInt32 expectedMode;
    OdUInt32 expectedBits; // bits 9-10 afterwards
    bool expectLinkage;
  };
  // Mode 0 sets bit 9 and mode 1 clears it, as do 2 and 3. From 0x600 mode 1 gives 0x400: bit 9
  // goes, bit 10 stays. Mode 9 without a linkage ends like mode 0: bit 9 set, 0 read back and no
  // linkage made.
  const std::vector<Case> cases = {
    {false, 0x000u, 0, 0, 0x200u, false}, {false, 0x200u, 1, 1, 0x000u, false},
    {false, 0x600u, 1, 1, 0x400u, false}, {false, 0x400u, 2, 2, 0x400u, true},
    {false, 0x200u, 3, 3, 0x000u, true},  {false, 0x000u, 9, 0, 0x200u, false},
    {true, 0x000u, 0, 0, 0x200u, true},   {true, 0x600u, 1, 1, 0x400u, true},
    {true, 0x200u, 2, 2, 0x000u, true},   {true, 0x400u, 3, 3, 0x400u, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "linkage " << c.withLinkage << " flags " << c.flagsBefore << " mode " << c.mode);
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    // Flag 9 is used just to bring a linkage into being; it does not take part in the mode.
    if (c.withLinkage)
      d->setInfoFlag9(true);
    // 0x600 is bits 9 and 10. They are cleared first, so that bits left by the helper cannot mix
    // with those of the row.
    d->setFlagWord((d->getFlagWord() & ~0x600u) | c.flagsBefore);
    d->setExtendedMode(c.mode);
    EXPECT_EQ(d->getExtendedMode(), c.expectedMode);
    EXPECT_EQ(d->getFlagWord() & 0x600u, c.expectedBits);
    EXPECT_EQ(d->dimensionRecord().hasInfoLinkage(), c.expectLinkage);
  }
  // Without the linkage the flag word's code alone answers: 1 or 3 give 0,
  // 0 or 2 give 1.
  OdSmartPtr<OdDgDimension> d = dimension(1, 2);
  const OdUInt32 codes[][2] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
  for (const auto& code : codes)
  {
    // The code is shifted up to bits 9 and 10, so code 3 becomes 0x600. Bit 9 alone decides the
    // answer: odd codes give 0, even ones 1.
    d->setFlagWord((d->getFlagWord() & ~0x600u) | (code[0] << 9));
    EXPECT_EQ(d->getExtendedMode(), code[1]) << code[0];
  }
}

// The info linkage's two-bit code can only say 2 or 3 (no code reads as
// 1): those modes win over the flag word, while a linkage given 0 or 1
// keeps no code and leaves the answer to the flag word's code in bits
// 9-10, set afterwards here to disagree with what the setter stored.
TEST_F(DimensionInterface, TheInfoLinkagesModeWinsUnlessItIsAboveTheLine)
{
  struct Case
  {
    OdUInt32 stored;    // the mode put into the linkage
    OdUInt32 flagCode;  // bits 9-10 set afterwards
    OdUInt32 expected;
  };
  // In row {2, 1, 2} the flag code 1 alone would read as 0, but the linkage says 2 and wins. In
  // row {1, 1, 0} the linkage keeps no code, so the flag code decides and the 1 stored before is
  // lost.
  const Case cases[] = {
    {0, 0, 1}, {0, 2, 1}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}, {1, 3, 0}, {1, 2, 1},
    {2, 1, 2}, {2, 0, 2}, {3, 3, 3}, {3, 2, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored << " flag code " << c.flagCode);
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    // The linkage has to exist before the mode is set, as modes 0 and 1 do not create one
    // themselves.
    d->setInfoFlag9(true);
    d->setExtendedMode(c.stored);
    ASSERT_TRUE(d->dimensionRecord().hasInfoLinkage());
    // Written after setExtendedMode, which sets bit 9 itself and would otherwise overwrite the
    // disagreement.
    d->setFlagWord((d->getFlagWord() & ~0x600u) | (c.flagCode << 9));
    EXPECT_EQ(d->getExtendedMode(), c.expected);
  }
}

// The geometry's distances go in and come back, and so does the
// use-minimum-leader flag, which lives with the info linkage object and
// needs one only when it is off.
TEST_F(DimensionInterface, TheGeometryKeepsItsDistancesAndItsUseMinimumLeaderFlag)
{
  struct Case
  {
    bool use;
    bool withLinkage;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
  {
    SCOPED_TRACE(testing::Message() << "use " << c.use << ", linkage " << c.withLinkage);
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    if (c.withLinkage)
      d->setInfoCode1(3);
    ASSERT_EQ(d->dimensionRecord().hasInfoLinkage(), c.withLinkage);
    OdDgDimGeometrySettings in;
    in.setDefaults();
    in.setMinLeader(2.5);
    in.setTerminatorWidth(0.75);
    in.setUseMinLeader(c.use);
    d->setDimGeometry(in);
    OdDgDimGeometrySettings out;
    // Starts from false, so a true read back must have been put there by getDimGeometry and not
    // left over from the object.
    out.setUseMinLeader(false);
    d->getDimGeometry(out);
    EXPECT_EQ(out.getUseMinLeader(), c.use);
    EXPECT_DOUBLE_EQ(out.getMinLeader(), 2.5);
    EXPECT_DOUBLE_EQ(out.getTerminatorWidth(), 0.75);
    // Not set above, so 0.25 is what setDefaults gave it; the values that were not touched travel
    // too.
    EXPECT_DOUBLE_EQ(out.getWitnessLineOffset(), 0.25);
    // Only turning the flag off needs a linkage to hold it.
    EXPECT_EQ(d->dimensionRecord().hasInfoLinkage(), c.withLinkage || !c.use);
    // The code occupies the low three bits of this value. Bits 3 to 8 have to stay clear, so the
    // minimum leader flag may not be kept there.
    for (int bit = 3; bit <= 8; ++bit)
      EXPECT_FALSE(d->dimensionRecord().getInfoFlag(19, bit)) << bit;
    EXPECT_EQ(d->getInfoCode1(), c.withLinkage ? 3u : 0u);
  }
}

// The 3D bit of the header: set and cleared freely before the dimension
// joins a database, kept as it is afterwards.
TEST_F(DimensionInterface, TheThreeDBitChangesOnlyOutsideADatabase)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  db->initialize();
  for (bool threeD : {false, true})
  {
    SCOPED_TRACE(threeD);
    OdSmartPtr<OdDgDimension> d = dimension(1, 2);
    // Set to the opposite first, so that the next call is a real change in either round and both
    // directions are seen to work.
    d->set3dFlag(!threeD);
    EXPECT_EQ(d->get3dFlag(), !threeD);
    d->set3dFlag(threeD);
    EXPECT_EQ(d->get3dFlag(), threeD);
    markDrawn(*d);
    db->models().front()->addElement(d.get());
    // Read after joining the model and not assumed from threeD, as the check is about what
    // set3dFlag does from here on.
    const bool form = d->is3d();
    const bool bit = d->get3dFlag();
    // Asks for the opposite of the current bit, because asking for the same one would prove
    // nothing.
    d->set3dFlag(!bit);
    EXPECT_EQ(d->get3dFlag(), bit);
    EXPECT_EQ(d->is3d(), form);
    EXPECT_EQ(d->cachedTextLayoutCount(), 2u) << "no change notice";
  }
}

// A dimension straight from its constructor takes text settings like any
// other value: its record gets the fields they go in.
TEST_F(DimensionInterface, TextSettingsOfANewDimensionAreKept)
{
  // Created directly, without the fixture's helper, whose setters would already have made the
  // stored fields this test is about.
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  OdDgDimTextAttributes a;
  a.setDefaults();
  a.setWidth(2.5);
  a.setHeight(1.25);
  a.setUseColor(true);
  a.setColor(4);
  ASSERT_NO_THROW(d->setDimTextAttributes(a));
  OdDgDimTextAttributes back;
  d->getDimTextAttributes(back);
  EXPECT_EQ(back.getWidth(), 2.5);
  EXPECT_EQ(back.getHeight(), 1.25);
  EXPECT_EQ(back.getColor(), 4u);
}

// Outside a database there is no dimension style table: linking by entry
// id does nothing at all, 0 included.
TEST_F(DimensionInterface, LinkingAStyleWithoutATableChangesNothing)
{
  for (const OdUInt32 entryId : {0u, 1u})
  {
    SCOPED_TRACE(entryId);
    OdSmartPtr<OdDgDimension> d = dimension(1, 3);
    // Puts a handle into the record directly, since the setter cannot link anything here. It is
    // not 0, so an unlink wrongly done for entry id 0 would be noticed.
    d->kindRecordForChange().fixedPartForChange().dimStyleHandle = 0x4321;
    markDrawn(*d);
    ASSERT_EQ(d->cachedTextLayoutCount(), 2u);
    // The state is remembered and compared later, so the check holds whichever value it has at
    // this point.
    const bool matched = d->hasCheckWordMatch();
    d->setDimStyleEntryId(entryId);
    EXPECT_EQ(d->kindRecord().fixedPart().dimStyleHandle, 0x4321u);
    EXPECT_EQ(d->cachedTextLayoutCount(), 2u);
    EXPECT_EQ(d->hasCheckWordMatch(), matched);
  }
}

namespace
{
// Builds a turn in the plane column by column: the first column is the x axis, the second the y
// axis. The remaining entries keep what the default matrix has.
OdGeMatrix3d turn2d(double angle, bool mirrored)
{
  OdGeMatrix3d m;
  m[0][0] = std::cos(angle);
  m[1][0] = std::sin(angle);
  // The y axis a quarter turn on from x, or back from it when mirrored.
  const double y = mirrored ? angle - M_PI / 2 : angle + M_PI / 2;
  m[0][1] = std::cos(y);
  m[1][1] = std::sin(y);
  return m;
}
} // namespace

// A dimension changes form with its rotation turned into the other form's
// and its points through the conversion; the source keeps its own.
TEST_F(DimensionInterface, ADimensionChangesFormWithItsRotation)
{
  struct Case
  {
    const char* what;
    double angle;
    bool mirrored;
    double w, z; // the 3D quaternion expected (x and y 0)
  };
  // 30 degrees. The quaternion holds half the angle, so 15 degrees appear in the expected values.
  const double a = M_PI / 6;
  // The 3D form stores the turn with the opposite sign: 30 degrees give w = cos(-15) = 0.966 and z
  // = sin(-15) = -0.259. The mirrored case comes out as w = 0 and z = -1, a half turn about z.
  const Case cases[] = {
      {"a turn", a, false, std::cos(-a / 2), std::sin(-a / 2)},
      {"no turn", 0.0, false, 1.0, 0.0},
      {"mirrored", 0.0, true, 0.0, -1.0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    OdSmartPtr<OdDgDimension> flat = dimension(1, 2);
    ASSERT_FALSE(flat->is3d());
    flat->setRotationMatrix(turn2d(c.angle, c.mirrored));
    // Kept to show later that the conversion left the source alone, and as the reference for the
    // way back.
    const OdGeMatrix3d before = flat->getRotationMatrix();
    OdDgElementPtr made = flat->convertTo3d();
    OdSmartPtr<OdDgDimension> solid = OdDgDimension::cast(made.get());
    ASSERT_FALSE(solid.isNull());
    // A change of form gives a new object, where asking for the form it already has gives the same
    // one, as checked at the end of the loop.
    ASSERT_NE(solid.get(), flat.get());
    EXPECT_TRUE(solid->is3d());
    // The order in the array is w, x, y, z. A turn in the plane has x and y at 0.
    const std::array<double, 4>& q = solid->kindRecord().rotationQuaternion();
    EXPECT_NEAR(q[0], c.w, 1e-12);
    EXPECT_NEAR(q[1], 0.0, 1e-12);
    EXPECT_NEAR(q[2], 0.0, 1e-12);
    EXPECT_NEAR(q[3], c.z, 1e-12);
    ASSERT_EQ(solid->getPointsCount(), 2u);
    EXPECT_TRUE(solid->getPoint(1).getPoint().isEqualTo(OdGePoint3d(10, 0, 0)));
    EXPECT_TRUE(flat->getRotationMatrix() == before);
    // Back again: the plain turns come back as they were.
    if (!c.mirrored)
    {
      OdSmartPtr<OdDgDimension> back = OdDgDimension::cast(solid->convertTo2d().get());
      ASSERT_FALSE(back.isNull());
      EXPECT_FALSE(back->is3d());
      const OdGeMatrix3d m = back->getRotationMatrix();
      // Compares the part that lies in the plane, with a small tolerance because the angle has
      // gone through sines and cosines of its half.
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          EXPECT_NEAR(m[i][j], before[i][j], 1e-12) << i << j;
    }
    // A dimension in the form asked is itself.
    EXPECT_EQ(flat->convertTo2d().get(), flat.get());
  }

  // Going to 2D, the points lose their z; a dimension turned out of the
  // plane gets no turn.
  OdSmartPtr<OdDgDimension> d3 = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  // The form can be chosen here because the dimension is in no database; the points with z = 5
  // follow after it.
  d3->set3dFlag(true);
  ASSERT_TRUE(d3->is3d());
  for (const OdGePoint3d& p : {OdGePoint3d(0, 0, 5), OdGePoint3d(4, 0, 5)})
  {
    OdDgDimPoint dp;
    dp.setPoint(p);
    d3->appendPoint(dp);
  }
  d3->setRotation(OdGeQuaternion(std::cos(M_PI / 4), std::sin(M_PI / 4), 0, 0)); // a quarter turn about x
  OdSmartPtr<OdDgDimension> d2 = OdDgDimension::cast(d3->convertTo2d().get());
  ASSERT_FALSE(d2.isNull());
  EXPECT_FALSE(d2->is3d());
  ASSERT_EQ(d2->getPointsCount(), 2u);
  // The source point is (4, 0, 5): x and y are kept and z becomes 0.
  EXPECT_TRUE(d2->getPoint(1).getPoint().isEqualTo(OdGePoint3d(4, 0, 0)));
  // A default matrix is the identity. A quarter turn about x has no counterpart in the plane, so
  // the result is not turned at all.
  EXPECT_TRUE(d2->getRotationMatrix() == OdGeMatrix3d());
  // The z is lost in the converted dimension alone; the 3D source still has its 5.
  EXPECT_NEAR(d3->getPoint(1).getPoint().z, 5.0, 1e-12);
}
