// Dimension option accessors by name: their bit work on the stored words,
// how each setter tells its owner, and how the options scale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dimensions/DgDimOptions.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionRecord.h"
#include "module/DgModule.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

namespace
{
class DgDimOptionAccess : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

struct CountingOwner : OdDgDimOptionOwner
{
  int marked = 0, refreshed = 0;
  void optionModified(bool markModified) override { ++(markModified ? marked : refreshed); }
};

template <class T> OdSmartPtr<T> made(OdDgDimOption::Type type)
{
  OdSmartPtr<T> o = T::cast(OdDgDimOption::createObject(type).get());
  EXPECT_FALSE(o.isNull()) << type;
  return o;
}

std::vector<OdUInt8> written(const OdDgDimOption& option)
{
  OdMemoryStreamPtr out = OdMemoryStream::create();
  OdDgFileFilerPtr filer = OdDgFileFiler::createObject(out.get(), nullptr);
  option.writeOption(filer.get());
  std::vector<OdUInt8> b(static_cast<std::size_t>(out->tell()));
  out->rewind();
  if (!b.empty())
    out->getBytes(b.data(), static_cast<OdUInt32>(b.size()));
  return b;
}
} // namespace

TEST_F(DgDimOptionAccess, TerminatorTypesAreThreeBitFieldsOfTheFlagWord)
{
  OdSmartPtr<OdDgDimOptionTerminators> t = made<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
  t->setArrowType(2);
  EXPECT_EQ(t->getTerminatorFlags(), 0x0002u);
  EXPECT_EQ(t->getArrowType(), 2u);
  t->setDotType(1);
  EXPECT_EQ(t->getTerminatorFlags(), 0x0202u);
  EXPECT_EQ(t->getDotType(), 1u);
  t->setStrokeType(3);
  t->setOriginType(2);
  EXPECT_EQ(t->getStrokeType(), 3u);
  EXPECT_EQ(t->getOriginType(), 2u);
  EXPECT_EQ(t->getTerminatorFlags(), 0x0202u | (3u << 3) | (2u << 6));

  // A type field whose top bit is set reads as the default terminator;
  // bits 12-15 are carried through the type setters.
  struct Case
  {
    OdUInt16 flags;
    OdUInt32 arrow, stroke, origin, dot;
  };
  const Case cases[] = {
      {0x0006, 0, 0, 0, 0}, {0x0003, 3, 0, 0, 0}, {0x0E00, 0, 0, 0, 0}, {0x0600, 0, 0, 0, 3}, {0x01C0, 0, 0, 0, 0},
      {0x00D1, 1, 2, 3, 0}, {0x0020, 0, 0, 0, 0},
  };
  for (const Case& c : cases)
  {
    t->setTerminatorFlags(c.flags);
    EXPECT_EQ(t->getArrowType(), c.arrow) << std::hex << c.flags;
    EXPECT_EQ(t->getStrokeType(), c.stroke) << std::hex << c.flags;
    EXPECT_EQ(t->getOriginType(), c.origin) << std::hex << c.flags;
    EXPECT_EQ(t->getDotType(), c.dot) << std::hex << c.flags;
  }
  t->setTerminatorFlags(0xF000);
  t->setOriginType(1);
  EXPECT_EQ(t->getTerminatorFlags(), 0xF040u);
}

TEST_F(DgDimOptionAccess, TerminatorSlotsHoldFontCharacterOrCell)
{
  OdSmartPtr<OdDgDimOptionTerminators> t = made<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
  t->setArrowSymbolFont(7);
  t->setArrowSymbolChar(0x41);
  EXPECT_EQ(t->getArrowCellId(), 7u | (0x41ull << 32));
  EXPECT_EQ(t->getArrowSymbolFont(), 7u);
  EXPECT_EQ(t->getArrowSymbolChar(), 0x41u);
  // The character keeps 16 bits; the font its 32, the other half staying.
  t->setArrowSymbolChar(0x12345);
  EXPECT_EQ(t->getArrowCellId(), 7u | (0x2345ull << 32));
  t->setArrowSymbolFont(0xFFFFFFFFu);
  EXPECT_EQ(t->getArrowCellId(), 0xFFFFFFFFull | (0x2345ull << 32));
  t->setArrowCellId(0x1122334455667788ull);
  EXPECT_EQ(t->getArrowSymbolFont(), 0x55667788u);
  EXPECT_EQ(t->getArrowSymbolChar(), 0x11223344u) << "the getter answers all 32 upper bits";

  // Each name reaches its own slot of the block.
  struct Slot
  {
    std::function<void(OdDgDimOptionTerminators&)> set;
    int index;
  };
  const Slot slots[] = {
      {[](OdDgDimOptionTerminators& o) { o.setStrokeSymbolFont(5); o.setStrokeSymbolChar('s'); }, 1},
      {[](OdDgDimOptionTerminators& o) { o.setOriginSymbolFont(6); o.setOriginSymbolChar('o'); }, 2},
      {[](OdDgDimOptionTerminators& o) { o.setDotSymbolFont(8); o.setDotSymbolChar('d'); }, 3},
  };
  const OdUInt64 expected[] = {5u | (OdUInt64('s') << 32), 6u | (OdUInt64('o') << 32), 8u | (OdUInt64('d') << 32)};
  for (const Slot& s : slots)
  {
    OdSmartPtr<OdDgDimOptionTerminators> o = made<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
    s.set(*o);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(o->getCellHandle(i), i == s.index ? expected[s.index - 1] : 0u) << s.index << " slot " << i;
  }
  OdSmartPtr<OdDgDimOptionTerminators> o = made<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
  o->setStrokeCellId(0x99);
  o->setDotCellId(0x77);
  EXPECT_EQ(o->getStrokeCellId(), 0x99u);
  EXPECT_EQ(o->getDotCellId(), 0x77u);
  EXPECT_EQ(o->getOriginCellId(), 0u);
  // The conversion's one-call symbol gives the same slot as the two names.
  o->setTerminatorSymbol(2, 3, 'x');
  EXPECT_EQ(o->getOriginSymbolFont(), 3u);
  EXPECT_EQ(o->getOriginSymbolChar(), OdUInt32('x'));
}

TEST_F(DgDimOptionAccess, FifthTerminatorLivesBesideTheBlock)
{
  OdSmartPtr<OdDgDimOptionTerminators> t = made<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
  EXPECT_EQ(t->getExtraTerminatorType(), 0);
  EXPECT_EQ(t->getExtraTerminatorFont(), 0);
  EXPECT_EQ(t->getExtraTerminatorChar(), 0);
  EXPECT_TRUE(t->getExtraTerminatorCell().isNull());
  const std::vector<OdUInt8> before = written(*t);
  t->setExtraTerminatorType(1);
  t->setExtraTerminatorFont(12);
  t->setExtraTerminatorChar(0x42);
  EXPECT_EQ(t->getExtraTerminatorType(), 1);
  EXPECT_EQ(t->getExtraTerminatorFont(), 12);
  EXPECT_EQ(t->getExtraTerminatorChar(), 0x42);
  EXPECT_EQ(written(*t), before) << "the block does not carry the fifth terminator";
  EXPECT_EQ(before.size(), 48u);
}

TEST_F(DgDimOptionAccess, ToleranceFlagsAndValuesByName)
{
  OdSmartPtr<OdDgDimOptionTolerance> t = made<OdDgDimOptionTolerance>(OdDgDimOption::kTolerance);
  t->setFlags1to2(7);
  EXPECT_EQ(t->getToleranceFlags(), 6u);
  EXPECT_EQ(t->getFlags1to2(), 6u);
  t->setFlag0(true);
  t->setFlag3(true);
  EXPECT_EQ(t->getToleranceFlags(), 0xFu);
  t->setFlags1to2(2);
  EXPECT_EQ(t->getToleranceFlags(), 0xBu);
  t->setFlag0(false);
  EXPECT_FALSE(t->getFlag0());
  EXPECT_TRUE(t->getFlag3());
  t->setToleranceFlags(0x12345);
  EXPECT_EQ(t->getToleranceFlags(), 0x2345u);
  EXPECT_TRUE(t->getFlag0());
  EXPECT_EQ(t->getFlags1to2(), 4u);
  EXPECT_FALSE(t->getFlag3());

  const double initial[6] = {0.75, 1.0, 0.0, 0.0, 0.5, 0.5};
  const std::function<double()> getters[6] = {
      [&] { return t->getValue1(); }, [&] { return t->getValue2(); }, [&] { return t->getValue3(); },
      [&] { return t->getValue4(); }, [&] { return t->getValue5(); }, [&] { return t->getValue6(); }};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(getters[i](), initial[i]) << i;
  t->setFontEntryId(33);
  EXPECT_EQ(t->getFontEntryId(), 33u);

  t->setWord1(-2);
  t->setWord2(0x12345);
  t->setWord3(7);
  t->setWord4(0x1FFFF);
  EXPECT_EQ(t->getWord1(), -2);
  EXPECT_EQ(t->getWord3(), 7);
  EXPECT_EQ(t->getWord4(), 0xFFFFu);
  // Words 1-3 are stored as their low 16 bits, read back sign-extended.
  const std::vector<OdUInt8> block = written(*t);
  ASSERT_EQ(block.size(), 64u);
  EXPECT_EQ(block[2 + 2 + 4 + 48] | (block[2 + 2 + 4 + 49] << 8), 0xFFFE);
  EXPECT_EQ(block[2 + 2 + 4 + 50] | (block[2 + 2 + 4 + 51] << 8), 0x2345);
  EXPECT_EQ(block[4] | (block[5] << 8) | (block[6] << 16) | (block[7] << 24), 33);
}

TEST_F(DgDimOptionAccess, ScalingTouchesOnlyDistances)
{
  CountingOwner owner;
  OdSmartPtr<OdDgDimOptionTolerance> t = made<OdDgDimOptionTolerance>(OdDgDimOption::kTolerance);
  t->setOwner(&owner);
  t->applyScales(2.0, 10.0);
  EXPECT_EQ(t->getValue1(), 1.5);
  EXPECT_EQ(t->getValue2(), 10.0);
  EXPECT_EQ(t->getValue5(), 1.0);
  EXPECT_EQ(t->getValue6(), 1.0);
  t->setValue3(1.0);
  t->setValue4(2.0);
  const int marked = owner.marked;
  t->applyScales(1.0, 0.5);
  EXPECT_EQ(t->getValue3(), 0.5);
  EXPECT_EQ(t->getValue4(), 1.0);
  t->applyScale(4.0);
  const double scaled[6] = {6.0, 20.0, 2.0, 4.0, 4.0, 4.0};
  const double got[6] = {t->getValue1(), t->getValue2(), t->getValue3(),
                         t->getValue4(), t->getValue5(), t->getValue6()};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(got[i], scaled[i]) << i;
  EXPECT_EQ(owner.marked, marked) << "scaling reports nothing";

  const OdDgDimOption::Type alts[] = {OdDgDimOption::kPrimaryAltFormat, OdDgDimOption::kSecondaryAltFormat};
  for (OdDgDimOption::Type type : alts)
  {
    OdSmartPtr<OdDgDimOptionAltFormat> a = made<OdDgDimOptionAltFormat>(type);
    a->setThreshold(3.0);
    a->applyScales(2.0, 5.0);
    EXPECT_EQ(a->getThreshold(), 3.0) << type;
    a->applyScale(2.0);
    EXPECT_EQ(a->getThreshold(), 6.0) << type;
  }
  // Kinds without distances keep what they hold.
  OdSmartPtr<OdDgDimOptionTerminators> term = made<OdDgDimOptionTerminators>(OdDgDimOption::kTerminators);
  term->setScale(2.0);
  term->applyScale(3.0);
  term->applyScales(3.0, 4.0);
  EXPECT_EQ(term->getTerminatorScale(), 2.0);
}

TEST_F(DgDimOptionAccess, EachSetterTellsTheOwnerInItsOwnMode)
{
  enum Mode
  {
    kMarks,
    kRefreshes,
    kSilent
  };
  struct Case
  {
    const char* name;
    OdDgDimOption::Type type;
    std::function<void(OdDgDimOption*)> set;
    Mode mode;
  };
  auto terminators = [](OdDgDimOption* o) { return OdDgDimOptionTerminators::cast(o).get(); };
  auto tolerance = [](OdDgDimOption* o) { return OdDgDimOptionTolerance::cast(o).get(); };
  auto symbol = [](OdDgDimOption* o) { return OdDgDimOptionPrefixSuffixSymbol::cast(o).get(); };
  const Case cases[] = {
      {"arrow type", OdDgDimOption::kTerminators, [&](OdDgDimOption* o) { terminators(o)->setArrowType(1); }, kRefreshes},
      {"dot char", OdDgDimOption::kTerminators, [&](OdDgDimOption* o) { terminators(o)->setDotSymbolChar(1); }, kRefreshes},
      {"extra type", OdDgDimOption::kTerminators,
       [&](OdDgDimOption* o) { terminators(o)->setExtraTerminatorType(2); }, kRefreshes},
      {"terminator scale", OdDgDimOption::kTerminators,
       [&](OdDgDimOption* o) { terminators(o)->setTerminatorScale(2); }, kRefreshes},
      {"terminator word", OdDgDimOption::kTerminators,
       [&](OdDgDimOption* o) { terminators(o)->setTerminatorFlags(3); }, kSilent},
      {"tolerance font", OdDgDimOption::kTolerance, [&](OdDgDimOption* o) { tolerance(o)->setFontEntryId(2); }, kMarks},
      {"tolerance flag 3", OdDgDimOption::kTolerance, [&](OdDgDimOption* o) { tolerance(o)->setFlag3(true); }, kMarks},
      {"tolerance word 4", OdDgDimOption::kTolerance, [&](OdDgDimOption* o) { tolerance(o)->setWord4(1); }, kMarks},
      {"offset word", OdDgDimOption::kOffset,
       [](OdDgDimOption* o) { OdDgDimOptionOffset::cast(o)->setOffsetFlags(0x10); }, kSilent},
      {"prefix presence", OdDgDimOption::kPrefixSymbol, [&](OdDgDimOption* o) { symbol(o)->setPresence(5); }, kMarks},
      {"suffix cell", OdDgDimOption::kSuffixSymbol,
       [&](OdDgDimOption* o) { symbol(o)->setCellId(OdDgElementId()); }, kMarks},
  };
  for (const Case& c : cases)
  {
    CountingOwner owner;
    OdDgDimOptionPtr o = OdDgDimOption::createObject(c.type);
    // Without an owner a setter changes the field and tells no one.
    c.set(o.get());
    o->setOwner(&owner);
    c.set(o.get());
    EXPECT_EQ(owner.marked, c.mode == kMarks ? 1 : 0) << c.name;
    EXPECT_EQ(owner.refreshed, c.mode == kRefreshes ? 1 : 0) << c.name;
  }
}

TEST_F(DgDimOptionAccess, PrefixAndSuffixSymbolsKeepTheirPresence)
{
  const OdDgDimOption::Type types[] = {OdDgDimOption::kPrefixSymbol, OdDgDimOption::kSuffixSymbol};
  for (OdDgDimOption::Type type : types)
  {
    OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> s = made<OdDgDimOptionPrefixSuffixSymbol>(type);
    EXPECT_EQ(s->getPresence(), 0u);
    EXPECT_EQ(s->getCellScale(), 1.0);
    s->setPresence(7);
    EXPECT_EQ(s->getPresence(), 7u) << "any value is kept";
    s->setSymbolFont(3);
    EXPECT_EQ(s->getPresence(), 1u);
    s->setCellHandle(0x55);
    EXPECT_EQ(s->getPresence(), 2u);
    EXPECT_TRUE(s->getCellId().isNull()) << "a handle alone names no element";
    s->setSymbolChar('c');
    EXPECT_EQ(s->getPresence(), 1u);
    s->setCellId(OdDgElementId());
    EXPECT_EQ(s->getPresence(), 2u);
    EXPECT_EQ(s->getCellHandle(), 0u);
  }
}

// A dimension that owns an option hears of its changes: a change it records
// drops the text laid out for it, a refreshing change keeps it.
TEST_F(DgDimOptionAccess, TheOwningDimensionDropsItsTextLayoutsOnARecordedChange)
{
  OdSmartPtr<OdDgDimension> dim = OdDgDimSizeArrow::createObject();
  dim->setOption(OdDgDimOption::createObject(OdDgDimOption::kView).get());
  dim->setOption(OdDgDimOption::createObject(OdDgDimOption::kTerminators).get());
  OdSmartPtr<OdDgDimOptionView> view = OdDgDimOptionView::cast(dim->getOption(OdDgDimOption::kView).get());
  OdSmartPtr<OdDgDimOptionTerminators> terms =
      OdDgDimOptionTerminators::cast(dim->getOption(OdDgDimOption::kTerminators).get());
  ASSERT_FALSE(view.isNull());
  ASSERT_FALSE(terms.isNull());

  dim->addMeasuredText(OdDgDimOption::createObject(OdDgDimOption::kOffset), 0);
  ASSERT_EQ(dim->cachedTextLayoutCount(), 1u);
  const OdUInt32 changes = dim->optionChangeCount();
  terms->setArrowType(2);
  EXPECT_EQ(dim->cachedTextLayoutCount(), 1u);
  EXPECT_EQ(dim->optionChangeCount(), changes);
  view->setRotation(OdGeMatrix2d());
  EXPECT_EQ(dim->cachedTextLayoutCount(), 0u);
  EXPECT_EQ(dim->optionChangeCount(), changes + 1);

  // The new view option's 2D rotation has only its first entry set.
  OdSmartPtr<OdDgDimOptionView> fresh = OdDgDimOptionView::cast(OdDgDimOption::createObject(OdDgDimOption::kView).get());
  const OdGeMatrix2d m = fresh->getRotation();
  EXPECT_EQ(m[0][0], 1.0);
  EXPECT_EQ(m[1][1], 0.0);
}

// Only a character symbol reaches the stored record; a cell symbol lives in
// memory (its cell is held elsewhere).
TEST_F(DgDimOptionAccess, ACellPrefixSymbolIsNotWritten)
{
  for (OdUInt32 presence : {1u, 2u})
  {
    EDimSizeArrow record;
    OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> prefix =
        made<OdDgDimOptionPrefixSuffixSymbol>(OdDgDimOption::kPrefixSymbol);
    prefix->setSymbolChar('P');
    if (presence == 2)
      prefix->setCellId(OdDgElementId());
    ASSERT_EQ(prefix->getPresence(), presence);
    ASSERT_EQ(record.setOption(prefix.get()), eOk);
    const std::vector<OdUInt8> bytes = record.toBytes(false);
    EDimension back;
    ASSERT_EQ(back.readFromBytes(bytes.data(), bytes.size(), false), eOk);
    OdSmartPtr<OdDgDimOptionPrefixSuffixSymbol> read =
        OdDgDimOptionPrefixSuffixSymbol::cast(back.getOption(OdDgDimOption::kPrefixSymbol).get());
    EXPECT_EQ(read.isNull(), presence == 2) << presence;
    if (!read.isNull())
      EXPECT_EQ(read->getSymbolChar(), OdUInt32('P'));
  }
}
