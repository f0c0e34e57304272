// Cell text block documents for the tests: an item list from its XML and
// back.
#pragma once

#include <string>

#include "xml/DgProcessedXml.h"

inline OdDgProcessedXmlItemList listOf(const std::wstring& xml)
{
  OdDgProcessedXmlItemList list;
  parseXmlToItemList(OdString(xml.c_str()), list, false);
  return list;
}

inline std::string xmlOf(const OdDgProcessedXmlItemList& list)
{
  OdString xml;
  writeItemListToXml(xml, list);
  return xml.toUtf8();
}
