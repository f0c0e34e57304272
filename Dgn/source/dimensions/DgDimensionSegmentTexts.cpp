// A segment's own texts taken from a text node: each text of the node
// becomes one text item of the segment, its values in storage units and
// its place relative to the node's origin.
#include "dimensions/DgDimension.h"
#include "text/DgTextElements.h"
#include "text/DgTextProperties.h"
#include "OdGeMatrix3d.h"

namespace
{
// Text codes of the items: a text holding the measured value ('*') and
// the text that follows it.
constexpr OdUInt8 kValueText = 2;
constexpr OdUInt8 kAfterValueText = 4;
} // namespace

void OdDgDimension::setSegmentText(OdUInt32 segmentNumber, OdDgTextNode2d* node)
{
  assertWriteEnabled();
  const OdUInt32 segment = segmentNumber == 0 ? 0 : segmentNumber - 1;
  EDimension& r = *m_record;
  r.removeTextItems(segment);
  if (node)
  {
    // The items keep their places relative to the node's origin.
    const OdGePoint3d origin = node->getOrigin();
    node->transformBy(OdGeMatrix3d::translation(OdGeVector3d(-origin.x, -origin.y, 0.0)));
    node->setOrigin(OdGePoint3d(0.0, 0.0, 0.0));
    bool afterValue = false;
    for (const OdDgElementPtr& child : node->getChildren())
    {
      const OdDgText2d* text = dynamic_cast<const OdDgText2d*>(child.get());
      if (!text)
        continue;
      OdSmartPtr<OdDgDimensionTextItemLinkageImpl> item = EDimension::createTextItemLinkage();
      fillTextItem(*text, *node, *item);
      item->setItemWord(segment);
      if (text->getText().find(L'*') >= 0)
      {
        item->setTextCode(kValueText);
        afterValue = true;
      }
      else if (afterValue)
      {
        item->setTextCode(kAfterValueText);
        afterValue = false;
      }
      r.addTextItem(segment, item.get());
    }
  }
  r.setProxyCellValid(false);
  setModified(true);
}

void OdDgDimension::fillTextItem(const OdDgText2d& text, const OdDgTextNode2d& node,
                                 OdDgDimensionTextItemLinkageImpl& item) const
{
  double f = 1.0;
  const OdDgElementId modelId = getRootModelId();
  if (!modelId.isNull())
  {
    const OdDgElementPtr opened = modelId.openObject();
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(opened.get()))
      f = model->convertWorkingUnitsToUORs(1.0);
  }
  item.setValue1(static_cast<OdInt32>(text.getFontEntryId()));
  item.setValue7(text.getCharacterHeight() * f);
  item.setValue6(text.getCharacterWidth() * f);
  item.setValue5(item.getValue7());
  const OdString s = text.getText();
  item.setValue4(s.isEmpty() ? 0.0 : static_cast<double>(s.getLength()) * item.getValue6());
  const OdGePoint3d at = text.getOrigin(), from = node.getOrigin();
  item.setValue2((at.x - from.x) * f, (at.y - from.y) * f);
  item.setText(s);
  // The node's justification places the whole text.
  item.setTrailingWord(node.getJustification());

  // The attributes by meaning, lengths into storage units. The setters of
  // offsets and groups switch on what they belong to; the switches and
  // flag words copied last leave each as the text has it.
  const CDGTextParams b = text.getTextProperties();
  const OdDgTextProperties::SpacingType spacing = OdDgTextProperties::getCharacterSpacingType(b);
  item.setValue33AndSelector(b.characterSpacing, spacing == OdDgTextProperties::kSpacingAbsolute     ? 1
                                        : spacing == OdDgTextProperties::kSpacingFixedWidth ? 2
                                        : spacing == OdDgTextProperties::kSpacingFactor     ? 3
                                                                                            : 0);
  item.setBlockDouble(35, b.underlineOffset * f);
  item.setBlockDouble(34, b.slantAngle);
  item.setBlockDouble(46, b.overlineOffset * f);
  item.setBlockDouble(54, b.auxiliaryLength * f);
  item.setLineGroup1(b.backgroundBorderLineStyle, b.backgroundBorderWeight, b.backgroundBorderColor,
                     b.backgroundFillColor, b.backgroundBorderPaddingX * f, b.backgroundBorderPaddingY * f);
  item.setBlockPair(b.textOffsetX * f, b.textOffsetY * f);
  item.setBlockField(38, b.codePage);
  item.setBlockField(39, b.bigFontEntryId);
  item.setLineGroup2(b.underlineColor, b.underlineLineStyle, b.underlineWeight);
  item.setBlockField(47, static_cast<OdUInt32>(b.textStyleEntryId));
  item.setBlockField(57, b.colorIndex);
  item.setLineGroup3(b.overlineColor, b.overlineLineStyle, b.overlineWeight);
  item.setBlockField(58, b.attributeExtByte7);
  const OdUInt8 switches[32] = {b.interCharSpacing,   b.fixedWidthSpacing,
                                b.underline,          b.slant,
                                b.vertical,           b.attributeFlag5,
                                b.transientFlag1,     b.transientFlag2,
                                b.textOffsetFlag,     b.codePageFlag,
                                b.bigFontFlag,        b.backgroundFlag,
                                b.subscript,          b.superscript,
                                b.transientFlag3,     b.textStyleFlag,
                                b.overline,           b.bold,
                                b.underlineStyleFlag, b.overlineStyleFlag,
                                b.overridesFlag,      b.auxiliaryLengthFlag,
                                b.fullJustification,  b.colorFlag,
                                b.factorSpacing,      b.backwards,
                                b.upsideDown,         b.transientFlag4,
                                b.attributeExtBits3,  b.attributeExtBits1,
                                b.attributeExtBits5,  b.lineSpacingType};
  for (int k = 1; k <= 32; ++k)
    if (k != 21)
      item.setBlockField(k, switches[k - 1]);
  for (int bit = 0; bit < 32; ++bit)
    item.setBlockFlagA(bit, ((b.overrideFlags0 >> bit) & 1u) != 0);
  for (int bit = 0; bit < 12; ++bit)
    item.setBlockFlagB(bit, ((b.overrideFlags1 >> bit) & 1u) != 0);
  // Last: every switch set on the way marked it.
  item.setBlockField(21, b.overridesFlag);
}
