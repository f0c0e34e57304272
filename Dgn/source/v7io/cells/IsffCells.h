// The records of the V7 elements that group other elements or carry opaque
// application data: cell library headers (element type 1), cells (2),
// shared cell definitions (34), shared cell instances (35) and DGN store
// components (38). Cells, cell library headers and shared cell definitions
// own the records that follow them in the file (their components), read
// by a nested dispatcher call into their own list.
//
// Matrices come in two forms. An integer matrix holds 2x2 (2D files) or 3x3
// (3D files) int32 values row by row, each divided by 214748.36475; in 2D
// the rest of the 3x3 matrix stays the identity's. A D-float matrix always
// takes 72 bytes: nine D-floats in 3D, four (rows 0-1, columns 0-1) and 40
// bytes skipped in 2D. Matrices are kept in rows 0-2, columns 0-2 of an
// OdGeMatrix3d (no translation).
#pragma once

#include "OdBinaryData.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdString.h"
#include "v7io/IsffInStream.h"
#include "v7io/IsffRecord.h"
#include "v7io/IsffRecordsList.h"

// A Radix-50 name field: the 32-bit value and the text it last decoded to.
struct IsffRadix50Name
{
  OdUInt32 value = 0;
  OdString text;

  // The six decoded characters, not trimmed. The value is decoded afresh
  // each time (the record is not written), so records may be read from
  // several threads.
  OdString decoded() const;
  // encodeRadix50: a text longer than six characters leaves the field as
  // it was and answers its length; 0 otherwise.
  int encode(const OdString& name);
};

// ---------------------------------------------------------------------------
// Interfaces.

class I_dgCellHeader
{
public:
  // The nine description words as five 32-bit values (words 1-2, 3-4, 5-6,
  // 7-8 with the first word the high half, word 9 with a low half of 0),
  // each decoded to six characters, joined and without trailing blanks.
  virtual OdString getDescription() = 0;
  // Six characters, not trimmed.
  virtual OdString getName() = 0;
  // The text cut to 27 characters and padded with blanks to 30; its five
  // pieces of six are encoded into the description words (the fifth
  // piece's high half only).
  virtual void setDescription(const OdString& text) = 0;
  // A text longer than six characters leaves the name and answers its
  // length; 0 otherwise.
  virtual int setName(const OdString& name) = 0;

protected:
  ~I_dgCellHeader() = default;
};

class I_dgCellInst
{
public:
  virtual void getCellRange(OdGePoint3d& low, OdGePoint3d& high) = 0;
  virtual OdUInt64 getLevels() = 0;
  virtual OdString getName() = 0;
  virtual OdGePoint3d getOrigin() = 0;
  virtual const OdGeMatrix3d& getTransformation() = 0;
  virtual void setCellRange(const OdGePoint3d& low, const OdGePoint3d& high) = 0;
  virtual void setLevels(OdUInt64 levels) = 0;
  virtual int setName(const OdString& name) = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  // All nine values are copied.
  virtual void setTransformation(const OdGeMatrix3d& m) = 0;

protected:
  ~I_dgCellInst() = default;
};

class I_dgSharedCellDef
{
public:
  virtual OdString getName() = 0;
  virtual OdGePoint3d getOrigin() = 0;
  virtual void getCellRange(OdGePoint3d& low, OdGePoint3d& high) = 0;
  virtual OdUInt64 getLevels() = 0;
  virtual const OdGeMatrix3d& getTransformation() = 0;
  virtual void setCellRange(const OdGePoint3d& low, const OdGePoint3d& high) = 0;
  virtual void setLevels(OdUInt64 levels) = 0;
  // Plain assignment (a writer writes six bytes of it).
  virtual void setName(const OdString& name) = 0;
  virtual void setTransformation(const OdGeMatrix3d& m) = 0;
  virtual void setOrigin(const OdGePoint3d& origin) = 0;
  virtual OdString getDescription() = 0;

protected:
  ~I_dgSharedCellDef() = default;
};

class I_dgSharedCellInst
{
public:
  // `associated` gets bit 6 of the instance flags.
  virtual const IsffAssocPoint& getOrigin(int& associated) = 0;
  virtual OdString getName() = 0;
  virtual void getCellRange(OdGePoint3d& low, OdGePoint3d& high) = 0;
  virtual OdUInt16 getScaleWord() = 0;
  virtual void setScaleWord(OdUInt16 word) = 0;
  virtual OdUInt64 getLevels() = 0;
  virtual const OdGeMatrix3d& getTransformation() = 0;
  // Bits 0-5 of the instance flags (0 or 1).
  virtual int getOverrideBit3() = 0;
  virtual int getOverrideBit0() = 0;
  virtual int getOverrideBit5() = 0;
  virtual int getOverrideBit4() = 0;
  virtual int getOverrideBit2() = 0;
  virtual int getOverrideBit1() = 0;
  // Bit 6: the origin is an association.
  virtual int isOriginAssociated() = 0;
  // Bit 6 set when `associated` is 1, cleared for any other value; the
  // whole block copied.
  virtual void setOrigin(const IsffAssocPoint& origin, int associated) = 0;
  virtual void setName(const OdString& name) = 0;
  virtual void setCellRange(const OdGePoint3d& low, const OdGePoint3d& high) = 0;
  virtual void setLevels(OdUInt64 levels) = 0;
  virtual void setTransformation(const OdGeMatrix3d& m) = 0;
  virtual void setOverrideBit0(bool on) = 0;
  virtual void setOverrideBit3(bool on) = 0;
  virtual void setOverrideBit5(bool on) = 0;
  virtual void setOverrideBit4(bool on) = 0;
  virtual OdString getDescription() = 0;

protected:
  ~I_dgSharedCellInst() = default;
};

class I_dgDgnStoreComponent
{
public:
  virtual OdUInt32 getSizeWord() = 0;
  virtual void setSizeWord(OdUInt32 v) = 0;
  virtual OdUInt32 getFormWord() = 0;
  virtual void setFormWord(OdUInt32 v) = 0;
  virtual OdUInt32 getExtWord1() = 0;
  virtual void setExtWord1(OdUInt32 v) = 0;
  virtual OdUInt32 getExtWord2() = 0;
  virtual void setExtWord2(OdUInt32 v) = 0;
  virtual OdUInt32 getExtWord4() = 0;
  virtual void setExtWord4(OdUInt32 v) = 0;
  virtual OdUInt32 getExtDataSize() = 0;
  virtual void setExtDataSize(OdUInt32 v) = 0;
  virtual OdUInt32 getExtWord3() = 0;
  virtual void setExtWord3(OdUInt32 v) = 0;
  // The setters share the given buffers (copy on write).
  virtual const OdBinaryData& getData() = 0;
  virtual void setData(const OdBinaryData& data) = 0;
  virtual const OdBinaryData& getTrailingData() = 0;
  virtual void setTrailingData(const OdBinaryData& data) = 0;

protected:
  ~I_dgDgnStoreComponent() = default;
};

// ---------------------------------------------------------------------------
// Records.

// Type 1: a cell of a cell library (no display header).
class CIsffCellHeader : public CElHeader, public I_dgCellHeader, public CIsffRecordsList
{
public:
  explicit CIsffCellHeader(OdUInt16 headerWord = 0);
  void* getTypedInterface() override { return static_cast<I_dgCellHeader*>(this); }
  I_dgRecordsList* getRecordsList() override { return static_cast<CIsffRecordsList*>(this); }

  OdString getDescription() override;
  OdString getName() override { return m_name.decoded(); }
  void setDescription(const OdString& text) override;
  int setName(const OdString& name) override { return m_name.encode(name); }

  // The words kept as they are: 14, 15, 19-21, the four level words and
  // the nine description words.
  OdUInt16 m_word14 = 0;
  OdUInt16 m_word15 = 0;
  IsffRadix50Name m_name;
  OdUInt16 m_words19to21[3] = {0, 0, 0};
  OdArray<OdUInt16> m_levelWords;
  OdArray<OdUInt16> m_descriptionWords;
};

// Type 2: a cell placed in the design, with its components.
class CIsffCellInst : public CDispHeader, public I_dgCellInst, public CIsffRecordsList
{
public:
  explicit CIsffCellInst(OdUInt16 headerWord = 1)
    : CDispHeader(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgCellInst*>(this); }
  I_dgRecordsList* getRecordsList() override { return static_cast<CIsffRecordsList*>(this); }

  void getCellRange(OdGePoint3d& low, OdGePoint3d& high) override
  {
    low = m_low;
    high = m_high;
  }
  OdUInt64 getLevels() override { return m_levels; }
  OdString getName() override { return m_name.decoded(); }
  OdGePoint3d getOrigin() override { return m_origin; }
  const OdGeMatrix3d& getTransformation() override { return m_transformation; }
  void setCellRange(const OdGePoint3d& low, const OdGePoint3d& high) override
  {
    m_low = low;
    m_high = high;
  }
  void setLevels(OdUInt64 levels) override { m_levels = levels; }
  int setName(const OdString& name) override { return m_name.encode(name); }
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  void setTransformation(const OdGeMatrix3d& m) override;

  IsffRadix50Name m_name;
  OdUInt16 m_classWord = 0;
  OdUInt64 m_levels = 0;
  OdGePoint3d m_low;
  OdGePoint3d m_high;
  OdGeMatrix3d m_transformation;
  OdGePoint3d m_origin;
};

// Type 34: a shared cell definition, with its components. Its layout is the
// same in 2D and 3D files.
class CIsffSharedCellDef : public CDispHeader, public I_dgSharedCellDef, public CIsffRecordsList
{
public:
  explicit CIsffSharedCellDef(OdUInt16 headerWord = 1)
    : CDispHeader(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgSharedCellDef*>(this); }
  I_dgRecordsList* getRecordsList() override { return static_cast<CIsffRecordsList*>(this); }

  OdString getName() override { return m_name; }
  OdGePoint3d getOrigin() override { return m_origin; }
  void getCellRange(OdGePoint3d& low, OdGePoint3d& high) override
  {
    low = m_low;
    high = m_high;
  }
  OdUInt64 getLevels() override { return m_levels; }
  const OdGeMatrix3d& getTransformation() override { return m_transformation; }
  void setCellRange(const OdGePoint3d& low, const OdGePoint3d& high) override
  {
    m_low = low;
    m_high = high;
  }
  void setLevels(OdUInt64 levels) override { m_levels = levels; }
  void setName(const OdString& name) override { m_name = name; }
  void setTransformation(const OdGeMatrix3d& m) override;
  void setOrigin(const OdGePoint3d& origin) override { m_origin = origin; }
  OdString getDescription() override { return m_description; }

  // Words 19-20 (a Radix-50 value no operation reads) and 80-81 are kept
  // for a writer.
  IsffRadix50Name m_radixName;
  OdUInt16 m_classWord = 0;
  OdUInt64 m_levels = 0;
  OdGePoint3d m_low;
  OdGePoint3d m_high;
  OdGeMatrix3d m_transformation;
  OdGePoint3d m_origin;
  OdUInt32 m_value80 = 0;
  OdString m_name;
  OdUInt32 m_nameSize = 6;
  OdString m_description;
};

// Type 35: a shared cell instance; its components live with its definition.
// It keeps its association id in a field of its own, not in a linkage.
class CIsffSharedCellInst : public CDispHeader, public I_dgSharedCellInst
{
public:
  explicit CIsffSharedCellInst(OdUInt16 headerWord = 1)
    : CDispHeader(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgSharedCellInst*>(this); }

  // The instance's own association id field (true); no linkage is read,
  // built or marked in the properties.
  bool getAssocId(OdUInt32& id) const override
  {
    id = m_assocId;
    return true;
  }
  void setAssocId(OdUInt32 id) override { m_assocId = id; }

  const IsffAssocPoint& getOrigin(int& associated) override
  {
    associated = isOriginAssociated();
    return m_origin;
  }
  OdString getName() override { return m_name; }
  void getCellRange(OdGePoint3d& low, OdGePoint3d& high) override
  {
    low = m_low;
    high = m_high;
  }
  OdUInt16 getScaleWord() override { return m_scaleWord; }
  void setScaleWord(OdUInt16 word) override { m_scaleWord = word; }
  OdUInt64 getLevels() override { return m_levels; }
  const OdGeMatrix3d& getTransformation() override { return m_transformation; }
  int getOverrideBit3() override { return flag(3); }
  int getOverrideBit0() override { return flag(0); }
  int getOverrideBit5() override { return flag(5); }
  int getOverrideBit4() override { return flag(4); }
  int getOverrideBit2() override { return flag(2); }
  int getOverrideBit1() override { return flag(1); }
  int isOriginAssociated() override { return flag(6); }
  void setOrigin(const IsffAssocPoint& origin, int associated) override
  {
    setFlag(6, associated == 1);
    m_origin = origin;
  }
  void setName(const OdString& name) override { m_name = name; }
  void setCellRange(const OdGePoint3d& low, const OdGePoint3d& high) override
  {
    m_low = low;
    m_high = high;
  }
  void setLevels(OdUInt64 levels) override { m_levels = levels; }
  void setTransformation(const OdGeMatrix3d& m) override;
  void setOverrideBit0(bool on) override { setFlag(0, on); }
  void setOverrideBit3(bool on) override { setFlag(3, on); }
  void setOverrideBit5(bool on) override { setFlag(5, on); }
  void setOverrideBit4(bool on) override { setFlag(4, on); }
  OdString getDescription() override { return m_description; }

  OdUInt16 m_flags = 0;
  IsffRadix50Name m_radixName;
  OdUInt16 m_scaleWord = 0;
  OdUInt64 m_levels = 0;
  OdGePoint3d m_low;
  OdGePoint3d m_high;
  OdGeMatrix3d m_transformation;
  IsffAssocPoint m_origin;
  OdUInt32 m_assocId = 0;
  OdString m_name;
  OdUInt32 m_nameSize = 6;
  OdString m_description;

private:
  int flag(int bit) const { return (m_flags >> bit) & 1; }
  void setFlag(int bit, bool on)
  {
    m_flags = static_cast<OdUInt16>(on ? (m_flags | (1u << bit)) : (m_flags & ~(1u << bit)));
  }
};

// Type 38: a DGN store component: seven 32-bit words, the data bytes and
// what follows them up to the end of the record. No range, no display
// header, no linkages.
class CIsffDgnStoreComponent : public CRecHeader, public I_dgDgnStoreComponent
{
public:
  explicit CIsffDgnStoreComponent(OdUInt16 headerWord = 0)
    : CRecHeader(headerWord)
  {
  }
  void* getTypedInterface() override { return static_cast<I_dgDgnStoreComponent*>(this); }

  OdUInt32 getSizeWord() override { return m_sizeWord; }
  void setSizeWord(OdUInt32 v) override { m_sizeWord = v; }
  OdUInt32 getFormWord() override { return m_formWord; }
  void setFormWord(OdUInt32 v) override { m_formWord = v; }
  OdUInt32 getExtWord1() override { return m_extWord1; }
  void setExtWord1(OdUInt32 v) override { m_extWord1 = v; }
  OdUInt32 getExtWord2() override { return m_extWord2; }
  void setExtWord2(OdUInt32 v) override { m_extWord2 = v; }
  OdUInt32 getExtWord4() override { return m_extWord4; }
  void setExtWord4(OdUInt32 v) override { m_extWord4 = v; }
  OdUInt32 getExtDataSize() override { return m_extDataSize; }
  void setExtDataSize(OdUInt32 v) override { m_extDataSize = v; }
  OdUInt32 getExtWord3() override { return m_extWord3; }
  void setExtWord3(OdUInt32 v) override { m_extWord3 = v; }
  const OdBinaryData& getData() override { return m_data; }
  void setData(const OdBinaryData& data) override { m_data = data; }
  const OdBinaryData& getTrailingData() override { return m_trailing; }
  void setTrailingData(const OdBinaryData& data) override { m_trailing = data; }

  OdUInt32 m_sizeWord = 0;
  OdUInt32 m_formWord = 0;
  OdUInt32 m_extWord1 = 0;
  OdUInt32 m_extWord2 = 0;
  OdUInt32 m_extWord4 = 0;
  OdUInt32 m_extDataSize = 0;
  OdUInt32 m_extWord3 = 0;
  OdBinaryData m_data;
  OdBinaryData m_trailing;
};

// ---------------------------------------------------------------------------
// Parse operations: each reads from the reader positioned at word 2 of the
// element into the freshly built record and returns the reader. Cells,
// cell library headers and shared cell definitions then read their
// components up to the end their word 18 gives.
CIsffInStream& readCellLibraryHeader(CIsffInStream& in, CIsffCellHeader* record);
CIsffInStream& readCell(CIsffInStream& in, CIsffCellInst* record);
CIsffInStream& readSharedCellDefinition(CIsffInStream& in, CIsffSharedCellDef* record);
CIsffInStream& readSharedCellInstance(CIsffInStream& in, CIsffSharedCellInst* record);
CIsffInStream& readDgnStoreComponent(CIsffInStream& in, CIsffDgnStoreComponent* record);

// The reading operations of these layouts.
// Two (2D) or three (3D) coordinates; z = 0 in 2D.
OdGePoint3d readIntPoint(CIsffInStream& in);
CIsffInStream& readIntMatrix(CIsffInStream& in, OdGeMatrix3d& m);
CIsffInStream& readDoubleMatrix(CIsffInStream& in, OdGeMatrix3d& m);
// Bytes up to and including a zero byte, each byte one character code
// (0-255); the text is emptied first. A text the element ends before its
// zero byte is an over-read (OdError(eEndOfFile)).
CIsffInStream& readCString(CIsffInStream& in, OdString& text);
