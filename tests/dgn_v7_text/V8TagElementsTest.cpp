// The V8 tag model the V7 conversion fills: tag sets keep their
// definitions in their own fields, tags their values and text settings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "../dgn_testkit/DgnDatabaseTestKit.h"
#include "tags/DgTagElements.h"
#include "elements/DgTextRecord.h"
#include "text/DgTextElements.h"
#include "text/DgTextTransform.h"
#include "OdByteReader.h"
#include "OdError.h"

namespace
{
using dbtest::codeOf;

// Fixture for the tag tests. FreshDatabase supplies `db`, and addSet() puts a named set into its
// tag definition table, so that the set has an element id that tags can refer to.
class TagModel : public dbtest::FreshDatabase
{
protected:
  // A set in the database's table, as the conversion makes it.
  OdDgTagDefinitionSetPtr addSet(const OdString& name)
  {
    // The set is named before it joins the table, and the table is opened for writing because it
    // gains a member.
    OdDgTagDefinitionSetPtr set = OdDgTagDefinitionSet::createObject();
    set->setName(name);
    db->getTagDefinitionSetTable(kDgOpenForWrite)->add(set.get());
    return set;
  }
};

TEST_F(TagModel, DefinitionsGetIdsInOrderAndLiveInTheSetsFields)
{
  OdDgTagDefinitionSetPtr set = addSet(L"DOOR");
  EXPECT_EQ(set->getName(), OdString(L"DOOR"));
  OdDgTagDefinitionPtr width = set->addDefinition(kDgTagDouble, L"WIDTH");
  OdDgTagDefinitionPtr name = set->addDefinition(kDgTagString, L"NAME");
  EXPECT_EQ(width->getEntryId(), 0);
  EXPECT_EQ(name->getEntryId(), 1);
  // Changes of a definition handed out reach the set's record.
  width->setPrompt(L"Width of the door");
  width->setDouble(0.9);
  // The string mixes a character below 0x100 with one above it, so one byte per character could
  // not hold it.
  name->setString(L"D\u00e9p\u00f4t \u4e00");

  // A copy of the record read afresh sees them.
  OdDgTagDefinitionSetPtr copy = OdDgTagDefinitionSet::createObject();
  // The copy receives only what the record holds. A change kept merely in the `width` or `name`
  // object would be missing from it.
  copy->copyRecordFrom(*set);
  ASSERT_EQ(copy->getCount(), 2u);
  EXPECT_EQ(OdDgTagDefinition::cast(copy->getByIndex(0).get())->getPrompt(), OdString(L"Width of the door"));
  EXPECT_DOUBLE_EQ(copy->getByEntryId(0)->getDouble(), 0.9);
  EXPECT_EQ(copy->getByName(L"NAME")->getString(), OdString(L"D\u00e9p\u00f4t \u4e00"));
  // A lookup by an unknown name or entry id returns null, while an index past the end throws: with
  // two definitions, 0 and 1 are valid and 2 is not.
  EXPECT_TRUE(copy->getByName(L"HEIGHT").isNull());
  EXPECT_TRUE(copy->getByEntryId(7).isNull());
  EXPECT_EQ(codeOf([&] { copy->getByIndex(2); }), eInvalidIndex);
}

TEST_F(TagModel, AddingRefusesUnknownTypesDuplicateNamesAndLongSetNames)
{
  OdDgTagDefinitionSetPtr set = addSet(L"ROOM");
  set->addDefinition(kDgTagInt32, L"AREA");
  // The name X is free, so these two refusals come from the type alone. The third call has a valid
  // type, so there the name alone is at fault.
  EXPECT_EQ(codeOf([&] { set->addDefinition(0, L"X"); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { set->addDefinition(6, L"X"); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { set->addDefinition(kDgTagString, L"AREA"); }), eDuplicateKey);
  // Refused calls must leave nothing behind: only the first AREA counts.
  EXPECT_EQ(set->getCount(), 1u);
  // The name has 33 characters. After the refusal the set still carries its old name.
  EXPECT_EQ(codeOf([&] { set->setName(OdString(L"123456789012345678901234567890123")); }), eStringTooLong);
  EXPECT_EQ(set->getName(), OdString(L"ROOM"));
}

TEST_F(TagModel, DefaultAccessorsOfAnotherTypeThrow)
{
  OdDgTagDefinitionSetPtr set = addSet(L"T");
  const struct
  {
    OdUInt16 type;
  } types[] = {{kDgTagString}, {kDgTagShort}, {kDgTagInt32}, {kDgTagDouble}, {kDgTagBinary}};
  for (const auto& t : types)
  {
    OdString name;
    name.format(L"D%d", int(t.type));
    OdDgTagDefinitionPtr d = set->addDefinition(t.type, name);
    // Each accessor accepts exactly one type, without conversion: setInt32() refuses a short as
    // well. The short and double definitions are therefore refused by all three calls.
    const OdResult expectString = t.type == kDgTagString ? eOk : eInvalidInput;
    const OdResult expectInt = t.type == kDgTagInt32 ? eOk : eInvalidInput;
    const OdResult expectBinary = t.type == kDgTagBinary ? eOk : eInvalidInput;
    EXPECT_EQ(codeOf([&] { d->getString(); }), expectString) << t.type;
    EXPECT_EQ(codeOf([&] { d->setInt32(3); }), expectInt) << t.type;
    EXPECT_EQ(codeOf([&] { d->getBinaryData(); }), expectBinary) << t.type;
  }
  EXPECT_EQ(set->getCount(), 5u);
  // Names are built from the type numbers, so D5 is the binary definition. Its default was never
  // set and reads as empty instead of throwing.
  EXPECT_EQ(set->getByName(L"D5")->getBinaryData().size(), 0u);
}

TEST(TagStrings, WideCharactersSwitchToTheSixteenBitForm)
{
  const struct
  {
    const wchar_t* text;
    std::vector<OdUInt8> bytes;
  } cases[] = {
    {L"", {0}},
    {L"ab", {'a', 'b', 0}},
    {L"\u00e9", {0xE9, 0}},
    {L"a\u4e00", {0xFF, 0xFD, 'a', 0, 0x00, 0x4E, 0, 0}},
  };
  for (const auto& c : cases)
  {
    std::vector<OdUInt8> out;
    odDgWriteTagString(out, c.text);
    EXPECT_EQ(out, c.bytes) << OdString(c.text).c_str();
    OdByteReader in(out.data(), out.size());
    EXPECT_EQ(odDgReadTagString(in), OdString(c.text));
    // The reader has to consume the terminator too, or whatever follows the string in a record
    // would be read from the wrong position.
    EXPECT_TRUE(in.atEnd());
  }
  // The marked forms read as their characters.
  const std::vector<OdUInt8> marked = {0xFF, 0xF1, 0x01, 0x00, 'a', 'b', 0};
  // The four bytes before 'a' are a mark and must not show up in the result. This form is only
  // read here, not written.
  OdByteReader in(marked.data(), marked.size());
  EXPECT_EQ(odDgReadTagString(in), OdString(L"ab"));
}

TEST_F(TagModel, TagValuesKeepTheirTypeAndSurviveTheRecord)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  // A new tag already has a type before any value is set.
  EXPECT_EQ(tag->getValueType(), kDgTagInt32);
  // `set` stores a value, `type` is the value type it must leave on the tag, and `check` reads the
  // value back from a copy.
  struct Case
  {
    std::function<void(OdDgTagElement&)> set;
    OdUInt16 type;
    std::function<void(const OdDgTagElement&)> check;
  };
  const Case cases[] = {
    {[](OdDgTagElement& t) { t.setString(L"SCALE: 1\u0081\"=1'"); }, kDgTagString,
     [](const OdDgTagElement& t) { EXPECT_EQ(t.getString(), OdString(L"SCALE: 1\u0081\"=1'")); }},
    {[](OdDgTagElement& t) { t.setString(L"\u4e00\u4e8c"); }, kDgTagString,
     [](const OdDgTagElement& t) { EXPECT_EQ(t.getString(), OdString(L"\u4e00\u4e8c")); }},
    {[](OdDgTagElement& t) { t.setInt16(-7); }, kDgTagShort,
     [](const OdDgTagElement& t) { EXPECT_EQ(t.getInt16(), -7); }},
    {[](OdDgTagElement& t) { t.setInt32(123456); }, kDgTagInt32,
     [](const OdDgTagElement& t) { EXPECT_EQ(t.getInt32(), 123456); }},
    {[](OdDgTagElement& t) { t.setDouble(2.5); }, kDgTagDouble,
     [](const OdDgTagElement& t) { EXPECT_DOUBLE_EQ(t.getDouble(), 2.5); }},
    {[](OdDgTagElement& t) { t.setBinaryData({1, 2, 3}); }, kDgTagBinary,
     [](const OdDgTagElement& t) { EXPECT_EQ(t.getBinaryData(), (std::vector<OdUInt8>{1, 2, 3})); }},
  };
  for (const Case& c : cases)
  {
    // The same tag serves all cases, so each setter has to replace both the type and the value
    // left by the one before, for example binary data after a double.
    c.set(*tag);
    OdDgTagElementPtr copy = OdDgTagElement::createObject();
    copy->copyRecordFrom(*tag);
    EXPECT_EQ(copy->getValueType(), c.type);
    c.check(*copy);
    // Any other typed getter refuses.
    EXPECT_EQ(codeOf([&] {
                // The getter is chosen to differ from the stored type: a double is asked for as an
                // int32, everything else as a double.
                if (c.type == kDgTagDouble)
                  copy->getInt32();
                else
                  copy->getDouble();
              }),
              eInvalidInput);
  }
}

TEST_F(TagModel, TextSettingsFollowTheirRules)
{
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  tag->setWidth(6.0);
  tag->setHeight(3.0);
  // A zero width throws, whereas the out-of-range justification below is dropped silently. In both
  // cases the earlier value stays.
  EXPECT_EQ(codeOf([&] { tag->setWidth(0.0); }), eInvalidInput); // no change
  EXPECT_DOUBLE_EQ(tag->getWidth(), 6.0);
  EXPECT_DOUBLE_EQ(tag->getHeight(), 3.0);
  tag->setJustification(7);
  tag->setJustification(15); // ignored
  EXPECT_EQ(tag->getJustification(), 7);
  tag->setUnderlineFlag(true);
  // Set and then cleared, to show that clearing one flag leaves the underline flag alone.
  tag->setVerticalFlag(true);
  tag->setVerticalFlag(false);
  EXPECT_TRUE(tag->getUnderlineFlag());
  EXPECT_FALSE(tag->getVerticalFlag());
  tag->setFlagBit0(true);
  tag->setFlagBit1(true);
  EXPECT_TRUE(tag->getFlagBit0());
  EXPECT_TRUE(tag->getFlagBit1());
  tag->setOrigin(OdGePoint3d(1, 2, 3));
  tag->setOffset(OdGeVector3d(0.5, 0, 0));
  tag->setRotation2d(0.25);
  tag->setFontEntryId(3);
  tag->setSlant(0.1);
  tag->setUnderlineSpacing(0.2);
  tag->setCharacterSpacing(0.3);
  OdDgTagElement::Fields f;
  // Reading all fields at once, after every setter has run, shows that no setter overwrote
  // another's field.
  ASSERT_TRUE(tag->readFields(f));
  EXPECT_EQ(f.origin, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(f.offset, OdGeVector3d(0.5, 0, 0));
  // A 2D rotation takes only the first slot of the rotation values; the next one stays zero.
  EXPECT_DOUBLE_EQ(f.rotation[0], 0.25);
  EXPECT_EQ(f.rotation[1], 0.0);
  EXPECT_EQ(f.fontEntryId, 3u);
  EXPECT_DOUBLE_EQ(f.slant, 0.1);
  EXPECT_DOUBLE_EQ(f.underlineSpacing, 0.2);
  EXPECT_DOUBLE_EQ(f.characterSpacing, 0.3);
  EXPECT_DOUBLE_EQ(f.lengthMultiplier, 1000.0);
  // The justification marks itself used; bits 0 and 1 as set.
  EXPECT_EQ(f.tagFlags, 0x0B);
  // Only the underline bit is left, since the vertical flag was cleared again.
  EXPECT_EQ(f.textFlags, 0x04);
}

TEST_F(TagModel, SetAndHostAreNamedByTheirLinkages)
{
  OdDgTagDefinitionSetPtr set = addSet(L"S");
  set->addDefinition(kDgTagString, L"A");
  OdDgTagElementPtr tag = OdDgTagElement::createObject();
  // The tag is not added to any table or model, so it is given its database by hand before ids are
  // stored and read back.
  tag->setDatabase(db.get());
  tag->setTagDefinitionId(set->elementId(), 0);
  // The set doubles as the host here; the test only needs an element with a valid id.
  tag->setAssociationId(set->elementId());
  OdDgElementId setId;
  // Starts at a value other than the expected 0, so the check below proves that the call wrote it.
  OdUInt16 entry = 99;
  tag->getTagDefinitionId(setId, entry);
  EXPECT_EQ(setId, set->elementId());
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(tag->getAssociationId(), set->elementId());
  // A second call replaces the set's linkage; associating again with the
  // same host adds a second association naming it, and the host stays.
  tag->setTagDefinitionId(set->elementId(), 0);
  tag->setAssociationId(set->elementId());
  // Set and host linkages share this id: one for the set plus two associations make 3.
  EXPECT_EQ(tag->linkages().count(0x56D0), 3u);
  EXPECT_EQ(tag->getAssociationId(), set->elementId());
  // A null id removes both associations at once and keeps the set's linkage, so the count falls
  // from 3 to 1.
  tag->setAssociationId(OdDgElementId());
  EXPECT_TRUE(tag->getAssociationId().isNull());
  EXPECT_EQ(tag->linkages().count(0x56D0), 1u);
}
} // namespace

namespace
{
class TextFields : public dbtest::FreshDatabase
{
};

TEST_F(TextFields, EnterDataFieldsHeightAndPropertyByteReachTheText)
{
  OdSmartPtr<OdDgText2d> text = OdDgText2d::createObject();
  // "NAME " takes positions 0 to 4, so the field at 5 with length 6 covers the underscores and the
  // one at 0 with length 4 covers the word.
  text->setText(L"NAME ______");
  const struct
  {
    OdUInt8 start, length, justification;
  } fields[] = {{5, 6, 1}, {0, 4, 2}};
  for (const auto& f : fields)
    EXPECT_EQ(text->addEnterDataField(f.start, f.length, f.justification), eOk);
  ASSERT_EQ(text->getEnterDataFieldCount(), 2u);
  // Fields come back in the order they were added, not by position: index 0 is the one starting at
  // 5.
  for (OdUInt32 i = 0; i < 2; ++i)
  {
    OdDgTextEditField out;
    ASSERT_EQ(text->getEnterDataField(i, &out), eOk);
    EXPECT_EQ(out.startPosition, fields[i].start);
    EXPECT_EQ(out.length, fields[i].length);
    EXPECT_EQ(out.justification, fields[i].justification);
  }
  text->setHeightMultiplier(1000.0);
  // Setting the height changes the size value and leaves the multiplier set just before at 1000.
  EXPECT_EQ(text->setHeight(6.0), eOk);
  EXPECT_DOUBLE_EQ(text->getFourthSizeValue(), 6.0);
  EXPECT_DOUBLE_EQ(text->getHeightMultiplier(), 1000.0);
  EXPECT_EQ(text->getTextPropertyByte(), 0);
  text->setTextPropertyByte(1);
  EXPECT_EQ(text->getTextPropertyByte(), 1);
}
} // namespace

namespace
{
TEST(TextQuaternions, VectorsTurnAsATextsOwnAxes)
{
  // The cosine and sine of 45 degrees, half of the quarter turn, as a unit quaternion needs. The
  // scalar part comes first, so (1, 0, 0, 0) turns nothing.
  const double h = std::sqrt(0.5);
  const struct
  {
    OdGeQuaternion q;
    OdGeVector3d v, expected;
  } cases[] = {
    {OdGeQuaternion(1, 0, 0, 0), OdGeVector3d(1, 2, 3), OdGeVector3d(1, 2, 3)},
    // A quarter turn about z: x goes to the first row (0, -1, 0), y to (1, 0, 0).
    {OdGeQuaternion(h, 0, 0, h), OdGeVector3d(1, 0, 0), OdGeVector3d(0, -1, 0)},
    {OdGeQuaternion(h, 0, 0, h), OdGeVector3d(0, 1, 0), OdGeVector3d(1, 0, 0)},
    {OdGeQuaternion(h, 0, 0, h), OdGeVector3d(0, 0, 2), OdGeVector3d(0, 0, 2)},
  };
  for (const auto& c : cases)
  {
    // The sense of the turn matters: the usual quarter turn about z would take x to (0, 1, 0),
    // while this function gives (0, -1, 0), the inverse. The z case has length 2 to show that
    // lengths are kept.
    const OdGeVector3d r = odDgRotateByQuaternion(c.q, c.v);
    EXPECT_NEAR(r.x, c.expected.x, 1e-12);
    EXPECT_NEAR(r.y, c.expected.y, 1e-12);
    EXPECT_NEAR(r.z, c.expected.z, 1e-12);
  }
}
} // namespace
