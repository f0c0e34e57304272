// Merged elements whose classes keep symbology of their own beyond the
// element's follow the level the host kept and the colour map as well.
#include <gtest/gtest.h>

#include "database/DgDatabase.h"
#include "terrain/DgTerrainElements.h"
#include "database/DgHostAppServices.h"
#include "models/DgMergedSymbology.h"
#include "module/DgModule.h"
#include "references/DgReferenceRecord.h"
#include "extensions/DgXAttributesTerrainSettings.h"
#include "OdError.h"
#include "../dgn_testkit/ElementFixtures.h"
#include "dimensions/DgDimTextAttributes.h"
#include "elements/DgOwnRecordElements.h"
#include "variables/DgVariablesList.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"
#include "elements/DgRecordOnlyElements.h"
#include "elements/DgUnitDefinition.h"
#include "levels/DgLevelClasses.h"
#include "references/DgReferenceAttachment.h"

using namespace dgel;

namespace
{
constexpr OdUInt32 kByLevel = 0xFFFFFFFFu;
constexpr OdUInt32 kStyleByLevel = 0x7FFFFFFFu;
// Fields start after the 36-byte header and the 72-byte display block.
constexpr std::size_t kFields = 108;

// Each test runs on a new instance, so every test has its own database and may change the shared
// entry and model freely. Elements come either from createObject or, where stored bytes matter,
// through load, and are then adapted in place through odDgAdaptMergedElement.
class MergedClassSymbology : public ::testing::Test
{
protected:
  // Must stay the first member. Members are destroyed in reverse order, so the module outlives the
  // services, the database, the model and any element the model holds.
  OdDgModuleScope module;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db;
  OdDgModelPtr model;
  // Palette colour 5 goes to 7; the level's entry gives colour 3, line
  // style 2, weight 4.
  const OdDgMergeColorMap colors{{5u, (199u << 24) | 7u}};
  // Held by value in the override tables, so a test that wants another value, as the attachment
  // test does with displayed, has to set it before it builds its table.
  OdDgLevelOverride entry;

  void SetUp() override
  {
    db = services->createDatabase();
    db->initialize();
    model = db->models().front();
    entry.colour = 3;
    entry.lineStyle = 2;
    entry.weight = 4;
  }
  // The key is the level the element is on when this is called. A test that moves its element to
  // level entry 64 must do so first, or the entry would be filed under the level it was on before.
  OdDgLevelOverrideTable overridesFor(const OdDgElement& e) const { return {{e.getLevelId(), entry}}; }

  // Builds an element as reading a file would: the key is taken from the header at offset 0, then
  // the object made by the class descriptor reads the whole record. The result belongs to no model
  // until the test adds it.
  template <class T> OdSmartPtr<T> load(const std::vector<OdUInt8>& r) const
  {
    OdDgRecordKey key;
    key.read(r.data(), r.size(), 0);
    OdSmartPtr<T> e = T::cast(T::desc()->create().get());
    e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
    return e;
  }
};

// A raster frame with its 920-byte fixed part; the four colour indexes lie
// 216 bytes into it.
std::vector<OdUInt8> rasterFrameRecord(const OdUInt32 (&colours)[4])
{
  // The fixed part ends at byte 108 + 920 = 1028, and the four indexes take bytes 324 to 339, one
  // every four bytes from 108 + 216.
  const OdUInt32 fixed = kFields + 920;
  std::vector<OdUInt8> r = graphicRecord(94, fixed, fixed, 0x91);
  for (int i = 0; i < 4; ++i)
    putU32(r, kFields + 216 + 4 * i, colours[i]);
  return r;
}

TEST_F(MergedClassSymbology, RasterFrameColoursAreTheStoredIndexesInFileOrder)
{
  std::vector<OdUInt8> r = rasterFrameRecord({11, 12, 13, 14});
  OdSmartPtr<OdDgRasterFrame> frame = load<OdDgRasterFrame>(r);
  // The accessors count from 1: number 1 reads the index at byte 324, which is 11, and number 4
  // the one at byte 336, which is 14.
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(static_cast<OdUInt32>(10 + n), frame->getColorValue(n)) << n;
  // The third colour is neither the first nor the last, so a setter that is off by one place would
  // hit a neighbour and fail the comparison of the bytes below.
  ASSERT_EQ(eOk, frame->setColorValue(3, 0xABCDu));
  OdDgByteArray out;
  frame->writeRecord(out);
  // The same change made by hand in the source bytes: the third index lies 2 * 4 = 8 bytes past
  // the first. Comparing whole records also shows a write that strays into another field.
  putU32(r, kFields + 216 + 8, 0xABCDu);
  EXPECT_EQ(r, std::vector<OdUInt8>(out.begin(), out.end())) << "only the one index changes";
  // 0 and 5 are the first numbers outside 1 to 4. A wrong number throws, whereas a good one makes
  // the setter return eOk.
  EXPECT_THROW(frame->getColorValue(0), OdError);
  EXPECT_THROW(frame->setColorValue(5, 1), OdError);

  // A new frame holds the default fields: its colours change in place.
  OdSmartPtr<OdDgRasterFrame> fresh = OdDgRasterFrame::createObject();
  EXPECT_EQ(0u, fresh->getColorValue(2));
  EXPECT_EQ(eOk, fresh->setColorValue(2, 9));
  EXPECT_EQ(9u, fresh->getColorValue(2));
}

TEST_F(MergedClassSymbology, RasterFrameColoursFollowTheRulesButNoColourStays)
{
  // One colour for each case: 0, a colour the map holds, by level, and an index past the palette.
  // Each slot must be decided for itself, whatever its neighbours hold.
  OdSmartPtr<OdDgRasterFrame> frame = load<OdDgRasterFrame>(rasterFrameRecord({0, 5, kByLevel, 300}));
  model->addElement(frame.get());
  // Comes before the call of overridesFor below, which reads the level from the frame.
  ASSERT_EQ(eOk, frame->setLevelEntryId(64));
  // Even a map that holds 0 leaves an unresolved 0 alone.
  OdDgMergeColorMap withZero = colors;
  withZero[0] = (199u << 24) | 9u;
  odDgAdaptMergedElement(frame->elementId(), withZero, overridesFor(*frame), 0x020000FFu, true);
  EXPECT_EQ(0u, frame->getColorValue(1));
  EXPECT_EQ(7u, frame->getColorValue(2));
  EXPECT_EQ(3u, frame->getColorValue(3));
  EXPECT_EQ(300u, frame->getColorValue(4)) << "beyond the palette";

  // No entry and no mapping: nothing of the frame's own is touched.
  OdSmartPtr<OdDgRasterFrame> other = load<OdDgRasterFrame>(rasterFrameRecord({5, 5, kByLevel, 5}));
  model->addElement(other.get());
  // Mapping is switched off and no level has an entry, so the 5 stays although the map holds 5,
  // and by level stays by level.
  odDgAdaptMergedElement(other->elementId(), colors, {}, 0x020000FFu, false);
  EXPECT_EQ(5u, other->getColorValue(1));
  EXPECT_EQ(kByLevel, other->getColorValue(3));
}

// A stored dimension (kind 1) with its whole 200-byte fixed part.
std::vector<OdUInt8> dimensionRecord()
{
  // The fixed part ends at byte 108 + 200 = 308, which leaves room for all the fields the overload
  // below fills, the last of them at bytes 184 to 187.
  const OdUInt32 fixed = kFields + 200;
  std::vector<OdUInt8> r = graphicRecord(33, fixed, fixed, 0x92);
  r[kFields + 28] = 11;
  r[kFields + 29] = 1;
  return r;
}

// Filled by position in the tests, so the order of the members counts: {1, 2, 6, 9, 3, 0x401}
// means text colour 9, text weight 3 and text flags 0x401.
struct DimensionFields
{
  OdUInt32 style, weight, color, textColor, textWeight, textFlags;
};

std::vector<OdUInt8> dimensionRecord(const DimensionFields& f)
{
  std::vector<OdUInt8> r = dimensionRecord();
  putU32(r, kFields + 36, f.style);
  putU32(r, kFields + 40, f.weight);
  putU32(r, kFields + 44, f.color);
  // The text fields do not follow the dimension's colour directly. The 20 bytes from kFields + 48
  // to kFields + 67 are left as the plain record has them, and a test that needs a text width or
  // height writes them there itself.
  putU32(r, kFields + 68, f.textColor);
  putU32(r, kFields + 72, f.textWeight);
  putU32(r, kFields + 76, f.textFlags);
  return r;
}

// In the text flags bit 0 says that the text has a colour of its own and bit 1 that it has a
// weight of its own. 0x401 sets the first but not the second, so the stored weight 3 must not
// show, and bit 10 has to survive reading and writing.
TEST_F(MergedClassSymbology, DimensionTextAttributesAndSymbologyAreItsStoredFields)
{
  std::vector<OdUInt8> r = dimensionRecord({1, 2, 6, 9, 3, 0x401});
  putI64(r, kFields + 48, 0x3FE0000000000000ll);  // 0.5
  putI64(r, kFields + 56, 0x3FF8000000000000ll);  // 1.5
  putU32(r, kFields + 64, 0);
  OdSmartPtr<OdDgDimension> dim = load<OdDgDimSizeArrow>(r);
  ASSERT_TRUE(dim->holdsFixedPart());
  EXPECT_EQ(1u, dim->getDimensionLineStyleEntryId());
  EXPECT_EQ(2u, dim->getDimensionLineWeight());
  EXPECT_EQ(6u, dim->getDimensionColorIndex());
  // The element's own colour is apart from the dimension line's 6 and the text's 9. It is set here
  // because it is what the text must fall back to once its own colour is switched off below.
  ASSERT_EQ(eOk, dim->setColorIndex(12));
  OdDgDimTextAttributes text;
  dim->getDimTextAttributes(text);
  EXPECT_EQ(0.5, text.getWidth());
  EXPECT_EQ(1.5, text.getHeight());
  EXPECT_TRUE(text.getUseColor());
  EXPECT_EQ(9u, text.getColor());
  EXPECT_FALSE(text.getUseWeight());
  EXPECT_EQ(static_cast<OdUInt32>(dim->getLineWeight()), text.getWeight()) << "not given: the element's";
  EXPECT_EQ(0x401, text.getFlags()) << "bits it does not name travel along";

  // Written back: colour and weight only where the value uses them, and a
  // weight beyond 31 is not taken.
  text.setUseColor(false);
  // A colour given while its use is off must not come back: the value read afterwards is the
  // element's 12 and neither this 44 nor the stored 9.
  text.setColor(44);
  text.setUseWeight(true);
  // 32 is the first weight out of range. Only the weight is passed over, the call as a whole still
  // takes effect: the weight now counts as the text's own, so the stored 3 shows.
  text.setWeight(32);
  dim->setDimTextAttributes(text);
  OdDgDimTextAttributes back;
  dim->getDimTextAttributes(back);
  EXPECT_EQ(12u, back.getColor()) << "no colour given any more: the element's";
  EXPECT_EQ(3u, back.getWeight()) << "the stored weight stays";
  // 31 is the largest weight taken, which together with the 32 above pins both sides of the limit.
  text.setWeight(31);
  dim->setDimTextAttributes(text);
  dim->getDimTextAttributes(back);
  EXPECT_EQ(31u, back.getWeight());
  ASSERT_EQ(eOk, dim->setDimensionLineWeight(7));
  EXPECT_EQ(7u, dim->getDimensionLineWeight());

  // A new dimension's record holds no fixed part.
  OdSmartPtr<OdDgDimension> fresh = OdDgDimSizeArrow::createObject();
  // Without the fixed part the getter answers 0 and the plain setter refuses with eInvalidInput.
  // The text setter is the one that creates the fields, so holdsFixedPart turns true only after
  // it.
  EXPECT_FALSE(fresh->holdsFixedPart());
  EXPECT_EQ(0u, fresh->getDimensionColorIndex());
  EXPECT_EQ(eInvalidInput, fresh->setDimensionColorIndex(3));
  // Text settings build the fields they go in, as the dimension's other
  // setters of its record do.
  EXPECT_NO_THROW(fresh->setDimTextAttributes(text));
  EXPECT_TRUE(fresh->holdsFixedPart());
  OdDgDimTextAttributes kept;
  fresh->getDimTextAttributes(kept);
  EXPECT_EQ(text.getWidth(), kept.getWidth());
}

// The text setter has to check the font before it writes anything. If the check came later, the
// new colour, flags or width would stay behind after the error.
TEST_F(MergedClassSymbology, DimensionFontUnknownToItsDatabaseIsRefusedBeforeTheRest)
{
  OdSmartPtr<OdDgDimension> dim = load<OdDgDimSizeArrow>(dimensionRecord({0, 0, 0, 0, 0, 0}));
  // The font is looked up in the dimension's database, so the dimension joins the model before the
  // text settings are given.
  model->addElement(dim.get());
  OdDgDimTextAttributes before;
  dim->getDimTextAttributes(before);
  OdDgDimTextAttributes text;
  text.setUseColor(true);
  // Offsets from the values read before make sure that the given colour and width differ from the
  // stored ones, so a partial write cannot go unnoticed.
  text.setColor(before.getColor() + 5);
  text.setWidth(before.getWidth() + 2.0);
  text.setFontEntryId(0x7654321u);
  // Caught by hand so that the code of the error can be checked as well as its type. ADD_FAILURE
  // records the missing error without throwing, so the checks after the block still run.
  try
  {
    dim->setDimTextAttributes(text);
    ADD_FAILURE() << "no error for an unknown font";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(eInvalidInput, e.code());
  }
  // Nothing of the refused value was stored.
  OdDgDimTextAttributes back;
  dim->getDimTextAttributes(back);
  EXPECT_EQ(before.getColor(), back.getColor());
  EXPECT_EQ(before.getFlags(), back.getFlags());
  EXPECT_EQ(before.getWidth(), back.getWidth());
  EXPECT_EQ(0u, back.getFontEntryId());
}

TEST_F(MergedClassSymbology, DimensionTextOwnAndTerminatorSymbologyFollowTheRules)
{
  // Text flags of 3 make both the text colour and the text weight the text's own. Without these
  // bits the getters would answer with the element's values, and the checks could not tell whether
  // the stored fields were adapted.
  OdSmartPtr<OdDgDimension> dim =
      load<OdDgDimSizeArrow>(dimensionRecord({kStyleByLevel, kByLevel, 5, kByLevel, 0, 3}));
  model->addElement(dim.get());
  ASSERT_EQ(eOk, dim->setLevelEntryId(64));
  // The checks at the end read through this same pointer, so they depend on the dimension keeping
  // this very object as its option and on the adaptation changing it in place.
  OdSmartPtr<OdDgDimOptionTerminatorSymbology> terminators = OdDgDimOptionTerminatorSymbology::cast(
      OdDgDimOption::createObject(OdDgDimOption::kTerminatorSymbology).get());
  ASSERT_FALSE(terminators.isNull());
  terminators->setUseColor(true);
  terminators->setColor(5);
  terminators->setUseWeight(true);
  terminators->setWeight(kByLevel);
  terminators->setStyle(kStyleByLevel);  // not used as its own: stays
  dim->setOption(terminators.get());

  odDgAdaptMergedElement(dim->elementId(), colors, overridesFor(*dim), 0x020000FFu, true);
  OdDgDimTextAttributes text;
  dim->getDimTextAttributes(text);
  EXPECT_EQ(3u, text.getColor()) << "by level: the entry's";
  EXPECT_EQ(0u, text.getWeight()) << "a weight of its own that is not by level stays";
  EXPECT_EQ(7u, dim->getDimensionColorIndex());
  EXPECT_EQ(4u, dim->getDimensionLineWeight());
  EXPECT_EQ(2u, dim->getDimensionLineStyleEntryId());
  EXPECT_EQ(7u, terminators->getColor());
  EXPECT_EQ(4u, terminators->getWeight());
  EXPECT_EQ(kStyleByLevel, terminators->getStyle());

  // Without an entry the by-level values stay, palette colours still map.
  OdSmartPtr<OdDgDimension> other =
      load<OdDgDimSizeArrow>(dimensionRecord({kStyleByLevel, kByLevel, 5, 5, kByLevel, 3}));
  model->addElement(other.get());
  // The empty table means that no level has an entry. Mapping is still on, so both colours of 5
  // become 7 while weight and style keep their by-level markers.
  odDgAdaptMergedElement(other->elementId(), colors, {}, 0x020000FFu, true);
  other->getDimTextAttributes(text);
  EXPECT_EQ(7u, text.getColor());
  EXPECT_EQ(kByLevel, text.getWeight());
  EXPECT_EQ(7u, other->getDimensionColorIndex());
  EXPECT_EQ(kByLevel, other->getDimensionLineWeight());
  EXPECT_EQ(kStyleByLevel, other->getDimensionLineStyleEntryId());
}

// Underline, background and overline hold symbology of their own. A group is adapted only where it
// is shown, and the fill colour only while its override flag is set.
TEST_F(MergedClassSymbology, TextGroupsFollowTheRulesWhereTheTextShowsThem)
{
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  model->addElement(text.get());
  ASSERT_EQ(eOk, text->setText(OdString("merged")));
  ASSERT_EQ(eOk, text->setUnderlineStyle(5, kStyleByLevel, kByLevel));
  // The order differs from the underline's: border style, border weight, border colour, then fill
  // colour. The 5 is therefore the border's, and the by-level colour after it the fill's.
  ASSERT_EQ(eOk, text->setBackground(kStyleByLevel, kByLevel, 5, kByLevel, OdGeVector2d(0.25, 0.5)));
  // The fill colour is not the text's own: it stays as it is.
  text->setOverrideFlag(24, false);
  // The overline is not shown: its values stay.
  ASSERT_EQ(eOk, text->setOverlineStyle(5, kStyleByLevel, kByLevel));
  // Hidden only after its values are set, so that the group holds a palette colour and by-level
  // values which would change if the adaptation ignored the flag.
  ASSERT_EQ(eOk, text->setOverlineStyleFlag(false));
  const OdUInt32 overlineColor = text->getOverlineColor();

  odDgAdaptMergedElement(text->elementId(), colors, overridesFor(*text), 0x020000FFu, true);
  EXPECT_EQ(7u, text->getUnderlineColor());
  EXPECT_EQ(2u, text->getUnderlineLineStyle());
  EXPECT_EQ(4u, text->getUnderlineWeight());
  EXPECT_EQ(7u, text->getBackgroundBorderColor());
  EXPECT_EQ(kByLevel, text->getBackgroundFillColor());
  EXPECT_EQ(2u, text->getBackgroundBorderLineStyle());
  EXPECT_EQ(4u, text->getBackgroundBorderWeight());
  // The padding is no symbology, but it is set in the same call as the border, so writing the
  // border back must carry it along.
  EXPECT_EQ(OdGeVector2d(0.25, 0.5), text->getBackgroundBorderPadding());
  EXPECT_EQ(overlineColor, text->getOverlineColor());
  EXPECT_FALSE(text->getOverlineStyleFlag());
}

TEST_F(MergedClassSymbology, TextNodeGroupsFollowTheRulesToo)
{
  OdSmartPtr<OdDgTextNode2d> node = OdDgTextNode2d::createObject();
  model->addElement(node.get());
  ASSERT_EQ(eOk, node->setOverlineStyle(kByLevel, 9, 5));
  // Mapping is off here, yet the by-level colour still becomes 3: the switch governs the colour
  // map alone and not what a level's entry gives.
  odDgAdaptMergedElement(node->elementId(), colors, overridesFor(*node), 0x020000FFu, false);
  EXPECT_EQ(3u, node->getOverlineColor());
  EXPECT_EQ(9u, node->getOverlineLineStyle());
  EXPECT_EQ(5u, node->getOverlineWeight()) << "not by level";
}

// A terrain keeps each display option in a graphics settings X-attribute
// whose id is the option's kind.
OdDgByteArray terrainOption(bool displayed, OdUInt32 color, OdInt32 style, OdUInt32 weight)
{
  OdSmartPtr<OdDgTerrainGraphicsSettingsXAttribute> option = OdDgTerrainGraphicsSettingsXAttribute::createObject();
  option->setSettingsType(OdDgTerrainGraphicsSettingsXAttribute::kSourceFeature);
  OdDgTerrainGraphicsSettingsPtr s = option->getSettings();
  s->setIsDisplayed(displayed);
  s->setColorIndex(color);
  s->setLineStyleEntryId(style);
  s->setLineWeight(weight);
  // The setters above change the settings object only. writeData turns it into bytes, so it has to
  // run before getData is read.
  option->writeData();
  return OdDgByteArray(option->getData().begin(), option->getData().end());
}

TEST_F(MergedClassSymbology, TerrainOptionsThatAreShownFollowTheRules)
{
  OdSmartPtr<OdDgTerrain> terrain = OdDgTerrain::createObject();
  model->addElement(terrain.get());
  const OdUInt32 handler = OdDgTerrainGraphicsSettingsXAttribute::kHandlerId;
  // A new terrain carries the fourteen settings of its defaults: these
  // stand in their place.
  terrain->removeXAttributes(handler);
  // Id 3 is shown and wholly by level, id 4 is hidden, and ids 5 and 15 are shown with the same
  // values of their own. They are added in rising order, which the loop below relies on.
  terrain->addXAttribute(handler, 3, terrainOption(true, kByLevel, 0x7FFFFFFF, kByLevel));
  terrain->addXAttribute(handler, 4, terrainOption(false, 5, 0x7FFFFFFF, kByLevel));
  terrain->addXAttribute(handler, 5, terrainOption(true, 5, 1, 1));
  terrain->addXAttribute(handler, 15, terrainOption(true, 5, 1, 1));
  odDgAdaptMergedElement(terrain->elementId(), colors, overridesFor(*terrain), 0x020000FFu, true);

  // The rows stand in the order in which the options were added. The two with equal contents end
  // differently: colour 5 becomes 7 under id 5 and stays 5 under id 15, so the id decides as well
  // as the display flag.
  struct Expected
  {
    OdUInt32 id, color;
    OdInt32 style;
    OdUInt32 weight;
  } expected[] = {{3, 3, 2, 4}, {4, 5, 0x7FFFFFFF, kByLevel}, {5, 7, 1, 1}, {15, 5, 1, 1}};
  // No option of that id: nothing to replace, nothing added.
  EXPECT_FALSE(terrain->setXAttributeData(handler, 99, OdDgByteArray(4, 0)));
  const std::vector<OdDgXAttributePtr> options = terrain->getXAttributeObjects(handler);
  // Has to stop the test on a mismatch, as the loop uses the position of an option as the index
  // into the four expected rows.
  ASSERT_EQ(4u, options.size());
  for (std::size_t i = 0; i < options.size(); ++i)
  {
    const OdDgTerrainGraphicsSettingsXAttribute* o =
        dynamic_cast<const OdDgTerrainGraphicsSettingsXAttribute*>(options[i].get());
    ASSERT_NE(nullptr, o);
    SCOPED_TRACE(o->getXAttributeId());
    EXPECT_EQ(expected[i].id, o->getXAttributeId()) << "the options keep their places";
    EXPECT_EQ(expected[i].color, o->getSettings()->getColorIndex());
    EXPECT_EQ(expected[i].style, o->getSettings()->getLineStyleEntryId());
    EXPECT_EQ(expected[i].weight, o->getSettings()->getLineWeight());
  }
}

// An attachment's record with its level entry id in the header.
OdDgElementPtr attachmentOnLevel(OdUInt32 level, OdUInt32 flags2)
{
  OdDgReferenceFields f;
  f.flags2 = flags2;
  // The record is made by the regular function and then copied, so that only the level entry id
  // has to be patched by hand. Reading the changed bytes into a new element gives an attachment on
  // that level.
  OdDgElementPtr made = odDgNewReferenceAttachment(f);
  std::vector<OdUInt8> r(made->recordBytes().begin(), made->recordBytes().end());
  putU32(r, 16, level);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdDgElementPtr e = OdDgElement::cast(OdDgReferenceAttachmentHeader::desc()->create().get());
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  return e;
}

TEST_F(MergedClassSymbology, AttachmentOnAKeptLevelTakesItsDisplay)
{
  // The first bit is the attachment's own display flag. The second one cuts it loose from its
  // level, so a hidden level no longer hides it.
  constexpr OdUInt32 kDisplayed = 1u << 1, kBit22 = 1u << 22;
  struct Case
  {
    const char* what;
    OdUInt32 level, flags2;
    bool displayedAfter;
  } cases[] = {
    {"on a kept level", 64, kDisplayed, false},
    {"not following its level", 64, kDisplayed | kBit22, true},
    {"on no level", 0, kDisplayed, true},
  };
  // The level is switched off, so an attachment that follows it loses its display. This comes
  // before the loop because each table takes a copy of the entry.
  entry.displayed = false;
  for (const Case& c : cases)
  {
    OdDgElementPtr attachment = attachmentOnLevel(c.level, c.flags2);
    model->addElement(attachment.get());
    ASSERT_EQ(c.level, attachment->getLevelEntryId()) << c.what;
    // Keyed by level 64 itself and not through overridesFor, which would file the entry under the
    // attachment's own level and so give one even to the attachment that is on no level.
    OdDgLevelOverrideTable overrides{{db->getLevelTable()->getAt(64), entry}};
    odDgAdaptMergedElement(attachment->elementId(), colors, overrides, 0x02000080u, true);
    EXPECT_EQ(c.displayedAfter, OdDgReferenceAttachment(*attachment).getDisplayFlag()) << c.what;
  }
}
} // namespace

namespace
{
// The dimensions of a real file: their text settings are read where the
// fixed part keeps them, and writing back what was read moves no byte.
TEST_F(MergedClassSymbology, RealDimensionsReadTheirTextSettingsAndWriteThemBackUnchanged)
{
  const std::string path = v8Folder() + "/mspython/problem_dims.dgn";
  if (!fileExists(path))
    GTEST_SKIP() << "problem_dims.dgn is not there";
  OdDgDatabasePtr file = services->createDatabase();
  file->readFile(OdString(path.c_str()));
  std::size_t dimensions = 0, withTextColor = 0;
  for (const OdDgModelPtr& m : file->models())
    for (const OdDgElementId& id : m->graphicElementIds())
    {
      OdDgElementPtr e = id.openObject();
      OdDgDimension* dim = dynamic_cast<OdDgDimension*>(e.get());
      if (!dim)
        continue;
      ++dimensions;
      // Stops the test at once, since the text settings read below come from the fixed part.
      ASSERT_TRUE(dim->holdsFixedPart());
      OdDgDimTextAttributes text;
      dim->getDimTextAttributes(text);
      EXPECT_GT(text.getWidth(), 0.0);
      EXPECT_GT(text.getHeight(), 0.0);
      EXPECT_NE(0u, text.getFontEntryId());
      // Only a text that uses a colour of its own is counted. For the others the getter has to
      // fall back to the element's colour.
      if (text.getUseColor())
        ++withTextColor;
      else
        EXPECT_EQ(dim->getColorIndex(), text.getColor());
      // The first write may bring option blocks in line with the cells the
      // dependency linkages name (read into the options on load); the text
      // settings read back as they were, and writing them again changes
      // nothing.
      dim->setDimTextAttributes(text);
      OdDgDimTextAttributes back;
      dim->getDimTextAttributes(back);
      EXPECT_EQ(back.getWidth(), text.getWidth());
      EXPECT_EQ(back.getHeight(), text.getHeight());
      EXPECT_EQ(back.getFontEntryId(), text.getFontEntryId());
      EXPECT_EQ(back.getColor(), text.getColor());
      EXPECT_EQ(back.getFlags(), text.getFlags());
      // A copy of the bytes and not a reference, taken after the first write. The comparison would
      // otherwise hold the record against itself.
      const OdDgByteArray before = dim->recordBytes();
      dim->setDimTextAttributes(text);
      EXPECT_EQ(before, dim->recordBytes());
    }
  // The counts keep the loop from passing without having checked anything. 1 of the 115 dimensions
  // has a text colour of its own, so both branches above are reached, the fallback 114 times.
  EXPECT_EQ(115u, dimensions);
  EXPECT_EQ(1u, withTextColor);
}
} // namespace

namespace
{
// A model's variables list converts through a copy of the model's master
// unit, taken when it joins the model and whenever that unit changes.
TEST_F(MergedClassSymbology, VariablesListFollowsItsModelsMasterUnit)
{
  // Before it joins a model the list has a neutral unit: base and system 0 and a ratio of 1 to 1.
  OdSmartPtr<OdDgVariablesList> list = OdDgVariablesList::createObject();
  const UnitDefinition fresh = list->getUnitsInfo();
  EXPECT_EQ(0u, fresh.base);
  EXPECT_EQ(0u, fresh.system);
  EXPECT_EQ(1.0, fresh.numerator);
  EXPECT_EQ(1.0, fresh.denominator);

  UnitDefinition feet;
  ASSERT_TRUE(odDgGetStandardUnitDefinition(9, feet));
  // Set before the list is added, so the first comparison covers the copy taken on joining. The
  // change to metres comes after it and covers the update of a list already in the model.
  model->setMasterUnit(feet);
  model->addElement(list.get());
  EXPECT_EQ(model->getMasterUnit(), list->getUnitsInfo());

  UnitDefinition metres;
  ASSERT_TRUE(odDgGetStandardUnitDefinition(6, metres));
  // If the two units were equal, a list that never followed the change would pass the checks
  // below.
  ASSERT_FALSE(metres == feet);
  model->setMasterUnit(metres);
  EXPECT_EQ(model->getMasterUnit(), list->getUnitsInfo());
  EXPECT_FALSE(list->getUnitsInfo() == feet);
}
} // namespace
