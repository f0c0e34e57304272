// The definitions a tag set holds: standard definitions (one tag each: a
// name, a prompt, a value type with its default and four switches) and the
// three kinds that hold a whole set's content as one block (DgnStore data,
// OLE data, an XML document). Definitions are made by their set, or, for
// the XML kind, by the item type and schema containers that share its
// stored form; none is made by class name.
//
// A definition handed out by its set writes every change back into the
// set's fields (the set must then be open for write); one whose set is
// gone, or one made on its own, keeps its changes to itself.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

class OdByteReader;
class OdDgTagDefinitionSet;

// The value types of tag definitions and tags.
enum OdDgTagValueType : OdUInt16
{
  kDgTagString = 1,
  kDgTagShort = 2,
  kDgTagInt32 = 3,
  kDgTagDouble = 4,
  kDgTagBinary = 5
};

// Where a handed-out definition sends its changes: the set that holds it.
struct OdDgTagDefinitionOwner
{
  OdDgTagDefinitionSet* set = nullptr;
};

// What every kind of definition shares: the link back to its set.
class OdDgTagDefinitionLink
{
protected:
  friend class OdDgTagDefinitionSet;
  // Tells the set (if any) that this definition changed.
  void changed(const OdRxObject& self);

  std::shared_ptr<OdDgTagDefinitionOwner> m_owner;
};

class OdDgTagDefinition : public OdRxObject, public OdDgTagDefinitionLink
{
  RX_DECLARE_MEMBERS(OdDgTagDefinition);

public:
  // A standard definition with its defaults: empty prompt, a default of
  // the type (empty string, 0, 0.0, no bytes), extra text of one zero
  // byte, displayed and flag 0x08 clear. The type is not checked here; the
  // set checks it.
  static OdSmartPtr<OdDgTagDefinition> createObject(OdUInt16 type, OdUInt16 id, const OdString& name);

  OdUInt16 getType() const { return m_type; }
  OdUInt16 getId() const { return m_id; }
  OdUInt16 getEntryId() const { return m_id; }
  OdString getName() const { return m_name; }
  // The set does not look at the new name: a name another definition has
  // makes the set find the first of the two by that name.
  void setName(const OdString& name);
  OdString getPrompt() const { return m_prompt; }
  void setPrompt(const OdString& prompt);
  // The default of the definition's type; any other type: OdError(eInvalidInput),
  // nothing changed.
  OdString getString() const;
  void setString(const OdString& value);
  OdInt16 getShort() const;
  void setShort(OdInt16 value);
  OdInt32 getInt() const;
  void setInt(OdInt32 value);
  OdInt32 getInt32() const { return getInt(); }
  void setInt32(OdInt32 value) { setInt(value); }
  double getDouble() const;
  void setDouble(double value);
  OdUInt32 getBinarySize() const;
  // Resizes `out` to the value's size and copies the value into it.
  void getBinaryData(std::vector<OdUInt8>& out) const;
  std::vector<OdUInt8> getBinaryData() const;
  // The set stores at most 0x7FFF bytes: longer is OdError(eInvalidInput).
  void setBinaryData(const std::vector<OdUInt8>& value);
  bool isDisplayed() const { return m_displayed; }
  void setDisplayed(bool on);
  bool getFlag02() const { return m_flag02; }
  void setFlag02(bool on);
  bool isConfirm() const { return m_confirm; }
  void setConfirm(bool on);
  bool getFlag08Clear() const { return m_flag08Clear; }
  void setFlag08Clear(bool on);

  // For the set's stored form: the extra text kept verbatim with its
  // terminator, and the value length word (characters of a string default,
  // bytes of a binary one, else 0).
  const std::vector<OdUInt8>& getExtraText() const { return m_extraText; }
  void setExtraText(const std::vector<OdUInt8>& text);
  OdUInt32 getStoredValueLength() const;

  // The entry as the set stores it, and its reading: name, id, prompt,
  // type, value length, flags, extra text, default. Writing throws
  // OdError(eInvalidInput) for a value length above 0x7FFF; reading throws
  // OdError(eEndOfFile) for an entry cut short and
  // eDwgObjectImproperlyRead for a type outside 1 to 5.
  void writeEntry(std::vector<OdUInt8>& out) const;
  static OdSmartPtr<OdDgTagDefinition> readEntry(OdByteReader& in);

private:
  void requireType(OdUInt16 type) const;

  OdUInt16 m_type = kDgTagString;
  OdUInt16 m_id = 0;
  OdString m_name;
  OdString m_prompt;
  OdString m_string;
  OdInt16 m_short = 0;
  OdInt32 m_int = 0;
  double m_double = 0.0;
  std::vector<OdUInt8> m_binary;
  // Kept verbatim as the set stores it, terminator included.
  std::vector<OdUInt8> m_extraText = std::vector<OdUInt8>(1, 0);
  bool m_displayed = true;
  bool m_flag02 = false;
  bool m_confirm = false;
  bool m_flag08Clear = true;
};
typedef OdSmartPtr<OdDgTagDefinition> OdDgTagDefinitionPtr;

// The block of a DgnStore set (a smart solid's body, for one).
class OdDgTagDefinitionDgnStore : public OdRxObject, public OdDgTagDefinitionLink
{
  RX_DECLARE_MEMBERS(OdDgTagDefinitionDgnStore);

public:
  OdUInt32 getDataSize() const { return static_cast<OdUInt32>(m_data ? m_data->size() : 0); }
  std::shared_ptr<const std::vector<OdUInt8>> getData() const { return m_data; }
  void setData(std::shared_ptr<const std::vector<OdUInt8>> data);
  void setData(const std::vector<OdUInt8>& data);

private:
  std::shared_ptr<const std::vector<OdUInt8>> m_data;
};
typedef OdSmartPtr<OdDgTagDefinitionDgnStore> OdDgTagDefinitionDgnStorePtr;

// The block of an OLE set; OLE frames read it through getOleData of the
// set's first definition.
class OdDgTagDefinitionDgnOle : public OdRxObject, public OdDgTagDefinitionLink
{
  RX_DECLARE_MEMBERS(OdDgTagDefinitionDgnOle);

public:
  void setData(std::shared_ptr<const std::vector<OdUInt8>> data);
  void setData(const std::vector<OdUInt8>& data);
  std::shared_ptr<const std::vector<OdUInt8>> getData() const { return m_data; }
  OdUInt32 getDataSize() const { return static_cast<OdUInt32>(m_data ? m_data->size() : 0); }
  std::shared_ptr<const std::vector<OdUInt8>> getOleData() const { return getData(); }
  void setOleData(std::shared_ptr<const std::vector<OdUInt8>> data) { setData(std::move(data)); }

private:
  std::shared_ptr<const std::vector<OdUInt8>> m_data;
};
typedef OdSmartPtr<OdDgTagDefinitionDgnOle> OdDgTagDefinitionDgnOlePtr;

// An XML document with the data stored in front of it, in a plain or a
// zlib-compressed form.
class OdDgTagDefinitionXml : public OdRxObject, public OdDgTagDefinitionLink
{
  RX_DECLARE_MEMBERS(OdDgTagDefinitionXml);

public:
  OdString getXmlText() const { return m_text; }
  void setXmlText(const OdString& text);
  std::shared_ptr<const std::vector<OdUInt8>> getLeadingData() const { return m_leading; }
  void setLeadingData(std::shared_ptr<const std::vector<OdUInt8>> data);
  // The form writeToBytes produces; set by readFromBytes from the form read.
  bool isCompressed() const { return m_compressed; }
  void setCompressed(bool on);

  // Reads the stored form. Form 1 is plain, form 2 compressed; another form
  // number is read as plain and leaves the compressed switch alone. A text
  // size past the end counts the bytes present. The stored text counts its
  // terminating zero unit; that unit is not part of the text (written
  // again by writeToBytes), so reading and writing never grow the text.
  // OdError(eDwgObjectImproperlyRead) for bytes too short for their words,
  // a compressed body that does not inflate, or one that would inflate
  // past what its total size word states or past 64 MiB; nothing changed
  // then.
  void readFromBytes(const std::vector<OdUInt8>& bytes);
  void writeToBytes(std::vector<OdUInt8>& out) const;

private:
  OdString m_text;
  bool m_compressed = false;
  std::shared_ptr<const std::vector<OdUInt8>> m_leading;
};
typedef OdSmartPtr<OdDgTagDefinitionXml> OdDgTagDefinitionXmlPtr;

// The tag string form of names, prompts and string defaults: 8-bit text
// and a zero byte, or 0xFF 0xFD, 16-bit units (characters above U+FFFF as
// surrogate pairs) and a zero unit when a character is above 255. Reading
// takes 8-bit text, 0xFF 0xFD or 0xFF and another byte above 0xF0 followed
// by 16-bit units, and 0xFF, such a byte, 0x01 0x00 followed by 8-bit text;
// a text without its terminator throws OdError(eEndOfFile).
void odDgWriteTagString(std::vector<OdUInt8>& out, const OdString& text);
OdString odDgReadTagString(OdByteReader& in);
// The extra text after a stored definition's flags, verbatim: one zero
// byte, 0xFF 0xFE or 0xFD and byte pairs up to a zero pair, or bytes up to
// a zero byte.
std::vector<OdUInt8> odDgReadTagExtraText(OdByteReader& in);
// Characters as 16-bit little-endian units (above U+FFFF a surrogate
// pair), and `count` such units back (a pair joined into its character).
void odDgPutTagUnits(std::vector<OdUInt8>& out, const OdString& text);
OdString odDgTagUnitsText(const OdUInt8* units, std::size_t count);

// The run-time classes of the four kinds, entered when the module starts
// and taken out when it stops (each pushes its removal on `undo`).
void odDgRegisterTagDefinitionClasses(std::vector<std::function<void()>>& undo);
