// The layouts a table prototype element defines for the schema records
// that name it: each schema an id, a class name and an ordered list of
// items (a field's name and the kind of its value). The records read and
// write themselves by these lists; the prototype element keeps them in
// X-attributes of its own and hands them over in this plain form, so a
// record can be read against a layout that no database holds.
#pragma once

#include <map>

#include "OdArray.h"
#include "OdBinaryData.h"
#include "OdString.h"

class OdDgPrototypeSchemaItem
{
public:
  // Kinds of value. Codes 0 and 1 hold a struct array (kept as an id list)
  // and a variable list; codes 12 to 19 are arrays of code minus 10; the
  // null-flags codes head a schema (a 32- or 64-bit word).
  enum
  {
    kStructArray = 0,
    kVariableList = 1,
    kBool = 2,
    kDateTime = 3,
    kDouble = 4,
    kInt32 = 5,
    kPoint3d = 8,
    kString = 9,
    kBoolArray = 12,
    kDateTimeArray = 13,
    kDoubleArray = 14,
    kInt32Array = 15,
    kPoint3dArray = 18,
    kStringArray = 19,
    kNullFlags32 = 100,
    kNullFlags64 = 101
  };

  OdDgPrototypeSchemaItem() = default;
  OdDgPrototypeSchemaItem(const OdString& name, OdInt32 type, OdInt32 parentIndex = 0, bool flag = false)
    : m_type(type), m_parentIndex(parentIndex), m_name(name), m_flag(flag)
  {
  }
  virtual ~OdDgPrototypeSchemaItem() = default;

  OdInt32 getType() const { return m_type; }
  void setType(const OdInt32& type) { m_type = type; }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdInt32 getParentIndex() const { return m_parentIndex; }
  void setParentIndex(OdInt32 index) { m_parentIndex = index; }
  bool getFlag() const { return m_flag; }
  void setFlag(bool flag) { m_flag = flag; }
  bool isRaw() const { return m_raw; }
  void setRaw(bool raw) { m_raw = raw; }
  OdBinaryData getRawData() const { return m_rawData; }
  void setRawData(const OdBinaryData& data) { m_rawData = data; }

private:
  OdInt32 m_type = kNullFlags32;
  OdInt32 m_parentIndex = 0;
  OdString m_name;
  bool m_flag = false;
  bool m_raw = false;
  OdBinaryData m_rawData;
};

class OdDgPrototypeSchema
{
public:
  OdDgPrototypeSchema() = default;
  OdDgPrototypeSchema(OdUInt16 id, const OdString& name) : m_id(id), m_name(name) {}
  virtual ~OdDgPrototypeSchema() = default;

  OdUInt16 getId() const { return m_id; }
  void setId(OdUInt16 id) { m_id = id; }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt32 getItemCount() const { return m_items.size(); }
  // A default item (the 32-bit null-flags kind) past the end.
  OdDgPrototypeSchemaItem getItem(OdUInt32 index) const
  {
    return index < m_items.size() ? m_items[index] : OdDgPrototypeSchemaItem();
  }
  OdDgPrototypeSchemaItem getItemAt(OdUInt32 index) const { return getItem(index); }
  // Positions past the end change nothing.
  void setItem(OdUInt32 index, const OdDgPrototypeSchemaItem& item)
  {
    if (index < m_items.size())
      m_items[index] = item;
  }
  void removeItem(OdUInt32 index)
  {
    if (index < m_items.size())
      m_items.removeAt(index);
  }
  void addItem(const OdDgPrototypeSchemaItem& item) { m_items.push_back(item); }
  void addNewItem(const OdString& name, const OdInt32& type, OdInt32 parentIndex = 0, bool flag = false)
  {
    m_items.push_back(OdDgPrototypeSchemaItem(name, type, parentIndex, flag));
  }

private:
  OdUInt16 m_id = 0;
  OdString m_name;
  OdArray<OdDgPrototypeSchemaItem> m_items;
};

// What a schema record reads of its table prototype: the prototype's id
// (the index records name it by), its name, its header bytes and two
// header words, and its schemas by id.
class OdDgTablePrototypeData
{
public:
  OdUInt16 getPrototypeId() const { return m_prototypeId; }
  void setPrototypeId(OdUInt16 id) { m_prototypeId = id; }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt32 getHeaderWord1() const { return m_headerWord1; }
  void setHeaderWord1(OdUInt32 word) { m_headerWord1 = word; }
  OdUInt32 getHeaderWord2() const { return m_headerWord2; }
  void setHeaderWord2(OdUInt32 word) { m_headerWord2 = word; }
  // Empty unless the prototype stores header bytes of its own.
  OdBinaryData getHeaderData() const { return m_headerData; }
  void setHeaderData(const OdBinaryData& data) { m_headerData = data; }
  // The 17 header bytes records carry when their prototype stores none.
  static OdBinaryData getDefaultHeaderData();

  OdUInt32 getSchemaCount() const { return static_cast<OdUInt32>(m_schemas.size()); }
  bool hasSchema(OdUInt16 id) const { return m_schemas.count(id) != 0; }
  // The schema at a position in ascending id order; a default schema (id
  // 0, no name, no items) past the end.
  OdDgPrototypeSchema getSchemaAt(OdUInt32 position) const;
  // False, with `out` untouched, when there is no schema of that id.
  bool getSchema(OdUInt16 id, OdDgPrototypeSchema& out) const;
  // The same look-up by id under the name the schema records first used.
  bool getSchemaAt(OdUInt16 id, OdDgPrototypeSchema& out) const { return getSchema(id, out); }
  // The first schema, in ascending id order, of exactly that name.
  bool getSchemaByName(const OdString& name, OdDgPrototypeSchema& out) const;
  // -1 when there is none.
  OdInt32 getSchemaIdByName(const OdString& name) const;
  // Stores a copy under its id, replacing one of the same id.
  void setSchema(const OdDgPrototypeSchema& schema) { m_schemas[schema.getId()] = schema; }
  // Erases the schema of that id, if there is one.
  void removeSchema(OdUInt16 id) { m_schemas.erase(id); }
  void clearSchemas() { m_schemas.clear(); }

private:
  OdUInt16 m_prototypeId = 0;
  OdString m_name;
  OdUInt32 m_headerWord1 = 1;
  OdUInt32 m_headerWord2 = 0;
  OdBinaryData m_headerData;
  std::map<OdUInt16, OdDgPrototypeSchema> m_schemas;
};

// The bytes an item of the kind takes in the fixed part of a record: the
// variable kinds an offset into the variable part, a null-flags kind its
// word as the first item and nothing later (a struct marker there), any
// kind records cannot hold nothing.
OdUInt32 odDgPrototypeItemFixedSize(OdInt32 type, bool firstItem);
// Whether values of the kind live in the variable part of a record.
bool odDgIsVariablePrototypeItem(OdInt32 type);
// Puts the fixed-size items of the schema before the variable-size ones,
// each group in its old order, when a fixed one follows a variable one;
// parent indexes that named a moved item follow it. A schema already in
// that order is left as it is.
void odDgNormalizePrototypeSchema(OdDgPrototypeSchema& schema);
