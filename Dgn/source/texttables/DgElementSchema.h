// Element schemas: the small records in which a text table (and the other
// prototype-based data) keeps its table, cells, rows and the rest, one per
// element schema X-attribute. A prototype-based schema holds an ordered
// list of named, typed values that follows a schema of its table
// prototype, with the prototype's and the schema's ids, the header bytes
// taken over from the prototype and a null-flags word (bit i set: value i
// is absent). Its stored form is written from the list and read back with
// the prototype schema's items as the guide.
#pragma once

#include <map>

#include "extensions/DgExtensionBase.h"
#include "texttables/DgPrototypeSchema.h"
#include "texttables/DgSchemaValue.h"
#include "texttables/DgTablePrototype.h"
#include "OdByteReader.h"

class OdDgElementSchema : public OdDgExtensionObject
{
public:
  RX_DECLARE_MEMBERS(OdDgElementSchema);

  // The schema kind: 0 to 13 the member kinds, 14 the generic schema; a
  // proxy answers the kind it was given.
  virtual OdUInt32 getType() const = 0;
  virtual OdUInt32 getHeaderWord1() const = 0;
  virtual void setHeaderWord1(OdUInt32 word) = 0;
  virtual OdUInt32 getHeaderWord2() const = 0;
  virtual void setHeaderWord2(OdUInt32 word) = 0;
  // The stored form, rebuilt first while it is out of date.
  virtual OdBinaryData getData() = 0;
  virtual void setData(const OdBinaryData& data) = 0;

  // A new schema of the kind (texttables/DgElementSchemaKinds.def) with
  // its defaults, loaded from `record` when that is not empty. Any other
  // kind, a record too short for its head or one that fails to load gives
  // a proxy keeping the record. Never null.
  static OdSmartPtr<OdDgElementSchema> createByType(OdUInt32 kind, const OdBinaryData& record);
};
typedef OdSmartPtr<OdDgElementSchema> OdDgElementSchemaPtr;

// The layouts a prototype element holds, as its record keeps them (read
// in place, no copy); null for no prototype.
inline const OdDgTablePrototypeData* odDgPrototypeLayouts(const OdDgPrototypeElementPtr& prototype)
{
  return prototype.isNull() ? nullptr : &prototype->record().data();
}

// The prototype argument of the operations below is the table prototype
// element the schema follows; it may be null: no prototype.
class OdDgPrototypeBasedElementSchema : public OdDgElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgPrototypeBasedElementSchema);

  virtual OdUInt16 getPrototypeId() const = 0;
  virtual void setPrototypeId(OdUInt16 id) = 0;
  virtual OdUInt16 getSchemaId() const = 0;
  virtual void setSchemaId(OdUInt16 id) = 0;
  // Whether the prototype already has the shape the schema writes itself.
  virtual bool checkPrototype(const OdDgPrototypeElementPtr& prototype) = 0;
  virtual bool readData(const OdDgPrototypeElementPtr& prototype, const OdBinaryData& data) = 0;
  // Conforms the values to the prototype's schema of the schema id.
  virtual bool applyPrototype(const OdDgPrototypeElementPtr& prototype) = 0;
  virtual OdBinaryData getHeaderData() const = 0;
  virtual void setHeaderData(const OdBinaryData& data) = 0;
  virtual OdUInt32 getNullFlags() const = 0;
  virtual void setNullFlags(OdUInt32 flags) = 0;
  virtual OdUInt32 getPropertyCount() const = 0;
  // An empty value (kEmpty, no name) past the end.
  virtual OdDgSchemaValue getPropertyAt(OdUInt32 index) const = 0;
  virtual void setPropertyAt(OdUInt32 index, const OdDgSchemaValue& value) = 0;
  virtual void addProperty(const OdDgSchemaValue& value) = 0;
  virtual void removePropertyAt(OdUInt32 index) = 0;
  // The first value of that name; false, `value` untouched, when none.
  virtual bool getProperty(const OdString& name, OdDgSchemaValue& value) const = 0;
  // Replaces the first value of the same name, else appends.
  virtual void setProperty(const OdDgSchemaValue& value) = 0;
  virtual bool hasProperty(const OdString& name) const = 0;
};
typedef OdSmartPtr<OdDgPrototypeBasedElementSchema> OdDgPrototypeBasedElementSchemaPtr;

// The data and behaviour every prototype-based schema shares.
class OdDgPrototypeBasedElementSchemaBaseImpl
{
public:
  OdDgPrototypeBasedElementSchemaBaseImpl();
  virtual ~OdDgPrototypeBasedElementSchemaBaseImpl() = default;

  virtual OdUInt32 getType() const { return 14; }
  // The words at header bytes 4 and 8; 1 and 0 when the header is too short.
  virtual OdUInt32 getHeaderWord1() const;
  virtual void setHeaderWord1(OdUInt32 word);
  virtual OdUInt32 getHeaderWord2() const;
  virtual void setHeaderWord2(OdUInt32 word);
  virtual OdBinaryData getData();
  virtual void setData(const OdBinaryData& data);
  virtual OdUInt16 getPrototypeId() const { return m_prototypeId; }
  virtual void setPrototypeId(OdUInt16 id);
  virtual OdUInt16 getSchemaId() const { return m_schemaId; }
  virtual void setSchemaId(OdUInt16 id);
  virtual bool checkPrototype(const OdDgPrototypeElementPtr&) { return false; }
  virtual bool readData(const OdDgPrototypeElementPtr& prototype, const OdBinaryData& data);
  virtual bool applyPrototype(const OdDgPrototypeElementPtr& prototype);
  virtual OdBinaryData getHeaderData() const { return m_headerData; }
  virtual void setHeaderData(const OdBinaryData& data);
  virtual OdUInt32 getNullFlags() const { return m_nullFlags; }
  virtual void setNullFlags(OdUInt32 flags);
  virtual OdUInt32 getPropertyCount() const { return m_values.size(); }
  virtual OdDgSchemaValue getPropertyAt(OdUInt32 index) const;
  virtual void setPropertyAt(OdUInt32 index, const OdDgSchemaValue& value);
  virtual void addProperty(const OdDgSchemaValue& value);
  virtual void removePropertyAt(OdUInt32 index);
  virtual bool getProperty(const OdString& name, OdDgSchemaValue& value) const;
  virtual void setProperty(const OdDgSchemaValue& value);
  virtual bool hasProperty(const OdString& name) const;

  // Typed setters for a member schema handing its fields to the list:
  // `append` adds a new value without looking the name up; otherwise the
  // first value of the name takes the typed value (or one is appended).
  // They never mark the stored form out of date.
  void setBoolProperty(const OdString& name, bool value);
  void setInt32Property(const OdString& name, OdInt32 value, bool append);
  void setDoubleProperty(const OdString& name, double value, bool append);
  void setPoint3dProperty(const OdString& name, const OdGePoint3d& value, bool append);
  void setStringProperty(const OdString& name, const OdString& value, bool append);
  bool findProperty(const OdString& name, OdDgSchemaValue& value, OdUInt32& index) const;

  // The stored form: ids, header bytes, null-flags word, value part.
  void serialize();
  // The value part at the end of `out`; offsets count from four bytes
  // before its start (the null-flags word in the full form).
  void writeValues(OdBinaryData& out) const { writeValues(out, 4); }
  OdBinaryData writeValuesData() const;
  // Replaces the values with those read from `r`'s position by the items
  // of `schema` (the null-flags word from item 0). False when an item of a
  // kind that has no stored form was met (the others are still read).
  // `valuesOnly`: the part stands alone, without a null-flags word before.
  bool readValues(const OdDgPrototypeSchema& schema, OdByteReader& r, bool valuesOnly = false);

  bool isModified() const { return m_modified; }
  // Schemas whose prototype heads them with a 64-bit null-flags item keep
  // and write the whole word; the 32-bit accessors see its low half.
  bool hasWideNullFlags() const { return m_wideNullFlags; }
  OdUInt64 getNullFlags64() const { return (static_cast<OdUInt64>(m_nullFlagsHigh) << 32) | m_nullFlags; }
  void setNullFlags64(OdUInt64 flags);

protected:
  void rebuildIndex() const;
  // `lead`: how many bytes before the part its offsets count from.
  void writeValues(OdBinaryData& out, OdUInt32 lead) const;
  // The value an item stands for when the list has none of its name.
  static OdDgSchemaValue defaultValue(const OdDgPrototypeSchemaItem& item);

  OdBinaryData m_data;
  OdBinaryData m_headerData;
  OdUInt16 m_prototypeId = 0;
  OdUInt16 m_schemaId = 0;
  OdUInt32 m_nullFlags = 0xFFFFFFFFu;
  OdUInt32 m_nullFlagsHigh = 0xFFFFFFFFu;
  bool m_wideNullFlags = false;
  bool m_modified = true;
  OdArray<OdDgSchemaValue> m_values;
  mutable std::map<OdString, OdUInt32> m_index;
  mutable bool m_indexStale = true;
};

// Every interface operation of a prototype-based schema answered by the
// shared base; a member schema overrides what it does differently.
template <class Interface>
class OdDgPrototypeBasedSchemaOver : public Interface, public OdDgPrototypeBasedElementSchemaBaseImpl
{
  typedef OdDgPrototypeBasedElementSchemaBaseImpl Base;

public:
  OdUInt32 getType() const override { return Base::getType(); }
  OdUInt32 getHeaderWord1() const override { return Base::getHeaderWord1(); }
  void setHeaderWord1(OdUInt32 word) override { Base::setHeaderWord1(word); }
  OdUInt32 getHeaderWord2() const override { return Base::getHeaderWord2(); }
  void setHeaderWord2(OdUInt32 word) override { Base::setHeaderWord2(word); }
  OdBinaryData getData() override { return Base::getData(); }
  void setData(const OdBinaryData& data) override { Base::setData(data); }
  OdUInt16 getPrototypeId() const override { return Base::getPrototypeId(); }
  void setPrototypeId(OdUInt16 id) override { Base::setPrototypeId(id); }
  OdUInt16 getSchemaId() const override { return Base::getSchemaId(); }
  void setSchemaId(OdUInt16 id) override { Base::setSchemaId(id); }
  bool checkPrototype(const OdDgPrototypeElementPtr& p) override { return Base::checkPrototype(p); }
  bool readData(const OdDgPrototypeElementPtr& p, const OdBinaryData& data) override { return Base::readData(p, data); }
  bool applyPrototype(const OdDgPrototypeElementPtr& p) override { return Base::applyPrototype(p); }
  OdBinaryData getHeaderData() const override { return Base::getHeaderData(); }
  void setHeaderData(const OdBinaryData& data) override { Base::setHeaderData(data); }
  OdUInt32 getNullFlags() const override { return Base::getNullFlags(); }
  void setNullFlags(OdUInt32 flags) override { Base::setNullFlags(flags); }
  OdUInt32 getPropertyCount() const override { return Base::getPropertyCount(); }
  OdDgSchemaValue getPropertyAt(OdUInt32 index) const override { return Base::getPropertyAt(index); }
  void setPropertyAt(OdUInt32 index, const OdDgSchemaValue& v) override { Base::setPropertyAt(index, v); }
  void addProperty(const OdDgSchemaValue& v) override { Base::addProperty(v); }
  void removePropertyAt(OdUInt32 index) override { Base::removePropertyAt(index); }
  bool getProperty(const OdString& name, OdDgSchemaValue& v) const override { return Base::getProperty(name, v); }
  void setProperty(const OdDgSchemaValue& v) override { Base::setProperty(v); }
  bool hasProperty(const OdString& name) const override { return Base::hasProperty(name); }
};

// The generic schema: the shared base and nothing else (kind 14). Also the
// stored form of nested struct values (the value part alone).
class OdDgPrototypeBasedElementSchemaImpl : public OdDgPrototypeBasedSchemaOver<OdDgPrototypeBasedElementSchema>
{
public:
  OdBinaryData getValuesData() const { return writeValuesData(); }
  bool readValues(const OdDgPrototypeSchema& schema, OdByteReader& r, bool valuesOnly = false)
  {
    return OdDgPrototypeBasedElementSchemaBaseImpl::readValues(schema, r, valuesOnly);
  }
};

template <>
struct OdDgExtCppBase<OdDgPrototypeBasedElementSchema>
{
  typedef OdDgPrototypeBasedElementSchemaImpl type;
};

// Date-time values are stored as 100-nanosecond ticks from 0001-01-01 in
// the proleptic Gregorian calendar, the count of binary XML values
// (odDgTimeStampToBinXmlTicks); the signed form keeps the count's bits.
OdInt64 odDgDateTimeToTicks(const OdTimeStamp& time);
OdTimeStamp odDgTicksToDateTime(OdInt64 ticks);
// The word whose low n bits are 0 and the others 1; 0 for n of 32 or more.
OdUInt32 odDgNullFlagsForCount(OdUInt32 n);

// The kinds of this family without members of their own.
#define DG_EXT_KINDS_UNDER_OdDgElementSchema ~, 1
#define DG_EXT_KINDS_UNDER_OdDgPrototypeBasedElementSchema ~, 1
#include "extensions/DgExtensionKindRows.h"
#undef DG_EXT_KINDS_UNDER_OdDgPrototypeBasedElementSchema
#undef DG_EXT_KINDS_UNDER_OdDgElementSchema
