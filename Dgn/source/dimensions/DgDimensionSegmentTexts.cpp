// A segment's own texts taken from a text node: each text of the node
// becomes one text item of the segment, its values in storage units and
// its place relative to the node's origin.
#include "dimensions/DgDimension.h"
#include "text/DgTextElements.h"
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
}
