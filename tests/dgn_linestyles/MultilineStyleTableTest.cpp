// The multiline style table: the active style, the fixed first record and
// whole-profile access.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "linestyles/DgMultilineStyleTable.h"
#include "OdError.h"

namespace
{
// The table takes over the returned style and hands back a plain pointer, which the tests use to
// tell records apart. The active mark is set before adding, so a table can start out with several
// marked styles, which setActiveStyle would not allow.
std::unique_ptr<CDGMultiLineStyle> styleNamed(const wchar_t* name, bool active = false)
{
  std::unique_ptr<CDGMultiLineStyle> s(new CDGMultiLineStyle());
  s->setName(OdString(name));
  s->setActive(active);
  return s;
}
}

TEST(MultilineStyleTable, ActiveStyleIsTheFirstMarkedAndSettingLeavesOnlyOne)
{
  CDGMultiLineStyleTable table;
  CDGMultiLineStyle* a = table.add(styleNamed(L"A"));
  EXPECT_EQ(table.getActiveStyle(), nullptr);
  CDGMultiLineStyle* b = table.add(styleNamed(L"B", true));
  CDGMultiLineStyle* c = table.add(styleNamed(L"C", true));
  // B and C are both marked, and the one added first wins.
  EXPECT_EQ(table.getActiveStyle(), b);
  // Null is ignored. It does not mean that no style should be active, so both marks stay.
  table.setActiveStyle(nullptr);
  EXPECT_TRUE(b->isActive());
  EXPECT_TRUE(c->isActive());
  table.setActiveStyle(c);
  EXPECT_FALSE(a->isActive());
  EXPECT_FALSE(b->isActive());
  EXPECT_TRUE(c->isActive());
  EXPECT_EQ(table.getActiveStyle(), c);
  table.setErased(c, true);
  // An erased style no longer counts as active, and B lost its mark when C was set, so nothing
  // takes its place.
  EXPECT_EQ(table.getActiveStyle(), nullptr);
  EXPECT_EQ(table.getAt(OdString(L"C")), nullptr);
  EXPECT_EQ(table.getAt(OdString(L"B")), b);
  // Names are compared with case, so "b" does not find "B".
  EXPECT_EQ(table.getAt(OdString(L"b")), nullptr);
}

TEST(MultilineStyleTable, FirstRecordHoldsItsPlace)
{
  CDGMultiLineStyleTable table;
  CDGMultiLineStyle* first = table.add(styleNamed(L"First"));
  CDGMultiLineStyle* second = table.add(styleNamed(L"Second"));
  CDGMultiLineStyle* third = table.add(styleNamed(L"Third"));
  EXPECT_TRUE(table.isFirstRecordFixed());
  // The two refusals differ: moving the first record away gives eInvalidObjectId, while moving
  // another onto its place gives eInvalidIndex, like an index past the end.
  EXPECT_EQ(table.moveRecord(0, 2), eInvalidObjectId);
  EXPECT_EQ(table.moveRecord(2, 0), eInvalidIndex);
  EXPECT_EQ(table.moveRecord(2, 7), eInvalidIndex);
  EXPECT_EQ(table.at(0), first);
  // The third record goes in before the second, and the order becomes First, Third, Second.
  EXPECT_EQ(table.moveRecord(2, 1), eOk);
  EXPECT_EQ(table.at(0), first);
  EXPECT_EQ(table.at(1), third);
  EXPECT_EQ(table.at(2), second);
}

TEST(MultilineStyleTable, BodyTailIsTheTableWordAndZeros)
{
  CDGMultiLineStyleTable fresh;
  std::vector<OdUInt8> out;
  fresh.writeFields(out);
  EXPECT_EQ(out, std::vector<OdUInt8>(12, 0));

  // Only the first two bytes are kept. The ten nines are read past and come back as zeros.
  std::vector<OdUInt8> in = {0x34, 0x12, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  OdByteReader reader(in.data(), in.size());
  CDGMultiLineStyleTable table;
  table.readFields(reader);
  out.clear();
  table.writeFields(out);
  std::vector<OdUInt8> expected(12, 0);
  expected[0] = 0x34;
  expected[1] = 0x12;
  EXPECT_EQ(out, expected);

  // One byte short of the 12 the tail needs.
  OdByteReader shortReader(in.data(), 11);
  EXPECT_THROW(table.readFields(shortReader), OdError);
}

TEST(MultilineStyleTable, WholeProfilesKeepModifiersAndBadIndexThrows)
{
  CDGMultiLineStyle style;
  OdDgMultilineProfile p;
  p.distance = -0.25;
  p.symbology().lineStyleScale = 2.5;
  p.symbology().scalePresent = 1;
  style.addProfile(p);
  OdDgMultilineProfile back;
  style.getProfile(0, back);
  EXPECT_EQ(back.distance, -0.25);
  EXPECT_EQ(back.symbology().lineStyleScale, 2.5);
  EXPECT_EQ(back.symbology().scalePresent, 1);
  OdDgMultilineProfile untouched;
  untouched.distance = 7.0;
  try
  {
    // The style has one profile, so 1 is the first index out of range.
    style.getProfile(1, untouched);
    ADD_FAILURE() << "index equal to the count was accepted";
  }
  catch (const OdError& e)
  {
    EXPECT_EQ(e.code(), eInvalidIndex);
  }
  // A refused call leaves the caller's profile as it was.
  EXPECT_EQ(untouched.distance, 7.0);
  EXPECT_EQ(style.getEntryId(), 0xFFFFFFFFu);
  style.setFillFlag(true);
  EXPECT_TRUE(style.isFilled());
  style.removeAllProfiles();
  EXPECT_TRUE(style.profiles().empty());
}
