// Tags (element type 37) and tag set definitions (type 66, level 24) of V7
// design files. A tag set names a set and lists its definitions (name,
// number, prompt, value type, default); a tag carries one value for one
// definition of one set, the association point at which it is attached to
// its element and the text settings with which the value is shown.
//
// Tag, by byte from the element's start: 36 native int32 association id;
// 40 a word and 42, 43 two bytes (bit 2 of byte 42: hidden); 44 the stored
// association point; 56 three native int32 offsets (over the divisor); 68
// native int32 set id; 72 definition number; 74 value type (1 string, 2
// 16-bit, 3 32-bit, 4 double, 5 binary); 76-81 skipped; 82 text option
// flags; 84 D-float angle (radians), 92 and 100 D-float distances; 108 and
// 112 native int32 width and height (over the divisor, x 0.006); 116 the
// rotation (3D four native int32 quaternion values, 2D one angle and 12
// bytes skipped); 132-143 skipped; 144 font, 145 justification; 146-149
// skipped; 150 binary length L1, 151 a byte, 152 binary length L2; 154 the
// value by type (string: zero-terminated; binary: L1 bytes, or L2 when L1
// is 0); a pad byte when the position is then odd.
//
// Tag set: 36-43 four words, 44 the definition count, 46 a word, 48 the
// set name and a second name (zero-terminated), then the definitions: name,
// number (word), prompt, type (word), five option bytes and the default by
// type (string, int32, D-float; nothing for binary).
#pragma once

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecord.h"
#include "v7io/text/IsffText.h"

// The value types of tags and their definitions.
enum IsffTagType : OdUInt16
{
  kIsffTagString = 1,
  kIsffTagShort = 2,
  kIsffTagInt = 3,
  kIsffTagDouble = 4,
  kIsffTagBinary = 5
};

// A value of one of the tag types: a tag's own value and a definition's
// default keep theirs alike. A getter of another type than the stored one
// throws OdError(eIllegalEntityType); each setter sets the type.
class IsffTagValue
{
public:
  OdUInt16 type() const { return m_type; }
  // The type as read, before any value is set.
  void setType(OdUInt16 type) { m_type = type; }
  OdString getString() const;
  OdUInt16 getShort() const;
  OdInt32 getInt() const;
  double getDouble() const;
  const OdBinaryData& getBinary() const;
  void setString(const OdString& value);
  void setShort(OdUInt16 value);
  void setInt(OdInt32 value);
  void setDouble(double value);
  void setBinary(const OdBinaryData& value);

private:
  void require(OdUInt16 type) const;
  OdUInt16 m_type = 0;
  OdBinaryData m_binary;
  OdString m_string;
  OdUInt16 m_short = 0;
  OdInt32 m_int = 0;
  double m_double = 0.0;
};

// A definition of a tag set. Default getters of another type than the
// definition's throw OdError(eIllegalEntityType); each setter sets the type.
class I_dgTagDefinition
{
public:
  virtual OdUInt16 getType() const = 0;
  virtual OdUInt16 getTagId() const = 0;
  virtual OdString getName() const = 0;
  virtual OdString getPrompt() const = 0;
  virtual OdString getDefaultString() const = 0;
  virtual OdUInt16 getDefaultShort() const = 0;
  virtual OdInt32 getDefaultInt() const = 0;
  virtual double getDefaultDouble() const = 0;
  virtual const OdBinaryData& getDefaultBinary() const = 0;
  virtual void setTagId(OdUInt16 id) = 0;
  virtual void setName(const OdString& name) = 0;
  virtual void setPrompt(const OdString& prompt) = 0;
  virtual void setDefaultString(const OdString& value) = 0;
  virtual void setDefaultShort(OdUInt16 value) = 0;
  virtual void setDefaultInt(OdInt32 value) = 0;
  virtual void setDefaultDouble(double value) = 0;
  virtual void setDefaultBinary(const OdBinaryData& value) = 0;

protected:
  ~I_dgTagDefinition() = default;
};

class TagDefinition : public I_dgTagDefinition
{
public:
  TagDefinition() = default;
  OdUInt16 getType() const override { return m_default.type(); }
  OdUInt16 getTagId() const override { return m_tagId; }
  OdString getName() const override { return m_name; }
  OdString getPrompt() const override { return m_prompt; }
  OdString getDefaultString() const override { return m_default.getString(); }
  OdUInt16 getDefaultShort() const override { return m_default.getShort(); }
  OdInt32 getDefaultInt() const override { return m_default.getInt(); }
  double getDefaultDouble() const override { return m_default.getDouble(); }
  const OdBinaryData& getDefaultBinary() const override { return m_default.getBinary(); }
  void setTagId(OdUInt16 id) override { m_tagId = id; }
  void setName(const OdString& name) override { m_name = name; }
  void setPrompt(const OdString& prompt) override { m_prompt = prompt; }
  void setDefaultString(const OdString& value) override { m_default.setString(value); }
  void setDefaultShort(OdUInt16 value) override { m_default.setShort(value); }
  void setDefaultInt(OdInt32 value) override { m_default.setInt(value); }
  void setDefaultDouble(double value) override { m_default.setDouble(value); }
  void setDefaultBinary(const OdBinaryData& value) override { m_default.setBinary(value); }

  // The five option bytes as read (not interpreted).
  const OdUInt8* optionBytes() const { return m_options; }
  OdUInt8* optionBytes() { return m_options; }
  // The type as read, before any default was set.
  void setStoredType(OdUInt16 type) { m_default.setType(type); }

private:
  OdString m_name;
  OdUInt16 m_tagId = 0;
  OdString m_prompt;
  IsffTagValue m_default;
  OdUInt8 m_options[5] = {0, 0, 0, 0, 0};
};

class I_dgTagSet
{
public:
  // The definition at `index` for change; OdError(eInvalidIndex) at or
  // past the count.
  virtual I_dgTagDefinition* getDefinition(OdUInt32 index) = 0;
  virtual OdUInt32 getDefinitionCount() const = 0;
  virtual OdString getName() const = 0;
  // Shrinks the list or appends new definitions.
  virtual void setDefinitionCount(OdUInt32 count) = 0;
  virtual void setName(const OdString& name) = 0;

protected:
  ~I_dgTagSet() = default;
};

class CIsffTagSet : public CDispHeader, public I_dgTagSet
{
public:
  CIsffTagSet();
  void* getTypedInterface() override { return static_cast<I_dgTagSet*>(this); }
  I_dgTagDefinition* getDefinition(OdUInt32 index) override;
  OdUInt32 getDefinitionCount() const override { return static_cast<OdUInt32>(m_definitions.size()); }
  OdString getName() const override { return m_name; }
  void setDefinitionCount(OdUInt32 count) override { m_definitions.resize(count); }
  void setName(const OdString& name) override { m_name = name; }

  OdString secondName() const { return m_secondName; }
  // The set words S36, S38, S40, S42 and S46 as read.
  OdUInt16 setWord(int index) const { return m_words[index]; }

private:
  friend CIsffInStream& readTagSet(CIsffInStream& in, CIsffTagSet* record);
  friend void writeTagSet(CIsffOutStream& out, CRecHeader* record);
  OdString m_name;
  OdString m_secondName;
  OdArray<TagDefinition> m_definitions;
  OdUInt16 m_words[5] = {1, 3969, 0, 0, 3};
};

class I_dgTag
{
public:
  virtual OdUInt32 getTagAssocId() const = 0;
  virtual double getTextWidth() const = 0;
  virtual double getTextHeight() const = 0;
  virtual OdUInt8 getFont() const = 0;
  virtual OdUInt8 getJustification() const = 0;
  virtual void getTagAssociation(IsffAssocPoint& point, OdGePoint3d& offset) const = 0;
  virtual const OdGeMatrix3d& getTagRotation() const = 0;
  virtual OdUInt16 getTagDefinitionId() const = 0;
  virtual OdUInt32 getTagSetId() const = 0;
  virtual OdUInt16 getValueType() const = 0;
  // Value getters of another type than the stored one throw
  // OdError(eIllegalEntityType).
  virtual OdString getStringValue() const = 0;
  virtual OdUInt16 getShortValue() const = 0;
  virtual OdInt32 getIntValue() const = 0;
  virtual double getDoubleValue() const = 0;
  virtual const OdBinaryData& getBinaryValue() const = 0;
  virtual bool isTagDisplayed() const = 0;
  virtual void setTagAssocId(OdUInt32 id) = 0;
  virtual void setTagAssociation(const IsffAssocPoint& point, const OdGePoint3d& offset) = 0;
  virtual void setTextWidth(double width) = 0;
  virtual void setTextHeight(double height) = 0;
  virtual void setFont(OdUInt8 font) = 0;
  virtual void setJustification(OdUInt8 justification) = 0;
  virtual void setTagRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                              double m21, double m22) = 0;
  virtual void setTagSetId(OdUInt32 id) = 0;
  virtual void setTagDefinitionId(OdUInt16 id) = 0;
  // Each value setter also sets the value type.
  virtual void setStringValue(const OdString& value) = 0;
  virtual void setShortValue(OdUInt16 value) = 0;
  virtual void setIntValue(OdInt32 value) = 0;
  virtual void setDoubleValue(double value) = 0;
  virtual void setBinaryValue(const OdBinaryData& value) = 0;
  virtual void setTagDisplayed(bool displayed) = 0;
  virtual void getTextOptions(DG_TEXT_OPTIONS& options) const = 0;
  virtual void setTextOptions(const DG_TEXT_OPTIONS& options) = 0;

protected:
  ~I_dgTag() = default;
};

class CIsffTag : public CDispHeader, public I_dgTag
{
public:
  CIsffTag();
  void* getTypedInterface() override { return static_cast<I_dgTag*>(this); }

  // The tag keeps its association id in a field of its own; 0 is none.
  bool getAssocId(OdUInt32& id) const override;
  void setAssocId(OdUInt32 id) override { m_assocId = id; }

  OdUInt32 getTagAssocId() const override { return m_assocId; }
  double getTextWidth() const override { return m_width; }
  double getTextHeight() const override { return m_height; }
  OdUInt8 getFont() const override { return m_font; }
  OdUInt8 getJustification() const override { return m_justification; }
  void getTagAssociation(IsffAssocPoint& point, OdGePoint3d& offset) const override;
  const OdGeMatrix3d& getTagRotation() const override { return m_rotation; }
  OdUInt16 getTagDefinitionId() const override { return m_definitionId; }
  OdUInt32 getTagSetId() const override { return m_setId; }
  OdUInt16 getValueType() const override { return m_value.type(); }
  OdString getStringValue() const override { return m_value.getString(); }
  OdUInt16 getShortValue() const override { return m_value.getShort(); }
  OdInt32 getIntValue() const override { return m_value.getInt(); }
  double getDoubleValue() const override { return m_value.getDouble(); }
  const OdBinaryData& getBinaryValue() const override { return m_value.getBinary(); }
  bool isTagDisplayed() const override { return (m_flags & 0x04) == 0; }
  void setTagAssocId(OdUInt32 id) override { m_assocId = id; }
  void setTagAssociation(const IsffAssocPoint& point, const OdGePoint3d& offset) override;
  void setTextWidth(double width) override { m_width = width; }
  void setTextHeight(double height) override { m_height = height; }
  void setFont(OdUInt8 font) override { m_font = font; }
  void setJustification(OdUInt8 justification) override { m_justification = justification; }
  void setTagRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                      double m22) override;
  void setTagSetId(OdUInt32 id) override { m_setId = id; }
  void setTagDefinitionId(OdUInt16 id) override { m_definitionId = id; }
  void setStringValue(const OdString& value) override { m_value.setString(value); }
  void setShortValue(OdUInt16 value) override { m_value.setShort(value); }
  void setIntValue(OdInt32 value) override { m_value.setInt(value); }
  void setDoubleValue(double value) override { m_value.setDouble(value); }
  void setBinaryValue(const OdBinaryData& value) override { m_value.setBinary(value); }
  void setTagDisplayed(bool displayed) override;
  void getTextOptions(DG_TEXT_OPTIONS& options) const override { options = m_options; }
  void setTextOptions(const DG_TEXT_OPTIONS& options) override { m_options = options; }

  // Kept as read, not interpreted: the word at byte 40, the bytes at 43
  // and 151.
  OdUInt16 word40() const { return m_word40; }
  OdUInt8 byte43() const { return m_byte43; }
  OdUInt8 byte151() const { return m_byte151; }

private:
  friend CIsffInStream& readTag(CIsffInStream& in, CIsffTag* record);
  friend void writeTag(CIsffOutStream& out, CRecHeader* record);
  OdUInt32 m_assocId = 0;
  OdUInt16 m_word40 = 3;
  OdUInt8 m_flags = 0x0B;
  OdUInt8 m_byte43 = 0;
  IsffAssocPoint m_point;
  OdGePoint3d m_offset;
  OdUInt32 m_setId = 0;
  OdUInt16 m_definitionId = 0;
  IsffTagValue m_value;
  DG_TEXT_OPTIONS m_options;
  double m_width = 0.0;
  double m_height = 0.0;
  OdGeMatrix3d m_rotation;
  OdUInt8 m_font = 0;
  OdUInt8 m_justification = 0;
  OdUInt8 m_byte151 = 0;
};

// The parses of the dispatcher; both begin with the display header.
CIsffInStream& readTag(CIsffInStream& in, CIsffTag* record);
CIsffInStream& readTagSet(CIsffInStream& in, CIsffTagSet* record);
