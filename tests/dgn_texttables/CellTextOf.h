// The text a table cell shows: the texts of its node, joined.
#pragma once

#include "text/DgTextElements.h"
#include "texttables/DgTableElementGrid.h"

inline OdString cellText(const OdDgTableCellElementImpl& cell)
{
  OdSmartPtr<OdDgTextNode3d> node = cell.getTextNode();
  OdString all;
  if (node.isNull())
    return all;
  for (const OdSmartPtr<OdDgTextElement>& t : node->getTexts())
    if (!t.isNull())
      all += t->getText();
  return all;
}
