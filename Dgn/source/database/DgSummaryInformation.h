// The two property sets of a DGN file in the published OLE property-set
// form: the summary information (title, author, dates, application,
// thumbnail) and the document summary information (category, manager,
// company and the user-defined properties).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "OdPlatformTypes.h"
#include "OdString.h"

typedef std::vector<OdUInt8> OdDgByteArray;

// One property: its id, its type code as stored and its value in the form
// the type gives it.
struct OdDgPropertyValue
{
  enum Kind
  {
    kNone,
    kInteger,
    kReal,
    kText,
    kBytes
  };
  OdUInt32 id = 0;
  OdUInt16 type = 0;
  Kind kind = kNone;
  OdInt64 integer = 0;
  double real = 0.0;
  OdString text;
  OdDgByteArray bytes;
  OdString name;                                   // from the section's dictionary
};

class OdDgPropertySet
{
public:
  bool isEmpty() const { return m_sections.empty(); }

  // The properties of section `section` (0 the standard one, 1 the
  // user-defined one of a document summary), by id.
  const std::map<OdUInt32, OdDgPropertyValue>& properties(std::size_t section = 0) const;
  const OdDgPropertyValue* find(OdUInt32 id, std::size_t section = 0) const;
  OdString text(OdUInt32 id, std::size_t section = 0) const;
  OdInt64 integer(OdUInt32 id, std::size_t section = 0) const;

protected:
  // Takes the sections read, or, when the stream was no property set or
  // damaged, empties the set; answers `parsed`.
  bool adopt(bool parsed, std::vector<std::map<OdUInt32, OdDgPropertyValue>>&& sections);

private:
  std::vector<std::map<OdUInt32, OdDgPropertyValue>> m_sections;
};

// Reading: the compound-file kit's property-set reader; a stream that is no
// property set, or is damaged, gives false and leaves the set empty.
class OdDgSummaryInformation : public OdDgPropertySet
{
public:
  bool read(const OdDgByteArray& stream);
  OdString getTitle() const { return text(2); }
  OdString getSubject() const { return text(3); }
  OdString getAuthor() const { return text(4); }
  OdString getKeywords() const { return text(5); }
  OdString getComments() const { return text(6); }
  OdString getTemplate() const { return text(7); }
  OdString getLastSavedBy() const { return text(8); }
  OdString getRevisionNumber() const { return text(9); }
  OdString getApplicationName() const { return text(18); }
  // FILETIME values (100 ns since 1601); 0 when absent.
  OdUInt64 getCreatedTime() const { return static_cast<OdUInt64>(integer(12)); }
  OdUInt64 getLastSavedTime() const { return static_cast<OdUInt64>(integer(13)); }
  // The thumbnail as a packed device-independent bitmap, or empty.
  OdDgByteArray getThumbnailBitmap() const;
};

class OdDgDocumentSummaryInformation : public OdDgPropertySet
{
public:
  // Section 0 the document summary, 1 the user-defined properties (named
  // ones under their ids, with their names).
  bool read(const OdDgByteArray& stream);
  OdString getCategory() const { return text(2); }
  OdString getManager() const { return text(14); }
  OdString getCompany() const { return text(15); }
  // User-defined properties that have a name, by name.
  std::map<OdString, const OdDgPropertyValue*> userDefinedProperties() const;
};
