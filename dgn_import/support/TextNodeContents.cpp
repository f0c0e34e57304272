// The contents of a text node as multi-line text: its tab stops and white
// space, then each of its texts with its codes and white space.
#include "support/DgnImportSupport.h"

#include "OdError.h"
#include "conversions/DgnTextConversions.h"
#include "storage/DgElementIterator.h"
#include "text/DgTextElements.h"
#include "text/DgnTextFormat.h"

namespace TD_DGN_IMPORT
{
namespace
{
template <class Text, class Node>
OdString mtextContents(const Node* node, TextFormatState& format)
{
  if (!node)
    return OdString();
  OdString contents = formatTextNodeTabStops(node) + getTextWhiteSpaceText(node);
  // Through the children, not their ids: a node outside the file's element
  // list (the copy a table cell hands out) holds its texts itself.
  for (const OdDgElementPtr& child : node->getChildren())
  {
    const Text* text = Text::cast(child.get()).get();
    if (!text)
      throw OdError(eNotThatKindOfClass);
    contents += formatTextFragment(text, format);
    contents += getTextWhiteSpaceText(text);
  }
  return contents;
}

} // namespace

OdString getTextNodeMTextContents(const OdDgTextNode2d* node, TextFormatState& format)
{
  return mtextContents<OdDgText2d>(node, format);
}
OdString getTextNodeMTextContents(const OdDgTextNode3d* node, TextFormatState& format)
{
  return mtextContents<OdDgText3d>(node, format);
}

} // namespace TD_DGN_IMPORT
