// What the display style tests share: a database with a display style
// table, styles made and added to it, and documents built by hand.
#pragma once

#include <string>

#include "database/DgDatabase.h"
#include "displaystyles/DgDisplayStyleTable.h"
#include "extensions/DgExtensionClasses.h"
#include "module/DgModule.h"
#include "xml/DgProcessedXml.h"

namespace dstest
{
inline std::string narrow(const OdString& s)
{
  std::string out;
  for (const OdChar* p = s.c_str(); *p; ++p)
    out.push_back(static_cast<char>(*p < 128 ? *p : '?'));
  return out;
}

inline OdDgDisplayStyleTableRecordPtr newStyle(const char* name = nullptr)
{
  OdDgDisplayStyleTableRecordPtr r = OdDgDisplayStyleTableRecord::cast(OdDgDisplayStyleTableRecord::desc()->create().get());
  if (name)
    r->setName(OdString(name));
  return r;
}

// A display style document X-attribute holding `xml`.
inline OdSmartPtr<OdDgProcessedXmlXAttribute> documentOf(const std::string& xml, OdUInt32 id = 0)
{
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  doc->setXmlString(OdString(xml.c_str()));
  doc->setData(std::vector<OdUInt8>(doc->getData()));
  doc->setXAttributeId(id);
  return doc;
}

// The document a record writes, as its item list.
inline OdDgProcessedXmlItemList written(const OdDgDisplayStyleTableRecord& r)
{
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc =
    OdDgProcessedXmlXAttribute::cast(OdDgDisplayStyleExtXAttribute::desc()->create().get());
  r.writeToXAttribute(*doc);
  return doc->itemList();
}

inline std::string namesOf(const OdDgProcessedXmlItemList& list)
{
  std::string out;
  for (unsigned i = 0; i < list.size(); ++i)
    out += (out.empty() ? "" : " ") + narrow(list.at(i).getName());
  return out;
}

inline OdDgProcessedXmlItemList childOf(const OdDgProcessedXmlItemList& list, const char* name)
{
  for (unsigned i = 0; i < list.size(); ++i)
    if (list.at(i).getName() == OdString(name) && list.at(i).isComplex())
      return list.at(i).getChildren();
  return OdDgProcessedXmlItemList();
}

inline std::string textOf(const OdDgProcessedXmlItemList& list, const char* name)
{
  OdDgProcessedXmlItem item;
  return list.getItem(OdString(name), item) ? narrow(item.getText()) : std::string("<absent>");
}
} // namespace dstest
