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
#include "tags/DgTagDefinitions.h"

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
  friend class OdDgTagDefinitionLink;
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
  void storeDefinition(std::size_t position, const OdRxObject& definition);
  OdDgTagDefinitionPtr handOut(const OdDgTagDefinitionPtr& definition, std::size_t position) const;

  std::shared_ptr<OdDgTagDefinitionOwner> m_self;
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
void odDgRegisterTagDatabaseHooks(std::vector<std::function<void()>>& undo);
