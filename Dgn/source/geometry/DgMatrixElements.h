// Matrix elements: a matrix header (type 101) owns data elements of 32-bit
// integers (type 102) or doubles (type 103, with the double data class).
// Meshes keep their point and index tables this way.
//
// The header's fields after its component count: a 16-bit word, 70 reserved
// bytes, then values per item, items per row, table kind, an auxiliary
// value and a table tag (32 bits each). Integer data: a 16-bit word, 70
// reserved bytes, the value count, a value word, a flag word, a trailing
// word (32 bits each), then the values.
#pragma once

#include <functional>
#include <vector>

#include "OdPlatformTypes.h"
#include "elements/DgElement.h"
#include "elements/DgValuesForWrite.h"

// The field section of an integer data record, read from and written to
// bytes. Counts are checked against the bytes before anything is allocated.
class EMatrixIntData
{
public:
  static constexpr std::size_t kMaxValues = 32518;
  static constexpr std::size_t kHeadSize = 88;

  // False (and nothing changed) when the bytes do not hold the section the
  // count promises.
  bool read(const OdUInt8* bytes, std::size_t size);
  // OdError(eInvalidInput) for more than kMaxValues values.
  std::vector<OdUInt8> toBytes() const;
  // The same bytes for any number of values: the section an element holds
  // in memory, which may be over the limit until it is written.
  std::vector<OdUInt8> sectionBytes() const;

  OdInt16 leadingWord() const { return m_leading; }
  OdUInt32 getIntValue() const { return m_intValue; }
  void setIntValue(OdUInt32 v) { m_intValue = v; }
  OdUInt32 flagWord() const { return m_flags; }
  void setFlagWord(OdUInt32 v) { m_flags = v; }
  OdUInt32 trailingWord() const { return m_trailing; }
  const std::vector<OdInt32>& values() const { return m_values; }
  std::vector<OdInt32>& values() { return m_values; }

private:
  OdInt16 m_leading = 0;
  OdUInt8 m_reserved[70] = {};
  OdUInt32 m_intValue = 0;
  OdUInt32 m_flags = 0x10;
  OdUInt32 m_trailing = 0;
  std::vector<OdInt32> m_values;
};

class OdDgMatrixHeader : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMatrixHeader);

public:
  // A new header: one value per item, one item per row, table kind 1.
  OdDgMatrixHeader();
  OdUInt32 getValuesPerItem() const { return field(0, 1); }
  OdUInt32 getItemsPerRow() const { return field(1, 1); }
  OdUInt32 getTableKind() const { return field(2, 1); }
  OdUInt32 getAuxiliaryValue() const { return field(3, 0); }
  OdUInt32 getTableTag() const { return field(4, 0); }
  // Write check; 0 is refused with OdError(eInvalidInput), nothing changed.
  void setValuesPerItem(OdUInt32 v);
  void setItemsPerRow(OdUInt32 v);
  void setTableKind(OdUInt32 v);
  void setAuxiliaryValue(OdUInt32 v);
  void setTableTag(OdUInt32 v);

  // Appends a data element (write check first). The header must be in a
  // database; OdError(eNoDatabase) otherwise.
  void add(OdDgElement* data);
  OdSmartPtr<OdDgElementIterator> createIterator(bool atBeginning = true, bool skipErased = true) const;
  // A copy outside any database whose data elements are copies too, added
  // to it as its data. OdError(eNotThatKindOfClass) when the class makes
  // no header.
  OdDgElementPtr clone() const;
  // The data elements given to a header outside any database (the copies
  // of a clone among them).
  const std::vector<OdDgElementPtr>& heldData() const { return m_held; }
  // Entering a model scales the data children of a geometry header (and
  // the header's own sizes) from UORs to the model's working units, as
  // their owner: the tables do not adapt on their own
  // (cells/DgMatrixHeader.cpp).
  void moveToModel(const OdDgElementId& modelId) override;
  // A copy of a header holds copies of its data, however it is made (the
  // generic element copy included): a table shared by two headers would
  // be edited through both.
  void copyRecordFrom(const OdDgElement& other) override;

protected:
  // Moves the data children with the header when they hold geometry
  // (cells/DgMatrixHeader.cpp); the header has no geometry of its own.
  OdResult transformRecord(const OdGeMatrix3d& xform) override;

private:
  std::size_t fieldAt(int n) const;
  OdUInt32 field(int n, OdUInt32 fallback) const;
  void setField(int n, OdUInt32 v, bool nonZero);
  std::vector<OdDgElementPtr> m_held;
};

class OdDgMatrixIntegerData : public OdDgElement
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgMatrixIntegerData);

public:
  static OdUInt32 getMaxValueCount() { return static_cast<OdUInt32>(EMatrixIntData::kMaxValues); }

  // A new record: subtype nibble 1, no values.
  OdDgMatrixIntegerData();

  OdUInt32 getIntValue() const { return data().getIntValue(); }
  void setIntValue(OdUInt32 v);
  OdUInt32 getTypeNibble() const { return data().flagWord() & 0xF; }
  void setTypeNibble(OdUInt32 v) { setFlagBits(0xF, v & 0xF); }
  OdUInt32 getSubtypeNibble() const { return (data().flagWord() >> 4) & 0xF; }
  void setSubtypeNibble(OdUInt32 v) { setFlagBits(0xF0, (v & 0xF) << 4); }
  OdUInt32 getThirdNibble() const { return (data().flagWord() >> 8) & 0xF; }
  void setThirdNibble(OdUInt32 v) { setFlagBits(0xF00, (v & 0xF) << 8); }
  bool getFlagBit12() const { return (data().flagWord() & 0x1000) != 0; }
  void setFlagBit12(bool on) { setFlagBits(0x1000, on ? 0x1000 : 0); }

  std::vector<OdInt32> getValues() const { return data().values(); }
  // Write check; more than the maximum count is refused with
  // OdError(eInvalidInput), nothing changed.
  void setValues(const std::vector<OdInt32>& values);
  // The values for change (write check first): see OdDgValuesForWrite.
  OdDgValuesForWrite<OdDgMatrixIntegerData, OdInt32> getValuesForWrite();
  // Write check, then holds the values whatever their number; an element
  // over the maximum count is refused when it is written.
  void holdValues(const std::vector<OdInt32>& values);
  // OdError(eInvalidInput), nothing written, while the element holds more
  // values than a record takes.
  void writeRecord(OdDgByteArray& record) const override;

  // The fields as read now (a new section when the record holds none).
  EMatrixIntData data() const;
  // Whether the record's bytes hold a whole section.
  bool hasData() const;

private:
  void setFlagBits(OdUInt32 mask, OdUInt32 bits);
  void store(const EMatrixIntData& d);
  std::size_t fieldsAt() const;
};

// Double data (103) holds values, not distances: the unit-scale passes of a
// read leave it alone.
void odDgRegisterMatrixLoadRules(std::vector<std::function<void()>>& undo);
