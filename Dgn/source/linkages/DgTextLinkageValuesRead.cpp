#include "linkages/DgTextLinkageValuesRead.h"

#include "elements/DgElement.h"
#include "elements/DgElementHooks.h"
#include "elements/DgTextLinkageValues.h"
#include "extensions/DgExtensionClasses.h"
#include "linkages/DgValueLinkages.h"

namespace
{
void readTextLinkageValues(const OdDgElement& element, OdDgTextLinkageValues& v)
{
  for (const OdSmartPtr<OdDgAttributeLinkage>& l : element.getLinkageObjects())
  {
    if (l.isNull())
      continue;
    switch (l->getPrimaryId())
    {
    case 0x56F3:
      if (const auto* a = dynamic_cast<const OdDgTextAnnotationLinkageImpl*>(l.get()))
        if (!v.hasAnnotationScale)
        {
          v.hasAnnotationScale = true;
          v.annotationScale = a->getScale();
        }
      break;
    case 0x5810:
      if (const auto* ind = dynamic_cast<const OdDgTextIndentationLinkageImpl*>(l.get()))
        if (!v.hasIndentation)
        {
          v.hasIndentation = true;
          v.firstIndent = ind->getFirstIndent();
          v.secondIndent = ind->getSecondIndent();
          for (OdUInt32 i = 0; i < ind->getTabCount(); ++i)
            v.tabStops.push_back(ind->getTab(i));
        }
      break;
    case 0x56D3:
      if (const auto* w = dynamic_cast<const OdDgTextWhiteSpaceLinkage*>(l.get()))
        if (!v.hasWhiteSpace)
        {
          v.hasWhiteSpace = true;
          v.whiteSpace = w->getCodes();
        }
      break;
    default:
      break;
    }
  }
}
} // namespace

void odDgRegisterTextLinkageValues()
{
  odDgElementHooks().readTextLinkageValues = &readTextLinkageValues;
}
