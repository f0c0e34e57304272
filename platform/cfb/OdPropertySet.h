// Property-set streams ([MS-OLEPS]): the summary and document summary
// information streams that compound files carry beside their own streams.
//
// The functions here read and write the format; which properties a stream holds
// and how they merge into an object is the caller's business. Reading goes
// through OdByteReader over the stream's bytes: every count and length is
// checked against the bytes there before anything is allocated, and a read
// past the end throws OdError(eEndOfFile) as the reader does.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "OdByteReader.h"
#include "OdCodePage.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// A format identifier as stored (the standard GUID layout: 32-bit, 16-bit
// and 16-bit little-endian, then 8 bytes).
struct OdPropertySetFmtid
{
  OdUInt8 bytes[16];
  bool operator==(const OdPropertySetFmtid& other) const;
  bool operator!=(const OdPropertySetFmtid& other) const { return !(*this == other); }

  static const OdPropertySetFmtid kSummaryInformation;     // {F29F85E0-4FF9-1068-AB91-08002B27B3D9}
  static const OdPropertySetFmtid kDocSummaryInformation;  // {D5CDD502-2E9C-101B-9397-08002B2CF9AE}
  static const OdPropertySetFmtid kUserDefinedProperties;  // {D5CDD505-2E9C-101B-9397-08002B2CF9AE}
};

// The names of the two streams in a root storage ("\005SummaryInformation", ...).
extern const wchar_t* const kSummaryInformationStream;
extern const wchar_t* const kDocumentSummaryInformationStream;

// One typed value. `type` is the stored type code; `kind` says which member holds the value.
struct OdPropertyValue
{
  enum Kind
  {
    kNone,          // nothing to write (no pair is recorded for it)
    kBoolean,
    kInt8,
    kInt16,
    kInt32,
    kInt64,
    kDouble,
    kNarrowString,  // bytes as stored, without the terminator
    kWideString,
    kBytes
  };

  Kind kind = kNone;
  OdUInt32 type = 0;
  bool boolean = false;
  OdInt64 integer = 0;
  double real = 0.0;
  std::string narrow;
  OdString wide;
  std::vector<OdUInt8> bytes;

  bool operator==(const OdPropertyValue& other) const;
};

struct OdPropertySetHeader
{
  OdUInt16 byteOrder = 0xFFFE;
  OdUInt16 version = 0;
  OdUInt32 systemId = 0x00020005;
  OdUInt8 classId[16] = {};
  std::vector<std::pair<OdPropertySetFmtid, OdUInt32>> sections;   // format identifier, offset
};

struct OdPropertySectionEntry
{
  OdUInt32 id;
  OdUInt32 offset;                     // from the start of the section
};

// Reads the stream header from the reader's position. False, with nothing
// taken, unless the byte order is 0xFFFE, the version 0 and there is at
// least one section (such streams are ignored, not errors).
bool odReadPropertySetHeader(OdByteReader& reader, OdPropertySetHeader& header);

// Reads the section at sectionOffset (from the start of the reader's bytes):
// its size and its (id, offset) pairs.
void odReadPropertySection(OdByteReader& reader, OdUInt32 sectionOffset, OdUInt32& size,
                           std::vector<OdPropertySectionEntry>& entries);

// Reads one typed value (type code and data) at the reader's position. False
// for a type that is not read (the property is skipped); byte arrays longer
// than the rest of the bytes are cut there. codePage is the section's code
// page (its property 1): under 1200 a type-30 string holds 16-bit units, not
// bytes, so it is read as a wide string of type 31 (ending at its first zero
// unit); cutting it at its first zero byte would keep one
// character of it.
bool odReadPropertyValue(OdByteReader& reader, OdPropertyValue& value, OdUInt16 codePage = 0);

// The code page of a section (the 16-bit value of its property 1; of the
// last readable one when there are several), or `fallback` when that
// property is absent or not of type 2 or 18.
OdUInt16 odReadSectionCodePage(OdByteReader& reader, OdUInt32 sectionOffset,
                               const std::vector<OdPropertySectionEntry>& entries, OdUInt16 fallback);

// The dictionary of a summary section (names always as 16-bit units, each
// entry padded to 4 bytes of the reader's bytes). Entries with id 0 or an
// empty name are skipped; a later name for an id replaces an earlier one.
void odReadPropertyDictionary(OdByteReader& reader, std::map<OdUInt32, OdString>& names);

// The dictionary of a user-defined section: with code page 1200 names of
// 16-bit units, otherwise narrow names in that Windows code page. In stored order.
void odReadUserDefinedDictionary(OdByteReader& reader, OdUInt16 codePage,
                                 std::vector<std::pair<OdUInt32, OdString>>& names);

// Appends a stream header with these sections (offsets may be patched later
// with odPatchPropertySetOffset).
void odWritePropertySetHeader(std::vector<OdUInt8>& out,
                              const std::vector<std::pair<OdPropertySetFmtid, OdUInt32>>& sections);
// Sets the offset of section `index` in a header written by odWritePropertySetHeader.
void odPatchPropertySetOffset(std::vector<OdUInt8>& out, std::size_t index, OdUInt32 offset);

// Collects one section: properties and dictionaries in the order written.
class OdPropertySectionWriter
{
public:
  // Records (id, body position) and writes the value; values of kind kNone
  // are not written and get no pair.
  void writeProperty(OdUInt32 id, const OdPropertyValue& value);
  // The summary form of the dictionary (id 0): names as 16-bit units.
  void writeDictionary(const std::map<OdUInt32, OdString>& names);
  // The user-defined form (id 0): 16-bit names under code page 1200, else
  // narrow names in that Windows code page.
  void writeUserDefinedDictionary(OdUInt16 codePage, const std::vector<std::pair<OdUInt32, OdString>>& names);
  // Appends the section (size, count, pairs, body) to out.
  void flush(std::vector<OdUInt8>& out) const;

  std::size_t bodySize() const { return m_body.size(); }

private:
  std::vector<OdUInt8> m_body;
  std::vector<OdPropertySectionEntry> m_pairs;     // offsets into the body
};

// ---------------------------------------------------------------------------
// Whole streams. The property values live in maps by id (ascending unsigned,
// so the locale 0x80000000 comes last). Reading merges into what the maps
// hold: a value of the file replaces the value of the same id. A stream the
// format check refuses (byte order, version, no sections, no section of the
// right kind) leaves everything unchanged and answers false; reads past the
// end of the bytes throw OdError(eEndOfFile).

typedef std::map<OdUInt32, OdPropertyValue> OdPropertyMap;

// The summary information stream: one section, its dictionary (id 0) naming
// properties. `names` receives the names of ids that are stored.
bool odReadSummaryInformation(const OdUInt8* data, std::size_t size, OdPropertyMap& properties,
                              std::map<OdUInt32, OdString>& names);
// Header, then the section: the dictionary of the non-empty names first
// (also when there are none), then every property in ascending id order.
void odWriteSummaryInformation(const OdPropertyMap& properties, const std::map<OdUInt32, OdString>& names,
                               std::vector<OdUInt8>& out);

// A user-defined property that has a name in the section's dictionary.
struct OdNamedProperty
{
  OdString name;
  OdUInt32 id = 0;
  OdPropertyValue value;
};

struct OdDocumentSummary
{
  OdPropertyMap first;                    // the document summary section
  OdPropertyMap second;                   // the user-defined section: unnamed properties, its code page
  std::vector<OdNamedProperty> named;     // in the dictionary's order; names are unique
  bool hasDictionary = true;              // whether the dictionary is written
};

// The document summary stream: the last section of each kind counts. A
// first section whose size exceeds the stream ends the reading with nothing
// taken. Named properties are moved out of `second` into `named`.
bool odReadDocumentSummaryInformation(const OdUInt8* data, std::size_t size, OdDocumentSummary& summary);
// Header with two sections: the first map, then the second map followed by
// the dictionary of the named properties and their values, with the second
// section's code page (its property 1; 65001 when it has none).
void odWriteDocumentSummaryInformation(const OdDocumentSummary& summary, std::vector<OdUInt8>& out);
