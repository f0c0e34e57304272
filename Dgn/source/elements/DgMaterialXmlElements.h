// Kept XML items of materials, maps and layers as XML elements, and the
// texts of elements: how the material document carries what it does not
// understand. Every text goes into the document as UTF-8 and is read from
// it as UTF-8, names included.
#pragma once

#include <functional>
#include <string>

#include "elements/DgMaterialXmlItem.h"
#include "OdString.h"

namespace tinyxml2
{
class XMLElement;
}

// Elements nested deeper than this below the kept element are neither read
// nor written: a document of thousands of levels would otherwise take the
// whole stack.
constexpr int kOdDgMaxKeptXmlDepth = 64;

// UTF-8 for a document and back.
std::string encodeXmlText(const OdString& text);
// An absent text gives an empty string.
OdString decodeXmlUtf8(const char* text);

// A complex item with a name and children becomes a child element of
// `parent` at its end: complex children as elements (to the depth cap),
// simple children with a name as its attributes. Anything else writes
// nothing.
void writeXmlItemElement(tinyxml2::XMLElement* parent, const OdDgMaterialXmlItem& item);
// The element as a complex item: its attributes as simple children, then
// its child elements that hold something. True when anything was kept;
// texts and comments are not.
bool readXmlItemElement(const tinyxml2::XMLElement* element, OdDgMaterialXmlItem& item);
// The text of the element's first child when that is a text node; false,
// `text` untouched, when there is none or it is empty.
bool readXmlElementText(const tinyxml2::XMLElement* element, OdString& text);
// A text node (not CDATA) as the element's last child.
void writeXmlElementText(tinyxml2::XMLElement* element, const OdString& text);

// The kept items of an owner read from its element: attributes whose names
// `known` does not accept are appended as simple items; child elements of
// other names are kept through addXmlItem (a second of a kept name is
// dropped) when they hold something.
// `known` (name, is an element) tells the owner's own vocabulary.
void readKeptXmlItems(const tinyxml2::XMLElement* element, OdDgMaterialXmlItemList& items,
                      const std::function<bool(const OdString&, bool)>& known);
// Simple items as attributes of `element`, complex ones as its children.
void writeKeptXmlItems(tinyxml2::XMLElement* element, const OdDgMaterialXmlItemList& items);
