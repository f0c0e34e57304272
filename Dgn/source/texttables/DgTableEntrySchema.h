// What the six small member schemas of a text table (rows, columns,
// merges, fills, symbologies, edge runs) share on top of the member
// schemas: a fixed record of the 21-byte head, a 32-bit null-flags word and
// the values of fixed size in item order; the values handed to the base
// and taken back by their keys. A kind says how its values map to its
// fields and how its null-flags word is formed and read.
#pragma once

#include <vector>

#include "texttables/DgMemberSchema.h"

template <class Interface>
class OdDgTableEntrySchemaOver : public OdDgMemberSchemaOver<Interface>
{
protected:
  typedef OdDgPrototypeBasedElementSchemaBaseImpl Base;

public:
  OdUInt32 getType() const override { return m_kind; }
  OdUInt32 getNullFlags() const override { return m_flags; }
  void setNullFlags(OdUInt32 flags) override
  {
    Base::setNullFlags(flags);
    m_flags = flags;
  }

  OdBinaryData getData() override
  {
    if (!this->m_fixed)
      return Base::getData();
    std::vector<OdUInt8> b;
    b.reserve(2048);
    this->writeFixedHeader(b);
    dgxattr::putU32(b, writtenNullFlags());
    for (OdUInt32 i = 0; i < m_shape.fieldCount; ++i)
      this->putFixedValue(b, valueAt(i));
    return this->toBinary(b);
  }

  // The fixed record; the road and the base part stay as they are. A
  // record shorter than its fields throws eEndOfFile from the reader, with
  // what was read kept.
  void setData(const OdBinaryData& data) override
  {
    OdByteReader r(data.getPtr(), data.size());
    this->readFixedHeader(r);
    readFixedValues(r);
  }

protected:
  OdDgTableEntrySchemaOver(OdUInt16 kind, const OdDgMemberSchemaShape& shape, OdUInt32 nullFlags)
    : m_kind(kind), m_shape(shape), m_flags(nullFlags)
  {
    this->m_schemaIdCopy = kind;
  }

  const OdDgMemberSchemaShape& shape() const override { return m_shape; }

  // Property i in item order, named by its key.
  virtual OdDgSchemaValue valueAt(OdUInt32 i) const = 0;
  // Stores property i, of its field's kind; properties come in item order,
  // so one may depend on those before it.
  virtual void takeValueAt(OdUInt32 i, const OdDgSchemaValue& v) = 0;
  // The word a fixed record carries.
  virtual OdUInt32 writtenNullFlags() const { return getNullFlags(); }
  // The word the generic road hands to the base.
  virtual OdUInt32 handedNullFlags() const { return getNullFlags(); }
  // A word read from a record, `fixed` from the fixed one.
  virtual void takeNullFlags(OdUInt32 word, bool /*fixed*/) { m_flags = word; }

  // What follows the header bytes of a fixed record.
  virtual void readFixedValues(OdByteReader& r)
  {
    takeNullFlags(r.readU32(), true);
    for (OdUInt32 i = 0; i < m_shape.fieldCount; ++i)
      takeValueAt(i, this->readFixedValue(r, m_shape.fields[i]));
  }

  void handValuesToBase(const OdDgPrototypeSchema*) override
  {
    Base::setNullFlags(handedNullFlags());
    for (OdUInt32 i = 0; i < m_shape.fieldCount; ++i)
      this->handValueToBase(valueAt(i));
  }

  // A missing value or one of another kind leaves its field as it was.
  void takeValuesFromBase(const OdDgTablePrototypeData&) override
  {
    takeNullFlags(Base::getNullFlags(), false);
    for (OdUInt32 i = 0; i < m_shape.fieldCount; ++i)
    {
      OdDgSchemaValue v;
      if (this->baseValue(m_shape.fields[i], v))
        takeValueAt(i, v);
    }
  }

  OdString key(OdUInt32 i) const { return OdString(m_shape.fields[i].key); }

  const OdUInt16 m_kind;
  const OdDgMemberSchemaShape& m_shape;
  OdUInt32 m_flags;
};

// An entry whose N fields are all 32-bit integers, held in item order.
template <class Interface, int N>
class OdDgIntEntrySchemaOver : public OdDgTableEntrySchemaOver<Interface>
{
protected:
  OdDgIntEntrySchemaOver(OdUInt16 kind, const OdDgMemberSchemaShape& shape, OdUInt32 nullFlags,
                         const OdInt32 (&defaults)[N])
    : OdDgTableEntrySchemaOver<Interface>(kind, shape, nullFlags)
  {
    for (int i = 0; i < N; ++i)
      m_values[i] = defaults[i];
  }

  OdDgSchemaValue valueAt(OdUInt32 i) const override { return OdDgSchemaValue(this->key(i), m_values[i]); }
  void takeValueAt(OdUInt32 i, const OdDgSchemaValue& v) override { m_values[i] = v.getInt32(); }

  OdInt32 m_values[N];
};
