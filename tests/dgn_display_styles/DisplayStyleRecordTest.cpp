// The display style record: its fields and defaults, its document, its
// setters and their switches, how it sets up a view and the visual style
// it draws with.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/DgHostAppServices.h"
#include "DisplayStyleFixtures.h"
#include "extensions/DgGeometryCacheXAttribute.h"
#include "models/DgViewRecord.h"
#include "geometry/DgColorTableElement.h"
#include "OdError.h"

using namespace dstest;

namespace
{
// GoogleTest builds a fresh fixture object for each test, so the module scope begins before the
// test body and ends after the body's local records, documents and databases are destroyed.
// newStyle() and documentOf() use the class descriptions without a null check, so they rely on
// this scope being alive.
class DisplayStyleRecord : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};
} // namespace

TEST_F(DisplayStyleRecord, ANewRecordHoldsTheDefaults)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  EXPECT_EQ(r->getElementType(), 107);
  EXPECT_EQ(r->getIndex(), 0);
  EXPECT_TRUE(r->getName().isEmpty());
  // The three parts start at 0, so a getter that left its arguments alone would fail the
  // comparisons with 0.6, 0.74 and 0.56.
  double red = 0, green = 0, blue = 0;
  r->getGroundPlaneColor(red, green, blue);
  EXPECT_DOUBLE_EQ(red, 0.6);
  EXPECT_DOUBLE_EQ(green, 0.74);
  EXPECT_DOUBLE_EQ(blue, 0.56);
  // The threshold has a value of 0.3 while its switch, read in the list further down, is off.
  // Value and switch are separate fields, and a value can be present without being in force.
  EXPECT_DOUBLE_EQ(r->getHLineTransparencyThreshold(), 0.3);
  EXPECT_DOUBLE_EQ(r->getGroundPlaneHeight(), 0.0);
  EXPECT_DOUBLE_EQ(r->getTransparency(), 0.0);
  EXPECT_EQ(r->getMaterial(), 0u);
  // Only the visible-edge style and weight switches and usage 0 are on.
  EXPECT_TRUE(r->isVisibleEdgeStyleOverridden());
  EXPECT_TRUE(r->isVisibleEdgeWeightOverridden());
  EXPECT_TRUE(r->getUsage0Flag());
  EXPECT_FALSE(r->getUsage1Flag());
  const bool others[] = {r->getLegacyDrawOrderFlag(),       r->getIgnoreGeometryMapsFlag(),   r->getIgnoreImageMapsFlag(),
                         r->getDisplayShadowsFlag(),        r->getSmoothIgnoreLightsFlag(),   r->getHLineTransparencyFlag(),
                         r->getHLineMaterialFlag(),         r->getDisplayGroundPlaneFlag(),   r->isFillColorOverridden(),
                         r->isTransparencyOverridden(),     r->isLineStyleOverridden(),       r->isLineWeightOverridden(),
                         r->isMaterialOverridden(),         r->isBackgroundColorOverridden(), r->getInvisibleToCameraFlag(),
                         r->getUseDisplayHandlerFlag(),     r->getDisplayVisibleEdgesFlag(),  r->getDisplayHiddenEdgesFlag(),
                         r->isVisibleEdgeColorOverridden(), r->isHiddenEdgeLineStyleOverridden(),
                         r->isHiddenEdgeWeightOverridden(), r->getApplyEdgeStyleToLineFlag(), r->getHideInPickerFlag(),
                         r->getShowGroundFromBelowFlag()};
  for (bool on : others)
    EXPECT_FALSE(on);
  const OdInt32 numbers[] = {r->getDisplayMode(), r->getVisibleEdgeColor(), r->getVisibleEdgeWeight(), r->getBackgroundColor(),
                             r->getFillColor(),   r->getLineStyle(),        r->getHiddenEdgeLineStyle(), r->getLineWeight(),
                             r->getDisplayHandler(), r->getEnvironmentTypeDisplayed()};
  for (OdInt32 n : numbers)
    EXPECT_EQ(n, 0);
}

// namesOf() joins the item names with blanks, so comparing one string checks which items are
// present and also their order. An item added to, dropped from or moved within the document fails
// here.
TEST_F(DisplayStyleRecord, ANewRecordWritesItsDocumentInOrder)
{
  const OdDgProcessedXmlItemList doc = written(*newStyle());
  EXPECT_EQ(narrow(doc.getName()), "DisplayStyle");
  EXPECT_EQ(namesOf(doc), "Name EnvironmentTypeDisplayed GroundPlaneColor.R GroundPlaneColor.G GroundPlaneColor.B "
                          "GroundPlaneHeight GroundPlaneTransparency Usages Flags Overrides");
  // Reals are written with six decimals, so 0.6 becomes "0.600000". A value with more decimals
  // than that does not come back exactly from the text.
  EXPECT_EQ(textOf(doc, "GroundPlaneColor.R"), "0.600000");
  EXPECT_EQ(textOf(doc, "GroundPlaneColor.G"), "0.740000");
  EXPECT_EQ(textOf(doc, "GroundPlaneColor.B"), "0.560000");
  EXPECT_EQ(textOf(doc, "GroundPlaneHeight"), "0.000000");
  // This is a list of usage numbers and not a boolean: "0" says that usage 0 is on and usage 1 is
  // off.
  EXPECT_EQ(textOf(doc, "Usages"), "0");
  // A flag is written when it differs from what reading gives a missing one. A missing
  // HLineTransparency or HiddenEdgeLineStyle reads as true, and a new record has both off, so both
  // are written as false. The two visible-edge switches are on, which is also what a missing one
  // reads as, so they are left out.
  const OdDgProcessedXmlItemList flags = childOf(doc, "Flags");
  EXPECT_EQ(namesOf(flags), "HLineTransparency HiddenEdgeLineStyle");
  EXPECT_EQ(textOf(flags, "HLineTransparency"), "false");
  // These values are written even at zero and with their switches off. The hidden edge line style
  // is treated differently: it is absent at 0 and appears once it has another value.
  const OdDgProcessedXmlItemList overrides = childOf(doc, "Overrides");
  EXPECT_EQ(namesOf(overrides), "DisplayMode VisibleEdgeColor VisibleEdgeWeight BackgroundColor FillColor LineStyle "
                                "LineWeight Transparency HLineTransparencyThreshold Material DisplayHandler");
  EXPECT_EQ(textOf(overrides, "Transparency"), "0.000000");
  EXPECT_EQ(textOf(overrides, "HLineTransparencyThreshold"), "0.300000");
  // The record carries its document from its first change on.
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  EXPECT_FALSE(r->hasXAttribute(OdDgDisplayStyleTableRecord::kDocumentHandler));
  r->setName(OdString("n"));
  EXPECT_EQ(r->getXAttributes(OdDgDisplayStyleTableRecord::kDocumentHandler).size(), 1u);
}

// Each digit found in the text turns its usage on, in whatever order and with or without a
// separator, so "10" and "0-1" mean the same. An empty attribute turns both usages off, while a
// missing attribute leaves usage 0 on as in a new record.
TEST_F(DisplayStyleRecord, UsagesReadAsTheirDigits)
{
  struct Case
  {
    const char* attribute;
    bool usage0, usage1;
  } cases[] = {{" Usages=\"1\"", false, true}, {" Usages=\"\"", false, false}, {" Usages=\"10\"", true, true},
               {" Usages=\"0-1\"", true, true}, {" Usages=\"0\"", true, false}, {"", true, false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attribute);
    OdDgDisplayStyleTableRecordPtr r = newStyle();
    // The second argument becomes the record's index. The document's own id is 0 here, so the 4
    // read back below can come from nowhere else.
    r->readFromXAttribute(*documentOf(std::string("<DisplayStyle Name=\"a\"") + c.attribute + "/>"), 4);
    EXPECT_EQ(r->getUsage0Flag(), c.usage0);
    EXPECT_EQ(r->getUsage1Flag(), c.usage1);
    EXPECT_EQ(r->getIndex(), 4);
    // Writing settles on one form: "10" comes back as "0-1". With both usages off the attribute is
    // still written, with empty text, because leaving it out would turn usage 0 on again at the
    // next read. textOf() tells the two apart by giving "<absent>" for a missing item.
    const std::string expected = c.usage0 ? (c.usage1 ? "0-1" : "0") : (c.usage1 ? "1" : "");
    EXPECT_EQ(textOf(written(*r), "Usages"), expected);
  }
}

TEST_F(DisplayStyleRecord, AnEmptyFlagsElementSetsTheFlagsThatDefaultToTrue)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  // An element that is present but empty is still read, and each missing member takes its reading
  // default. Those defaults are not the ones of a new record: the transparency and hidden edge
  // line style switches start off in a new record and are on after this read.
  r->readFromXAttribute(*documentOf("<DisplayStyle><Flags/></DisplayStyle>"), 0);
  EXPECT_TRUE(r->getHLineTransparencyFlag());
  EXPECT_TRUE(r->isVisibleEdgeStyleOverridden());
  EXPECT_TRUE(r->isVisibleEdgeWeightOverridden());
  EXPECT_TRUE(r->isHiddenEdgeLineStyleOverridden());
  EXPECT_FALSE(r->getDisplayShadowsFlag());
  // A document without one leaves the flags as they were.
  OdDgDisplayStyleTableRecordPtr kept = newStyle();
  kept->setDisplayShadowsFlag(true);
  // Shadows are turned on first so that a reader which reset the flags without seeing a Flags
  // element would be noticed.
  kept->readFromXAttribute(*documentOf("<DisplayStyle Name=\"x\"/>"), 0);
  EXPECT_TRUE(kept->getDisplayShadowsFlag());
  EXPECT_FALSE(kept->getHLineTransparencyFlag());
  // Booleans are true only for "true" in any case.
  kept->readFromXAttribute(*documentOf("<DisplayStyle><Flags DisplayShadows=\"1\" LegacyDrawOrder=\"TRUE\" "
                                       "IgnoreImageMaps=\"True\" HideInPicker=\"yes\"/></DisplayStyle>"),
                           0);
  // Shadows were on before this read, so false shows that "1" was taken as a value other than true
  // and replaced the old setting.
  EXPECT_FALSE(kept->getDisplayShadowsFlag());
  EXPECT_TRUE(kept->getLegacyDrawOrderFlag());
  EXPECT_TRUE(kept->getIgnoreImageMapsFlag());
  EXPECT_FALSE(kept->getHideInPickerFlag());
}

TEST_F(DisplayStyleRecord, ValuesThatReturnToTheirDefaultLeaveTheDocument)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  r->setDisplayShadowsFlag(true);
  // Besides storing 5, this setter raises the matching switch. The name HiddenEdgeLineStyle is
  // used twice in the document: under Overrides for the value and under Flags for the switch.
  r->setHiddenEdgeLineStyle(5);
  EXPECT_EQ(textOf(childOf(written(*r), "Flags"), "DisplayShadows"), "true");
  EXPECT_EQ(textOf(childOf(written(*r), "Overrides"), "HiddenEdgeLineStyle"), "5");
  // The switch is on now, which is what a missing flag reads as, so Flags has no entry for it.
  EXPECT_EQ(textOf(childOf(written(*r), "Flags"), "HiddenEdgeLineStyle"), "<absent>");
  r->setDisplayShadowsFlag(false);
  r->setHiddenEdgeLineStyle(0);
  // The switch is lowered after the value is set, because the value's setter raises it. In the
  // other order it would end up on, and the "false" expected under Flags would not be written.
  r->setHiddenEdgeLineStyleOverridden(false);
  EXPECT_EQ(textOf(childOf(written(*r), "Flags"), "DisplayShadows"), "<absent>");
  EXPECT_EQ(textOf(childOf(written(*r), "Overrides"), "HiddenEdgeLineStyle"), "<absent>");
  EXPECT_EQ(textOf(childOf(written(*r), "Flags"), "HiddenEdgeLineStyle"), "false");
}

// Integers are read leniently: leading blanks and a plus sign are passed over, reading stops at
// the first character that is no digit, and numbers too large for the field are cut to its low
// bits.
TEST_F(DisplayStyleRecord, AMaterialOfMinusOneReadsAsItsLow32Bits)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  r->readFromXAttribute(*documentOf("<DisplayStyle><Overrides Material=\"-1\" DisplayMode=\" +6x\" "
                                    "LineWeight=\"4294967297\" Transparency=\"nan\"/></DisplayStyle>"),
                        0);
  // All 32 bits of -1 are set, which is 4294967295 when read without a sign.
  EXPECT_EQ(r->getMaterial(), 4294967295u);
  // The text is " +6x": the blank and the plus are skipped, 6 is taken and the x ends the number.
  EXPECT_EQ(r->getDisplayMode(), 6);
  // 4294967297 is 2^32 + 1, so its low 32 bits are 1.
  EXPECT_EQ(r->getLineWeight(), 1);
  // A real that is no finite number takes the default.
  EXPECT_DOUBLE_EQ(r->getTransparency(), 0.0);
  // The value is written with a sign, so 4294967295 goes out as "-1" and the document gets back
  // the text it came with.
  EXPECT_EQ(textOf(childOf(written(*r), "Overrides"), "Material"), "-1");
}

TEST_F(DisplayStyleRecord, NamesKeepCharactersBeyondLatinOne)
{
  const OdString chinese(L"\x4E2D" L"\x6587");
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  r->setName(chinese);
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  r->writeToXAttribute(*doc);
  // The document keeps them as character references in its text.
  EXPECT_NE(narrow(doc->getXmlString()).find("Name=\"&#x4E2D;&#x6587;\""), std::string::npos)
    << narrow(doc->getXmlString());
  // Printed and parsed again: the same characters.
  OdDgDisplayStyleTableRecordPtr back = newStyle();
  back->readFromXAttribute(*documentOf(std::string(), 0), 0);
  OdSmartPtr<OdDgProcessedXmlXAttribute> again =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  // The second document is filled from the first one's bytes and not from its string, so the name
  // passes through the stored form in both directions.
  again->setData(doc->getData());
  back->readFromXAttribute(*again, 3);
  EXPECT_TRUE(back->getName() == chinese);
  // Kept whole past U+FFFF, in an environment name too, and element
  // names are no place for a reference.
  const OdString beyond(L"a\x1F600" L"\x4E2D");
  OdDgDisplayStyleTableRecordPtr wide = newStyle();
  // The bytes E4 B8 AD are U+4E2D in UTF-8. They stand once as an element name and once as an
  // attribute value, so both places are tried with a character beyond Latin-1.
  wide->readFromXAttribute(*documentOf("<DisplayStyle><\xE4\xB8\xAD k=\"\xE4\xB8\xAD\"/></DisplayStyle>"), 0);
  wide->setEnvironmentName(beyond);
  OdSmartPtr<OdDgProcessedXmlXAttribute> wideDoc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  wide->writeToXAttribute(*wideDoc);
  // U+1F600 is written as one reference and not as two halves of a surrogate pair, while the plain
  // letter a stays as it is.
  EXPECT_NE(narrow(wideDoc->getXmlString()).find("EnvironmentName=\"a&#x1F600;&#x4E2D;\""), std::string::npos);
  OdSmartPtr<OdDgProcessedXmlXAttribute> wideBack =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  wideBack->setData(wideDoc->getData());
  OdDgDisplayStyleTableRecordPtr wideRead = newStyle();
  wideRead->readFromXAttribute(*wideBack, 0);
  EXPECT_TRUE(wideRead->getEnvironmentName() == beyond);
  // This has to stop the test on failure, because getXmlItem(0) throws when the record holds no
  // items.
  ASSERT_EQ(wideRead->getXmlItemCount(), 1u);
  EXPECT_TRUE(wideRead->getXmlItem(0).getName() == OdString(L"\x4E2D"));
  // An attribute of a kept element is stored as a child item, so k is the first child and its text
  // is the attribute's value.
  EXPECT_TRUE(wideRead->getXmlItem(0).getChildren().at(0).getText() == OdString(L"\x4E2D"));
  // An escape is decoded in a name, never in an environment name.
  OdDgDisplayStyleTableRecordPtr escaped = newStyle();
  escaped->readFromXAttribute(*documentOf("<DisplayStyle Name=\"A\\U+4E2D\" EnvironmentName=\"E\\U+4E2D\"/>"), 0);
  EXPECT_TRUE(escaped->getName() == OdString(L"A\x4E2D"));
  EXPECT_TRUE(escaped->getEnvironmentName() == OdString(L"E\\U+4E2D"));
}

TEST_F(DisplayStyleRecord, UnknownKeysAndSecondSpellingsAreWrittenBack)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  // The document mixes members the record reads into its own fields, such as Name and DisplayMode,
  // with others it can merely carry along, such as ReflectionColor, Kept and Extra.
  r->readFromXAttribute(*documentOf("<DisplayStyle Name=\"s\" ReflectionColor=\"7\">"
                                    "<Flags Kept=\"true\" ApplyEdgeStyleToLines=\"true\" HLineMaterialColors=\"true\"/>"
                                    "<Overrides HiddenEdgeWeight=\"3\" DisplayMode=\"4\"/><Extra><Inner a=\"1\"/></Extra>"
                                    "</DisplayStyle>"),
                        2);
  EXPECT_TRUE(r->getApplyEdgeStyleToLineFlag());
  EXPECT_TRUE(r->getHLineMaterialFlag());
  EXPECT_EQ(r->getDisplayMode(), 4);
  // What the record does not know, in document order.
  std::string kept;
  for (OdUInt32 i = 0; i < r->getXmlItemCount(); ++i)
    kept += narrow(r->getXmlItem(i).getName()) + " ";
  // Name is missing here because the record holds it as a field of its own. Flags is listed
  // because of its member Kept, although its other members were read as flags.
  EXPECT_EQ(kept, "ReflectionColor Flags Overrides Extra ");
  const OdDgProcessedXmlItemList doc = written(*r);
  EXPECT_EQ(textOf(doc, "ReflectionColor"), "7");
  EXPECT_EQ(textOf(childOf(childOf(doc, "Extra"), "Inner"), "a"), "1");
  const OdDgProcessedXmlItemList flags = childOf(doc, "Flags");
  // The kept member stays in front; the flags keep the spelling read.
  EXPECT_EQ(namesOf(flags), "Kept HLineMaterialColors ApplyEdgeStyleToLines");
  EXPECT_EQ(textOf(childOf(doc, "Overrides"), "HiddenEdgeWeight"), "3");
  // An index past the end is answered in two ways: getXmlItem() has no item to return and throws,
  // while removing and setting report false and change nothing.
  EXPECT_THROW(r->getXmlItem(99), OdError);
  EXPECT_FALSE(r->removeXmlItem(99));
  EXPECT_FALSE(r->setXmlItem(99, OdDgProcessedXmlItem::constructText(OdString("a"), OdString("b"))));
  r->addXmlItem(OdDgProcessedXmlItem::constructText(OdString("Added"), OdString("yes")));
  EXPECT_EQ(textOf(written(*r), "Added"), "yes");
  OdDgDisplayStyleTableRecordPtr empty = newStyle();
  EXPECT_EQ(empty->getXmlItemCount(), 0u);
  EXPECT_FALSE(empty->removeXmlItem(0));
  EXPECT_THROW(empty->getXmlItem(0), OdError);
}

TEST_F(DisplayStyleRecord, OverrideSettersRaiseTheirSwitch)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  r->setFillColor(5);
  EXPECT_TRUE(r->isFillColorOverridden());
  // Lowering the switch leaves the value in place, so the colour 5 is still there when the switch
  // is raised again.
  r->setFillColorOverridden(false);
  EXPECT_EQ(r->getFillColor(), 5);
  EXPECT_FALSE(r->isFillColorOverridden());
  // The threshold's setter raises the hidden-line transparency switch, and the record's plain
  // transparency switch must stay off.
  r->setHLineTransparencyThreshold(0.5);
  EXPECT_TRUE(r->getHLineTransparencyFlag());
  EXPECT_FALSE(r->isTransparencyOverridden());
  r->setDisplayMode(6);
  r->setDisplayHandler(9);
  EXPECT_FALSE(r->isMaterialOverridden());
  // This material number needs more than 32 bits, so the setter is tried with a value that the
  // "-1" form of a document cannot express.
  r->setMaterial(0x123456789ull);
  EXPECT_TRUE(r->isMaterialOverridden());
  // Member pointers let one loop check setters of the same signature. The visible edge weight
  // cannot join the table, because its switch is on in a new record and the check before the call
  // expects it to be off.
  const struct
  {
    void (OdDgDisplayStyleTableRecord::*set)(OdInt32);
    bool (OdDgDisplayStyleTableRecord::*on)() const;
  } pairs[] = {{&OdDgDisplayStyleTableRecord::setVisibleEdgeColor, &OdDgDisplayStyleTableRecord::isVisibleEdgeColorOverridden},
               {&OdDgDisplayStyleTableRecord::setBackgroundColor, &OdDgDisplayStyleTableRecord::isBackgroundColorOverridden},
               {&OdDgDisplayStyleTableRecord::setLineStyle, &OdDgDisplayStyleTableRecord::isLineStyleOverridden},
               {&OdDgDisplayStyleTableRecord::setLineWeight, &OdDgDisplayStyleTableRecord::isLineWeightOverridden},
               {&OdDgDisplayStyleTableRecord::setHiddenEdgeLineStyle, &OdDgDisplayStyleTableRecord::isHiddenEdgeLineStyleOverridden}};
  for (const auto& p : pairs)
  {
    // One record serves the whole loop, so this also shows that no earlier setter raised the
    // switch of a later pair. The brackets around r.get()->*p.on are needed because a call binds
    // more tightly than ->*.
    EXPECT_FALSE((r.get()->*p.on)());
    (r.get()->*p.set)(3);
    EXPECT_TRUE((r.get()->*p.on)());
  }
  // Closed for write: nothing changes.
  r->setOpenMode(kDgForRead);
  // The setters refuse with an exception while the record is open for reading, and the colour 5
  // checked below is the one set at the start of the test.
  EXPECT_THROW(r->setFillColor(9), OdError);
  EXPECT_THROW(r->setName(OdString("x")), OdError);
  EXPECT_EQ(r->getFillColor(), 5);
}

// Setters and reader keep a finite value as given, even outside 0 to 1. Limiting it to that range
// happens on use, in getTransparencyAlpha() and buildVisualStyle(), so the document does not lose
// what it held.
TEST_F(DisplayStyleRecord, TransparenciesAndColourPartsAreKeptAndDrawnInTheUnitRange)
{
  struct Case
  {
    double given;
    double drawn;
    // Alpha runs against transparency: (1 - drawn) x 255 with the fraction cut off. A transparency
    // of 0.25 gives 191.25 and so 191; -0.5 is drawn as 0.0 and gives 255; 1.5 is drawn as 1.0 and
    // gives 0.
    int alpha;
  } cases[] = {{0.25, 0.25, 191}, {0.0, 0.0, 255}, {1.0, 1.0, 0}, {-0.5, 0.0, 255}, {1.5, 1.0, 0},
               // Drawing truncates: 0.5 x 255 = 127.5 gives 127.
               {0.5, 0.5, 127}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.given);
    OdDgDisplayStyleTableRecordPtr r = newStyle();
    r->setTransparency(c.given);
    EXPECT_TRUE(r->isTransparencyOverridden());
    EXPECT_DOUBLE_EQ(r->getTransparency(), c.given);
    EXPECT_EQ(r->getTransparencyAlpha(), c.alpha);
    OdGiVisualStyle style;
    r->buildVisualStyle(style);
    // The opacity modifier is set in each case, even at transparency 0 where the level is a full
    // 1.0, because the setter has raised the override switch.
    EXPECT_TRUE(style.faceStyle().isFaceModifierFlagSet(OdGiFaceStyle::kOpacity));
    EXPECT_DOUBLE_EQ(style.faceStyle().opacityLevel(), 1.0 - c.drawn);
    // A document's value is read as it stands.
    OdDgDisplayStyleTableRecordPtr read = newStyle();
    // std::to_string() writes six decimals, so the values in the table must be exact within six
    // decimals for the comparison after reading to hold.
    read->readFromXAttribute(
      *documentOf("<DisplayStyle><Overrides Transparency=\"" + std::to_string(c.given) + "\"/></DisplayStyle>"), 0);
    EXPECT_DOUBLE_EQ(read->getTransparency(), c.given);
  }
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  r->setTransparency(nan);
  r->setHLineTransparencyThreshold(std::numeric_limits<double>::infinity());
  r->setGroundPlaneHeight(nan);
  r->setGroundPlaneColor(0.1, nan, 0.2);
  // A value that is not finite is dropped before anything is stored: the switch stays off and the
  // old value stays too, as the threshold of 0.3 shows below.
  EXPECT_FALSE(r->isTransparencyOverridden());
  EXPECT_FALSE(r->getHLineTransparencyFlag());
  EXPECT_DOUBLE_EQ(r->getHLineTransparencyThreshold(), 0.3);
  EXPECT_DOUBLE_EQ(r->getGroundPlaneHeight(), 0.0);
  // Finite colour parts outside 0 to 1 are accepted and returned unchanged, unlike the NaN given
  // above.
  r->setGroundPlaneColor(-1.0, 0.5, 2.0);
  double red, green, blue;
  r->getGroundPlaneColor(red, green, blue);
  EXPECT_DOUBLE_EQ(red, -1.0);
  EXPECT_DOUBLE_EQ(green, 0.5);
  EXPECT_DOUBLE_EQ(blue, 2.0);
  r->setGroundPlaneTransparency(3.0);
  EXPECT_DOUBLE_EQ(r->getGroundPlaneTransparency(), 3.0);
  r->setHLineTransparencyThreshold(1.25);
  EXPECT_DOUBLE_EQ(r->getHLineTransparencyThreshold(), 1.25);
}

TEST_F(DisplayStyleRecord, AppliedToAViewItSetsItsSwitchesAndRenderMode)
{
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgDisplayStyleTablePtr table = db->getDisplayStyleTable(kDgOpenForWrite);
  // Indexed by display mode: 3, 4 and 6 pass through as the render mode of the same number, and
  // the other modes in this range become 0.
  const OdUInt32 expectedRender[8] = {0, 0, 0, 3, 4, 0, 6, 0};
  for (OdInt32 mode = 0; mode < 8; ++mode)
  {
    SCOPED_TRACE(mode);
    OdDgDisplayStyleTableRecordPtr r = newStyle("s");
    // The record joins the table so that it belongs to this database, whose colour table turns the
    // background colour index into RGB.
    table->add(r.get(), false);
    r->setDisplayMode(mode);
    // The conditions differ from flag to flag, so over the eight modes the bits change
    // independently and two swapped bits would be noticed. Mode 5, for example, has hidden edges
    // and shadows on and visible edges off.
    r->setDisplayVisibleEdgesFlag(mode % 2 == 0);
    r->setDisplayHiddenEdgesFlag(mode % 2 == 1);
    r->setDisplayShadowsFlag(mode >= 4);
    r->setIgnoreImageMapsFlag(mode % 3 == 0);
    if (mode == 5)
      r->setBackgroundColor(3);
    CDGView view;
    view.setBackgroundColor(0x123456);
    // Two bits and a background colour are set beforehand to see what applyToView() replaces and
    // what it leaves. A new view is made for each mode, so nothing carries over from the mode
    // before.
    view.setFlag1Bit(3, true);
    view.setFlag2Bit(17, true);
    r->applyToView(&view);
    EXPECT_EQ(view.getRenderMode(), expectedRender[mode]);
    EXPECT_EQ(view.getFlag2Bit(13), mode % 2 == 0);
    EXPECT_EQ(view.getFlag2Bit(14), mode % 2 == 1);
    EXPECT_EQ(view.getFlag2Bit(3), mode >= 4);
    // This bit has the opposite sense to its flag: it is set when image maps are not ignored. Mode
    // 3 ignores them and clears it, mode 4 does not and sets it.
    EXPECT_EQ(view.getFlag2Bit(4), mode % 3 != 0);
    // The bit was on before the call, so it has to be cleared when the style has no background
    // override, not merely set when it has one.
    EXPECT_EQ(view.getFlag2Bit(17), mode == 5);
    EXPECT_TRUE(view.getFlag1Bit(3));
    // With the override the view gets the RGB value looked up for index 3, not the index itself.
    // Without it the view keeps its own 0x123456.
    EXPECT_EQ(view.getBackgroundColor(), mode == 5 ? OdDgColorTable::lookupRGB(db.get(), 3) : 0x123456u);
  }
  // A null view is ignored, and this style belongs to no database either.
  newStyle()->applyToView(nullptr);
}

namespace
{
// A drawing target that records the visual style handed to it. The other setters do nothing and
// the getters return fixed values, so colours, layers or weights set along the way leave no trace
// here.
class VisualStyleTraits : public OdGiVisualStyleTraits
{
public:
  OdGiVisualStyle style;
  // The number of hand-overs, so that a test can tell a style that was never given from one that
  // happens to equal a default style.
  int given = 0;
  void setVisualStyle(const OdGiVisualStyle& s) override
  {
    // The style is copied, so it can still be examined after the caller's own object is gone.
    style = s;
    ++given;
  }
  const OdGiVisualStyle& visualStyle() const override { return style; }
  void setColor(OdUInt16) override {}
  void setTrueColor(const OdCmEntityColor&) override {}
  void setLayer(OdDbStub*) override {}
  void setLineType(OdDbStub*) override {}
  void setSelectionMarker(OdGiSelectionMarker) override {}
  void setFillType(OdGiFillType) override {}
  void setLineWeight(int) override {}
  void setLineTypeScale(double) override {}
  void setThickness(double) override {}
  void setPlotStyleName(OdDbStub*) override {}
  void setTransparency(const OdGiTransparency&) override {}
  void setDrawFlags(OdUInt32) override {}
  void setMaterial(OdDbStub*) override {}
  OdUInt16 color() const override { return 0; }
  OdCmEntityColor trueColor() const override { return OdCmEntityColor(); }
  OdDbStub* layer() const override { return nullptr; }
  OdDbStub* lineType() const override { return nullptr; }
  OdGiFillType fillType() const override { return kOdGiFillNever; }
  int lineWeight() const override { return 0; }
  double lineTypeScale() const override { return 1.0; }
  double thickness() const override { return 0.0; }
  OdDbStub* plotStyleName() const override { return nullptr; }
  OdGiTransparency transparency() const override { return OdGiTransparency(); }
  OdUInt32 drawFlags() const override { return 0; }
  OdDbStub* material() const override { return nullptr; }
};
} // namespace

TEST_F(DisplayStyleRecord, DisplayModesBecomeVisualStyles)
{
  struct Case
  {
    // Each row gives the mode and three switches, followed by the face, edge and material settings
    // expected from them. The two rows for mode 4 differ in the fill colour alone, which changes
    // the face colour mode from the object's colour to a single one. In the second row for mode 6,
    // ignoring lights turns Phong per-vertex lighting into constant shading without lighting.
    OdInt32 mode;
    bool fill, ignoreLights, visibleEdges;
    OdGiFaceStyle::LightingModel model;
    OdGiFaceStyle::LightingQuality quality;
    OdGiFaceStyle::FaceColorMode colorMode;
    OdGiEdgeStyle::EdgeModel edges;
    bool materials;
  } cases[] = {
    {0, false, false, false, OdGiFaceStyle::kInvisible, OdGiFaceStyle::kNoLighting, OdGiFaceStyle::kNoColorMode, OdGiEdgeStyle::kIsolines, false},
    {3, false, false, false, OdGiFaceStyle::kConstant, OdGiFaceStyle::kNoLighting, OdGiFaceStyle::kBackgroundColor, OdGiEdgeStyle::kIsolines, false},
    {4, false, false, false, OdGiFaceStyle::kConstant, OdGiFaceStyle::kNoLighting, OdGiFaceStyle::kObjectColor, OdGiEdgeStyle::kIsolines, false},
    {4, true, false, false, OdGiFaceStyle::kConstant, OdGiFaceStyle::kNoLighting, OdGiFaceStyle::kMono, OdGiEdgeStyle::kIsolines, false},
    {6, false, false, false, OdGiFaceStyle::kPhong, OdGiFaceStyle::kPerVertexLighting, OdGiFaceStyle::kNoColorMode, OdGiEdgeStyle::kNoEdges, true},
    {6, true, true, true, OdGiFaceStyle::kConstant, OdGiFaceStyle::kNoLighting, OdGiFaceStyle::kMono, OdGiEdgeStyle::kIsolines, true},
    // Other modes keep the custom configuration's face and edges.
    {5, false, false, false, OdGiFaceStyle::kPhong, OdGiFaceStyle::kPerVertexLighting, OdGiFaceStyle::kObjectColor, OdGiEdgeStyle::kIsolines, false},
  };
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  OdDgDatabasePtr db = services->createDatabase();
  OdDgDisplayStyleTablePtr table = db->getDisplayStyleTable(kDgOpenForWrite);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mode);
    OdDgDisplayStyleTableRecordPtr r = newStyle("v");
    table->add(r.get(), false);
    r->setDisplayMode(c.mode);
    // The colour is set just for the rows that want it, because the setter raises the override
    // switch whatever index it is given.
    if (c.fill)
      r->setFillColor(2);
    r->setSmoothIgnoreLightsFlag(c.ignoreLights);
    r->setDisplayVisibleEdgesFlag(c.visibleEdges);
    VisualStyleTraits traits;
    r->subSetAttributes(&traits);
    // Unless exactly one style was handed over, the checks below would look at a default style or
    // at the last of several, so the test stops here.
    ASSERT_EQ(traits.given, 1);
    const OdGiVisualStyle& s = traits.style;
    EXPECT_EQ(s.type(), OdGiVisualStyle::kCustom);
    EXPECT_EQ(s.faceStyle().lightingModel(), c.model);
    EXPECT_EQ(s.faceStyle().lightingQuality(), c.quality);
    EXPECT_EQ(s.faceStyle().faceColorMode(), c.colorMode);
    EXPECT_EQ(s.edgeStyle().edgeModel(), c.edges);
    EXPECT_EQ(s.displayStyle().isDisplaySettingsFlagSet(OdGiDisplayStyle::kMaterials), c.materials);
    // The lights setting follows the ignore-lights switch and not the mode: it is on in mode 0
    // too, where the face has no lighting.
    EXPECT_EQ(s.displayStyle().isDisplaySettingsFlagSet(OdGiDisplayStyle::kLights), !c.ignoreLights);
    if (c.fill)
    {
      const OdUInt32 rgb = OdDgColorTable::lookupRGB(db.get(), 2);
      // The looked-up number holds red in its lowest byte, then green, then blue. 0x0000FF would
      // therefore be pure red, and reading the bytes the other way round would swap red and blue.
      EXPECT_EQ(s.faceStyle().monoColor().color(), OdCmEntityColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF).color());
      // Without an edge colour of their own the edges take the fill colour.
      EXPECT_TRUE(s.edgeStyle().isEdgeModifierFlagSet(OdGiEdgeStyle::kColor));
      EXPECT_EQ(s.edgeStyle().edgeColor().color(), s.faceStyle().monoColor().color());
    }
    else
      EXPECT_FALSE(s.edgeStyle().isEdgeModifierFlagSet(OdGiEdgeStyle::kColor));
    bool drawOrder = true;
    EXPECT_EQ(s.trait(OdGiVisualStyle::kUseDrawOrder, drawOrder), c.mode == 0);
  }
  // Traits without the interface get nothing.
  newStyle()->subSetAttributes(nullptr);
}

TEST_F(DisplayStyleRecord, HiddenEdgeStylesChooseTheObscuredPattern)
{
  const struct
  {
    // Styles 1 to 7 each have a pattern, some of them shared. Numbers outside that range, here 0,
    // 8 and -1, get pattern 3, the same as style 1.
    OdInt32 style;
    int pattern;
  } cases[] = {{0, 3}, {1, 3}, {2, 2}, {3, 6}, {4, 10}, {5, 4}, {6, 10}, {7, 10}, {8, 3}, {-1, 3}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.style);
    OdDgDisplayStyleTableRecordPtr r = newStyle();
    // Setting the style also raises its switch, and without the switch the pattern would not be
    // touched. This holds for style 0 as well, which is why it has an expected pattern.
    r->setHiddenEdgeLineStyle(c.style);
    r->setDisplayHiddenEdgesFlag(true);
    r->setVisibleEdgeWeight(4);
    OdGiVisualStyle s;
    // No colour is overridden here, so the style is built directly from a record that belongs to
    // no database.
    r->buildVisualStyle(s);
    EXPECT_EQ(static_cast<int>(s.edgeStyle().obscuredLinePattern()), c.pattern);
    EXPECT_TRUE(s.edgeStyle().isEdgeStyleFlagSet(OdGiEdgeStyle::kObscured));
    EXPECT_EQ(s.edgeStyle().edgeWidth(), 4);
  }
  // Without its switch the pattern is left alone, and the edge width
  // falls back to the line weight, then to none.
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  // The visible edge weight takes precedence and its switch is on in a new record, so it has to be
  // lowered before the line weight can show. setLineWeight(7) then raises its own switch and the
  // width becomes 7.
  r->setVisibleEdgeWeightOverridden(false);
  r->setLineWeight(7);
  OdGiVisualStyle s;
  r->buildVisualStyle(s);
  EXPECT_EQ(s.edgeStyle().obscuredLinePattern(), OdGiEdgeStyle::kSolid);
  EXPECT_EQ(s.edgeStyle().edgeWidth(), 7);
  r->setLineWeightOverridden(false);
  // The same style object is built a second time, so the width modifier left from the first build
  // must be taken away and not just left unset.
  r->buildVisualStyle(s);
  EXPECT_FALSE(s.edgeStyle().isEdgeModifierFlagSet(OdGiEdgeStyle::kWidth));
}

// The first write may tidy up what was read, but from then on reading and writing must change
// nothing. Each text is read, written, read from the stored bytes and written again, and the two
// written documents must be equal.
TEST_F(DisplayStyleRecord, ADocumentSettlesAfterOneWrite)
{
  // Texts as a damaged file may give them: bytes that are no UTF-8 and a
  // character reference broken by one of them.
  const std::string cases[] = {
    "<DisplayStyle Name=\x22""&#x4E2\xF1""D;&#x6587\xDF""\x22"" Flags=\x22""plaHLineTrans BackgrounMaterialtrue\x22""/><Overrides BackgroundColor=\x22""7\x22"" DisplayMode=\x22""3\x22""/>text</DisplayStyle>",
    "<DisplayStyle Name=\"a &amp;#x4E2D; b\" EnvironmentName=\"&#x4E2D;\"/>",
    "<DisplayStyle Flags=\"plain\"><Flags DisplayShadows=\"true\"/></DisplayStyle>",
    // A second element of a known name after the first: the first is read
    // and written where it was, the second kept as it came.
    "<DisplayStyle><Overrides BackgroundColor=\"7\" DisplayMode=\"3\"/>t<Overrides BackgroundColor=\"5\" "
    "Odd=\"1\"/><Flags DisplayShadows=\"true\"/>text</DisplayStyle>",
    "<DisplayStyle><Flags DisplayShadows=\"true\"/><Overrides DisplayMode=\"3\"/><Flags DisplayShadows=\"false\" "
    "Extra=\"x\"/></DisplayStyle>",
  };
  for (const std::string& xml : cases)
  {
    SCOPED_TRACE(xml);
    OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
      OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
    // The length and the code page are given so that the bytes are decoded as UTF-8, including
    // those in the first text that are not valid there.
    doc->setXmlString(OdString(xml.c_str(), static_cast<int>(xml.size()), CP_UTF_8));
    // Handing the document its own bytes makes it take its content from the stored form, as after
    // loading. The explicit copy keeps the argument apart from the document's own buffer.
    doc->setData(std::vector<OdUInt8>(doc->getData()));
    OdDgDisplayStyleTableRecordPtr first = newStyle();
    first->readFromXAttribute(*doc, 0);
    OdSmartPtr<OdDgProcessedXmlXAttribute> once =
      OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
    first->writeToXAttribute(*once);
    OdSmartPtr<OdDgProcessedXmlXAttribute> stored =
      OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
    stored->setData(once->getData());
    OdDgDisplayStyleTableRecordPtr second = newStyle();
    second->readFromXAttribute(*stored, 0);
    EXPECT_TRUE(second->getName() == first->getName());
    EXPECT_EQ(second->getXmlItemCount(), first->getXmlItemCount());
    EXPECT_EQ(second->getDisplayShadowsFlag(), first->getDisplayShadowsFlag());
    // A plain attribute named as the flags' element is kept, and the
    // element's flags are read.
    EXPECT_EQ(first->getDisplayShadowsFlag(), xml.find("DisplayShadows") != std::string::npos);
    OdSmartPtr<OdDgProcessedXmlXAttribute> twice =
      OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
    second->writeToXAttribute(*twice);
    EXPECT_EQ(twice->getXmlString().toUtf8(), once->getXmlString().toUtf8());
    // The text and the stored bytes are compared separately, since the bytes are what the next
    // read starts from.
    EXPECT_TRUE(twice->getData() == once->getData());
    const std::string written = once->getXmlString().toUtf8().c_str();
    // The two fragments come from the second Overrides and the second Flags element of the last
    // two texts, so they are looked for just where the input has them. Finding them unchanged
    // shows that the repeated element was neither merged into the first nor dropped.
    for (const char* kept : {"BackgroundColor=\"5\" Odd=\"1\"", "Extra=\"x\""})
      if (xml.find(kept) != std::string::npos)
        EXPECT_NE(written.find(kept), std::string::npos) << kept << " in " << written;
  }
}

// A record cannot store its settings while the display-style document kind
// is not registered: the change is refused with "not initialised yet" and
// no other document kind takes its place.
TEST_F(DisplayStyleRecord, StoringWithoutTheDocumentKindIsRefusedAsNotInitialised)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  // A first store succeeds while the class is registered, so the refusal further down comes from
  // the missing class and not from the record.
  r->setIndex(4);
  ASSERT_NE(OdDgDisplayStyleExtXAttribute::desc(), nullptr);
  OdDgDisplayStyleExtXAttribute::rxUninit();
  // Unregistering affects the whole process, so this guard registers the class again if the test
  // leaves early. Its check of desc() keeps it from registering twice after the normal path has
  // already done so.
  struct Reregister
  {
    ~Reregister()
    {
      if (!OdDgDisplayStyleExtXAttribute::desc())
        OdDgDisplayStyleExtXAttribute::rxInit();
    }
  } reregister;
  try
  {
    // A setter stores the document straight away, which is why changing the index is enough to
    // need the document class.
    r->setIndex(7);
    ADD_FAILURE() << "stored without a document kind";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eNotInitializedYet);
  }
  OdDgDisplayStyleExtXAttribute::rxInit();
  // The same record can store again once the class is back, so the refused change did not leave it
  // unusable. The index set here becomes the document's id.
  r->setIndex(9);
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  r->writeToXAttribute(*doc);
  EXPECT_EQ(doc->getXAttributeId(), 9u);
}

// The document a record stores must be a display-style document: another
// kind made in its place (another processed-XML kind, or no XML kind at
// all) is refused as the wrong class before anything is written, and no
// class at all is "not initialised yet". The document class itself gives
// what the record stores.
TEST_F(DisplayStyleRecord, ADocumentOfAnotherKindIsRefusedAsTheWrongClass)
{
  OdDgDisplayStyleTableRecordPtr r = newStyle();
  r->setIndex(4);
  const OdDgXAttributeEntry own = r->documentEntry();
  EXPECT_EQ(own.handlerId, OdDgDisplayStyleTableRecord::kDocumentHandler);
  EXPECT_EQ(own.xAttributeId, 4u);
  ASSERT_FALSE(own.data.empty());
  // Naming the display-style document class explicitly must give the same entry as the call
  // without an argument.
  const OdDgXAttributeEntry same = r->documentEntry(OdDgDisplayStyleExtXAttribute::desc());
  EXPECT_EQ(same.handlerId, own.handlerId);
  EXPECT_EQ(same.xAttributeId, own.xAttributeId);
  EXPECT_TRUE(same.data == own.data);

  // A copy of the stored attributes, taken before the refused calls, to compare with the state
  // after each of them.
  const std::vector<OdDgXAttributeEntry> before = r->getXAttributes(OdDgDisplayStyleTableRecord::kDocumentHandler);
  // Returns the error code of the refused call, or -1 if nothing was thrown, and reports whether
  // the exception had the specific wrong-class type. The handler for that type must come first,
  // because one for OdError placed before it would catch both.
  auto codeOf = [&](OdRxClass* kind, bool& wrongClassObject) {
    wrongClassObject = false;
    try
    {
      r->documentEntry(kind);
    }
    catch (const OdError_NotThatKindOfClass& e)
    {
      wrongClassObject = true;
      return static_cast<int>(e.code());
    }
    catch (const OdError& e)
    {
      return static_cast<int>(e.code());
    }
    return -1;
  };
  // Two of the kinds are processed-XML documents themselves, so being convertible to that base
  // class is not enough to be accepted. The geometry cache fails even that, and a null class has
  // an error code of its own.
  const struct
  {
    const char* what;
    OdRxClass* kind;
    int code;
  } cases[] = {
    {"light data, another processed-XML kind", OdDgLightExtraDataXAttribute::desc(), eNotThatKindOfClass},
    {"print style, another processed-XML kind", OdDgPrintStyleXAttribute::desc(), eNotThatKindOfClass},
    {"a geometry cache, no XML kind", OdDgGeometryCacheXAttribute::desc(), eNotThatKindOfClass},
    {"no class", nullptr, eNotInitializedYet},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A kind whose class is not registered would be null and would get the "not initialised" code,
    // so the test makes sure it really passes a class.
    if (c.code == eNotThatKindOfClass)
      ASSERT_NE(c.kind, nullptr);
    bool wrongClassObject = false;
    EXPECT_EQ(codeOf(c.kind, wrongClassObject), c.code);
    EXPECT_EQ(wrongClassObject, c.code == eNotThatKindOfClass);
    const std::vector<OdDgXAttributeEntry> after = r->getXAttributes(OdDgDisplayStyleTableRecord::kDocumentHandler);
    // The sizes must match before the loop, which uses one index for both lists.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(after[i].data == before[i].data);
  }
}
