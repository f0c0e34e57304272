// The dimension info linkage: presence rules, the coded fields of its flag
// words, emptiness and merging.
#include <type_traits>
#include <utility>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>

#include "dimensions/DgDimensionInfoLinkage.h"
#include "dimensions/DgDimensionTextItem.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "module/DgModule.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "../dgn_testkit/TestAllocator.h"

using namespace lk;

namespace
{
class DgInfoLinkage : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> fresh() { return OdDgDimensionInfoLinkageImpl::createObject(); }
};
} // namespace

TEST_F(DgInfoLinkage, NewAndReadForms)
{
  Bytes out;
  fresh()->getData(out);
  EXPECT_EQ(out, (Bytes{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Presence 0x11 with value 4 = 0: value 0 present, bits 4 and 5 clear.
  Bytes d;
  put16(d, 6);
  put16(d, 0);
  put32(d, 0);
  put32(d, 0x11);
  put16(d, 0xFFFE);
  putD(d, 0.0);
  const Bytes raw = linkage(0x56DE, d);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> l =
      OdDgDimensionInfoLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
  ASSERT_FALSE(l.isNull());
  EXPECT_EQ(l->getPresenceFlags(), 0x1u);
  EXPECT_EQ(l->getValue0(), -2);
  EXPECT_EQ(l->toRawData(), raw);

  // Cut short: the generic class keeps the bytes.
  OdDgAttributeLinkagePtr cut = odDgCreateLinkage(raw.data(), 4 + 14);
  EXPECT_TRUE(OdDgDimensionInfoLinkageImpl::cast(cut.get()).isNull());
}

TEST_F(DgInfoLinkage, FlagsKeepTheirWordsPresenceInStep)
{
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = fresh();
  l->setFlagA9(true);
  EXPECT_EQ(l->getPresenceFlags(), 0x20u);
  EXPECT_EQ(l->getFlagsA(), 0x200);
  l->setFlagA9(false);
  EXPECT_EQ(l->getPresenceFlags(), 0u);
  EXPECT_EQ(l->getFlagsA(), 0);

  l->setFieldB5(2);
  l->setFlagB18(true);
  l->setFlagB18(false);
  EXPECT_EQ(l->getFlagsB(), 0x40u);
  l->setFieldB5(0);
  EXPECT_FALSE(l->hasValue10());

  l = fresh();
  l->setFlagsB(0x80001);
  l->setHasValue10(true);
  l->setFlagNotB19(true);
  EXPECT_EQ(l->getFlagsB(), 1u);
  EXPECT_TRUE(l->hasValue10());
  EXPECT_TRUE(fresh()->getFlagNotB19());

  l = fresh();
  l->setFieldB7(7);
  EXPECT_EQ(l->getFlagsB(), 0x400u);
  EXPECT_EQ(l->getFlagsA(), 0x40);
  EXPECT_EQ(l->getPresenceFlags(), (1u << 5) | (1u << 10));
  EXPECT_EQ(l->getFieldB7(), 7);
  l->setFieldB11(6);
  EXPECT_EQ(l->getFlagsA(), 0x20);
  EXPECT_EQ(l->getFieldB11(), 6);

  l = fresh();
  l->setFieldB0(1);
  EXPECT_EQ(l->getFlagsB(), 0u);
  EXPECT_FALSE(l->hasValue10());
  EXPECT_EQ(l->getFieldB0(), 1);
  l->setFieldB0(0);
  EXPECT_EQ(l->getFlagsB(), 1u);
  EXPECT_EQ(l->getFieldB0(), 0);
  l->setFieldB0(9);
  EXPECT_EQ(l->getFieldB0(), 5);

  l = fresh();
  l->setFlagsB(0x100008);
  l->setHasValue10(true);
  l->setHasValue10(false);
  EXPECT_EQ(l->getFlagsB(), 8u);
  EXPECT_TRUE(l->hasValue10());

  // The setters of fields A2, B20 and C0 mark their word present even when
  // they store no code, and never take the mark back.
  struct Never
  {
    const char* label;
    void (OdDgDimensionInfoLinkageImpl::*set)(int);
    OdUInt32 presenceBit;
  } never[] = {
      {"A2", &OdDgDimensionInfoLinkageImpl::setFieldA2, 5},
      {"B20", &OdDgDimensionInfoLinkageImpl::setFieldB20, 10},
      {"C0", &OdDgDimensionInfoLinkageImpl::setFieldC0, 19},
  };
  for (const Never& c : never)
  {
    SCOPED_TRACE(c.label);
    l = fresh();
    (l.get()->*c.set)(0);
    EXPECT_EQ(l->getPresenceFlags(), 1u << c.presenceBit);
    (l.get()->*c.set)(2);
    (l.get()->*c.set)(0);
    EXPECT_EQ(l->getPresenceFlags(), 1u << c.presenceBit);
    EXPECT_EQ(l->getFlagsA() | l->getFlagsB() | l->getFlagsC(), 0u);
  }
  // A field that stores nothing and leaves its word empty takes the mark
  // back (B3 here).
  l = fresh();
  l->setFieldB3(0);
  EXPECT_EQ(l->getPresenceFlags(), 0u);
}

TEST_F(DgInfoLinkage, CodedFieldsRoundTrip)
{
  struct Case
  {
    const char* label;
    void (OdDgDimensionInfoLinkageImpl::*set)(int);
    int (OdDgDimensionInfoLinkageImpl::*get)() const;
    std::vector<int> values;
  } cases[] = {
    {"A2", &OdDgDimensionInfoLinkageImpl::setFieldA2, &OdDgDimensionInfoLinkageImpl::getFieldA2, {1, 2, 3, 4, 5, 6, 7}},
    {"A7", &OdDgDimensionInfoLinkageImpl::setFieldA7, &OdDgDimensionInfoLinkageImpl::getFieldA7, {1, 2, 3}},
    {"B3", &OdDgDimensionInfoLinkageImpl::setFieldB3, &OdDgDimensionInfoLinkageImpl::getFieldB3, {1, 2}},
    {"B16", &OdDgDimensionInfoLinkageImpl::setFieldB16, &OdDgDimensionInfoLinkageImpl::getFieldB16, {1, 2, 3}},
    {"B20", &OdDgDimensionInfoLinkageImpl::setFieldB20, &OdDgDimensionInfoLinkageImpl::getFieldB20, {1, 2, 3}},
    {"B23", &OdDgDimensionInfoLinkageImpl::setFieldB23, &OdDgDimensionInfoLinkageImpl::getFieldB23,
     {4, 5, 6, 7, 8, 9, 10}},
    {"C0", &OdDgDimensionInfoLinkageImpl::setFieldC0, &OdDgDimensionInfoLinkageImpl::getFieldC0, {0, 3, 7}},
  };
  for (const Case& c : cases)
    for (int v : c.values)
    {
      SCOPED_TRACE(std::string(c.label) + " " + std::to_string(v));
      OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = fresh();
      (l.get()->*c.set)(v);
      EXPECT_EQ((l.get()->*c.get)(), v);
      // Written and read again, the field holds.
      const Bytes whole = odDgLinkageStoredForm(*l);
      OdSmartPtr<OdDgDimensionInfoLinkageImpl> back =
          OdDgDimensionInfoLinkageImpl::cast(odDgCreateLinkage(whole.data(), whole.size()).get());
      ASSERT_FALSE(back.isNull());
      EXPECT_EQ((back.get()->*c.get)(), v);
    }
}

template <class T, class = void> struct HasDoubleValue5 : std::false_type
{
};
template <class T> struct HasDoubleValue5<T, decltype(void(std::declval<T>().getValue5()))> : std::true_type
{
};

TEST_F(DgInfoLinkage, ValuesEmptinessAndMerging)
{
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> l = fresh();
  EXPECT_TRUE(l->isEmpty());
  l->setValue8(2.0);
  l->setHasValue8(false);
  EXPECT_FALSE(l->isEmpty());

  l = fresh();
  l->setValue4(2.5);
  EXPECT_EQ(l->getPresenceFlags(), 0x30u);
  EXPECT_EQ(l->getFlagsA(), 1);
  l->setValue4(0.0);
  EXPECT_EQ(l->getPresenceFlags(), 0u);
  l->setValue2(7.0);
  EXPECT_FALSE(l->hasValue2());
  l->setValue11(5);
  l->setHasValue11(true);
  l->setHasValue11(false);
  EXPECT_EQ(l->getValue11(), 0u);

  OdSmartPtr<OdDgDimensionInfoLinkageImpl> other = fresh();
  other->setValue16(4.0);
  OdSmartPtr<OdDgDimensionInfoLinkageImpl> target = fresh();
  target->setFlagC5(true);
  target->copyFrom(other.get());
  EXPECT_EQ(target->getValue16(), 4.0);
  EXPECT_TRUE(target->hasValue16());
  EXPECT_EQ(target->getFlagsC(), 0x20u);
  // Value 5 is flags A, read as a word and never as a double.
  static_assert(!HasDoubleValue5<OdDgDimensionInfoLinkageImpl>::value, "value 5 is no double");
  EXPECT_EQ(target->getFlagsA(), 0u);
}

namespace
{
// A text item's data: head, item word, mask, the guarded fields, text,
// attribute block length, attribute block, trailing word, trailing bytes.
Bytes textItem(OdUInt32 mask, OdUInt16 lengthWord, const Bytes& text, OdUInt16 blockLengthWord, const Bytes& tail)
{
  Bytes d;
  put16(d, 5);
  put16(d, 0);
  put32(d, 0xABCD);
  put32(d, mask);
  if (mask & 1)
    put16(d, lengthWord);
  if (mask & 2)
    put32(d, 42);
  for (int bit = 2; bit <= 7; ++bit)
    if (mask & (1u << bit))
      putD(d, bit * 1.5);
  d.insert(d.end(), text.begin(), text.end());
  put16(d, blockLengthWord);
  // An attribute linkage of 8 bytes: header, id, four data bytes.
  for (OdUInt8 b : {0x03, 0x10, 0xD4, 0x80, 1, 2, 3, 4})
    d.push_back(b);
  put16(d, 0x7777);
  d.insert(d.end(), tail.begin(), tail.end());
  return d;
}
} // namespace

TEST_F(DgInfoLinkage, TextItemsReadTheirGuardedFieldsAndCarryTheRest)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> fresh = OdDgDimensionTextItemLinkageImpl::createObject();
  EXPECT_EQ(fresh->getItemMask(), 0x3FFu);
  EXPECT_EQ(fresh->getValue5(), 1.0);
  Bytes out;
  fresh->getData(out);
  // Head, word, mask, length word 0, value 1, two doubles, four doubles,
  // block length, the default attribute block, trailing word.
  EXPECT_EQ(out.size(), 4u + 8 + 2 + 4 + 16 + 32 + 2 + 16 + 2);
  // The default block as the attribute record writes itself: its header
  // (eight words, id 0x80D4), both flag words clear, zero padding.
  const std::size_t blockAt = out.size() - 2 - 16;
  EXPECT_EQ(out[blockAt - 2] | out[blockAt - 1] << 8, 16);
  const Bytes block(out.begin() + static_cast<std::ptrdiff_t>(blockAt), out.end() - 2);
  EXPECT_EQ(block, (Bytes{0x07, 0x10, 0xD4, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  const Bytes sixBytes = {'a', 'b', 'c', 'd', 'e', 'f'};
  struct Case
  {
    const char* label;
    Bytes data;
    OdInt32 value1;
    double value5;
    const char* text;
    OdUInt8 code;
  } cases[] = {
    {"all fields", textItem(0xFF, 0x0031, sixBytes, 8, {0, 0, 9}), 42, 7.5, "abcdef", 1},
    {"no value 1", textItem(0xFD, 0x0031, sixBytes, 8, {}), -1, 7.5, "abcdef", 1},
    {"no value 5", textItem(0xDF, 0x0031, sixBytes, 8, {}), 42, 0.0, "abcdef", 1},
    {"wrong block length word", textItem(0xFF, 0x0031, sixBytes, 999, {}), 42, 7.5, "abcdef", 1},
    {"marked text", textItem(0xFF, 7 << 3, {0xFF, 0xFE, 0x01, 0x00, 'x', 'y', 'z'}, 8, {}), 42, 7.5, "xyz", 0},
    {"16-bit text", textItem(0xFF, 6 << 3, {0xFF, 0xFD, 'q', 0, 'r', 0}, 8, {}), 42, 7.5, "qr", 0},
    // As every stored DGN text: zero codes of 16-bit text are skipped, and
    // only FF FD and FF FE announce it (other bytes are 8-bit text).
    {"16-bit text with a zero code", textItem(0xFF, 8 << 3, {0xFF, 0xFE, 'A', 0, 0, 0, 'B', 0}, 8, {}), 42, 7.5,
     "AB", 0},
    {"FF FC is 8-bit text", textItem(0xFF, 4 << 3, {0xFF, 0xFC, 'A', 'B'}, 8, {}), 42, 7.5,
     "\xC3\xBF\xC3\xBC" "AB", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    const Bytes raw = linkage(0x56DE, c.data);
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l =
        OdDgDimensionTextItemLinkageImpl::cast(odDgCreateLinkage(raw.data(), raw.size()).get());
    ASSERT_FALSE(l.isNull());
    EXPECT_EQ(l->getItemWord(), 0xABCDu);
    EXPECT_EQ(l->getValue1(), c.value1);
    EXPECT_EQ(l->getValue5(), c.value5);
    EXPECT_EQ(l->getItemMask() & 0xFEu, 0xFEu);
    EXPECT_EQ(l->getText(), OdString(c.text));
    EXPECT_EQ(l->getTextCode(), c.code);
    EXPECT_EQ(l->getTextAttributes(), (Bytes{0x03, 0x10, 0xD4, 0x80, 1, 2, 3, 4}));
    EXPECT_EQ(l->getTrailingWord(), 0x7777);
    EXPECT_EQ(l->toRawData(), raw);
    // Its own form reads back to the same values (the text rewritten in
    // the marked form).
    l->setText(l->getText() + OdString(L"!"));
    const Bytes whole = odDgLinkageStoredForm(*l);
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> back =
        OdDgDimensionTextItemLinkageImpl::cast(odDgCreateLinkage(whole.data(), whole.size()).get());
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->getText(), OdString(c.text) + OdString(L"!"));
    EXPECT_EQ(back->getValue1(), c.value1);
    // The trailing bytes come back, with at most the zero fill that
    // aligns the grown linkage.
    const Bytes& before = l->getTrailingBytes();
    const Bytes& after = back->getTrailingBytes();
    ASSERT_GE(after.size(), before.size());
    EXPECT_LT(after.size() - before.size(), 8u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_TRUE(std::all_of(after.begin() + static_cast<std::ptrdiff_t>(before.size()), after.end(),
                            [](OdUInt8 b) { return b == 0; }));
    // Written again unchanged, it stays as long.
    EXPECT_EQ(odDgLinkageStoredForm(*back).size(), whole.size());
  }

  // An attribute block whose own size runs past the data: the generic
  // class keeps the bytes.
  Bytes bad = textItem(0x01, 0, {}, 8, {});
  bad[bad.size() - 10] = 0x40; // the block's header says 130 bytes
  const Bytes raw = linkage(0x56DE, bad);
  OdDgAttributeLinkagePtr g = odDgCreateLinkage(raw.data(), raw.size());
  EXPECT_TRUE(OdDgDimensionTextItemLinkageImpl::cast(g.get()).isNull());
  EXPECT_EQ(g->toRawData(), raw);
}

TEST_F(DgInfoLinkage, TextItemBlockFieldsCarryTheFlagsTheyImply)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = OdDgDimensionTextItemLinkageImpl::createObject();
  // Selector 2 marks field 2 alone, and field 21 with it.
  l->setValue33AndSelector(2.5, 2);
  double v = 0;
  int selector = -1;
  l->getValue33AndSelector(v, selector);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(selector, 2);
  EXPECT_EQ(l->getBlockField(2), 1u);
  EXPECT_EQ(l->getBlockField(1), 0u);
  EXPECT_EQ(l->getBlockField(25), 0u);
  EXPECT_EQ(l->getBlockField(21), 1u);

  // Clearing a flag bit leaves field 21 alone; setting one sets it.
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> fresh = OdDgDimensionTextItemLinkageImpl::createObject();
  fresh->setBlockFlagA5(false);
  EXPECT_EQ(fresh->getBlockField(21), 0u);
  // No alternate font clears field 11 and its bit, and sets no other.
  fresh->setBlockField(39, 0);
  EXPECT_EQ(fresh->getBlockField(11), 0u);
  EXPECT_FALSE(fresh->getBlockFlagA(1));
  EXPECT_EQ(fresh->getBlockField(21), 0u);
  fresh->setBlockFlagB3(true);
  EXPECT_TRUE(fresh->getBlockFlagB(3));
  EXPECT_EQ(fresh->getBlockField(21), 1u);

  struct Case
  {
    const char* label;
    std::function<void(OdDgDimensionTextItemLinkageImpl&)> set;
    int field;           // a field the setter also sets to 1 (0: none)
    int flagA;           // a bit of flag word A it sets (-1: none)
  } cases[] = {
      {"field 3", [](OdDgDimensionTextItemLinkageImpl& x) { x.setBlockField(3, 1); }, 0, 13},
      {"code page", [](OdDgDimensionTextItemLinkageImpl& x) { x.setBlockField(38, 1252); }, 10, -1},
      {"double 35", [](OdDgDimensionTextItemLinkageImpl& x) { x.setBlockDouble(35, 2.0); }, 3, 7},
      {"double 46", [](OdDgDimensionTextItemLinkageImpl& x) { x.setBlockDouble(46, 0.5); }, 17, 14},
      {"alternate font", [](OdDgDimensionTextItemLinkageImpl& x) { x.setBlockField(39, 7); }, 11, 1},
      {"line group 2", [](OdDgDimensionTextItemLinkageImpl& x) { x.setLineGroup2(1, 2, 3); }, 19, 27},
      {"line group 1", [](OdDgDimensionTextItemLinkageImpl& x) { x.setLineGroup1(1, 2, 3, 4, 0.5, 0.25); }, 12, 22},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.label);
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> x = OdDgDimensionTextItemLinkageImpl::createObject();
    c.set(*x);
    if (c.field)
      EXPECT_EQ(x->getBlockField(c.field), 1u);
    if (c.flagA >= 0)
      EXPECT_TRUE(x->getBlockFlagA(c.flagA));
  }

  // Fields of the other kind, out of range or set only by a group.
  EXPECT_THROW(l->getBlockField(33), OdError);
  EXPECT_THROW(l->getBlockDouble(3), OdError);
  EXPECT_THROW(l->getBlockField(59), OdError);
  EXPECT_THROW(l->setBlockField(41, 1), OdError);
  // Field 57 reads 0 while field 24 is clear.
  EXPECT_EQ(l->getBlockField(57), 0u);
  l->setBlockField(57, 9);
  EXPECT_EQ(l->getBlockField(24), 1u);
  EXPECT_EQ(l->getBlockField(57), 9u);
}

TEST_F(DgInfoLinkage, TextItemEditedBlockIsWrittenAndCopiedThroughItsFields)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> l = OdDgDimensionTextItemLinkageImpl::createObject();
  l->setText(OdString(L"12.50"));
  l->setTextCode(3);
  l->setBlockField(38, 1252);
  // Field 34 reaches the block only with its presence field 4.
  l->setBlockField(4, 1);
  l->setBlockDouble(34, 0.75);
  const Bytes whole = odDgLinkageStoredForm(*l);
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> back =
      OdDgDimensionTextItemLinkageImpl::cast(odDgCreateLinkage(whole.data(), whole.size()).get());
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->getBlockField(38), 1252u);
  EXPECT_EQ(back->getBlockField(10), 1u);
  EXPECT_EQ(back->getBlockDouble(34), 0.75);
  EXPECT_EQ(back->getText(), OdString(L"12.50"));
  // Written again unedited, it is the same bytes.
  EXPECT_EQ(odDgLinkageStoredForm(*back), whole);

  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> copy = OdDgDimensionTextItemLinkageImpl::createObject();
  copy->setTextCode(5);
  copy->copyFrom(back.get());
  EXPECT_EQ(copy->getTextCode(), 5);
  EXPECT_EQ(copy->getBlockField(38), 1252u);
  EXPECT_EQ(copy->getText(), OdString(L"12.50"));
  EXPECT_EQ(copy->getTextAttributes(), back->getTextAttributes());

  // A block that runs past the bytes given is refused and nothing changes.
  const Bytes attributes = back->getTextAttributes();
  EXPECT_EQ(copy->readTextAttributes(attributes.data(), attributes.size() - 1), eEndOfFile);
  EXPECT_EQ(copy->getBlockField(38), 1252u);
}

TEST_F(DgInfoLinkage, EachValueHasItsOwnPresenceAccessors)
{
  using L = OdDgDimensionInfoLinkageImpl;
  const struct
  {
    int bit;
    bool (L::*has)() const;
    void (L::*set)(bool);
  } rows[] = {{0, &L::hasValue0, &L::setHasValue0},    {1, &L::hasValue1, &L::setHasValue1},
              {2, &L::hasValue2, &L::setHasValue2},    {3, &L::hasValue3, &L::setHasValue3},
              {4, &L::hasValue4, &L::setHasValue4},    {5, &L::hasValue5, &L::setHasValue5},
              {6, &L::hasValue6, &L::setHasValue6},    {7, &L::hasValue7, &L::setHasValue7},
              {8, &L::hasValue8, &L::setHasValue8},    {9, &L::hasValue9, &L::setHasValue9},
              {10, &L::hasValue10, &L::setHasValue10}, {11, &L::hasValue11, &L::setHasValue11},
              {12, &L::hasValue12, &L::setHasValue12}, {13, &L::hasValue13, &L::setHasValue13},
              {14, &L::hasValue14, &L::setHasValue14}, {15, &L::hasValue15, &L::setHasValue15},
              {16, &L::hasValue16, &L::setHasValue16}, {18, &L::hasValue18, &L::setHasValue18},
              {19, &L::hasValue19, &L::setHasValue19}};
  for (const auto& r : rows)
  {
    SCOPED_TRACE(r.bit);
    OdSmartPtr<L> l = fresh();
    EXPECT_FALSE(((*l).*(r.has))());
    ((*l).*(r.set))(true);
    EXPECT_TRUE(((*l).*(r.has))());
    EXPECT_EQ(l->getPresenceFlags(), 1u << r.bit);
    ((*l).*(r.set))(false);
    EXPECT_FALSE(((*l).*(r.has))());
    EXPECT_EQ(l->getPresenceFlags(), 0u);
  }
  // The smart pointer form of copyFrom copies as the plain one does.
  OdSmartPtr<L> from = fresh();
  from->setValue13(2.5);
  OdSmartPtr<L> to = fresh();
  to->copyFrom(from);
  EXPECT_TRUE(to->hasValue13());
  EXPECT_EQ(to->getValue13(), 2.5);
}

// Data that cannot be allocated give eOutOfMemory, and the array handed in
// and the linkage stay as they were.
TEST_F(DgInfoLinkage, DataWithoutMemoryForThemAreOutOfMemory)
{
  OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = OdDgDimensionTextItemLinkageImpl::createObject();
  item->setTrailingBytes(Bytes(200000, 0x5A));
  Bytes whole;
  item->getData(whole);
  ASSERT_GT(whole.size(), 200000u);

  Bytes out = {1, 2, 3};
  OdResult status = eOk;
  testalloc::refuseFrom = 100000;
  try
  {
    item->getData(out);
  }
  catch (const OdError& e)
  {
    status = e.code();
  }
  catch (const std::bad_alloc&)
  {
    status = eInvalidInput;
  }
  testalloc::refuseFrom = 0;
  EXPECT_EQ(status, eOutOfMemory);
  EXPECT_EQ(out, (Bytes{1, 2, 3}));
  Bytes again;
  item->getData(again);
  EXPECT_EQ(again, whole);
}
