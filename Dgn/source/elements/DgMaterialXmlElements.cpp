#include "elements/DgMaterialXmlElements.h"

#include <tinyxml2.h>

std::string encodeXmlText(const OdString& text) { return text.toUtf8(); }

OdString decodeXmlUtf8(const char* text)
{
  return text ? OdString(std::string(text), CP_UTF_8) : OdString();
}

namespace
{
void writeElement(tinyxml2::XMLElement* parent, const OdDgMaterialXmlItem& item, int depth)
{
  if (!parent || item.getName().isEmpty() || !item.isComplex() || item.getChildCount() == 0 ||
      depth > kOdDgMaxKeptXmlDepth)
    return;
  tinyxml2::XMLElement* element = parent->GetDocument()->NewElement(encodeXmlText(item.getName()).c_str());
  parent->InsertEndChild(element);
  for (OdUInt32 i = 0; i < item.getChildCount(); ++i)
  {
    const OdDgMaterialXmlItem child = item.getChild(i);
    if (child.isComplex())
      writeElement(element, child, depth + 1);
    else if (!child.getName().isEmpty())
      element->SetAttribute(encodeXmlText(child.getName()).c_str(), encodeXmlText(child.getValue()).c_str());
  }
}

bool readElement(const tinyxml2::XMLElement* element, OdDgMaterialXmlItem& item, int depth)
{
  if (!element || depth > kOdDgMaxKeptXmlDepth)
    return false;
  item.set(decodeXmlUtf8(element->Name()), OdString(), true);
  bool kept = false;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
  {
    item.addChild(OdDgMaterialXmlItem(decodeXmlUtf8(a->Name()), decodeXmlUtf8(a->Value()), false));
    kept = true;
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
  {
    OdDgMaterialXmlItem fresh;
    if (readElement(child, fresh, depth + 1))
    {
      item.addChild(fresh);
      kept = true;
    }
  }
  return kept;
}
} // namespace

void writeXmlItemElement(tinyxml2::XMLElement* parent, const OdDgMaterialXmlItem& item)
{
  writeElement(parent, item, 0);
}

bool readXmlItemElement(const tinyxml2::XMLElement* element, OdDgMaterialXmlItem& item)
{
  return readElement(element, item, 0);
}

bool readXmlElementText(const tinyxml2::XMLElement* element, OdString& text)
{
  if (!element)
    return false;
  const tinyxml2::XMLNode* first = element->FirstChild();
  const tinyxml2::XMLText* node = first ? first->ToText() : nullptr;
  if (!node)
    return false;
  const OdString value = decodeXmlUtf8(node->Value());
  if (value.isEmpty())
    return false;
  text = value;
  return true;
}

void writeXmlElementText(tinyxml2::XMLElement* element, const OdString& text)
{
  if (!element)
    return;
  tinyxml2::XMLText* node = element->GetDocument()->NewText(encodeXmlText(text).c_str());
  node->SetCData(false);
  element->InsertEndChild(node);
}

void writeKeptXmlItems(tinyxml2::XMLElement* element, const OdDgMaterialXmlItemList& items)
{
  if (!element)
    return;
  for (OdUInt32 i = 0; i < items.getXmlItemCount(); ++i)
  {
    const OdDgMaterialXmlItem item = items.getXmlItem(i);
    if (item.isComplex())
      writeXmlItemElement(element, item);
    else if (!item.getName().isEmpty())
      element->SetAttribute(encodeXmlText(item.getName()).c_str(), encodeXmlText(item.getValue()).c_str());
  }
}

void readKeptXmlItems(const tinyxml2::XMLElement* element, OdDgMaterialXmlItemList& items,
                      const std::function<bool(const OdString&, bool)>& known)
{
  if (!element)
    return;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
  {
    const OdString name = decodeXmlUtf8(a->Name());
    if (!known || !known(name, false))
      items.appendXmlItem(OdDgMaterialXmlItem(name, decodeXmlUtf8(a->Value()), false));
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
  {
    if (known && known(decodeXmlUtf8(child->Name()), true))
      continue;
    OdDgMaterialXmlItem item;
    if (readXmlItemElement(child, item))
      items.addXmlItem(item);
  }
}
