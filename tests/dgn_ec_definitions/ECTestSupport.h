/*
 * Small helpers for the EC definition tests, all inline or templates so that several test files
 * can include them. They build XML item lists and schema or class references from plain literals,
 * and turn results back into std::string, so that a test can compare whole structures as text.
 * throughFiler sends an object through a byte stream, and RecordingOwner notes what a definition
 * reports to its owner.
 */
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
  // The temporary OdAnsiString lives until the end of this statement, long enough for its text to
  // be copied.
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
      // A child as name{content}: its description with the name taken off.
      const std::string inner = describe(item.childList());
      // "Class class=Wall" is cut at the first blank into Class{class=Wall}. A child without
      // content has no blank, so "Hint" becomes Hint{}.
      const size_t blank = inner.find(' ');
      out += " " + inner.substr(0, blank) + "{" + (blank == std::string::npos ? "" : inner.substr(blank + 1)) + "}";
    }
    else
      out += " " + narrow(item.getName()) + "=" + narrow(item.getText());
  }
  return out;
}

inline OdDgECSchemaReference schemaName(const char* name, const char* version, const char* prefix)
{
  return OdDgECSchemaReference(OdString(name), OdString(version), OdString(prefix));
}

inline OdDgECSchemaReferenceArray references(const std::vector<OdDgECSchemaReference>& list)
{
  OdDgECSchemaReferenceArray all;
  for (const OdDgECSchemaReference& r : list)
    all.append(r, true);
  return all;
}

inline OdDgECClassReference className(const char* cls, const OdDgECSchemaReference& schema)
{
  return OdDgECClassReference(OdString(cls), schema);
}

// Writes with `write`, reads back with `read` through one byte stream;
// answers whether the reader used every byte written.
template <class W, class R>
bool throughFiler(W write, R read)
{
  OdMemoryStreamPtr stream = OdMemoryStream::create();
  OdDgFileFilerPtr out = OdDgFileFiler::createObject(stream.get(), nullptr);
  write(*out);
  // Both filers work on the same stream, so it must be rewound or the reader would start where the
  // writer stopped.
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
  void renamePropertyValues(const OdDgECClassReference&, const OdString& o, const OdString& n) override
  {
    // Kept as "old>new", in call order; the class concerned is not recorded.
    renames.push_back(narrow(o) + ">" + narrow(n));
  }
  void convertPropertyValues(const OdDgECClassReference&, const OdString&) override { ++conversions; }
};
