// The text style data X-attribute filled from a text style: resolved
// values, flags through their setters, and the cases that change nothing.
#include <gtest/gtest.h>

#include <map>

#include "elements/DgElement.h"
#include "module/DgModule.h"
#include "text/DgTextStyle.h"
#include "extensions/DgXAttributesTextStyle.h"
#include "OdRxObjectImpl.h"

namespace
{
class TextStyleFill : public ::testing::Test
{
protected:
  OdDgModuleScope module;
  OdSmartPtr<OdDgTextStyleDataXAttribute> x = OdRxObjectImpl<OdDgTextStyleDataXAttribute>::createObject();
  std::map<OdUInt32, CDGTextStyle> styles;
  std::function<const CDGTextStyle*(OdUInt32)> lookup = [this](OdUInt32 id) -> const CDGTextStyle* {
    auto it = styles.find(id);
    return it == styles.end() ? nullptr : &it->second;
  };

  void SetUp() override
  {
    OdDgTextStyleData p;
    p.fontEntryId = 5;
    p.height = 2.5;
    p.width = 1.5;
    p.justification = 13;
    p.textDirection = 0x4 | 0x10 | 0x2;
    p.textColor = 9;
    p.underlineColor = 4;
    p.overlineWeight = 3;
    p.textOffsetX = 0.25;
    p.textOffsetY = -0.5;
    p.backgroundBorderX = 1;
    p.backgroundBorderY = 2;
    p.flags = OdDgTextStyleData::kSuperscript | OdDgTextStyleData::kSubscript | OdDgTextStyleData::kBold |
              OdDgTextStyleData::kColor | (3u << 14);
    CDGTextStyle parent;
    parent.setEntryId(1);
    parent.setData(p);
    styles[1] = parent;

    // The child overrides its height only; its own font is not its own.
    OdDgTextStyleData c;
    c.fontEntryId = 99;
    c.height = 7.0;
    c.parentEntryId = 1;
    c.overrideFlags = 1u << 3;
    CDGTextStyle child;
    child.setEntryId(2);
    child.setData(c);
    styles[2] = child;
  }
};
} // namespace

TEST_F(TextStyleFill, ResolvedValuesReachTheFields)
{
  x->setValue9(77);
  x->setIsFullJustification(true);
  x->setFromTextStyle(styles[2], lookup);
  EXPECT_EQ(x->getTextStyleId(), 2u);
  EXPECT_EQ(x->getFontNumber(), 5u);  // the parent's
  EXPECT_EQ(x->getHeight(), 7.0);     // the child's own
  EXPECT_EQ(x->getWidth(), 1.5);
  EXPECT_EQ(x->getJustification(), 13);
  EXPECT_FALSE(x->getMarginJustification());
  EXPECT_TRUE(x->getIsVertical());
  EXPECT_TRUE(x->getIsUpsideDown());
  EXPECT_TRUE(x->getFlagA1());
  EXPECT_FALSE(x->getIsBackwards());
  EXPECT_EQ(x->getColor(), 9u);
  EXPECT_TRUE(x->getHasColor());
  EXPECT_TRUE(x->getIsBold());
  // Both scripts set in the style: subscript wins.
  EXPECT_TRUE(x->getIsSubScript());
  EXPECT_FALSE(x->getIsSuperScript());
  EXPECT_EQ(x->getLineSpacingType(), 3);
  EXPECT_EQ(x->getUnderlineColor(), 4u);
  EXPECT_EQ(x->getOverlineWeight(), 3u);
  EXPECT_EQ(x->getValue10().x, 0.25);
  EXPECT_EQ(x->getValue10().y, -0.5);
  EXPECT_EQ(x->getBackgroundBorderPadding().y, 2.0);
  // Not filled from a style.
  EXPECT_EQ(x->getValue9(), 77u);
  EXPECT_TRUE(x->getIsFullJustification());

  // What was filled survives the stored form.
  OdSmartPtr<OdDgTextStyleDataXAttribute> back = OdRxObjectImpl<OdDgTextStyleDataXAttribute>::createObject();
  back->setData(x->getData());
  EXPECT_EQ(back->getFontNumber(), 5u);
  EXPECT_EQ(back->getHeight(), 7.0);
  EXPECT_TRUE(back->getIsSubScript());
  EXPECT_EQ(back->getLineSpacingType(), 3);
}

TEST_F(TextStyleFill, OwnValuesWithoutLookupAndNothingForBadInput)
{
  x->setFromTextStyle(styles[2], nullptr);
  EXPECT_EQ(x->getFontNumber(), 99u);
  EXPECT_EQ(x->getHeight(), 7.0);

  // A chain of parents that loops ends at the style met a second time:
  // the parent, overriding nothing, takes the child's own values and hands
  // them back, so the parent's font and direction never come through.
  OdSmartPtr<OdDgTextStyleDataXAttribute> y = OdRxObjectImpl<OdDgTextStyleDataXAttribute>::createObject();
  OdDgTextStyleData loop = styles[1].data();
  loop.parentEntryId = 2;
  styles[1].setData(loop);
  y->setFromTextStyle(styles[2], lookup);
  EXPECT_EQ(y->getTextStyleId(), 2u);
  EXPECT_EQ(y->getFontNumber(), 99u);
  EXPECT_EQ(y->getHeight(), 7.0);
  EXPECT_EQ(y->getJustification(), 0);

  // No element, or one that is no text style record.
  const std::vector<OdUInt8> before = y->getData();
  y->setFromTextStyle(OdSmartPtr<OdDgElement>());
  y->setFromTextStyle(OdDgElementPtr(OdDgApplicationData::desc()->create().get()));
  EXPECT_EQ(y->getData(), before);
}
