// Texts (element type 17) and text nodes (type 7) of V7 design files.
//
// Text, after the display header: word 18 font (low byte) and
// justification (high byte); int32 length and height multipliers (divided
// by the coordinate divisor); the rotation (2D one int32 angle in 1/360000
// degree, 3D four int32 quaternion values); the origin; one byte n of
// characters and one byte m of enter-data fields; n text bytes; m entries
// of three bytes; a pad byte when n + m is odd.
//
// Text node, after the display header: word 18 total length of the
// components (not kept), word 19 their count, word 20 the node number, word
// 21 maximum length (low byte) and maximum used (high byte, not kept: it is
// computed), word 22 font and justification, int32 line spacing and
// multipliers (kept as integers), rotation and origin. The components
// follow the node in the file as ordinary records.
#pragma once

#include "OdArray.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"
#include "v7io/linkages/IsffTextAttrib.h"

// The text options of a record (linkage 0x80D4, v7io/linkages/IsffTextAttrib.h):
// those of its first text options linkage, all zero without one; setting
// them fills that linkage or, for flags other than 0, appends one, and the
// record then says it carries linkages (properties bit 11).
DG_TEXT_OPTIONS odIsffGetTextOptions(const CDispHeader& record);
void odIsffSetTextOptions(CDispHeader& record, const DG_TEXT_OPTIONS& options);

// An enter-data field as stored: three bytes in file order; the first two
// also form one 16-bit value, first byte low.
struct IsffEnterDataField
{
  OdUInt8 bytes[3] = {0, 0, 0};
  OdUInt16 value() const { return static_cast<OdUInt16>(bytes[0] | (bytes[1] << 8)); }
};

class I_dgText
{
public:
  virtual double getLengthMultiplier() const = 0;
  virtual OdUInt8 getFont() const = 0;
  virtual double getHeightMultiplier() const = 0;
  virtual OdUInt8 getJustification() const = 0;
  virtual OdGePoint3d getOrigin() const = 0;
  // Rows and columns 0-2 of the matrix, no translation.
  virtual const OdGeMatrix3d& getRotation() const = 0;
  virtual OdString getText() const = 0;
  virtual void setFont(OdUInt8 font) = 0;
  virtual void setHeightMultiplier(double value) = 0;
  virtual void setLengthMultiplier(double value) = 0;
  virtual void setJustification(OdUInt8 justification) = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual void setRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                           double m21, double m22) = 0;
  virtual void setText(const OdString& text) = 0;
  virtual DG_TEXT_OPTIONS getTextOptions() const = 0;
  virtual void setTextOptions(const DG_TEXT_OPTIONS& options) = 0;
  virtual int getNumEnterDataFields() const = 0;
  // False (nothing changed) for a negative count.
  virtual bool setNumEnterDataFields(int count) = 0;
  // False when the index is not below the count.
  virtual bool setEnterDataField(int index, const IsffEnterDataField& field) = 0;
  // False, `field` untouched, out of range.
  virtual bool getEnterDataField(int index, IsffEnterDataField& field) const = 0;

protected:
  ~I_dgText() = default;
};

class I_dgTextNode
{
public:
  virtual OdGePoint3d getOrigin() const = 0;
  virtual OdInt16 getNodeNumber() const = 0;
  virtual OdUInt8 getMaxLength() const = 0;
  // The longest text among the node's type-17 components, in narrow
  // characters compared by their low 8 bits; 0 without texts.
  virtual OdUInt8 getMaxUsed() const = 0;
  virtual OdUInt8 getFont() const = 0;
  virtual OdUInt8 getJustification() const = 0;
  virtual OdInt32 getLineSpacing() const = 0;
  virtual OdInt32 getLengthMultiplier() const = 0;
  virtual OdInt32 getHeightMultiplier() const = 0;
  virtual const OdGeMatrix3d& getRotation() const = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual void setNodeNumber(OdInt16 number) = 0;
  virtual void setFont(OdUInt8 font) = 0;
  virtual void setJustification(OdUInt8 justification) = 0;
  virtual void setLineSpacing(OdInt32 spacing) = 0;
  virtual void setLengthMultiplier(OdInt32 value) = 0;
  virtual void setHeightMultiplier(OdInt32 value) = 0;
  virtual void setRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                           double m21, double m22) = 0;
  virtual DG_TEXT_OPTIONS getTextOptions() const = 0;
  virtual void setTextOptions(const DG_TEXT_OPTIONS& options) = 0;
  virtual void setMaxLength(OdUInt8 length) = 0;

protected:
  ~I_dgTextNode() = default;
};

class CIsffText : public CDispHeader, public I_dgText
{
public:
  CIsffText();
  void* getTypedInterface() override { return static_cast<I_dgText*>(this); }

  double getLengthMultiplier() const override { return m_lengthMultiplier; }
  OdUInt8 getFont() const override { return m_font; }
  double getHeightMultiplier() const override { return m_heightMultiplier; }
  OdUInt8 getJustification() const override { return m_justification; }
  OdGePoint3d getOrigin() const override { return m_origin; }
  const OdGeMatrix3d& getRotation() const override { return m_rotation; }
  OdString getText() const override { return m_text; }
  void setFont(OdUInt8 font) override { m_font = font; }
  void setHeightMultiplier(double value) override { m_heightMultiplier = value; }
  void setLengthMultiplier(double value) override { m_lengthMultiplier = value; }
  void setJustification(OdUInt8 justification) override { m_justification = justification; }
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  void setRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22) override;
  void setText(const OdString& text) override { m_text = text; }
  DG_TEXT_OPTIONS getTextOptions() const override { return odIsffGetTextOptions(*this); }
  void setTextOptions(const DG_TEXT_OPTIONS& options) override { odIsffSetTextOptions(*this, options); }
  int getNumEnterDataFields() const override { return static_cast<int>(m_fields.size()); }
  bool setNumEnterDataFields(int count) override;
  bool setEnterDataField(int index, const IsffEnterDataField& field) override;
  bool getEnterDataField(int index, IsffEnterDataField& field) const override;

  // The count of enter-data fields as the element stored it.
  OdUInt8 storedEnterDataCount() const { return m_storedFieldCount; }

private:
  friend CIsffInStream& readText(CIsffInStream& in, CIsffText* record);
  OdUInt8 m_font = 0;
  OdUInt8 m_justification = 0;
  double m_lengthMultiplier = 0.0;
  double m_heightMultiplier = 0.0;
  OdGeMatrix3d m_rotation;
  OdGePoint3d m_origin;
  OdUInt8 m_storedFieldCount = 0;
  OdString m_text;
  OdArray<IsffEnterDataField> m_fields;
};

class CIsffTextNode : public CDispHeader, public I_dgTextNode, public CIsffRecordsList
{
public:
  CIsffTextNode();
  void* getTypedInterface() override { return static_cast<I_dgTextNode*>(this); }
  I_dgRecordsList* getRecordsList() override { return this; }

  OdGePoint3d getOrigin() const override { return m_origin; }
  OdInt16 getNodeNumber() const override { return m_nodeNumber; }
  OdUInt8 getMaxLength() const override { return m_maxLength; }
  OdUInt8 getMaxUsed() const override;
  OdUInt8 getFont() const override { return m_font; }
  OdUInt8 getJustification() const override { return m_justification; }
  OdInt32 getLineSpacing() const override { return m_lineSpacing; }
  OdInt32 getLengthMultiplier() const override { return m_lengthMultiplier; }
  OdInt32 getHeightMultiplier() const override { return m_heightMultiplier; }
  const OdGeMatrix3d& getRotation() const override { return m_rotation; }
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  void setNodeNumber(OdInt16 number) override { m_nodeNumber = number; }
  void setFont(OdUInt8 font) override { m_font = font; }
  void setJustification(OdUInt8 justification) override { m_justification = justification; }
  void setLineSpacing(OdInt32 spacing) override { m_lineSpacing = spacing; }
  void setLengthMultiplier(OdInt32 value) override { m_lengthMultiplier = value; }
  void setHeightMultiplier(OdInt32 value) override { m_heightMultiplier = value; }
  void setRotation(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22) override;
  DG_TEXT_OPTIONS getTextOptions() const override { return odIsffGetTextOptions(*this); }
  void setTextOptions(const DG_TEXT_OPTIONS& options) override { odIsffSetTextOptions(*this, options); }
  void setMaxLength(OdUInt8 length) override { m_maxLength = length; }

  // The component count as the element stored it.
  OdUInt16 storedComponentCount() const { return m_storedCount; }

private:
  friend CIsffInStream& readTextNode(CIsffInStream& in, CIsffTextNode* record);
  OdUInt16 m_storedCount = 0;
  OdInt16 m_nodeNumber = 0;
  OdUInt8 m_maxLength = 255;
  OdUInt8 m_font = 0;
  OdUInt8 m_justification = 0;
  OdInt32 m_lineSpacing = 0;
  OdInt32 m_lengthMultiplier = 1;
  OdInt32 m_heightMultiplier = 1;
  OdGeMatrix3d m_rotation;
  OdGePoint3d m_origin;
};

// The parses of the dispatcher; both begin with the display header.
CIsffInStream& readText(CIsffInStream& in, CIsffText* record);
CIsffInStream& readTextNode(CIsffInStream& in, CIsffTextNode* record);

// The code page of a V7 font number's text: the font's name (its file part,
// ".shx" added when it has no extension) classified as one of the five East
// Asian big-font kinds; CP_UNDEFINED for a number without a name or a font
// of no such kind.
int odIsffFontCodePage(OdUInt8 font);
// The characters of n stored text bytes: multibyte text in `codePage`
// after 0xFF 0xFE 0x01 0x00, 16-bit units after 0xFF 0xFE or 0xFF 0xFD,
// else one character per byte (0 to 255) up to the first zero.
OdString odIsffDecodeText(const OdUInt8* bytes, OdUInt32 n, int codePage);
