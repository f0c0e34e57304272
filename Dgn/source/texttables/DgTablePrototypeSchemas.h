// The records in which a table prototype element describes itself, one per
// element schema X-attribute of prototype index 0: the description (its
// id, name and two header words; schema id word 0), the header (its header
// bytes; word 3) and one item record per schema of the prototype (the
// schema's id, class name and the ids of the schema description
// X-attributes of its items; word 1). Each has one fixed layout of its own,
// written by getData and parsed by setData.
#pragma once

#include "texttables/DgElementSchema.h"

// The 17 header bytes are written as the default block whenever the held
// ones are not exactly 17 bytes long.
class OdDgTablePrototypeDescriptionSchema : public OdDgElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgTablePrototypeDescriptionSchema);

  OdDgTablePrototypeDescriptionSchema();
  OdUInt32 getType() const override { return 8; }
  OdUInt32 getHeaderWord1() const override { return m_headerWord1; }
  void setHeaderWord1(OdUInt32 word) override { m_headerWord1 = word; }
  OdUInt32 getHeaderWord2() const override { return m_headerWord2; }
  void setHeaderWord2(OdUInt32 word) override { m_headerWord2 = word; }
  OdBinaryData getData() override;
  // OdError(eEndOfFile) for a record that ends early, OdError(eInvalidInput)
  // for one whose name ends before it starts; the fields read so far keep
  // their new values.
  void setData(const OdBinaryData& data) override;

  OdBinaryData getHeaderData() const { return m_headerData; }
  void setHeaderData(const OdBinaryData& data) { m_headerData = data; }
  OdInt32 getFlags() const { return m_flags; }
  void setFlags(OdInt32 flags) { m_flags = flags; }
  OdUInt32 getPrototypeId() const { return m_prototypeId; }
  void setPrototypeId(OdUInt32 id) { m_prototypeId = id; }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }

private:
  OdBinaryData m_headerData;
  OdInt32 m_flags = -16;
  OdUInt32 m_prototypeId = 1;
  OdString m_name;
  OdUInt16 m_recordWord = 0;
  OdUInt32 m_headerWord1 = 2;
  OdUInt32 m_headerWord2 = 5;
};
typedef OdSmartPtr<OdDgTablePrototypeDescriptionSchema> OdDgTablePrototypeDescriptionSchemaPtr;

class OdDgTablePrototypeHeaderSchema : public OdDgElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgTablePrototypeHeaderSchema);

  OdDgTablePrototypeHeaderSchema();
  OdUInt32 getType() const override { return 10; }
  OdUInt32 getHeaderWord1() const override { return 1; }
  void setHeaderWord1(OdUInt32) override {}
  OdUInt32 getHeaderWord2() const override { return 0; }
  void setHeaderWord2(OdUInt32) override {}
  OdBinaryData getData() override;
  // OdError(eEndOfFile) for fewer than 21 bytes.
  void setData(const OdBinaryData& data) override;

  OdBinaryData getHeaderData() const { return m_headerData; }
  void setHeaderData(const OdBinaryData& data) { m_headerData = data; }

private:
  OdBinaryData m_headerData;
  OdUInt16 m_recordWord = 0;
};
typedef OdSmartPtr<OdDgTablePrototypeHeaderSchema> OdDgTablePrototypeHeaderSchemaPtr;

class OdDgTablePrototypeItemSchema : public OdDgElementSchema
{
public:
  RX_DECLARE_MEMBERS(OdDgTablePrototypeItemSchema);

  OdDgTablePrototypeItemSchema();
  OdUInt32 getType() const override { return 9; }
  OdUInt32 getHeaderWord1() const override { return 1; }
  void setHeaderWord1(OdUInt32) override {}
  OdUInt32 getHeaderWord2() const override { return 0; }
  void setHeaderWord2(OdUInt32) override {}
  // The item flags take 8 bytes once they do not fit in 32 bits.
  OdBinaryData getData() override;
  // Appends the ids read to those held. Errors as the description's; a
  // count of ids larger than the record holds is refused before anything
  // is allocated.
  void setData(const OdBinaryData& data) override;

  OdBinaryData getHeaderData() const { return m_headerData; }
  void setHeaderData(const OdBinaryData& data) { m_headerData = data; }
  OdInt32 getFlags() const { return m_flags; }
  void setFlags(OdInt32 flags) { m_flags = flags; }
  OdUInt32 getSchemaId() const { return m_schemaId; }
  void setSchemaId(OdUInt32 id) { m_schemaId = id; }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt64 getItemFlags() const { return m_itemFlags; }
  void setItemFlags(OdUInt64 flags) { m_itemFlags = flags; }
  OdUInt32 getDescriptionCount() const { return m_ids.size(); }
  // 0 past the end.
  OdUInt32 getDescriptionIdAt(OdUInt32 index) const { return index < m_ids.size() ? m_ids[index] : 0; }
  // Past the end: ignored.
  void setDescriptionIdAt(OdUInt32 index, OdUInt32 id)
  {
    if (index < m_ids.size())
      m_ids[index] = id;
  }
  void addDescriptionId(OdUInt32 id) { m_ids.push_back(id); }
  void removeDescriptionIdAt(OdUInt32 index)
  {
    if (index < m_ids.size())
      m_ids.removeAt(index);
  }

private:
  OdBinaryData m_headerData;
  OdInt32 m_flags = -4;
  OdUInt32 m_schemaId = 0;
  OdString m_name;
  OdUInt64 m_itemFlags = 0xFFFFFFFFull;
  OdArray<OdUInt32> m_ids;
  OdUInt16 m_recordWord = 0;
};
typedef OdSmartPtr<OdDgTablePrototypeItemSchema> OdDgTablePrototypeItemSchemaPtr;
