// The two property sets of a DGN file: the summary information (title,
// author, dates, application, thumbnail) and the document summary
// information (category, manager, company and the user-defined properties).
//
// Both hold their properties in the stored form of the compound-file kit's
// property-set streams (type code and typed value by id), so that a file's
// properties, known or not, go back to the file as they came. Reading merges
// into what an object holds (normally the defaults of a new database):
// values of the file replace values of the same id, the others stay.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "elements/DgSummaryInfo.h"
#include "OdPlatformTypes.h"
#include "OdPropertySet.h"
#include "OdRxObject.h"
#include "OdRxDictionary.h"
#include "OdString.h"
#include "OdTimeStamp.h"

typedef std::vector<OdUInt8> OdDgByteArray;
class OdDgBaseBlock;
class OdDgDatabase;

// A stored value as a host's property value and back. The type code goes
// over as it is; the value is held in the variant kind that matches how it
// was read (wide and narrow strings, booleans, 8- to 64-bit integers,
// doubles, byte arrays). A variant of another kind (none, an object, a
// string array) has no stored form: it gives a value that is not written.
OdDgPropertyValuePtr odDgPropertyObject(OdUInt32 id, const OdPropertyValue& stored,
                                        const OdString& name = OdString());
OdPropertyValue odDgStoredProperty(const OdDgPropertyValue& value);

// A property value as the setters build it (no name).
OdPropertyValue odDgMakeTextProperty(const OdString& text);         // type 31, a wide string
OdPropertyValue odDgMakeInt32Property(OdUInt32 type, OdInt32 value);
OdPropertyValue odDgMakeInt64Property(OdUInt32 type, OdInt64 value);

// The writer of one property section of the DGN summary streams: the
// compound file library's section writer, shared with every other stream of
// that format.
using OdDgPropertySectionWriter = OdPropertySectionWriter;

// Both classes are run-time classes (OdRxObject parent, no creation
// function): a database makes its two objects itself and owns them, as the
// caller of readSummaryInformation owns the one it gets, so references
// taken on them do not count. A copy copies the properties.
class OdDgSummaryInformation : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgSummaryInformation);

public:
  void addRef() override {}
  void release() override {}
  OdDgSummaryInformation(const OdDgSummaryInformation& other) : OdRxObject() { *this = other; }
  OdDgSummaryInformation& operator=(const OdDgSummaryInformation& other)
  {
    m_properties = other.m_properties;
    m_names = other.m_names;
    m_keepThumbnail = other.m_keepThumbnail;
    return *this;
  }
  // The defaults of a new database: code page 1200, locale 1033, the
  // application name, revision "1", no editing or printing time, created and
  // last saved now; the thumbnail is kept.
  OdDgSummaryInformation();

  // Merges one summary information stream. False, with nothing changed,
  // for a stream that is no property set of this kind or is damaged.
  bool readStream(const OdDgByteArray& stream);
  // The stream of this object, after setting the last-saved time to now.
  void writeStream(OdDgByteArray& stream);
  // The summary information stream of a file's root block, merged as
  // readStream does; a file without one changes nothing (true). False,
  // nothing changed, for a damaged stream.
  bool readFromFile(const OdDgBaseBlock* file);
  // This object's stream (writeStream) as the root block's summary
  // information stream, in place of one the block holds.
  void writeToFile(OdDgBaseBlock* file);

  OdString getTitle() const { return text(2); }
  void setTitle(const OdString& s) { setText(2, s); }
  OdString getSubject() const { return text(3); }
  void setSubject(const OdString& s) { setText(3, s); }
  OdString getAuthor() const { return text(4); }
  void setAuthor(const OdString& s) { setText(4, s); }
  OdString getKeywords() const { return text(5); }
  void setKeywords(const OdString& s) { setText(5, s); }
  OdString getComments() const { return text(6); }
  void setComments(const OdString& s) { setText(6, s); }
  OdString getTemplate() const { return text(7); }
  void setTemplate(const OdString& s) { setText(7, s); }
  OdString getLastSavedBy() const { return text(8); }
  void setLastSavedBy(const OdString& s) { setText(8, s); }
  OdString getRevisionNumber() const { return text(9); }
  void setRevisionNumber(const OdString& s) { setText(9, s); }
  OdString getApplicationName() const { return text(18); }
  void setApplicationName(const OdString& s) { setText(18, s); }

  // The editing time is a duration in milliseconds kept in a time stamp's
  // day and milliseconds (whole seconds on reading).
  OdTimeStamp getTotalEditingTime() const;
  void setTotalEditingTime(const OdTimeStamp& duration);
  // Dates are UTC to the second; the zero time stamp when absent or before 1970.
  OdTimeStamp getLastPrintedTime() const { return date(11); }
  void setLastPrintedTime(const OdTimeStamp& t) { setDate(11, t); }
  OdTimeStamp getCreatedTime() const { return date(12); }
  void setCreatedTime(const OdTimeStamp& t) { setDate(12, t); }
  OdTimeStamp getLastSavedTime() const { return date(13); }
  void setLastSavedTime(const OdTimeStamp& t) { setDate(13, t); }
  // 0 when absent or not a 32-bit integer.
  OdInt32 getSecurity() const;
  void setSecurity(OdInt32 value);

  // The thumbnail as a packed device-independent bitmap, or empty.
  OdDgByteArray getThumbnailBitmap() const;
  // Stored in the clipboard form (-1, format 8, the bytes); empty removes it.
  void setThumbnailBitmap(const OdDgByteArray& bitmap);
  bool getKeepThumbnail() const { return m_keepThumbnail; }
  void setKeepThumbnail(bool keep) { m_keepThumbnail = keep; }

  // Null when absent.
  const OdPropertyValue* getProperty(OdUInt32 id) const;
  // Stores under id, dropping the name the id had; the dates, the editing
  // time and the security (ids 10 to 13 and 19) have their own setters and
  // throw OdError(eNotApplicable) here.
  void setProperty(OdUInt32 id, const OdPropertyValue& value);
  const OdPropertyMap& properties() const { return m_properties; }
  // Names of properties from the stream's dictionary.
  const std::map<OdUInt32, OdString>& names() const { return m_names; }

private:
  OdString text(OdUInt32 id) const;
  void setText(OdUInt32 id, const OdString& s);
  OdTimeStamp date(OdUInt32 id) const;
  void setDate(OdUInt32 id, const OdTimeStamp& t);
  void store(OdUInt32 id, const OdPropertyValue& value);

  OdPropertyMap m_properties;
  std::map<OdUInt32, OdString> m_names;
  bool m_keepThumbnail = true;
};

class OdDgDocumentSummaryInformation : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgDocumentSummaryInformation);

public:
  void addRef() override {}
  void release() override {}
  OdDgDocumentSummaryInformation(const OdDgDocumentSummaryInformation& other) : OdRxObject() { *this = other; }
  OdDgDocumentSummaryInformation& operator=(const OdDgDocumentSummaryInformation& other)
  {
    m_summary = other.m_summary;
    m_nextEntry = other.m_nextEntry;
    return *this;
  }
  // The defaults of a new database: code page 1200, locale 1033 and the
  // company; no user-defined properties.
  OdDgDocumentSummaryInformation();

  // Merges one document summary information stream; false, with nothing
  // changed, for a stream that is none or is damaged.
  bool readStream(const OdDgByteArray& stream);
  void writeStream(OdDgByteArray& stream) const;
  // The same with the document summary information stream of a file's
  // root block.
  bool readFromFile(const OdDgBaseBlock* file);
  void writeToFile(OdDgBaseBlock* file) const;

  OdString getCategory() const { return text(2); }
  void setCategory(const OdString& s) { setProperty(2, odDgMakeTextProperty(s)); }
  OdString getManager() const { return text(14); }
  void setManager(const OdString& s) { setProperty(14, odDgMakeTextProperty(s)); }
  OdString getCompany() const { return text(15); }
  void setCompany(const OdString& s) { setProperty(15, odDgMakeTextProperty(s)); }

  // The first section's properties.
  const OdPropertyValue* getProperty(OdUInt32 id) const;
  void setProperty(OdUInt32 id, const OdPropertyValue& value);
  const OdPropertyMap& properties() const { return m_summary.first; }

  // User-defined properties by name: null when there is none. A value put in
  // takes the id of its entry + 2 (entries are numbered from 0 in the order
  // names were first put in; ids 0 and 1 are the dictionary and the code
  // page); values read keep the file's ids. A null value removes the name.
  const OdPropertyValue* getUserDefinedProperty(const OdString& name) const;
  void setUserDefinedProperty(const OdString& name, const OdPropertyValue* value);
  // In the dictionary's order.
  const std::vector<OdNamedProperty>& userDefinedProperties() const { return m_summary.named; }
  // The named user-defined properties as a dictionary from name to
  // property value (id, type, value, name), in entry order. It is a copy:
  // changes reach this object through setUserDefinedProperties.
  OdRxDictionaryPtr getUserDefinedProperties() const;
  // Replaces every named user-defined property by the dictionary's
  // entries, visited in its own order; each must be a property value and
  // gets the id of its entry in the dictionary + 2. An entry of another
  // class throws OdError_NotThatKindOfClass and nothing changes; a null
  // dictionary removes them all.
  void setUserDefinedProperties(const OdRxDictionary* properties);
  // User-defined properties without a name, and that section's code page.
  const OdPropertyMap& unnamedUserDefinedProperties() const { return m_summary.second; }
  // A user-defined text in its section's code page.
  OdString userDefinedText(const OdString& name) const;

private:
  OdString text(OdUInt32 id) const;

  OdDocumentSummary m_summary;
  OdUInt32 m_nextEntry = 0;            // the entry number the next new name gets
};

// The text of a stored value: wide strings as they are, narrow ones in the
// given Windows code page (Windows-1252 when it is unknown); empty for any
// other kind.
OdString odDgPropertyText(const OdPropertyValue* value, OdUInt16 codePage);

// The property sets of a file without loading it: a new object with its
// defaults and the file's stream merged in. Null when the file is no
// compound file or has no such stream; the errors of opening a compound file
// (OdError_FileNotFound, a damaged file) otherwise.
std::unique_ptr<OdDgSummaryInformation> readSummaryInformation(const OdString& fileName);
std::unique_ptr<OdDgDocumentSummaryInformation> readDocumentSummaryInformation(const OdString& fileName);

// The property sets a database keeps (they live as long as it does); null
// for a null database.
OdDgSummaryInformation* getDatabaseSummaryInformation(OdDgDatabase* database);
OdDgDocumentSummaryInformation* getDatabaseDocumentSummaryInformation(OdDgDatabase* database);

// The thumbnail of a file without loading it: false when the file is no
// compound file or has no thumbnail.
bool odDgReadThumbnailFromFile(const OdString& fileName, OdDgByteArray& bitmap);
// Replaces the thumbnail in the file's summary information (created when the
// file has none) and writes the file in place; every other stream stays as
// it is. False when the file is no compound file; OdError when the file
// cannot be written.
bool odDgWriteThumbnailToFile(const OdString& fileName, const OdDgByteArray& bitmap);
