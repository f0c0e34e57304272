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
  item.setValue7(text.getTextHeight() * f);
  item.setValue6(text.getTextWidth() * f);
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
  const OdDgTextPropertyBlock b = text.getTextProperties();
  const OdDgTextProperties::SpacingType spacing = OdDgTextProperties::getCharacterSpacingType(b);
  item.setValue33AndSelector(b.double1, spacing == OdDgTextProperties::kSpacingAbsolute     ? 1
                                        : spacing == OdDgTextProperties::kSpacingFixedWidth ? 2
                                        : spacing == OdDgTextProperties::kSpacingFactor     ? 3
                                                                                            : 0);
  item.setBlockDouble(35, b.double6 * f);
  item.setBlockDouble(34, b.double2);
  item.setBlockDouble(46, b.double7 * f);
  item.setBlockDouble(54, b.double5 * f);
  item.setLineGroup1(b.group1Style, b.group1Third, b.group1Color, b.group1Color2, b.double3 * f, b.double4 * f);
  item.setBlockPair(b.pairX * f, b.pairY * f);
  item.setBlockField(38, b.codePage);
  item.setBlockField(39, b.alternateFontId);
  item.setLineGroup2(b.group2Color, b.group2Style, b.group2Third);
  item.setBlockField(47, static_cast<OdUInt32>(b.textStyleId));
  item.setBlockField(57, b.extraColor);
  item.setLineGroup3(b.group3Color, b.group3Style, b.group3Third);
  item.setBlockField(58, b.extByte7);
  const OdUInt8 switches[32] = {b.flag0,           b.flag1,           b.flag2,          b.flag3,
                                b.flag4,           b.flag5,           b.unused7,        b.unused8,
                                b.flag8,           b.hasCodePage,     b.alternateFont,  b.lineStyleGroup1,
                                b.flag12,          b.flag13,          b.unused15,       b.textStyle,
                                b.extFlag0,        b.extFlag15,       b.lineStyleGroup2, b.lineStyleGroup3,
                                b.extFlag18,       b.extFlag19,       b.extFlag20,      b.extraColorFlag,
                                b.extFlag22,       b.extFlag25,       b.extFlag26,      b.unused28,
                                b.extBits3,        b.extBits1,        b.extBits5,       b.extField23};
  for (int k = 1; k <= 32; ++k)
    if (k != 21)
      item.setBlockField(k, switches[k - 1]);
  for (int bit = 0; bit < 32; ++bit)
    item.setBlockFlagA(bit, ((b.flagsWord >> bit) & 1u) != 0);
  for (int bit = 0; bit < 12; ++bit)
    item.setBlockFlagB(bit, ((b.int13 >> bit) & 1u) != 0);
  // Last: every switch set on the way marked it.
  item.setBlockField(21, b.extFlag18);
}
