// What the member schemas of a text table (table data, cells, rows,
// columns, merges, fills, symbologies, edge runs) share: the member copies
// of the ids and header words, which they answer without the base, the
// choice between their fixed record and the named values of the base by
// the shape of the prototype's schema of their class, the head of their
// fixed records, and the hand-over of their values to the base and back.
#pragma once

#include <vector>

#include "extensions/DgXAttributeBytes.h"
#include "texttables/DgElementSchema.h"

// One property of a member schema: its key and the prototype item kind
// (OdDgPrototypeSchemaItem) of its standard layout.
struct OdDgMemberSchemaField
{
  const wchar_t* key;
  OdInt32 itemType;
};

// The standard layout of a member schema's class: items 1 on carry the
// fields' kinds in order (item 0, the null-flags item, is not looked at).
struct OdDgMemberSchemaShape
{
  const wchar_t* className;
  const OdDgMemberSchemaField* fields;
  OdUInt32 fieldCount;
  // The standard layout may also lack its last field (records written
  // before that property came).
  bool lastOptional;
};

// The value kind an item kind of fixed size is handed over as; kEmpty for
// the others.
inline OdDgSchemaValue::Type odDgMemberValueType(OdInt32 itemType)
{
  switch (itemType)
  {
  case OdDgPrototypeSchemaItem::kBool: return OdDgSchemaValue::kBool;
  case OdDgPrototypeSchemaItem::kDouble: return OdDgSchemaValue::kDouble;
  case OdDgPrototypeSchemaItem::kInt32: return OdDgSchemaValue::kInt32;
  case OdDgPrototypeSchemaItem::kPoint3d: return OdDgSchemaValue::kPoint3d;
  case OdDgPrototypeSchemaItem::kString: return OdDgSchemaValue::kString;
  default: return OdDgSchemaValue::kEmpty;
  }
}

inline bool odDgHasStandardShape(const OdDgPrototypeSchema& schema, const OdDgMemberSchemaShape& shape)
{
  const OdUInt32 n = schema.getItemCount();
  if (n != shape.fieldCount + 1 && !(shape.lastOptional && n == shape.fieldCount))
    return false;
  for (OdUInt32 i = 1; i < n; ++i)
    if (schema.getItemAt(i).getType() != shape.fields[i - 1].itemType)
      return false;
  return true;
}

template <class Interface>
class OdDgMemberSchemaOver : public OdDgPrototypeBasedSchemaOver<Interface>
{
protected:
  typedef OdDgPrototypeBasedElementSchemaBaseImpl Base;

public:
  OdUInt32 getHeaderWord1() const override { return m_headerWord1; }
  void setHeaderWord1(OdUInt32 w) override { m_headerWord1 = w; }
  OdUInt32 getHeaderWord2() const override { return m_headerWord2; }
  void setHeaderWord2(OdUInt32 w) override { m_headerWord2 = w; }
  OdUInt16 getPrototypeId() const override { return m_protoId; }
  void setPrototypeId(OdUInt16 id) override
  {
    Base::setPrototypeId(id);
    m_protoId = id;
  }
  OdUInt16 getSchemaId() const override { return m_schemaIdCopy; }
  void setSchemaId(OdUInt16 id) override
  {
    Base::setSchemaId(id);
    m_schemaIdCopy = id;
  }
  bool isFixedLayout() const override { return m_fixed; }

  // The prototype's schema of the class in its standard layout, no such
  // schema, or no prototype: the fixed record.
  bool checkPrototype(const OdDgPrototypeElementPtr& element) override
  {
    const OdDgTablePrototypeData* prototype = odDgPrototypeLayouts(element);
    OdDgPrototypeSchema schema;
    if (!prototype || !prototype->getSchemaByName(shape().className, schema))
      return true;
    return odDgHasStandardShape(schema, shape());
  }

  bool applyPrototype(const OdDgPrototypeElementPtr& element) override
  {
    const OdDgTablePrototypeData* prototype = odDgPrototypeLayouts(element);
    OdDgPrototypeSchema schema;
    const bool found = prototype && prototype->getSchemaByName(shape().className, schema);
    if (checkPrototype(element))
    {
      if (found && static_cast<OdInt16>(schema.getId()) >= 0)
      {
        takeFromPrototype(*prototype, schema);
        takeStandardSchema(schema);
      }
      m_fixed = true;
      return true;
    }
    // Both roads carry the prototype's header words: a schema made afresh
    // for a save otherwise writes its defaults where the records of the
    // same table carry the prototype's.
    if (found)
      takeFromPrototype(*prototype, schema);
    handIdsToBase();
    handValuesToBase(found ? &schema : nullptr);
    return conformValues(element);
  }

  // A record is written back on the road it was read by: one read through
  // the named values and then written as a fixed record would lose every
  // item beyond the fixed ones.
  bool readData(const OdDgPrototypeElementPtr& element, const OdBinaryData& data) override
  {
    if (checkPrototype(element))
    {
      this->setData(data);
      m_fixed = true;
      return true;
    }
    if (!Base::readData(element, data))
      return false;
    takeIdsFromBase();
    takeValuesFromBase(*odDgPrototypeLayouts(element));
    m_fixed = false;
    return true;
  }

protected:
  virtual const OdDgMemberSchemaShape& shape() const = 0;
  // The fixed road with a prototype schema of the class.
  virtual void takeStandardSchema(const OdDgPrototypeSchema&) {}
  // The generic road, after the ids: the null-flags word and the values by
  // name (`schema`: the prototype's schema of the class, when it has one).
  virtual void handValuesToBase(const OdDgPrototypeSchema* schema) = 0;
  // After the base has read the named values and the ids were taken.
  virtual void takeValuesFromBase(const OdDgTablePrototypeData& prototype) = 0;

  // One value of fixed size at the end of a fixed record.
  static void putFixedValue(std::vector<OdUInt8>& b, const OdDgSchemaValue& v)
  {
    switch (v.getType())
    {
    case OdDgSchemaValue::kBool: b.push_back(v.getBool() ? 1 : 0); break;
    case OdDgSchemaValue::kDouble: dgxattr::putDouble(b, v.getDouble()); break;
    case OdDgSchemaValue::kInt32: dgxattr::putU32(b, static_cast<OdUInt32>(v.getInt32())); break;
    case OdDgSchemaValue::kPoint3d: dgxattr::putPoint(b, v.getPoint3d()); break;
    default: break;
    }
  }

  // The next value of a fixed record as the field's kind; doubles whose
  // exponent is all zeros or all ones read as 0.0, a non-zero byte as true.
  static OdDgSchemaValue readFixedValue(OdByteReader& r, const OdDgMemberSchemaField& field)
  {
    OdDgSchemaValue v{OdString(field.key)};
    switch (field.itemType)
    {
    case OdDgPrototypeSchemaItem::kBool: v.setBool(r.readU8() != 0); break;
    case OdDgPrototypeSchemaItem::kDouble: v.setDouble(dgxattr::checkedDouble(r)); break;
    case OdDgPrototypeSchemaItem::kInt32: v.setInt32(r.readI32()); break;
    case OdDgPrototypeSchemaItem::kPoint3d: v.setPoint3d(dgxattr::checkedPoint(r)); break;
    default: break;
    }
    return v;
  }

  // Replaces the base's value of the name (or appends one).
  void handValueToBase(const OdDgSchemaValue& v)
  {
    const OdString name = v.getName();
    switch (v.getType())
    {
    case OdDgSchemaValue::kBool: Base::setBoolProperty(name, v.getBool()); break;
    case OdDgSchemaValue::kDouble: Base::setDoubleProperty(name, v.getDouble(), false); break;
    case OdDgSchemaValue::kInt32: Base::setInt32Property(name, v.getInt32(), false); break;
    case OdDgSchemaValue::kPoint3d: Base::setPoint3dProperty(name, v.getPoint3d(), false); break;
    case OdDgSchemaValue::kString: Base::setStringProperty(name, v.getString(), false); break;
    default: break;
    }
  }

  // The base's value of the field's key, when there is one of its kind.
  bool baseValue(const OdDgMemberSchemaField& field, OdDgSchemaValue& v) const
  {
    return Base::getProperty(OdString(field.key), v) && v.getType() == odDgMemberValueType(field.itemType);
  }

  // The prototype's ids and header words.
  void takeFromPrototype(const OdDgTablePrototypeData& prototype, const OdDgPrototypeSchema& schema)
  {
    m_protoId = prototype.getPrototypeId();
    m_schemaIdCopy = schema.getId();
    m_headerWord1 = prototype.getHeaderWord1();
    m_headerWord2 = prototype.getHeaderWord2();
  }

  void handIdsToBase()
  {
    Base::setPrototypeId(m_protoId);
    Base::setSchemaId(m_schemaIdCopy);
    Base::setHeaderWord1(m_headerWord1);
    Base::setHeaderWord2(m_headerWord2);
  }

  void takeIdsFromBase()
  {
    m_protoId = Base::getPrototypeId();
    m_schemaIdCopy = Base::getSchemaId();
    m_headerWord1 = Base::getHeaderWord1();
    m_headerWord2 = Base::getHeaderWord2();
  }

  // The base takes over the prototype's header bytes, and stored
  // prototypes keep the default block there (words 1 and 0) while their
  // records carry the prototype's settings (2 and 7 in the table files):
  // the member words are put back over them.
  bool conformValues(const OdDgPrototypeElementPtr& prototype)
  {
    m_fixed = false;
    const bool conformed = Base::applyPrototype(prototype);
    Base::setHeaderWord1(m_headerWord1);
    Base::setHeaderWord2(m_headerWord2);
    return conformed;
  }

  // Bytes 0 to 15 of a fixed record: ids, mark, version, header words.
  void writeFixedHead(std::vector<OdUInt8>& b) const
  {
    dgxattr::putU16(b, m_protoId);
    dgxattr::putU16(b, m_schemaIdCopy);
    dgxattr::putU16(b, 0xECDA);
    dgxattr::putU16(b, 1);
    dgxattr::putU32(b, m_headerWord1);
    dgxattr::putU32(b, m_headerWord2);
  }

  // Bytes 0 to 20: the head and the last five header bytes, 0, 0, 0, 5
  // and `last`.
  void writeFixedHeader(std::vector<OdUInt8>& b, OdUInt8 last = 0) const
  {
    writeFixedHead(b);
    const OdUInt8 tail[5] = {0, 0, 0, 5, last};
    b.insert(b.end(), tail, tail + 5);
  }

  void readFixedHead(OdByteReader& r)
  {
    m_protoId = r.readU16();
    m_schemaIdCopy = r.readU16();
    r.skip(4); // mark and version, not checked
    m_headerWord1 = r.readU32();
    m_headerWord2 = r.readU32();
  }

  // The head and the five header bytes after the words, not checked.
  void readFixedHeader(OdByteReader& r)
  {
    readFixedHead(r);
    r.skip(5);
  }

  static OdBinaryData toBinary(const std::vector<OdUInt8>& b)
  {
    OdBinaryData out;
    for (OdUInt8 c : b)
      out.push_back(c);
    return out;
  }

  OdUInt16 m_protoId = 1;
  OdUInt16 m_schemaIdCopy = 0;
  OdUInt32 m_headerWord1 = 2;
  OdUInt32 m_headerWord2 = 5;
  bool m_fixed = true;
};
