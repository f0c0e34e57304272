// Tag sets, their definitions and tag elements (element types 39 and 37):
// the V8 tag model. The bytes of the element stay the truth: a set keeps
// its definitions in its own fields (six 32-bit words, then one entry per
// definition), a tag its placement, text settings and value in the fixed
// layout after its display block; getters read those fields afresh and
// setters rebuild them, so a copy, an undo or a file written and read back
// sees the same values.
#pragma once

#include <memory>
#include <vector>

#include "elements/DgElement.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector3d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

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

// One tag definition of a standard set: type and entry id fixed when it is
// made, name, prompt, default value of its type and its display switches.
// A definition handed out by its set writes every change back into the
// set (which must then be open for write); one whose set is gone, or one
// made on its own, keeps its changes to itself.
class OdDgTagDefinition : public OdRxObject
{
public:
  static OdSmartPtr<OdDgTagDefinition> createObject(OdUInt16 type, OdUInt16 entryId, const OdString& name);

  OdUInt16 getType() const { return m_type; }
  OdUInt16 getEntryId() const { return m_entryId; }
  OdString getName() const { return m_name; }
  OdString getPrompt() const { return m_prompt; }
  void setPrompt(const OdString& prompt);
  // The default of the definition's type; any other type: OdError(eInvalidInput).
  OdString getString() const;
  void setString(const OdString& value);
  OdInt16 getShort() const;
  void setShort(OdInt16 value);
  OdInt32 getInt32() const;
  void setInt32(OdInt32 value);
  double getDouble() const;
  void setDouble(double value);
  std::vector<OdUInt8> getBinaryData() const;
  void setBinaryData(const std::vector<OdUInt8>& value);
  bool isDisplayed() const { return m_displayed; }
  void setDisplayed(bool on);
  bool isConfirm() const { return m_confirm; }
  void setConfirm(bool on);

  // The entry as the set stores it, and its reading: name, entry id,
  // prompt, type, value length, flags, extra text, default. Reading throws
  // OdError(eEndOfFile) for an entry cut short and eInvalidInput for a type
  // outside 1 to 5.
  void writeEntry(std::vector<OdUInt8>& out) const;
  static OdSmartPtr<OdDgTagDefinition> readEntry(OdByteReader& in);

private:
  friend class OdDgTagDefinitionSet;
  struct Owner
  {
    OdDgTagDefinitionSet* set = nullptr;
  };
  void requireType(OdUInt16 type) const;
  OdSmartPtr<OdDgTagDefinition> detachedCopy() const;
  void changed();

  OdUInt16 m_type = kDgTagString;
  OdUInt16 m_entryId = 0;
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
  // Where changes go: the set that handed the definition out, by position.
  std::shared_ptr<Owner> m_owner;
  std::size_t m_position = 0;
};
typedef OdSmartPtr<OdDgTagDefinition> OdDgTagDefinitionPtr;

// The tag string form of names, prompts and string defaults: 8-bit text
// and a zero byte, or 0xFF 0xFD, 16-bit units and a zero unit when a
// character is above 255.
void odDgWriteTagString(std::vector<OdUInt8>& out, const OdString& text);
OdString odDgReadTagString(OdByteReader& in);

class OdDgTagDefinitionSet : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTagDefinitionSet);

public:
  static constexpr OdUInt32 kStandardKind = 0x74536574;
  OdDgTagDefinitionSet();
  ~OdDgTagDefinitionSet() override;

  // The name is the set's string linkage of key 1; above 32 characters
  // OdError(eStringTooLong), nothing changed.
  OdString getName() const;
  void setName(const OdString& name);
  // The definitions of a standard set; none for a set of another kind or
  // fields that do not read.
  OdUInt32 getCount() const;
  // OdError(eInvalidIndex) at or past the count.
  OdDgTagDefinitionPtr getByIndex(OdUInt32 index) const;
  // Null when no definition has that entry id (name).
  OdDgTagDefinitionPtr getByEntryId(OdUInt16 entryId) const;
  OdDgTagDefinitionPtr getByName(const OdString& name) const;
  // Write check; the entry id is one more than the largest present (0 in
  // an empty set). OdError(eInvalidInput) for a type outside 1 to 5,
  // eDuplicateKey for a name the set has; nothing added then.
  OdDgTagDefinitionPtr addDefinition(OdUInt16 type, const OdString& name);
  // Whether the fields are those of a standard set.
  bool isStandardSet() const;

private:
  friend class OdDgTagDefinition;
  struct Fields
  {
    OdUInt32 word0 = 0;
    OdUInt32 kind = kStandardKind;
    OdUInt32 word2 = 3969;
    std::vector<OdDgTagDefinitionPtr> definitions;
  };
  bool readFields(Fields& f) const;
  OdResult writeFields(const Fields& f);
  // A definition that changed: its entry is written back in its place.
  void storeDefinition(std::size_t position, const OdDgTagDefinition& definition);
  OdDgTagDefinitionPtr handOut(const OdDgTagDefinitionPtr& definition, std::size_t position) const;

  std::shared_ptr<OdDgTagDefinition::Owner> m_self;
};
typedef OdSmartPtr<OdDgTagDefinitionSet> OdDgTagDefinitionSetPtr;

// A tag element: one value for one definition of a set, drawn as text at
// its origin (plus its offset while that is used).
class OdDgTagElement : public OdDgGraphicsElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgTagElement);

public:
  OdDgTagElement();

  // The fixed fields after the display block (the value follows them).
  struct Fields
  {
    OdGePoint3d rangeLow, rangeHigh;
    OdUInt16 word1 = 3;
    OdUInt16 tagFlags = 0;
    OdUInt32 word2 = 0;
    OdGePoint3d origin;
    OdGeVector3d offset;
    OdUInt16 definitionId = 0;
    OdUInt16 valueType = kDgTagInt32;
    OdUInt16 word3 = 0;
    OdUInt16 textFlags = 0;
    double slant = 0.0;
    double characterSpacing = 0.0;
    double underlineSpacing = 0.0;
    double lengthMultiplier = 0.0;
    double heightMultiplier = 0.0;
    double rotation[4] = {1.0, 0.0, 0.0, 0.0};
    OdUInt32 styleFlags = 0;
    OdUInt32 textStyleEntryId = 0;
    OdUInt32 bigFontEntryId = 0;
    OdUInt32 fontEntryId = 0;
    OdUInt16 justification = 0;
    OdUInt8 byte1 = 0, byte2 = 0;
    OdUInt32 hidden = 0;
    OdUInt16 word4 = 0;
    OdUInt32 rawWord = 0;
    // The value by type: text as 8-bit bytes (no terminator), numbers and
    // binary as their bytes.
    std::vector<OdUInt8> value = std::vector<OdUInt8>(4, 0);
  };
  // False (defaults) when the record holds no readable fields.
  bool readFields(Fields& f) const;

  // Set and definition: the set's id and the entry id of the definition.
  // The set is named in a dependency linkage (application 10007).
  void getTagDefinitionId(OdDgElementId& setId, OdUInt16& entryId) const;
  void setTagDefinitionId(const OdDgElementId& setId, OdUInt16 entryId);

  OdUInt16 getValueType() const;
  // The value of its type; another type: OdError(eInvalidInput). Each
  // setter makes the tag of its type.
  OdString getString() const;
  void setString(const OdString& value);
  OdInt16 getInt16() const;
  void setInt16(OdInt16 value);
  OdInt32 getInt32() const;
  void setInt32(OdInt32 value);
  double getDouble() const;
  void setDouble(double value);
  std::vector<OdUInt8> getBinaryData() const;
  void setBinaryData(const std::vector<OdUInt8>& value);

  OdGePoint3d getOrigin() const;
  void setOrigin(const OdGePoint3d& origin);
  OdGeVector3d getOffset() const;
  // Used while tag flag bit 1 is set.
  void setOffset(const OdGeVector3d& offset);
  double getRotation2d() const;
  void setRotation2d(double angle);
  OdGeQuaternion getRotation3d() const;
  void setRotation3d(const OdGeQuaternion& q);

  // The font is stored whatever the font table knows of it.
  OdUInt32 getFontEntryId() const;
  void setFontEntryId(OdUInt32 font);
  // Codes above 14 are ignored; others also mark the justification used.
  OdUInt16 getJustification() const;
  void setJustification(OdUInt16 justification);
  // 0.006 times the stored multipliers; setting 0 changes nothing.
  double getWidth() const;
  void setWidth(double width);
  double getHeight() const;
  void setHeight(double height);
  double getSlant() const;
  void setSlant(double radians);
  double getCharacterSpacing() const;
  void setCharacterSpacing(double spacing);
  double getUnderlineSpacing() const;
  void setUnderlineSpacing(double spacing);
  // Text flag bits 0 to 4.
  bool getInterCharSpacingFlag() const { return textFlag(0); }
  void setInterCharSpacingFlag(bool on) { setTextFlag(0, on); }
  bool getFixedWidthSpacingFlag() const { return textFlag(1); }
  void setFixedWidthSpacingFlag(bool on) { setTextFlag(1, on); }
  bool getUnderlineFlag() const { return textFlag(2); }
  void setUnderlineFlag(bool on) { setTextFlag(2, on); }
  bool getSlantFlag() const { return textFlag(3); }
  void setSlantFlag(bool on) { setTextFlag(3, on); }
  bool getVerticalFlag() const { return textFlag(4); }
  void setVerticalFlag(bool on) { setTextFlag(4, on); }
  // Tag flag bits 0 (the value is shown) and 1 (the offset is used).
  bool getFlagBit0() const { return tagFlag(0); }
  void setFlagBit0(bool on) { setTagFlag(0, on); }
  bool getFlagBit1() const { return tagFlag(1); }
  void setFlagBit1(bool on) { setTagFlag(1, on); }

  // The element the tag belongs to, kept in its association linkage (a
  // dependency linkage of application 10000); a null id drops it. Only the
  // id is stored: the reactor that moves the tag with its host is attached
  // once both are in their database.
  OdDgElementId getAssociationId() const;
  void setAssociationId(const OdDgElementId& host);

private:
  bool textFlag(int bit) const;
  void setTextFlag(int bit, bool on);
  bool tagFlag(int bit) const;
  void setTagFlag(int bit, bool on);
  void change(const std::function<void(Fields&)>& edit);
  void setValue(OdUInt16 type, std::vector<OdUInt8> bytes);
};
typedef OdSmartPtr<OdDgTagElement> OdDgTagElementPtr;

// The fields of a tag in their stored form and back (exposed for the
// record round trip); readTagFields throws OdError(eEndOfFile) for fields
// cut short and eInvalidInput for a value type outside 1 to 5.
std::vector<OdUInt8> odDgTagFieldBytes(const OdDgTagElement::Fields& f);
void odDgReadTagFields(OdByteReader& in, OdDgTagElement::Fields& f);

// Tells the database which class its tag set table holds (started with the
// module; database/DgDatabaseHooks.h).
void odDgRegisterTagDatabaseHooks();
