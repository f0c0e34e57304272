// Small helpers of the item type tests: XML text to an item list and back,
// without the printer's indentation.
#pragma once

#include <string>

#include "OdSmartPtr.h"
#include "xml/DgProcessedXml.h"

namespace itemTypeTests
{
inline std::string narrow(const OdString& s)
{
  return std::string(s.c_str(), s.c_str() + s.getLength());
}

inline OdDgProcessedXmlItemList parsed(const std::string& xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml.c_str()), list, true);
  return list;
}

// One line: line breaks dropped, and the blanks that indent a line.
inline std::string printed(const OdDgProcessedXmlItemList& list)
{
  OdString xml;
  writeItemListToXml(xml, list);
  const std::string wide = narrow(xml);
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i)
  {
    const char c = wide[i];
    if (c == '\r' || c == '\n' || (c == ' ' && (i + 1 == wide.size() || wide[i + 1] == ' ' || wide[i + 1] == '<')))
      continue;
    out += c;
  }
  return out;
}

// A property of either kind read from `xml` as its item type reads it:
// the array and struct flags from the element name first.
template <class Property>
OdSmartPtr<Property> readProperty(const std::string& xml)
{
  OdDgProcessedXmlItemList e = parsed(xml);
  OdSmartPtr<Property> p = Property::createObject();
  p->setArrayFlag(e.getName() == L"ECArrayProperty");
  p->setIsStruct(e.getName() == L"ECStructProperty");
  p->readXml(e);
  return p;
}
} // namespace itemTypeTests
