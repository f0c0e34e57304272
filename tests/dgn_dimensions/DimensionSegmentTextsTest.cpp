// A segment's own texts from a text node: one text item per text of the
// node, their text codes around the measured value's '*', their values
// and places, and which segment a number fills.
#include <gtest/gtest.h>

#include <vector>

#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionFamily.h"
#include "module/DgModule.h"
#include "text/DgTextElements.h"

namespace
{
// Hands text nodes to setSegmentText on a size-arrow dimension and reads the resulting items back
// through kindRecord. The two sides count differently: the setter's number 2 is the record's
// segment index 1, and both 0 and 1 mean index 0. The node helper gives each text its own place,
// size and font, so an item that took its values from the wrong text would show up. The fixture
// holds a module scope while each test runs.
class DimensionSegmentTexts : public ::testing::Test
{
protected:
  OdDgModuleScope module;
};

OdSmartPtr<OdDgDimension> sizeArrow()
{
  OdSmartPtr<OdDgDimension> d = OdDgDimension::cast(OdDgDimSizeArrow::desc()->create().get());
  d->set3dFlag(false);
  d->setScaleFactor(1.0);
  // Points at (0, 0) and (10, 0) span a single segment, yet the tests also fill numbers 2 and 3:
  // texts are accepted for segments beyond the points.
  for (int i = 0; i < 2; ++i)
  {
    OdDgDimPoint p;
    p.setPoint(OdGePoint3d(10.0 * i, 0, 0));
    d->appendPoint(p);
  }
  return d;
}

// A node at (5, 7) holding a text per string, the i-th at (5 + i, 7 + 2i)
// with width 0.5 + i and height 1 + i, font 3 + i.
OdSmartPtr<OdDgTextNode2d> node(const std::vector<const wchar_t*>& texts)
{
  OdSmartPtr<OdDgTextNode2d> n = OdDgTextNode2d::cast(OdDgTextNode2d::desc()->create().get());
  n->setOpenMode(kDgForWrite);
  n->setOrigin(OdGePoint3d(5, 7, 0));
  for (std::size_t i = 0; i < texts.size(); ++i)
  {
    OdSmartPtr<OdDgText2d> t = OdDgText2d::cast(OdDgText2d::desc()->create().get());
    t->setOpenMode(kDgForWrite);
    const double k = static_cast<double>(i);
    t->setText(OdString(texts[i]));
    t->setOrigin(OdGePoint3d(5 + k, 7 + 2 * k, 0));
    t->setCharacterWidth(0.5 + k);
    t->setCharacterHeight(1.0 + k);
    t->setFontEntryId(static_cast<OdUInt32>(3 + i));
    n->add(t.get());
  }
  return n;
}
} // namespace

TEST_F(DimensionSegmentTexts, EachTextGivesAnItemWithTheCodesAroundTheValue)
{
  OdSmartPtr<OdDgDimension> d = sizeArrow();
  OdSmartPtr<OdDgTextNode2d> n = node({L"A", L"*", L"B", L"C"});
  // Set beforehand so that the check below proves setSegmentText itself clears the mark.
  d->kindRecordForChange().setProxyCellValid(true);
  d->setSegmentText(2, n.get());
  const EDimension& r = d->kindRecord();
  ASSERT_EQ(r.getTextItemCount(1), 4u);
  EXPECT_FALSE(r.isProxyCellValid());
  // The call changes the caller's node: its origin moves from (5, 7) to zero.
  EXPECT_TRUE(n->getOrigin().isEqualTo(OdGePoint3d(0, 0, 0)));
  // Code 2 marks the value and 4 the first text after it; a text before the value, or a later one
  // such as C, gets 0.
  const OdUInt8 codes[] = {0, 2, 4, 0};
  const wchar_t* strings[] = {L"A", L"*", L"B", L"C"};
  for (std::size_t i = 0; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = r.getTextItem(1, i);
    ASSERT_FALSE(item.isNull());
    const double k = static_cast<double>(i);
    EXPECT_EQ(item->getTextCode(), codes[i]);
    EXPECT_TRUE(item->getText() == OdString(strings[i]));
    EXPECT_EQ(item->getItemWord(), 1u);
    EXPECT_EQ(item->getValue1(), static_cast<OdInt32>(3 + i));
    EXPECT_DOUBLE_EQ(item->getValue7(), 1.0 + k);
    EXPECT_DOUBLE_EQ(item->getValue5(), 1.0 + k);
    EXPECT_DOUBLE_EQ(item->getValue6(), 0.5 + k);
    EXPECT_DOUBLE_EQ(item->getValue4(), 0.5 + k); // one character
    double x = 0, y = 0;
    item->getValue2(x, y);
    // Places are relative to the node's old origin: the second text at (6, 9) gives (1, 2).
    EXPECT_NEAR(x, k, 1e-9);
    EXPECT_NEAR(y, 2 * k, 1e-9);
  }
}

TEST_F(DimensionSegmentTexts, NumbersZeroAndOneFillTheFirstSegmentAndNoNodeEmptiesIt)
{
  OdSmartPtr<OdDgDimension> d = sizeArrow();
  d->setSegmentText(0, node({L"x"}).get());
  EXPECT_EQ(d->kindRecord().getTextItemCount(0), 1u);
  // A second call replaces the items of the first, so x is gone and y comes first.
  d->setSegmentText(1, node({L"y", L"z"}).get());
  ASSERT_EQ(d->kindRecord().getTextItemCount(0), 2u);
  EXPECT_TRUE(d->kindRecord().getTextItem(0, 0)->getText() == OdString(L"y"));
  // A text of two value marks and an empty text.
  d->setSegmentText(3, node({L"**", L""}).get());
  ASSERT_EQ(d->kindRecord().getTextItemCount(2), 2u);
  EXPECT_EQ(d->kindRecord().getTextItem(2, 0)->getTextCode(), 2u);
  EXPECT_EQ(d->kindRecord().getTextItem(2, 1)->getTextCode(), 4u);
  EXPECT_DOUBLE_EQ(d->kindRecord().getTextItem(2, 1)->getValue4(), 0.0);
  // This width is the character count times the character width: two characters of 0.5 give 1.0,
  // and the empty text gives 0.
  EXPECT_DOUBLE_EQ(d->kindRecord().getTextItem(2, 0)->getValue4(), 2 * 0.5);
  d->setSegmentText(1, nullptr);
  EXPECT_EQ(d->kindRecord().getTextItemCount(0), 0u);
  EXPECT_EQ(d->kindRecord().getTextItemCount(2), 2u);
}
