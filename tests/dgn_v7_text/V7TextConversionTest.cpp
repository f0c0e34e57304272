// V7 texts, tag sets and tags turned into V8 elements.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "tags/DgTagElements.h"
#include "extensions/DgNamedControls.h"
#include "OdError.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextElements.h"
#include "v7io/tags/IsffTags.h"
#include "v7io/text/IsffText.h"
#include "v7tov8/V7ToV8Converter.h"
#include "v7tov8/text/V7Text.h"

namespace
{
using dbtest::codeOf;
// Checks the conversion of V7 text, tag set and tag records into V8 elements. The records are
// built in memory with their setters, so no file is read here. Text cases set up one record,
// convert it and check the result. Tag tests work in two steps: addSet fills the root list and
// convertTagSets turns its sets into database tables, and only then can convertTag find the
// definition a tag refers to.
const double kPi = std::acos(-1.0);

// One row of the text table: setUp changes a record that already has basic sizes and a string, and
// check looks at the text converted from it.
struct TextCase
{
  const char* what;
  std::function<void(CIsffText&)> setUp;
  std::function<void(const OdDgText2d&)> check;
};

// A set-up that gives the record a text options linkage of these values.
std::function<void(CIsffText&)> withOptions(OdUInt16 flags, double distance1, double distance2, double distance3,
                                            double angle)
{
  DG_TEXT_OPTIONS o;
  o.flags = flags;
  o.distance1 = distance1;
  o.distance2 = distance2;
  o.distance3 = distance3;
  o.angle = angle;
  // Captures the options by value, because the returned function runs after this local is gone.
  return [o](CIsffText& r) { r.setTextOptions(o); };
}

// A check of the character spacing the options give.
std::function<void(const OdDgText2d&)> spacing(OdDgTextProperties::SpacingType expected, double value)
{
  // Both arguments are captured by value, since the check runs long after spacing has returned.
  return [expected, value](const OdDgText2d& t) {
    double v = 0;
    OdDgTextProperties::SpacingType type = OdDgTextProperties::kSpacingNone;
    t.getCharacterSpacing(v, type);
    EXPECT_EQ(type, expected);
    EXPECT_DOUBLE_EQ(v, value);
  };
}

// Converts a record and narrows the result to a 2D text. The pointer is null if the conversion
// gives something else, so callers test it first.
OdSmartPtr<OdDgText2d> convert2d(CIsffText& record)
{
  OdDgElementPtr e = odDgV7ConvertText2d(&record);
  return OdDgText2d::cast(e.get());
}

// The text classes are registered while the module runs.
class V7TextConversion : public dbtest::FreshDatabase
{
};

TEST_F(V7TextConversion, SizesFontsOptionsAndRotation)
{
  // The option flags choose which distance counts. 0x0001 alone gives absolute spacing from
  // distance1, and 0x0003 gives fixed width from distance2. 0x0004 underlines with distance3 as
  // the offset, and 0x0008 slants by the angle. The vertical case uses 0x0014, which is 0x0010 for
  // vertical plus 0x0004, so it must come out underlined as well.
  const TextCase cases[] = {
    {"sizes",
     [](CIsffText& r) {
       r.setHeightMultiplier(1000);
       r.setLengthMultiplier(500);
     },
     [](const OdDgText2d& t) {
       // The height is the multiplier times 0.006, so 1000 gives 6.0. The fourth size value is
       // also 6.0; with the length multiplier at 500 it would be 3.0 if it followed the length.
       EXPECT_DOUBLE_EQ(t.getTextHeight(), 6.0);
       EXPECT_DOUBLE_EQ(t.getHeightMultiplier(), 1000.0);
       EXPECT_DOUBLE_EQ(t.getLengthMultiplier(), 500.0);
       EXPECT_DOUBLE_EQ(t.getFourthSizeValue(), 6.0);
     }},
    {"fixed spacing", withOptions(0x0003, 0.0, 0.5, 0.0, 0.0), spacing(OdDgTextProperties::kSpacingFixedWidth, 0.5)},
    {"inter-character spacing", withOptions(0x0001, 0.25, 0.0, 0.0, 0.0),
     spacing(OdDgTextProperties::kSpacingAbsolute, 0.25)},
    {"underline", withOptions(0x0004, 0.0, 0.0, 0.1, 0.0),
     [](const OdDgText2d& t) {
       EXPECT_TRUE(t.getUnderlineFlag());
       EXPECT_DOUBLE_EQ(t.getUnderlineOffset(), 0.1);
     }},
    {"no options", [](CIsffText&) {},
     [](const OdDgText2d& t) {
       EXPECT_FALSE(t.getUnderlineFlag());
       EXPECT_FALSE(t.getSlantFlag());
       EXPECT_FALSE(t.getVerticalFlag());
     }},
    {"slant", withOptions(0x0008, 0.0, 0.0, 0.0, 15.0),
     [](const OdDgText2d& t) {
       // The record holds degrees and the V8 text radians: 15 degrees is about 0.2618.
       EXPECT_NEAR(t.getSlantAngle(), 0.2618, 1e-4);
       EXPECT_TRUE(t.getSlantFlag());
     }},
    {"vertical", withOptions(0x0014, 0.0, 0.0, 0.0, 0.0),
     [](const OdDgText2d& t) {
       EXPECT_TRUE(t.getVerticalFlag());
       EXPECT_TRUE(t.getUnderlineFlag());
     }},
    {"rotation", [](CIsffText& r) { r.setRotation(0, -1, 0, 1, 0, 0, 0, 0, 1); },
     [](const OdDgText2d& t) { EXPECT_NEAR(t.getRotationAngle(), kPi / 2, 1e-12); }},
    {"font, justification, string and origin",
     [](CIsffText& r) {
       r.setFont(3);
       r.setJustification(12);
       r.setText(L"SCALE: 1\u0081\"=1'-0\"");
       r.setOrigin(OdGePoint3d(10, 20, 0));
     },
     [](const OdDgText2d& t) {
       // The font number is carried over as the entry id, and the string must arrive unchanged,
       // including the character 0x81.
       EXPECT_EQ(t.getFontEntryId(), 3u);
       EXPECT_EQ(t.getJustification(), 12);
       EXPECT_EQ(t.getText(), OdString(L"SCALE: 1\u0081\"=1'-0\""));
       EXPECT_EQ(t.getOrigin(), OdGePoint3d(10, 20, 0));
       EXPECT_EQ(t.getTextPropertyByte(), 1);
     }},
    {"no enter-data fields", [](CIsffText&) {},
     [](const OdDgText2d& t) { EXPECT_EQ(t.getEnterDataFieldCount(), 0u); }},
    {"enter-data fields",
     [](CIsffText& r) {
       // Two fields are declared but only index 1 is filled, and it must keep that index in the V8
       // text. Its bytes 0, 1 and 2 come out as start position, length and justification.
       r.setText(L"AB____");
       r.setNumEnterDataFields(2);
       IsffEnterDataField f;
       f.bytes[0] = 2;
       f.bytes[1] = 4;
       f.bytes[2] = 1;
       r.setEnterDataField(1, f);
     },
     [](const OdDgText2d& t) {
       ASSERT_EQ(t.getEnterDataFieldCount(), 2u);
       OdDgTextEditField f;
       ASSERT_EQ(t.getEnterDataField(1, &f), eOk);
       EXPECT_EQ(f.startPosition, 2);
       EXPECT_EQ(f.length, 4);
       EXPECT_EQ(f.justification, 1);
     }},
  };
  for (const TextCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    // A new record for each case, so that options and fields of one case cannot leak into the
    // next. The sizes and the string are set before setUp runs, which lets a case replace them.
    CIsffText record;
    record.setHeightMultiplier(100);
    record.setLengthMultiplier(100);
    record.setText(L"T");
    c.setUp(record);
    OdSmartPtr<OdDgText2d> text = convert2d(record);
    ASSERT_FALSE(text.isNull());
    c.check(*text);
  }
}

TEST_F(V7TextConversion, ThreeDimensionalTextTakesTheTransposedRotation)
{
  CIsffText record;
  record.setHeightMultiplier(100);
  record.setLengthMultiplier(100);
  record.setText(L"T");
  record.setOrigin(OdGePoint3d(1, 2, 3));
  // The same matrix as in the 2D rotation case, where it gives a turn of plus 90 degrees. Here the
  // expected turn is minus 90, so the two conversions must not share one sign rule.
  record.setRotation(0, -1, 0, 1, 0, 0, 0, 0, 1);
  OdDgElementPtr e = odDgV7ConvertText3d(&record);
  OdSmartPtr<OdDgText3d> text = OdDgText3d::cast(e.get());
  ASSERT_FALSE(text.isNull());
  EXPECT_EQ(text->getOrigin(), OdGePoint3d(1, 2, 3));
  // The transposed matrix turns x onto -y: a quarter turn the other way.
  const OdGeQuaternion q = text->getRotation();
  // A quaternion and its negative describe the same rotation, so the parts are compared without
  // sign. A quarter turn has cos 45 = sin 45 = sqrt(0.5) in both. The sign of the product then
  // tells the direction: opposite signs mean a clockwise turn.
  EXPECT_NEAR(std::fabs(q.w), std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(std::fabs(q.z), std::sqrt(0.5), 1e-9);
  EXPECT_LT(q.w * q.z, 0.0);
}

TEST_F(V7TextConversion, NullAndForeignRecords)
{
  // Two kinds of refusal are kept apart: a null record is an error with a code, while a record of
  // another class gives a null element and no error.
  EXPECT_EQ(codeOf([] { odDgV7ConvertText2d(nullptr); }), eInvalidInput);
  EXPECT_EQ(codeOf([] { odDgV7CopyTextProperties(nullptr, nullptr); }), eInvalidInput);
  CIsffTag notAText;
  EXPECT_TRUE(odDgV7ConvertText2d(&notAText).isNull());
}

// ---------------------------------------------------------------------------
// Tag sets and tags

struct V7Def
{
  const wchar_t* name;
  OdUInt16 number;
  OdUInt16 type;
};

// Holds the record list and the converter for the tag tests. Each test fills root through addSet,
// calls convertTagSets once, and then inspects the database or converts single tags.
class V7TagConversion : public dbtest::FreshDatabase
{
protected:
  // A V7 tag set record of the root list, with association id `key`.
  CIsffTagSet* addSet(const wchar_t* name, OdUInt32 key, std::initializer_list<V7Def> defs)
  {
    CIsffTagSet* set = new CIsffTagSet();
    // Type 66 on level 24, the same pair that the file-based tests use for a tag set element.
    set->setHeaderWord(static_cast<OdUInt16>((66 << 8) | 24));
    set->setName(name);
    if (key)
      set->setAssocId(key);
    // Must come before the loop, because getDefinition refuses an index at or beyond the count.
    set->setDefinitionCount(static_cast<OdUInt32>(defs.size()));
    OdUInt32 i = 0;
    for (const V7Def& d : defs)
    {
      I_dgTagDefinition* def = set->getDefinition(i++);
      def->setName(d.name);
      def->setTagId(d.number);
      def->setPrompt(L"prompt");
      // No type is set directly: setting a default also sets the definition's type. Types not
      // listed fall to the last branch and become binary with empty data.
      switch (d.type)
      {
      case kIsffTagString: def->setDefaultString(L"default"); break;
      case kIsffTagShort: def->setDefaultShort(5); break;
      case kIsffTagInt: def->setDefaultInt(42); break;
      case kIsffTagDouble: def->setDefaultDouble(1.5); break;
      default: def->setDefaultBinary(OdBinaryData()); break;
      }
    }
    // The set goes into both places, as in a list read from a file, where a tag set is an ordinary
    // record and also appears in tagSets().
    root.appendRecord(set);
    root.addTagSet(set);
    return set;
  }
  // Looks a converted set up by name in the database and gives a null pointer if there is none, so
  // it is of use only after convertTagSets.
  OdDgTagDefinitionSetPtr v8Set(const wchar_t* name)
  {
    OdDgElementId id = odDgTagSetTableGetAt(db->getTagDefinitionSetTable().get(), name);
    return id.isNull() ? OdDgTagDefinitionSetPtr() : OdDgTagDefinitionSet::cast(id.openObject().get());
  }
  // Counts the warnings that contain the text, one per message however often it occurs in it. A
  // match at the very start has position 0, hence the test for zero or more.
  std::size_t warningsWith(const wchar_t* text) const
  {
    std::size_t n = 0;
    for (const OdString& w : services->warnings())
      if (w.find(text) >= 0)
        ++n;
    return n;
  }
  // Declared before the converter, which takes its address when the fixture is built.
  CIsffRecordsList root;
  OdDgDgnV7ToV8Converter converter{&root};
};

TEST_F(V7TagConversion, EmptyAndDuplicateNamesAreRenamedAndReported)
{
  // The order of the definitions matters. The fourth has no name and becomes "Unnamed #1", so the
  // fifth, which really has that name, is now the duplicate and gets a suffix. The sixth is empty
  // again and takes the next free number, "Unnamed #2".
  addSet(L"DOOR", 7, {{L"ROOM", 1, kIsffTagString}, {L"ROOM", 2, kIsffTagString}, {L"ROOM", 3, kIsffTagInt},
                      {L"", 4, kIsffTagDouble}, {L"Unnamed #1", 5, kIsffTagInt}, {L"", 6, kIsffTagInt}});
  converter.convertTagSets(&root, db.get());
  OdDgTagDefinitionSetPtr set = v8Set(L"DOOR");
  ASSERT_FALSE(set.isNull());
  ASSERT_EQ(set->getCount(), 6u);
  const wchar_t* names[] = {L"ROOM",       L"ROOM #1 (duplicate name)",      L"ROOM #2 (duplicate name)",
                            L"Unnamed #1", L"Unnamed #1 #1 (duplicate name)", L"Unnamed #2"};
  for (OdUInt32 i = 0; i < 6; ++i)
    EXPECT_EQ(OdDgTagDefinition::cast(set->getByIndex(i).get())->getName(), OdString(names[i])) << i;
  // Three duplicates are reported: the second and third ROOM and the real "Unnamed #1". The two
  // empty names are counted under their own message.
  EXPECT_EQ(warningsWith(L"V7-V8 converter: a tag definition with duplicate name was renamed automatically"), 3u);
  EXPECT_EQ(warningsWith(L"V7-V8 converter: a tag definition with empty name was renamed automatically"), 2u);
  // Defaults and prompts are carried; the registry maps V7 numbers.
  EXPECT_EQ(OdDgTagDefinition::cast(set->getByIndex(2).get())->getInt32(), 42);
  EXPECT_DOUBLE_EQ(OdDgTagDefinition::cast(set->getByIndex(3).get())->getDouble(), 1.5);
  EXPECT_EQ(OdDgTagDefinition::cast(set->getByIndex(0).get())->getPrompt(), OdString(L"prompt"));
  OdDgV7TagSetEntry entry;
  ASSERT_TRUE(converter.getTagSet(7, entry));
  EXPECT_EQ(entry.setId, set->elementId());
  ASSERT_EQ(entry.definitions.size(), 6u);
  // The map is keyed by V7 number, not by position: number 3 belongs to the definition at index 2.
  EXPECT_EQ(entry.definitions[3], OdDgTagDefinition::cast(set->getByIndex(2).get())->getEntryId());
}

TEST_F(V7TagConversion, SixteenBitDefinitionsStayAndASetOfAKnownNameIsExtended)
{
  addSet(L"S", 1, {{L"A", 1, kIsffTagShort}, {L"B", 2, kIsffTagString}});
  // The same name under another key. No second V8 set is made: the definition is added to the
  // first set, where its name A is already taken and gets the duplicate suffix.
  addSet(L"S", 2, {{L"A", 9, kIsffTagInt}});
  converter.convertTagSets(&root, db.get());
  OdDgTagDefinitionSetPtr set = v8Set(L"S");
  ASSERT_FALSE(set.isNull());
  ASSERT_EQ(set->getCount(), 3u);
  EXPECT_EQ(OdDgTagDefinition::cast(set->getByIndex(0).get())->getType(), kDgTagShort);
  EXPECT_EQ(OdDgTagDefinition::cast(set->getByIndex(0).get())->getShort(), 5);
  EXPECT_EQ(OdDgTagDefinition::cast(set->getByIndex(2).get())->getName(), OdString(L"A #1 (duplicate name)"));
  // Both V7 keys know every definition of the one V8 set.
  OdDgV7TagSetEntry first, second;
  ASSERT_TRUE(converter.getTagSet(1, first));
  ASSERT_TRUE(converter.getTagSet(2, second));
  EXPECT_EQ(first.setId, second.setId);
  EXPECT_EQ(first.definitions, second.definitions);
  // Number 9 came in with the second set but is looked up through the first key. Using at() makes
  // a missing number an error, where operator[] on a map would add an entry.
  EXPECT_EQ(first.definitions.at(9), OdDgTagDefinition::cast(set->getByIndex(2).get())->getEntryId());
}

TEST_F(V7TagConversion, TagsBecomeTagElementsOfTheirDefinition)
{
  addSet(L"ROOMS", 11, {{L"AREA", 1, kIsffTagInt}, {L"NAME", 2, kIsffTagString}, {L"SIZE", 3, kIsffTagDouble}});
  converter.convertTagSets(&root, db.get());
  // A tag is converted only if its definition number is known in its set and its value type equals
  // that of the definition. The integer 12 under the double definition is therefore turned down,
  // not widened to 12.0.
  const struct
  {
    const char* what;
    OdUInt16 definition;
    std::function<void(CIsffTag&)> value;
    bool converted;
  } cases[] = {
    {"32-bit under a 32-bit definition", 1, [](CIsffTag& t) { t.setIntValue(12); }, true},
    {"32-bit under a double definition", 3, [](CIsffTag& t) { t.setIntValue(12); }, false},
    {"string", 2, [](CIsffTag& t) { t.setStringValue(L"KITCHEN"); }, true},
    {"unknown definition", 9, [](CIsffTag& t) { t.setIntValue(1); }, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    CIsffTag tag;
    tag.setTagSetId(11);
    tag.setTagDefinitionId(c.definition);
    c.value(tag);
    OdDgElementPtr e = converter.convertTag(&tag, false);
    EXPECT_EQ(!e.isNull(), c.converted);
  }
  // An unknown set gives a null element just as an unknown definition does; only a null record
  // raises an error.
  CIsffTag unknownSet;
  unknownSet.setTagSetId(99);
  unknownSet.setTagDefinitionId(1);
  unknownSet.setIntValue(1);
  EXPECT_TRUE(converter.convertTag(&unknownSet, false).isNull());
  EXPECT_EQ(codeOf([&] { converter.convertTag(nullptr, false); }), eInvalidInput);
}

TEST_F(V7TagConversion, TagTextSettingsVisibilityAndPlacement)
{
  addSet(L"T", 3, {{L"V", 1, kIsffTagString}});
  converter.convertTagSets(&root, db.get());
  CIsffTag tag;
  tag.setTagSetId(3);
  tag.setTagDefinitionId(1);
  tag.setStringValue(L"abc");
  DG_TEXT_OPTIONS o;
  // Underline and slant together, to show that the flags are read independently.
  o.flags = 0x0004 | 0x0008;
  o.angle = 30.0;
  o.distance3 = 0.2;
  tag.setTextOptions(o);
  tag.setTextHeight(3.0);
  tag.setFont(5);
  tag.setJustification(2);
  tag.setTagDisplayed(false);
  tag.setTagRotation(0, -1, 0, 1, 0, 0, 0, 0, 1);
  IsffAssocPoint point;
  point.x = 10;
  point.y = 20;
  tag.setTagAssociation(point, OdGePoint3d(1, 2, 0));
  OdDgTagElementPtr v8 = OdDgTagElement::cast(converter.convertTag(&tag, false).get());
  ASSERT_FALSE(v8.isNull());
  EXPECT_EQ(v8->getString(), OdString(L"abc"));
  EXPECT_TRUE(v8->getUnderlineFlag());
  EXPECT_TRUE(v8->getSlantFlag());
  // 30 degrees in the record become pi / 6 radians, as with text.
  EXPECT_NEAR(v8->getSlant(), kPi / 6, 1e-12);
  EXPECT_DOUBLE_EQ(v8->getUnderlineSpacing(), 0.2);
  // A width of 0 keeps the tag's own.
  EXPECT_DOUBLE_EQ(v8->getWidth(), 0.0);
  EXPECT_DOUBLE_EQ(v8->getHeight(), 3.0);
  EXPECT_EQ(v8->getFontEntryId(), 5u);
  EXPECT_EQ(v8->getJustification(), 2);
  EXPECT_TRUE(v8->getPropertyBit7());
  EXPECT_TRUE(v8->getFlagBit0());
  EXPECT_TRUE(v8->getFlagBit1());
  // The association point becomes the origin and the offset stays a separate vector; the two are
  // not added up to (11, 22).
  EXPECT_EQ(v8->getOrigin(), OdGePoint3d(10, 20, 0));
  EXPECT_EQ(v8->getOffset(), OdGeVector3d(1, 2, 0));
  // The matrix gives plus 90 degrees, the same direction as for a 2D text.
  EXPECT_NEAR(v8->getRotation2d(), kPi / 2, 1e-12);
  OdDgElementId setId;
  // Starts at 99 so that the final check for 0 cannot pass unless the call wrote to it. V7
  // definition number 1 has become entry 0 here, so the two numberings must not be mixed.
  OdUInt16 entry = 99;
  // The converted tag has not been added to the database, so it is given one before it is asked
  // for the id of its set.
  v8->setDatabase(db.get());
  v8->getTagDefinitionId(setId, entry);
  EXPECT_EQ(setId, v8Set(L"T")->elementId());
  EXPECT_EQ(entry, 0);
}
} // namespace
