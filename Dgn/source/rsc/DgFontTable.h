// Font entries and their lookups. A DGN font number says the kind of font:
// 0 to 255 resource fonts (never stored, supplied from the resource font
// map), 512 to 1023 SHX fonts, 1024 to 65534 TrueType fonts. The lookup with
// default always ends at a font while the host's fast font can be made.
//
//   CDGFont        one font entry and its stored fields
//   CDGFontTable   the entries of a database, numbering, lookups
#pragma once

#include <functional>
#include <vector>

#include "OdByteReader.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdDgRscFontHost;

class CDGFont : public OdRxObject
{
public:
  enum Type : OdUInt32
  {
    kFontTypeNone = 0,
    kFontTypeShx = 1,
    kFontTypeTrueType = 2,
    kFontTypeShx2 = 4,
    kFontTypeRsc = 5
  };

  static OdSmartPtr<CDGFont> createObject();

  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt32 getNumber() const { return m_number; }
  void setNumber(OdUInt32 number) { m_number = number; }
  OdUInt32 getEntryId() const { return m_number; }
  void setEntryId(OdUInt32 number) { m_number = number; }
  OdUInt32 getType() const { return m_type; }
  void setType(OdUInt32 type) { m_type = type; }
  OdUInt32 getRelatedFontNumber() const { return m_related; }
  void setRelatedFontNumber(OdUInt32 number) { m_related = number; }
  OdUInt32 getLeadingWord() const { return m_leading; }
  bool isErased() const { return m_erased; }
  void setErased(bool erased) { m_erased = erased; }
  // Derives the type from the number; numbers outside the three ranges
  // leave it as it is.
  void setTypeFromNumber();

  // The stored fields after the element header: three words, a 16-bit byte
  // length and the name as 16-bit characters. Throws OdError(eEndOfFile)
  // when the record is shorter than its fields say.
  void readFields(OdByteReader& in);
  void writeFields(std::vector<OdUInt8>& out) const;

private:
  OdString m_name;
  OdUInt32 m_leading = 0;
  OdUInt32 m_related = 0;
  OdUInt32 m_number = 0;
  OdUInt32 m_type = kFontTypeNone;
  bool m_erased = false;
};
typedef OdSmartPtr<CDGFont> CDGFontPtr;

class CDGFontTable
{
public:
  // Adds an entry, numbering it from its type's range. Throws OdError:
  // eAlreadyInDb for a resource font, eInvalidInput for another type than
  // 1, 2, 4 or a full range, eEmptyRecordName, eDuplicateRecordName. An
  // erased entry of the same name passes its identity (and, for the same
  // type, its number) to the new one.
  void add(const CDGFontPtr& entry);
  bool isNumberFree(OdUInt32 number) const;
  // An entry read from a file, under the number it was stored with (texts
  // refer to it). False, and nothing added, for a null entry, an empty name
  // or a number a live entry has.
  bool addStored(const CDGFontPtr& entry);
  // Renames an entry of the table (the name index follows).
  void rename(const CDGFontPtr& entry, const OdString& name);

  // A live entry of the number; for a resource number without one, a new
  // temporary entry named from the resource font map (null when the map has
  // none, after telling onFontNotFound).
  CDGFontPtr getFont(OdUInt32 number) const;
  // A resource font of the name (ignoring case, named as asked), else a
  // live entry of exactly that name.
  CDGFontPtr getFontByName(const OdString& name) const;
  // Appends number and name of every resource font of the map.
  bool getRscFonts(std::vector<OdUInt32>& numbers, std::vector<OdString>& names) const;

  // getFont, else the host's substitute font, else its fast font; a font
  // that is replaced is reported to the host. Null only for a null table.
  static CDGFontPtr getFontOrDefault(const CDGFontTable* table, const OdDgRscFontHost* host, OdUInt32 number);

  const std::vector<CDGFontPtr>& entries() const { return m_entries; }
  std::function<void(OdUInt32)> onFontNotFound;

private:
  CDGFontPtr findByName(const OdString& name, bool includeErased) const;
  OdUInt32 takeNumber(OdUInt32 type) const;
  std::vector<CDGFontPtr> m_entries;
};

bool odDgIsRscFontNumber(OdUInt32 number);
bool odDgIsShxFontNumber(OdUInt32 number);

// Font names by 8-bit number that text readers consult.
OdString odDgGetRegisteredFontName(OdUInt32 number);
// 5 (invalid input) when the number is taken, else 0.
int odDgRegisterFontName(OdUInt32 number, const OdString& name);
void odDgClearRegisteredFontNames();

// Writes the resource font of that name as an SHX unifont at `path`; false
// when no resource font has the name or the file cannot be created.
bool odDgSaveRscFontAsShx(const CDGFontTable* table, const OdString& fontName, const OdString& path);
// The same into a folder, under a file name made from the font name that
// stays inside the folder (odDgShxFileNameForFont); `pWritten` receives the
// path written.
bool odDgSaveRscFontAsShxInFolder(const CDGFontTable* table, const OdString& fontName, const OdString& folder,
                                  OdString* pWritten = nullptr);
