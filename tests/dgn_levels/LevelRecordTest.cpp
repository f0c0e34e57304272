/*
 * Checks a level record from its bytes up to its behaviour as a layer: fixed fields and trailer,
 * flags, colours, priority, transparency, time stamps, materials and the texts kept in linkages.
 * Most byte tests start from newLevelData, overwrite one field at its offset with put32, read the
 * result into a CDGLevel and look at the getters or at the bytes written back. The texts are
 * tested first as plain format and parse functions, then through an element, where writeLinkages
 * must run before odDgReadLevel can find them. The last tests cover the flags derived for layers
 * and the guard on erasing the default level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "database/DgDatabase.h"
#include "record/DgElementRecord.h"
#include "database/DgHostAppServices.h"
#include "levels/DgLevelRecord.h"
#include "module/DgModule.h"
#include "tables/DgTables.h"
#include "OdError.h"

namespace
{
// The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted by
// 24, would not fit a signed int.
OdUInt32 u32(const OdUInt8* p)
{
  return OdUInt32(p[0]) | OdUInt32(p[1]) << 8 | OdUInt32(p[2]) << 16 | OdUInt32(p[3]) << 24;
}

// Overwrites four bytes in place, lowest first; the buffer must already reach at + 4.
void put32(OdDgByteArray& b, std::size_t at, OdUInt32 v)
{
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<OdUInt8>(v >> (8 * i));
}

// Gives the 72 bytes of an untouched level: 64 of fixed fields and an 8-byte trailer. Tests change
// single fields in it, so a difference in the output comes from that field.
OdDgByteArray newLevelData()
{
  CDGLevel level;
  OdDgByteArray out;
  level.writeFields(out);
  return out;
}

OdResult codeOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const OdError& e)
  {
    return e.code();
  }
  return eOk;
}
} // namespace

TEST(LevelRecord, ANewLevelWritesItsDefaults)
{
  const OdDgByteArray d = newLevelData();
  ASSERT_EQ(d.size(), 72u);
  EXPECT_EQ(u32(&d[0]), 0u);
  EXPECT_EQ(u32(&d[4]), 0xFFFFFFFFu);
  EXPECT_EQ(d[8] | d[9] << 8, 2);
  EXPECT_EQ(d[10] | d[11] << 8, 0x0260);
  EXPECT_EQ(u32(&d[12]), 0xFFFFFFFFu);
  for (std::size_t i = 16; i < 72; ++i)
    EXPECT_EQ(d[i], 0) << "byte " << i;
  CDGLevel level;
  EXPECT_TRUE(level.isVisible());
  EXPECT_TRUE(level.getIsPlotted());
  EXPECT_FALSE(level.hasTimeStamp());
}

TEST(LevelRecord, TrailerAndTrailingBytesFollowTheFixedFields)
{
  // 64 bytes: no trailer, written back with an 8-byte trailer of 0.
  OdDgByteArray d = newLevelData();
  d.resize(64);
  put32(d, 0, 77);
  // The level number at offset 60 is the last fixed field, which makes 64 bytes the shortest
  // readable data.
  put32(d, 60, 12);
  CDGLevel a;
  a.readFields(d.data(), d.size());
  EXPECT_EQ(a.getEntryId(), 77u);
  EXPECT_EQ(a.getNumber(), 12u);
  EXPECT_EQ(a.getTrailerValue(), 0u);
  EXPECT_TRUE(a.getTrailingBytes().empty());
  OdDgByteArray out;
  a.writeFields(out);
  ASSERT_EQ(out.size(), 72u);
  EXPECT_TRUE(std::equal(d.begin(), d.end(), out.begin()));

  // 3 bytes after offset 64 stay as trailing bytes, behind the trailer.
  d.insert(d.end(), {0xA1, 0xA2, 0xA3});
  CDGLevel b;
  // Of these 67 bytes three lie past the fixed fields, too few for a trailer. The write puts an
  // 8-byte trailer in front of them, so they move from offset 64 to 72 and the size becomes 64 + 8
  // + 3 = 75.
  b.readFields(d.data(), d.size());
  ASSERT_EQ(b.getTrailingBytes().size(), 3u);
  b.writeFields(out);
  ASSERT_EQ(out.size(), 75u);
  EXPECT_EQ(out[72], 0xA1);
  EXPECT_EQ(out[74], 0xA3);

  // Trailer and more bytes come back exactly.
  OdDgByteArray full = newLevelData();
  for (std::size_t i = 64; i < 72; ++i)
    full[i] = static_cast<OdUInt8>(i);
  full.insert(full.end(), {1, 2, 3, 4, 5});
  CDGLevel c;
  c.readFields(full.data(), full.size());
  // The trailer bytes 0x40 to 0x47 are read lowest first, so the last one ends up at the top.
  EXPECT_EQ(c.getTrailerValue(), 0x4746454443424140ull);
  c.writeFields(out);
  EXPECT_EQ(out, full);
}

TEST(LevelRecord, ShortDataIsAnErrorNotACrash)
{
  OdDgByteArray d = newLevelData();
  // The sizes run from nothing to one byte short of the fixed fields. Size 0 comes with a null
  // pointer, so the length has to be tested before the data is touched.
  for (std::size_t size : {0u, 1u, 11u, 47u, 63u})
  {
    CDGLevel level;
    EXPECT_EQ(codeOf([&] { level.readFields(size ? d.data() : nullptr, size); }), eEndOfFile) << size;
  }
}

TEST(LevelRecord, ExtendedColoursAreWholeInMemoryAndReducedInTheFile)
{
  OdDgByteArray d = newLevelData();
  put32(d, 40, 5);      // element colour: the fallback byte
  put32(d, 44, 0x305);  // its extended form
  put32(d, 24, 9);      // override colour, plain
  CDGLevel level;
  level.readFields(d.data(), d.size());
  // A non-zero extended field wins over the plain one, while the override colour has no extended
  // form and keeps its 9. On writing, the plain field gets the low byte, 0x305 & 0xFF = 5, so the
  // bytes match the input.
  EXPECT_EQ(level.getElementColorIndex(), 0x305u);
  EXPECT_EQ(level.getOverrideColorIndex(), 9u);
  OdDgByteArray out;
  level.writeFields(out);
  EXPECT_EQ(u32(&out[40]), 5u);
  EXPECT_EQ(u32(&out[44]), 0x305u);
  EXPECT_EQ(level.getElementColorIndex(), 0x305u);
  EXPECT_EQ(out, d);
}

TEST(LevelRecord, ValidatingBitSettersTakeZeroOrOne)
{
  CDGLevel level;
  // Pairs a setter and a getter with the flag bit they share, so one loop can check that the other
  // bits stay as they were.
  struct Case
  {
    OdResult (CDGLevel::*set)(OdUInt32);
    bool (CDGLevel::*get)() const;
    OdUInt16 mask;
  };
  const Case cases[] = {
      {&CDGLevel::setUseOverrideColor, &CDGLevel::getUseOverrideColor, 0x1},
      {&CDGLevel::setUseOverrideLineStyle, &CDGLevel::getUseOverrideLineStyle, 0x2},
      {&CDGLevel::setUseOverrideLineWeight, &CDGLevel::getUseOverrideLineWeight, 0x4},
      {&CDGLevel::setUseOverrideFillColor, &CDGLevel::getUseOverrideFillColor, 0x8},
      {&CDGLevel::setIsDisplayed, &CDGLevel::getIsDisplayed, 0x20},
  };
  for (const Case& c : cases)
  {
    const OdUInt16 before = level.getFlags();
    EXPECT_EQ((level.*c.set)(1), eOk);
    EXPECT_TRUE((level.*c.get)());
    EXPECT_EQ(level.getFlags(), before | c.mask);
    // A refused value leaves the bit set by the call before it.
    EXPECT_EQ((level.*c.set)(2), eInvalidInput);
    EXPECT_TRUE((level.*c.get)());
    EXPECT_EQ((level.*c.set)(0), eOk);
    EXPECT_FALSE((level.*c.get)());
    EXPECT_EQ(level.getFlags(), before & ~c.mask);
  }
}

TEST(LevelRecord, ElementAccessKeepsTheOtherBits)
{
  CDGLevel level;
  level.setFlag(CDGLevel::kFrozen, true);
  level.setElementAccess(3);
  EXPECT_EQ(level.getElementAccess(), 3u);
  EXPECT_TRUE(level.getIsFrozen());
  EXPECT_FALSE(level.isVisible());
  // 5 is stored as 0 and not cut to its low two bits, which would give 1. The frozen bit, 0x4000,
  // is still there afterwards.
  level.setElementAccess(5);
  EXPECT_EQ(level.getElementAccess(), 0u);
  EXPECT_EQ(level.getFlags(), 0x0260 | 0x4000);
}

TEST(LevelRecord, PriorityIsClampedAndKeptTimesAThousand)
{
  CDGLevel level;
  level.setPriority(1000);
  // 1000 is first clamped to 500 and then stored times 1000.
  EXPECT_EQ(level.getRawPriority(), 500000);
  EXPECT_EQ(level.getPriority(), 500);
  level.setPriority(-1000);
  EXPECT_EQ(level.getPriority(), -500);
  OdDgByteArray d = newLevelData();
  put32(d, 52, static_cast<OdUInt32>(-1500));
  level.readFields(d.data(), d.size());
  // The division drops the fraction towards zero: -1500 / 1000 gives -1, not -2.
  EXPECT_EQ(level.getPriority(), -1);
}

TEST(LevelRecord, TransparencyReadsAndWritesByAlpha)
{
  CDGLevel level;
  // With 0x02 in the top byte the low byte is an alpha, and the stored value runs the other way:
  // alpha 0xFF is stored as 0.0 and alpha 0 as 1.0. With 0x01 on top the low byte does not count
  // and 0.0 is stored.
  level.setTransparency(0x020000FF);
  EXPECT_EQ(level.getRawTransparency(), 0.0);
  EXPECT_FALSE(level.hasTransparency());
  level.setTransparency(0x02000000);
  EXPECT_EQ(level.getRawTransparency(), 1.0);
  EXPECT_TRUE(level.hasTransparency());
  level.setTransparency(0x01000000);
  EXPECT_EQ(level.getRawTransparency(), 0.0);
  EXPECT_FALSE(level.hasTransparency());

  struct Case
  {
    float stored;
    OdUInt32 expected;
  };
  // Values outside 0 to 1 are clamped when they are asked for: -0.5 reads as fully opaque, 1.5 as
  // fully clear. 0.5 gives 255 * 0.5 = 127.5, cut to 0x7F.
  for (const Case& c : {Case{-0.5f, 0x020000FFu}, Case{1.5f, 0x02000000u}, Case{0.0f, 0x020000FFu},
                        Case{0.5f, 0x0200007Fu}})
  {
    OdDgByteArray d = newLevelData();
    OdUInt32 bits;
    std::memcpy(&bits, &c.stored, 4);
    put32(d, 48, bits);
    CDGLevel l;
    l.readFields(d.data(), d.size());
    EXPECT_EQ(l.getTransparency(), c.expected) << c.stored;
    // The switch looks at the stored number before clamping, so -0.5 turns it on although its
    // alpha is 0xFF.
    EXPECT_EQ(l.hasTransparency(), c.stored != 0.0f);
  }

  // The switch is the record's own: a zero transparency read leaves it as
  // it was, a non-zero one sets it.
  CDGLevel kept;
  kept.setHasTransparency(true);
  const OdDgByteArray opaque = newLevelData();
  kept.readFields(opaque.data(), opaque.size());
  EXPECT_TRUE(kept.hasTransparency());
  kept.setHasTransparency(false);
  EXPECT_FALSE(kept.hasTransparency());
  EXPECT_EQ(kept.getTransparency(), 0x020000FFu);
}

TEST(LevelRecord, TimeStamps)
{
  CDGLevel level;
  for (OdUInt32 raw : {0u, 0xFFFFFFFFu})
  {
    level.setRawTimeStamp(raw);
    EXPECT_FALSE(level.hasTimeStamp());
  }
  level.setRawTimeStamp(1);
  EXPECT_TRUE(level.hasTimeStamp());
  // Negative seconds are stored as 0xFFFFFFFF, and true as the second argument stores 0 whatever
  // the seconds are. Both values count as having no time stamp.
  level.setTimeStampSeconds(-60, false);
  EXPECT_EQ(level.getRawTimeStamp(), 0xFFFFFFFFu);
  level.setTimeStampSeconds(123, true);
  EXPECT_EQ(level.getRawTimeStamp(), 0u);
  // Only the low 32 bits are kept, so 0x100000005 becomes 5.
  level.setTimeStampSeconds(0x100000005ll, false);
  EXPECT_EQ(level.getRawTimeStamp(), 5u);
}

TEST(LevelRecord, MaterialAssignmentsAreOnePerKeyInKeyOrder)
{
  CDGLevel level;
  level.addMaterialAssignment(3, "Brick");
  level.setMaterialAssignment(0, 7, "Glass");   // the key decides, not the index
  ASSERT_EQ(level.getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(level.getMaterialAssignment(0).first, 3);
  EXPECT_EQ(level.getMaterialAssignment(1).second, OdString("Glass"));
  level.addMaterialAssignment(3, "Stone");
  EXPECT_EQ(level.getMaterialAssignmentCount(), 2u);
  EXPECT_EQ(level.getMaterialAssignment(0).second, OdString("Stone"));
  // With two entries, index 2 is the first one past the end.
  level.setMaterialAssignment(2, 9, "X");       // out of range: nothing
  level.removeMaterialAssignment(2);
  EXPECT_EQ(level.getMaterialAssignmentCount(), 2u);
  // Reading out of range gives a pair of 0 and an empty name instead of an error.
  EXPECT_EQ(level.getMaterialAssignment(5).first, 0);
  EXPECT_TRUE(level.getMaterialAssignment(5).second.isEmpty());
  level.removeMaterialAssignmentEntry(7, "glass");  // names compare exactly
  EXPECT_EQ(level.getMaterialAssignmentCount(), 2u);
  level.removeMaterialAssignmentEntry(7, "Glass");
  level.removeMaterialAssignment(0);
  EXPECT_EQ(level.getMaterialAssignmentCount(), 0u);
}

TEST(LevelRecord, TrueColourTexts)
{
  OdDgCmColor c(OdDgCmColor::kByColor);
  c.setRGB(7, 120, 255);
  // The padded form right-aligns each number in three characters; the other form puts single
  // spaces between them.
  EXPECT_EQ(CDGLevel::formatTrueColor(c, true), OdString("  7 120 255"));
  EXPECT_EQ(CDGLevel::formatTrueColor(c, false), OdString("7 120 255"));

  // Names survive a round trip in both forms.
  ASSERT_TRUE(c.setNames("Deep Blue", "Book A"));
  for (bool padded : {true, false})
  {
    // Starting from a by-level colour shows that a successful parse also changes the colour
    // method.
    OdDgCmColor back(OdDgCmColor::kByLevel);
    ASSERT_TRUE(CDGLevel::parseTrueColor(CDGLevel::formatTrueColor(c, padded), back));
    EXPECT_EQ(back.colorMethod(), OdDgCmColor::kByColor);
    EXPECT_EQ(back.red(), 7);
    EXPECT_EQ(back.blue(), 255);
    EXPECT_EQ(back.colorName(), OdString("Deep Blue"));
    EXPECT_EQ(back.bookName(), OdString("Book A"));
  }
  OdDgCmColor onlyName(OdDgCmColor::kByColor);
  onlyName.setRGB(1, 2, 3);
  ASSERT_TRUE(onlyName.setNames("Red", OdString()));
  OdDgCmColor back;
  ASSERT_TRUE(CDGLevel::parseTrueColor(CDGLevel::formatTrueColor(onlyName, false), back));
  EXPECT_EQ(back.colorName(), OdString("Red"));
  EXPECT_TRUE(back.bookName().isEmpty());

  // A text without three integers leaves the colour alone.
  for (const char* bad : {"", "12 13", "abc", "1 x 3"})
  {
    OdDgCmColor keep(OdDgCmColor::kByLevel);
    EXPECT_FALSE(CDGLevel::parseTrueColor(OdString(bad), keep)) << bad;
    EXPECT_TRUE(keep.isByLevel());
  }
  // Values beyond a byte take their low byte.
  OdDgCmColor wrapped;
  // 257 is 256 + 1 and leaves 1; 511 is 256 + 255 and leaves 255.
  ASSERT_TRUE(CDGLevel::parseTrueColor("257 0 511", wrapped));
  EXPECT_EQ(wrapped.red(), 1);
  EXPECT_EQ(wrapped.blue(), 255);
}

TEST(LevelRecord, MaterialTexts)
{
  struct Case
  {
    const char* text;
    const char* palette;
    const char* name;
  };
  // Text without a quoted pair is taken as the name alone, and that includes a single quote mark.
  // Two quote marks with nothing between them give an empty palette and an empty name.
  const Case cases[] = {
      {"\"P\" \"M\"", "P", "M"},
      {"M", "", "M"},
      {"\"P\" \"\"", "P", ""},
      {"\"", "", "\""},
      {"\"\"", "", ""},
      {"\"Pal ette\" \"Na me\"", "Pal ette", "Na me"},
  };
  for (const Case& c : cases)
  {
    // Both outputs start with old text, so an empty result shows that the parser really wrote it.
    OdString palette("old");
    OdString name("old");
    CDGLevel::parseMaterial(OdString(c.text), palette, name);
    EXPECT_EQ(palette, OdString(c.palette)) << c.text;
    EXPECT_EQ(name, OdString(c.name)) << c.text;
  }
  EXPECT_EQ(CDGLevel::formatMaterial("P", "M"), OdString("\"P\" \"M\""));
  EXPECT_TRUE(CDGLevel::formatMaterial(OdString(), OdString()).isEmpty());
}

TEST(LevelRecord, LinkageTextsRoundTripThroughAnElement)
{
  OdDgModuleScope module;
  OdDgElementPtr e = odDgCreateLevelRecord("Walls", 70);
  CDGLevel level = odDgReadLevel(*e);
  EXPECT_EQ(level.getEntryId(), 70u);
  OdDgCmColor c(OdDgCmColor::kByColor);
  c.setRGB(10, 20, 30);
  level.setElementTrueColor(c, true);
  level.setOverrideMaterialPalette("Pal");
  level.setOverrideMaterialName("Brick");
  level.writeLinkages(*e);
  EXPECT_EQ(e->getStringLinkageText(OdDgLevelKeys::kElementTrueColor), OdString(" 10  20  30"));
  EXPECT_EQ(e->getStringLinkageText(OdDgLevelKeys::kOverrideMaterial), OdString("\"Pal\" \"Brick\""));
  // The record's name must come through writeLinkages unharmed, both here and after the other
  // texts are removed below.
  EXPECT_EQ(odDgTableRecordName(e.get()), OdString("Walls"));

  const CDGLevel plain = odDgReadLevel(*e, false);
  EXPECT_FALSE(plain.getElementColorIsTrueColor());   // true colours only in reference tables
  EXPECT_EQ(plain.getOverrideMaterialName(), OdString("Brick"));
  EXPECT_EQ(plain.getOverrideMaterialPalette(), OdString("Pal"));
  const CDGLevel ref = odDgReadLevel(*e, true);
  ASSERT_TRUE(ref.getElementColorIsTrueColor());
  EXPECT_EQ(ref.getElementTrueColor().green(), 20);

  // Empty texts take their linkages away.
  level.setElementTrueColor(c, false);
  level.setOverrideMaterialName(OdString());
  level.setOverrideMaterialPalette(OdString());
  level.writeLinkages(*e);
  EXPECT_EQ(e->findStringLinkage(OdDgLevelKeys::kElementTrueColor), nullptr);
  EXPECT_EQ(e->findStringLinkage(OdDgLevelKeys::kOverrideMaterial), nullptr);
  EXPECT_EQ(odDgTableRecordName(e.get()), OdString("Walls"));
}

TEST(LevelRecord, ColourObjectsAreNotInverse)
{
  CDGLevel level;
  // By-level is stored as index 256, but 256 reads back as an ordinary colour index. Only the
  // stored value 0xFFFF reads as by-level, and 0xFFFE as by-cell.
  level.setElementColor(OdDgCmColor(OdDgCmColor::kByLevel));
  EXPECT_EQ(level.getElementColorIndex(), 256u);
  EXPECT_EQ(level.getElementColor().colorMethod(), OdDgCmColor::kByDgnIndex);
  EXPECT_EQ(level.getElementColor().colorIndex(), 256);
  level.setElementColorIndex(0xFFFF);
  EXPECT_TRUE(level.getElementColor().isByLevel());
  level.setOverrideColorIndex(0xFFFE);
  EXPECT_TRUE(level.getOverrideColor().isByCell());
  // The index setter takes these values without complaint; the error comes when a colour object is
  // asked for.
  for (OdUInt32 bad : {0x8000u, 0xFFFDu})
  {
    level.setElementColorIndex(bad);
    EXPECT_EQ(codeOf([&] { level.getElementColor(); }), eInvalidInput) << bad;
  }
  level.setElementColorIndex(12);
  EXPECT_EQ(level.getElementColor().colorIndex(), 12);
}

TEST(LevelRecord, LayerFlagsReadTheLevelAndNeverChangeIt)
{
  CDGLevel level;
  level.setEntryId(64);
  // Entry id 64 gets the 0x100000 bit although the incoming flags are 0.
  EXPECT_EQ(level.layerFlags(0, false), 0x20000u | 0x100000u);
  CDGLevel hidden;
  hidden.setEntryId(5);
  hidden.setFlag(CDGLevel::kFrozen, true);
  hidden.setFlag(CDGLevel::kDisplayed, false);
  hidden.setFlag(CDGLevel::kPlotted, false);
  const OdUInt16 before = hidden.getFlags();
  // The 0x100000 passed in is not carried over for entry 5; the result follows the level itself.
  EXPECT_EQ(hidden.layerFlags(0x100000, false), 0x40000u | 0x80000u);
  hidden.setRunTimeSwitch2(true);
  // The run-time switch suppresses both bits only when the second argument is true; with false the
  // same level gives 0x40000 | 0x80000 = 0xC0000 again.
  EXPECT_EQ(hidden.layerFlags(0, true), 0u);
  EXPECT_EQ(hidden.layerFlags(0, false), 0xC0000u);
  EXPECT_EQ(hidden.getFlags(), before);
}

TEST(LevelRecord, TheDefaultLevelCannotBeErased)
{
  OdDgModuleScope module;
  OdDgElementPtr def = odDgCreateLevelRecord("Default", 64);
  OdDgElementPtr other = odDgCreateLevelRecord("Other", 65);
  // The refusal applies to erasing alone: with false as the second argument even this level gets
  // eOk.
  EXPECT_EQ(odDgCheckLevelErase(*def, true), eCannotBeErasedByCaller);
  EXPECT_EQ(odDgCheckLevelErase(*def, false), eOk);
  EXPECT_EQ(odDgCheckLevelErase(*other, true), eOk);
}
