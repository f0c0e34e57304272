// The block of a dimension style record: words by offset, the unit blocks,
// the template slots of the kinds and the record of a new style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/DgDimStyleFields.h"
#include "record/DgRecordView.h"
#include "OdByteWriter.h"
#include "OdError.h"

using namespace OdDgDimStyleFields;

namespace
{
template <class F> OdResult codeOf(F f)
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

UnitBlock someUnit(int which)
{
  UnitBlock u;
  u.codes = static_cast<OdUInt32>(0x09 + which);
  u.keptWord = 0xABCD0000u + static_cast<OdUInt32>(which);
  u.denominator = 3.0 + which;
  u.numerator = 0.25 * (which + 1);
  return u;
}
} // namespace

TEST(DimStyleFields, UnitBlocksReadBackAsWrittenAndStayInTheirPlace)
{
  Body body{};
  for (int i = 0; i < kUnitBlockCount; ++i)
    setUnitBlock(body, i, someUnit(i));
  for (int i = 0; i < kUnitBlockCount; ++i)
  {
    SCOPED_TRACE(i);
    const UnitBlock u = unitBlock(body, i);
    EXPECT_EQ(u.codes, someUnit(i).codes);
    EXPECT_EQ(u.keptWord, someUnit(i).keptWord);
    EXPECT_EQ(u.denominator, someUnit(i).denominator);
    EXPECT_EQ(u.numerator, someUnit(i).numerator);
    const std::size_t at = kUnitBlocksAt + kUnitBlockSize * static_cast<std::size_t>(i);
    const OdByteReader r(body.data(), body.size());
    EXPECT_EQ(r.u32At(at), u.codes);
    EXPECT_EQ(r.doubleAt(at + 8), u.denominator);
    EXPECT_EQ(r.doubleAt(at + 16), u.numerator);
  }
  EXPECT_EQ(someUnit(1).base(), 2u);
  EXPECT_EQ(someUnit(1).system(), 1u);
  // Nothing before the unit blocks was touched.
  for (std::size_t at = 0; at < kUnitBlocksAt; ++at)
    ASSERT_EQ(body[at], 0) << at;
}

TEST(DimStyleFields, WordsOutsideTheBlockAreRefusedAndNothingChanges)
{
  Body body{};
  body.fill(0x5A);
  const Body before = body;
  struct Case
  {
    std::size_t at;
    int width;
    OdResult result;
  };
  const Case cases[] = {
      {0, 2, eOk},
      {kBodySize - 2, 2, eOk},
      {kBodySize - 1, 2, eInvalidIndex},
      {kBodySize - 4, 4, eOk},
      {kBodySize - 3, 4, eInvalidIndex},
      {kBodySize, 4, eInvalidIndex},
      {static_cast<std::size_t>(-1), 4, eInvalidIndex},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.at) + " width " + std::to_string(c.width));
    if (c.width == 2)
    {
      EXPECT_EQ(codeOf([&] { u16(body, c.at); }), c.result);
      if (c.result != eOk)
        EXPECT_EQ(codeOf([&] { setU16(body, c.at, 1); }), c.result);
    }
    else
    {
      EXPECT_EQ(codeOf([&] { u32(body, c.at); }), c.result);
      if (c.result != eOk)
        EXPECT_EQ(codeOf([&] { setU32(body, c.at, 1); }), c.result);
    }
    EXPECT_EQ(body, before);
  }
  for (int which : {-1, 4})
  {
    EXPECT_EQ(codeOf([&] { unitBlock(body, which); }), eInvalidIndex) << which;
    EXPECT_EQ(codeOf([&] { setUnitBlock(body, which, someUnit(0)); }), eInvalidIndex) << which;
  }
  setU32(body, kTextStyleAt, 0x01020304u);
  setU16(body, kSymbolKindsAt, 0x0506);
  EXPECT_EQ(u32(body, kTextStyleAt), 0x01020304u);
  EXPECT_EQ(body[kTextStyleAt], 0x04);
  EXPECT_EQ(u16(body, kSymbolKindsAt), 0x0506);
}

TEST(DimStyleFields, ATruncatedUnitBlockIsRefused)
{
  Body body{};
  setUnitBlock(body, 0, someUnit(0));
  for (std::size_t size : {std::size_t(0), std::size_t(4), std::size_t(16), kUnitBlockSize - 1})
  {
    SCOPED_TRACE(size);
    OdByteReader r(body.data() + kUnitBlocksAt, size);
    UnitBlock u = someUnit(2);
    EXPECT_EQ(codeOf([&] { u.read(r); }), eEndOfFile);
    EXPECT_EQ(r.position(), 0u);
    EXPECT_EQ(u.codes, someUnit(2).codes);
    EXPECT_EQ(u.numerator, someUnit(2).numerator);
  }
}

TEST(DimStyleFields, EveryKindHasATemplateSlotInsideTheBlock)
{
  struct Slot
  {
    OdUInt32 code;
    int slot;
  };
  const Slot slots[] = {{1, 0},   {11, 10}, {17, 11}, {12, 12}, {18, 13}, {13, 14}, {14, 15}, {15, 16},
                        {16, 17}, {19, 18}, {50, 9},  {51, 9},  {52, 19}, {53, 20}, {0, 21},  {99, 21}};
  for (const Slot& s : slots)
    EXPECT_EQ(toolTemplateSlot(s.code), s.slot) << s.code;
  EXPECT_LE(kToolTemplatesAt + 4 * kToolTemplateCount, kSymbolKindsAt);
}

TEST(DimStyleFields, ANewStyleRecordHoldsTheDefaultBlockBehindItsHeader)
{
  const std::vector<OdUInt8> record = newRecord();
  ASSERT_EQ(record.size(), OdDgRecord::kHeaderSize + kBodySize);
  const OdDgRecordView view(record);
  EXPECT_EQ(view.type(), kRecordType);
  EXPECT_EQ(view.flags(), kRecordFlags);
  EXPECT_FALSE(view.isGraphic());
  EXPECT_EQ(view.levelOrSubtype(), kTableKind);
  EXPECT_EQ(view.recordSize(), record.size());
  EXPECT_EQ(view.attributeStart(), record.size());
  const std::vector<OdUInt8> body = defaultBody();
  ASSERT_EQ(body.size(), kBodySize);
  EXPECT_EQ(std::vector<OdUInt8>(record.begin() + OdDgRecord::kHeaderSize, record.end()), body);

  Body b{};
  std::copy(body.begin(), body.end(), b.begin());
  EXPECT_EQ(u32(b, kGeneralFlagsAt), 0xD0u);
  EXPECT_EQ(u32(b, kToolTemplatesAt + 4 * toolTemplateSlot(3)), 0xC00043u);
  EXPECT_EQ(u32(b, kToolTemplatesAt + 4 * toolTemplateSlot(0)), 0u);
  for (int i = 0; i < kUnitBlockCount; ++i)
  {
    const UnitBlock u = unitBlock(b, i);
    EXPECT_EQ(u.codes, 0x11u) << i;
    EXPECT_EQ(u.denominator, 1.0) << i;
    EXPECT_EQ(u.numerator, 1.0) << i;
  }
}
