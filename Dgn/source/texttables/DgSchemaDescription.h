// Schema descriptions: one X-attribute (0xEC5C/0) per item a table
// prototype describes. Its 25 leading bytes are a short instance header
// (prototype and schema ids, the 17 header bytes of a prototype-based
// record and a null-flags word); the rest is one description item: an item
// of the table's own schemas (a property or a schema's null-flags item),
// one parameter of a parametric cell, or bytes of any other kind, kept as
// they are. The prototype's item records list these X-attributes by id in
// item order.
#pragma once

#include "extensions/DgExtensionClasses.h"
#include "OdBinaryData.h"
#include "OdString.h"

class OdDgDatabase;

class OdDgSchemaDescriptionItem : public OdRxObject
{
public:
  RX_DECLARE_MEMBERS(OdDgSchemaDescriptionItem);

  enum
  {
    kProxy = 0,
    kTable = 1,
    kCellParameter = 2
  };

  // A new item of the kind (1 table, 2 cell parameter, anything else a
  // proxy) with its new values.
  static OdSmartPtr<OdDgSchemaDescriptionItem> createByType(OdUInt32 kind);

  virtual OdUInt32 getType() const = 0;
  // OdError(eEndOfFile) for bytes shorter than the item's layout.
  virtual void readData(const OdBinaryData& data) = 0;
  virtual void writeData(OdBinaryData& data) const = 0;
};
typedef OdSmartPtr<OdDgSchemaDescriptionItem> OdDgSchemaDescriptionItemPtr;

// Bytes of a description kind nobody reads, written back unchanged.
class OdDgProxySchemaDescriptionItem : public OdDgSchemaDescriptionItem
{
public:
  RX_DECLARE_MEMBERS(OdDgProxySchemaDescriptionItem);

  OdUInt32 getType() const override { return kProxy; }
  void readData(const OdBinaryData& data) override { setData(data); }
  void writeData(OdBinaryData& data) const override { data = getData(); }

  OdUInt32 getPrototypeId() const { return m_prototypeId; }
  void setPrototypeId(OdUInt32 id) { m_prototypeId = id; }
  OdBinaryData getData() const { return m_data; }
  void setData(const OdBinaryData& data) { m_data = data; }

private:
  OdUInt32 m_prototypeId = 0;
  OdBinaryData m_data;
};
typedef OdSmartPtr<OdDgProxySchemaDescriptionItem> OdDgProxySchemaDescriptionItemPtr;

// One item of a schema of the table's own schema set: the schema's
// null-flags item (entry kind 2, a 24-byte block and a name) or a property
// (entry kinds 1 and 4: value type, value offset in the fixed part, the
// property's bit of the null-flags mask, an attribute word and a name).
// Entries of any other kind keep the bytes after their kind raw.
class OdDgTableSchemaDescriptionItem : public OdDgSchemaDescriptionItem
{
public:
  RX_DECLARE_MEMBERS(OdDgTableSchemaDescriptionItem);

  enum
  {
    kProperty = 1,
    kNullFlagsItem = 2,
    kArrayProperty = 4
  };

  OdUInt32 getType() const override { return kTable; }
  void readData(const OdBinaryData& data) override;
  void writeData(OdBinaryData& data) const override;

  OdUInt32 getItemWord() const { return m_itemWord; }
  void setItemWord(OdUInt32 word) { m_itemWord = word; }
  OdUInt32 getEntryKind() const { return m_entryKind; }
  void setEntryKind(const OdUInt32& kind) { m_entryKind = kind; }
  OdUInt32 getValueType() const { return m_valueType; }
  void setValueType(const OdUInt32& type) { m_valueType = type; }
  OdUInt32 getValueOffset() const { return m_valueOffset; }
  void setValueOffset(OdUInt32 offset) { m_valueOffset = offset; }
  // The property's bit of the null-flags mask; masks of 2^32 and above are
  // kept as their upper half with bit 2 of the null-bit word set.
  OdUInt64 getNullBit() const;
  void setNullBit(OdUInt64 mask);
  OdUInt32 getNullBitWord() const { return m_nullBitWord; }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  bool getIsRaw() const { return m_raw; }
  void setIsRaw(bool raw) { m_raw = raw; }
  OdBinaryData getRawData() const { return m_rawData; }
  void setRawData(const OdBinaryData& data) { m_rawData = data; }
  // The described item's flag, stored as an attribute word of 4.
  bool getItemFlag() const { return m_itemFlag == 4; }
  void setItemFlag(bool flag) { m_itemFlag = flag ? 4 : 0; }
  OdBinaryData getBlock() const { return m_block; }
  void setBlock(const OdBinaryData& block) { m_block = block; }
  // The parent index of the described item (the item word).
  OdInt32 getParentIndex() const { return static_cast<OdInt32>(m_itemWord); }
  void setParentIndex(OdInt32 index) { m_itemWord = static_cast<OdUInt32>(index); }

private:
  OdUInt32 m_itemWord = 0;
  OdUInt32 m_entryKind = kNullFlagsItem;
  OdBinaryData m_block;
  OdUInt32 m_valueType = 5;
  OdUInt32 m_valueOffset = 4;
  OdUInt32 m_nullBitWord = 0;
  OdUInt32 m_nullBitValue = 1;
  OdUInt64 m_itemFlag = 0;
  OdUInt32 m_nameStart = 44;
  OdString m_name;
  bool m_raw = false;
  OdBinaryData m_rawData;
};
typedef OdSmartPtr<OdDgTableSchemaDescriptionItem> OdDgTableSchemaDescriptionItemPtr;

// One parameter of a parametric cell: name, value text, label, extended
// type name, unit, value kind and four flags.
class OdDgCellParamSchemaDescriptionItem : public OdDgSchemaDescriptionItem
{
public:
  RX_DECLARE_MEMBERS(OdDgCellParamSchemaDescriptionItem);

  OdUInt32 getType() const override { return kCellParameter; }
  void readData(const OdBinaryData& data) override;
  void writeData(OdBinaryData& data) const override;

  OdInt32 getAdhocType() const { return m_adhocType; }
  void setAdhocType(OdInt32 type) { m_adhocType = type; }
  // A flag is any non-zero byte; a byte read keeps its value until the
  // flag is set, so that a parameter read and written again is the same.
  bool getIsReadOnly() const { return m_flags[0] != 0; }
  void setIsReadOnly(bool on) { m_flags[0] = on ? 1 : 0; }
  // Stored as its inverse, the hidden flag.
  bool getIsVisible() const { return m_flags[1] == 0; }
  void setIsVisible(bool on) { m_flags[1] = on ? 0 : 1; }
  bool getDefinitionScope() const { return m_flags[2] != 0; }
  void setDefinitionScope(bool on) { m_flags[2] = on ? 1 : 0; }
  bool getMetaHidden() const { return m_flags[3] != 0; }
  void setMetaHidden(bool on) { m_flags[3] = on ? 1 : 0; }
  OdString getName() const { return m_texts[0]; }
  void setName(const OdString& s) { setText(0, s); }
  OdString getValue() const { return m_texts[1]; }
  void setValue(const OdString& s) { setText(1, s); }
  OdString getLabel() const { return m_texts[2]; }
  void setLabel(const OdString& s) { setText(2, s); }
  OdString getExtendType() const { return m_texts[3]; }
  void setExtendType(const OdString& s) { setText(3, s); }
  OdString getUnit() const { return m_texts[4]; }
  void setUnit(const OdString& s) { setText(4, s); }

private:
  // Once one string is set, every string is written from its characters:
  // a stored string that reads empty then takes no bytes unless a later
  // one does.
  void setText(int i, const OdString& s)
  {
    m_texts[i] = s;
    m_asRead = false;
  }
  // Read-only, hidden, definition scope, meta hidden.
  OdUInt8 m_flags[4] = {0, 0, 0, 0};
  OdString m_texts[5];
  // The stored bytes of each string as read (files leave bytes behind a
  // string's terminator), written back as they are while no string was
  // set since, so that a parameter read and written again is the same.
  OdBinaryData m_spans[5];
  bool m_asRead = false;
  OdInt32 m_adhocType = 1;
};
typedef OdSmartPtr<OdDgCellParamSchemaDescriptionItem> OdDgCellParamSchemaDescriptionItemPtr;

// The X-attribute (0xEC5C/0) that carries one description item behind its
// instance header. A new one carries the values of a table description and
// no item, and writes nothing until it has one.
class OdDgSchemaDescriptionXAttribute : public OdDgXAttribute
{
public:
  RX_DECLARE_MEMBERS(OdDgSchemaDescriptionXAttribute);

  enum : OdUInt32
  {
    kHandlerId = 0xEC5C0000
  };

  OdDgSchemaDescriptionXAttribute() { setClassValue(kHandlerId); }

  // The header is read as it is, unchecked; the item kind follows from the
  // ids and, for a parametric cell's parameters, from the prototype `db`
  // holds under the prototype id. Bytes shorter than the header or the
  // item's layout leave no item (isReadable false) and are written back
  // as they came, so that one damaged description stops nothing that
  // walks an element's X-attributes.
  void readRawData(const OdBinaryData& data, OdDgDatabase* db) override;
  bool isReadable() const { return m_readable; }
  void writeRawData(OdBinaryData& data) const override;

  OdUInt16 getPrototypeId() const { return m_prototypeId; }
  void setPrototypeId(OdUInt16 id) { m_prototypeId = id; }
  OdUInt16 getSchemaId() const { return m_schemaId; }
  void setSchemaId(OdUInt16 id) { m_schemaId = id; }
  OdUInt32 getHeaderWord1() const { return m_headerWord1; }
  void setHeaderWord1(OdUInt32 word) { m_headerWord1 = word; }
  OdUInt32 getHeaderWord2() const { return m_headerWord2; }
  void setHeaderWord2(OdUInt32 word) { m_headerWord2 = word; }
  OdUInt32 getNullFlags() const { return m_nullFlags; }
  void setNullFlags(OdUInt32 flags) { m_nullFlags = flags; }
  // 0 without an item.
  OdUInt32 getItemType() const { return m_item.isNull() ? 0 : m_item->getType(); }
  OdDgSchemaDescriptionItemPtr getItem() const { return m_item; }
  void setItem(const OdDgSchemaDescriptionItemPtr& item);

private:
  void readDescription(const OdBinaryData& data, OdDgDatabase* db);
  OdUInt16 m_prototypeId = 0;
  OdUInt16 m_schemaId = 2;
  OdUInt16 m_headerMark = 0xECDA;
  OdUInt16 m_headerVersion = 1;
  OdUInt32 m_headerWord1 = 1;
  OdUInt32 m_headerWord2 = 0;
  OdUInt16 m_tailA = 0;
  OdUInt16 m_tailB = 0x0500;
  OdUInt8 m_tailByte = 0;
  OdUInt32 m_nullFlags = 0xFFFFFEF8;
  OdDgSchemaDescriptionItemPtr m_item;
  bool m_readable = true;
};
typedef OdSmartPtr<OdDgSchemaDescriptionXAttribute> OdDgSchemaDescriptionXAttributePtr;
