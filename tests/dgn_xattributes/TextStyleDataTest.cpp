// The text style data X-attribute: its presence mask, value encodings and
// the justification and script rules, by hand-made values.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "../dgn_testkit/DgnV8TestFiles.h"
#include "../dgn_testkit/LinkageBytes.h"
#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "registry/DgExtensionRegistries.h"
#include "extensions/DgXAttributeCreation.h"
#include "database/DgHostAppServices.h"
#include "module/DgModule.h"
#include "extensions/DgXAttributesTextStyle.h"
#include "geometry/DgLinearElements.h"
#include "text/DgTextTableClasses.h"

namespace
{
typedef std::vector<OdUInt8> Bytes;
typedef OdDgTextStyleDataXAttribute T;

class DgTextStyleData : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

// The values come from the bytes alone, since the object is new. What a read does to values
// already held is tested further down with setData on an object in use.
OdSmartPtr<T> readBack(const Bytes& data)
{
  OdDgXAttributePtr x = odDgCreateXAttribute(T::kHandlerId, 1, data.data(), data.size());
  OdSmartPtr<T> t = T::cast(x.get());
  EXPECT_FALSE(t.isNull());
  return t;
}
} // namespace

TEST_F(DgTextStyleData, StoredFormsHoldOnlyThePresentValues)
{
  OdSmartPtr<T> t = T::createObject();
  // With no value present the form is just the four bytes of the style id, without a mask.
  EXPECT_EQ(t->getData(), Bytes({0, 0, 0, 0}));
  EXPECT_EQ(readBack(t->getData())->getFontNumber(), 0u);

  t->setFontNumber(7);
  // The full form: style id, presence mask, a reserved word, then the values whose mask bits are
  // set. Bit 0 is the font number, so the 7 follows at byte 12.
  EXPECT_EQ(t->getData(), Bytes({0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}));

  OdSmartPtr<T> j = T::createObject();
  j->setJustification(10);
  // Code 10 is a margin form, and setting it turns the margin flag on. The flag itself is not
  // stored: read back, the code is 10 but the flag is off.
  EXPECT_TRUE(j->getMarginJustification());
  EXPECT_EQ(j->getData(), Bytes({0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0}));
  OdSmartPtr<T> jb = readBack(j->getData());
  EXPECT_EQ(jb->getJustification(), 10);
  EXPECT_FALSE(jb->getMarginJustification());

  OdSmartPtr<T> w = T::createObject();
  // A width this close to zero counts as absent and sets no mask bit, while a negative width such
  // as -0.5 is a value like any other.
  w->setWidth(1e-11);
  EXPECT_EQ(w->getData().size(), 4u);
  w->setWidth(-0.5);
  EXPECT_EQ(w->getData().size(), 24u);
  EXPECT_EQ(readBack(w->getData())->getWidth(), -0.5);

  // Bits 7 and 8 of flag word B are never written.
  OdSmartPtr<T> b = T::createObject();
  b->setFlagB7(true);
  b->setFlagB8(true);
  EXPECT_EQ(b->getData().size(), 4u);
  // Comes back as 1, which is what the low two bits of 5 hold. It also makes flag word B present,
  // so that bit 7 is shown to be left out of a word that is written.
  b->setLineSpacingType(5);
  OdSmartPtr<T> bb = readBack(b->getData());
  EXPECT_EQ(bb->getLineSpacingType(), 1);
  EXPECT_FALSE(bb->getFlagB7());
}

TEST_F(DgTextStyleData, EveryValueTravelsAndTheLongestFormIs168Bytes)
{
  // Neighbouring fields of the same type get different values, so that two of them swapped in the
  // record would be noticed.
  OdSmartPtr<T> t = T::createObject();
  t->setTextStyleId(3);
  t->setFontNumber(1);
  t->setBigFontNumber(2);
  t->setValue9(9);
  t->setWidth(1.5);
  t->setHeight(2.5);
  t->setSlant(0.25);
  t->setLineSpacing(3);
  t->setCharacterSpacing(4);
  t->setUnderlineOffset(5);
  t->setOverlineOffset(6);
  t->setValue10(OdGeVector2d(1, -1));
  t->setValue11(-1);
  t->setJustification(13);
  t->setValue13(0xBEEF);
  t->setIsVertical(true);
  t->setIsBackwards(true);
  t->setBackgroundBorderLineStyle(11);
  t->setBackgroundBorderWeight(12);
  t->setBackgroundBorderColor(13);
  t->setBackgroundFillColor(14);
  t->setBackgroundBorderPadding(OdGeVector2d(0.5, 0));
  t->setUnderlineLineStyle(15);
  t->setUnderlineWeight(16);
  t->setUnderlineColor(17);
  t->setOverlineLineStyle(18);
  t->setOverlineWeight(19);
  t->setOverlineColor(20);
  t->setColor(21);
  t->setIsBold(true);
  t->setHasColor(true);
  t->setIsFullJustification(true);
  t->setLineSpacingType(3);
  EXPECT_EQ(t->getData().size(), 168u);

  OdSmartPtr<T> b = readBack(t->getData());
  EXPECT_EQ(b->getTextStyleId(), 3u);
  EXPECT_EQ(b->getBigFontNumber(), 2u);
  EXPECT_EQ(b->getValue9(), 9u);
  EXPECT_EQ(b->getSlant(), 0.25);
  EXPECT_EQ(b->getOverlineOffset(), 6.0);
  EXPECT_EQ(b->getValue10().y, -1.0);
  EXPECT_EQ(b->getValue11(), -1);
  EXPECT_EQ(b->getJustification(), 13);
  EXPECT_EQ(b->getValue13(), 0xBEEF);
  EXPECT_TRUE(b->getIsVertical());
  EXPECT_TRUE(b->getIsBackwards());
  EXPECT_FALSE(b->getIsUpsideDown());
  EXPECT_EQ(b->getBackgroundFillColor(), 14u);
  EXPECT_EQ(b->getBackgroundBorderPadding().x, 0.5);
  EXPECT_EQ(b->getUnderlineColor(), 17u);
  EXPECT_EQ(b->getOverlineLineStyle(), 18u);
  EXPECT_EQ(b->getColor(), 21u);
  EXPECT_TRUE(b->getIsBold());
  EXPECT_TRUE(b->getHasColor());
  EXPECT_TRUE(b->getIsFullJustification());
  EXPECT_EQ(b->getLineSpacingType(), 3);
  // Setting the id to the value it has changes nothing but makes the object build its bytes again,
  // so the comparison covers writing from the values read and not just the stored copy.
  b->setTextStyleId(3);
  EXPECT_EQ(b->getData(), t->getData());

  // Cut inside the values: what came before stays read.
  Bytes cut(t->getData().begin(), t->getData().begin() + 30);
  OdSmartPtr<T> c = readBack(cut);
  EXPECT_EQ(c->getFontNumber(), 1u);
  EXPECT_EQ(c->getBigFontNumber(), 2u);
  EXPECT_EQ(c->getHeight(), 0.0);
  EXPECT_EQ(c->getData(), cut);

  // Stored non-numbers read as 0.
  Bytes nan = {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  const double q = std::numeric_limits<double>::quiet_NaN();
  nan.resize(20);
  std::memcpy(&nan[12], &q, 8);
  EXPECT_EQ(readBack(nan)->getWidth(), 0.0);
}

TEST_F(DgTextStyleData, JustificationAndScriptFlagsFollowTheirRules)
{
  OdSmartPtr<T> t = T::createObject();
  t->setJustification(13);
  t->setMarginJustification(true);
  // The margin flag changes the code that is reported: 13 becomes 10 while the flag is on and 13
  // again once it is off.
  EXPECT_EQ(t->getJustification(), 10);
  t->setMarginJustification(false);
  EXPECT_EQ(t->getJustification(), 13);
  // These codes have no margin counterpart and stay the same with the flag on.
  for (OdInt32 code : {6, 7, 8})
  {
    t->setJustification(code);
    t->setMarginJustification(true);
    EXPECT_EQ(t->getJustification(), code);
  }
  t->setIsSuperScript(true);
  // The two scripts exclude each other, and the one set last wins. Clearing superscript afterwards
  // does not touch subscript.
  t->setIsSubScript(true);
  EXPECT_FALSE(t->getIsSuperScript());
  EXPECT_TRUE(t->getIsSubScript());
  t->setIsSuperScript(false);
  EXPECT_TRUE(t->getIsSubScript());
}

TEST_F(DgTextStyleData, DefaultTextStylesAndTextFieldsOfTheDrawingsKeepTheirBytes)
{
  if (dgntest::v8TestFiles().empty())
    GTEST_SKIP() << "no DGN V8 test data below " << VT_TESTDATA;
  OdDgHostAppServicesPtr services = odDgCreateHostAppServices();
  int styles = 0, fields = 0;
  for (const std::string& path : dgntest::v8TestFiles())
  {
    SCOPED_TRACE(path);
    OdDgDatabasePtr db = services->createDatabase();
    db->readFile(OdString(path));
    db->forEachStub([&](OdDgElementStub& stub) {
      OdDgElementPtr e = OdDgElementId(&stub).openObject();
      // Leaves the lambda for this stub and goes on with the next. The same holds for the ASSERT
      // below, which ends the work on one element but not the test.
      if (e.isNull())
        return;
      for (const OdDgXAttributeEntry& x : e->getAllXAttributes())
      {
        OdDgXAttributePtr made = odDgCreateXAttribute(x.handlerId, x.xAttributeId, x.data.data(), x.data.size());
        if (OdDgDefaultTextStyleXAttributePtr d = OdDgDefaultTextStyleXAttribute::cast(made.get()))
        {
          ASSERT_FALSE(d->getDefaultTextStyle().isNull());
          EXPECT_TRUE(d->getDefaultTextStyle()->isKindOf(OdDgTextStyleTableRecord::desc()));
          // Set again from its own record: the same stored bytes.
          d->setDefaultTextStyle(d->getDefaultTextStyle());
          // Setting the style wrote its record anew, so equal bytes show that reading and writing
          // the text style lost nothing.
          EXPECT_EQ(d->getData(), x.data);
          ++styles;
        }
        if (OdDgTextFieldXAttributePtr f = OdDgTextFieldXAttribute::cast(made.get()))
        {
          EXPECT_EQ(f->getTextFieldData(), x.data);
          ++fields;
        }
      }
    });
  }
  // The loops would also pass if no drawing held such attributes. These lower bounds depend on the
  // test drawings and make sure that enough were compared.
  EXPECT_GT(styles, 20);
  EXPECT_GT(fields, 2);

  // Bytes that make no text style keep the style there was; none writes
  // nothing.
  OdDgDefaultTextStyleXAttributePtr none = OdDgDefaultTextStyleXAttribute::createObject();
  EXPECT_TRUE(none->getData().empty());
  none->setData(Bytes(10, 0xFF));
  EXPECT_TRUE(none->getDefaultTextStyle().isNull());
  // A null element and one of another class, such as a line, are both refused with an OdError, and
  // the attribute still holds no style afterwards.
  EXPECT_THROW(none->setDefaultTextStyle(OdDgElementPtr()), OdError);
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  EXPECT_THROW(none->setDefaultTextStyle(line), OdError);
  EXPECT_TRUE(none->getDefaultTextStyle().isNull());
}

TEST_F(DgTextStyleData, DefaultTextStyleWithoutAStyleLeavesTheOutputAsItWas)
{
  const Bytes before(3, 0x5A);
  // Each write starts from the same three marker bytes, so output that was left alone can be told
  // from output that was cleared or replaced.
  auto fresh = [&] {
    OdBinaryData out;
    out.resize(3);
    std::memcpy(out.asArrayPtr(), before.data(), before.size());
    return out;
  };
  auto bytesOf = [](const OdBinaryData& d) { return Bytes(d.begin(), d.end()); };

  OdDgDefaultTextStyleXAttributePtr x = OdDgDefaultTextStyleXAttribute::createObject();
  OdBinaryData out = fresh();
  x->writeRawData(out);
  EXPECT_EQ(bytesOf(out), before);

  // A style is written as its record; a set that then fails drops the old
  // style and its bytes alike.
  OdDgElementPtr style = OdDgElement::cast(OdDgTextStyleTableRecord::desc()->create().get());
  ASSERT_FALSE(style.isNull());
  x->setDefaultTextStyle(style);
  ASSERT_FALSE(x->getData().empty());
  out = fresh();
  x->writeRawData(out);
  // The record replaces what the output held: none of the three marker bytes stays in front of it.
  EXPECT_EQ(bytesOf(out), x->getData());
  OdDgElementPtr line = OdDgElement::cast(OdDgLine2d::desc()->create().get());
  // Unlike a refused set on an empty attribute, this one has something to lose: the style set
  // above is gone afterwards, and writing leaves the output alone again.
  EXPECT_THROW(x->setDefaultTextStyle(line), OdError);
  EXPECT_TRUE(x->getDefaultTextStyle().isNull());
  EXPECT_TRUE(x->getData().empty());
  out = fresh();
  x->writeRawData(out);
  EXPECT_EQ(bytesOf(out), before);

  // Stored bytes that make no style are not lost: they are written back.
  x->setData(Bytes(10, 0xFF));
  out = fresh();
  x->writeRawData(out);
  // There is still no style to write from here, yet the output is replaced, because the attribute
  // holds stored bytes. An attribute with neither leaves the output as it was.
  EXPECT_EQ(bytesOf(out), Bytes(10, 0xFF));
}

using lk::put16;
using lk::put32;
using lk::putD;

TEST_F(DgTextStyleData, ReadingTakesTheBitsItKnowsAndLeavesTheRestAsItWas)
{
  // Flag word A with all sixteen bits, the four mask bits that carry no
  // bytes, a reserved word that is not 0, then the colour.
  Bytes data;
  put32(data, 5);
  // 0x4000 announces flag word A and 0x20000000 the colour. The other four bits bring no bytes, so
  // a reader that expected some for them would miss the colour.
  put32(data, 0x4000u | 0x04000000u | 0x10000000u | 0x20000000u | 0x40000000u | 0x80000000u);
  put32(data, 0xFFFFFFFFu);
  put16(data, 0xFFFF);
  // Follows the two bytes of the flag word directly, at byte 14, with no padding between the
  // values.
  put32(data, 0x00ABCDEF);

  OdSmartPtr<T> t = T::createObject();
  // Set before the read, and their mask bits are clear in the data, so they show whether a read
  // resets values it does not find.
  t->setFontNumber(9);
  t->setWidth(2.0);
  t->setIsBold(true);
  t->setData(data);
  EXPECT_EQ(t->getTextStyleId(), 5u);
  EXPECT_TRUE(t->getFlagA1());
  EXPECT_TRUE(t->getIsVertical());
  EXPECT_TRUE(t->getFlagA3());
  EXPECT_TRUE(t->getIsUpsideDown());
  EXPECT_TRUE(t->getIsBackwards());
  EXPECT_EQ(t->getColor(), 0x00ABCDEFu);
  // Values whose bits are clear keep what they held; the bytes stay as read.
  EXPECT_EQ(t->getFontNumber(), 9u);
  EXPECT_EQ(t->getWidth(), 2.0);
  EXPECT_TRUE(t->getIsBold());
  EXPECT_EQ(t->getData(), data);

  // Written again: only the five flags of word A, no bytes for the unknown
  // mask bits, a reserved word of 0.
  t->setColor(t->getColor());
  const Bytes& w = t->getData();
  ASSERT_GE(w.size(), 12u);
  const OdUInt32 mask = OdUInt32(w[4]) | OdUInt32(w[5]) << 8 | OdUInt32(w[6]) << 16 | OdUInt32(w[7]) << 24;
  // The font number, the width and flag word B for the bold flag join the two values that were
  // read: 0x1, 0x4 and 0x08000000 beside 0x4000 and 0x20000000. The four bits without bytes are
  // gone.
  EXPECT_EQ(mask, 0x1u | 0x4u | 0x4000u | 0x08000000u | 0x20000000u);
  EXPECT_EQ(Bytes(w.begin() + 8, w.begin() + 12), Bytes(4, 0));
  OdSmartPtr<T> back = readBack(w);
  EXPECT_EQ(back->getFontNumber(), 9u);
  EXPECT_EQ(back->getColor(), 0x00ABCDEFu);
  EXPECT_TRUE(back->getIsUpsideDown());
  EXPECT_TRUE(back->getIsBold());

  // Only the style id: nothing else is touched.
  t->setData(Bytes{7, 0, 0, 0});
  EXPECT_EQ(t->getTextStyleId(), 7u);
  EXPECT_EQ(t->getFontNumber(), 9u);
}

TEST_F(DgTextStyleData, StoredDoublesThatAreNoOrdinaryNumbersReadAsZero)
{
  // The checks compare with ==, for which -0.0 equals 0.0, so the last case holds whichever sign
  // the reader keeps.
  const double cases[] = {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), -0.0};
  for (double d : cases)
  {
    SCOPED_TRACE(d);
    // The height and both coordinates of the border padding.
    Bytes data;
    put32(data, 1);
    // 0x8 announces the height, one double, and 0x80000 the border padding, two doubles, in this
    // order after the reserved word.
    put32(data, 0x8u | 0x80000u);
    put32(data, 0);
    putD(data, d);
    putD(data, d);
    putD(data, 3.0);
    OdSmartPtr<T> t = T::createObject();
    // Starting from 9 shows that a bad double is read as 0; had it been skipped, the old value
    // would still be there.
    t->setHeight(9.0);
    t->setBackgroundBorderPadding(OdGeVector2d(9.0, 9.0));
    t->setData(data);
    EXPECT_EQ(t->getHeight(), 0.0);
    EXPECT_EQ(t->getBackgroundBorderPadding().x, 0.0);
    // The ordinary 3.0 next to the bad x is read unchanged: each coordinate is judged for itself.
    EXPECT_EQ(t->getBackgroundBorderPadding().y, 3.0);
  }
}
