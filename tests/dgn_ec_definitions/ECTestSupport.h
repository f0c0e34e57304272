#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ec/DgECProperty.h"
#include "OdAnsiString.h"
#include "OdMemoryStream.h"
#include "storage/DgFiler.h"

inline std::string narrow(const OdString& s)
{
  return std::string(OdAnsiString(s).c_str());
}

inline OdDgProcessedXmlItemList element(const char* name,
                                        const std::vector<std::pair<const char*, const char*>>& attrs)
{
  OdDgProcessedXmlItemList list = OdDgProcessedXmlItemList::constructNamed(name);
  for (const auto& a : attrs)
    list.insertAt(OdDgProcessedXmlItem::constructText(a.first, a.second), -1);
  return list;
}

// An element as "name a=v child{...} ..." in item order.
inline std::string describe(const OdDgProcessedXmlItemList& e)
{
  std::string out = narrow(e.getName());
  for (unsigned i = 0; i < e.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = e.at(i);
    if (item.isComplex())
    {
      std::string inner = describe(item.childList());
      out += " " + inner.substr(0, inner.find(' ')) + "{" + (inner.find(' ') == std::string::npos ? "" : inner.substr(inner.find(' ') + 1)) + "}";
    }
    else
      out += " " + narrow(item.getName()) + "=" + narrow(item.getText());
  }
  return out;
}

inline OdDgECSchemaName schemaName(const char* name, const char* version, const char* prefix)
{
  return OdDgECSchemaName{OdString(name), OdString(version), OdString(prefix)};
}

inline OdDgECClassName className(const char* cls, const OdDgECSchemaName& schema)
{
  OdDgECClassName c;
  c.className = cls;
  c.schema = schema;
  return c;
}

// Writes with `write`, reads back with `read` through one byte stream;
// answers whether the reader used every byte written.
template <class W, class R>
bool throughFiler(W write, R read)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  write(*out);
  stream->seek(0, OdDb::kSeekFromStart);
  OdDgFileFilerPtr in = OdDgFileFiler::createObject(stream.get(), nullptr);
  read(*in);
  return in->tell() == in->length();
}

struct RecordingOwner : OdDgECDefinitionOwner
{
  int prepared = 0;
  std::vector<std::string> renames;
  int conversions = 0;
  void prepareForChange() override { ++prepared; }
  void renamePropertyValues(const OdDgECClassName&, const OdString& o, const OdString& n) override
  {
    renames.push_back(narrow(o) + ">" + narrow(n));
  }
  void convertPropertyValues(const OdDgECClassName&, const OdString&) override { ++conversions; }
};
