// The element base of the DGN library and the classes that the element type
// table chooses for records. An element keeps its record's frame (header,
// key) and the record bytes it was read from, so an element whose class has
// no field reader of its own is still written back byte for byte.
#pragma once

#include <vector>

#include "DgElementId.h"
#include "DgElementRecord.h"
#include "OdRxClass.h"
#include "OdRxObject.h"
#include "OdString.h"

typedef std::vector<OdUInt8> OdDgByteArray;

class OdDgElement : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgElement);

public:
  OdDgElementId elementId() const { return m_id; }
  void setElementId(const OdDgElementId& id) { m_id = id; }
  OdDgElementId ownerId() const { return m_ownerId; }
  void setOwnerId(const OdDgElementId& id) { m_ownerId = id; }
  OdDgDatabase* database() const { return m_id.database(); }

  OdInt32 getElementType() const { return m_header.type; }
  OdUInt32 getElementSubType() const { return m_subtype; }
  bool is3d() const { return m_threeD; }
  bool isComplex() const { return m_header.isComplex(); }
  const OdDgElementHeader& header() const { return m_header; }

  // Reads the element from one whole record. The base keeps the bytes; an
  // element class with fields of its own reads them here as well. Throws
  // OdError for a record it cannot read.
  virtual void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size);
  // Takes over another element's record, X-attributes, components and
  // owner (the move into a more specific class).
  void copyRecordFrom(const OdDgElement& other);
  // The record as it is to be stored.
  virtual void writeRecord(OdDgByteArray& record) const;
  const OdDgByteArray& recordBytes() const { return m_record; }
  // Overwrites `size` bytes of the record at `offset`; false (and nothing
  // changed) when they do not lie inside the record's own fields.
  bool patchRecord(std::size_t offset, const OdUInt8* bytes, std::size_t size);

  // The element's X-attribute set in its stored form, empty when it has none.
  const OdDgByteArray& xAttributeSet() const { return m_xattr; }
  void setXAttributeSet(const OdDgByteArray& set) { m_xattr = set; }

  // Components of a complex element, in record order.
  const std::vector<OdDgElementId>& childIds() const { return m_children; }
  void appendChildId(const OdDgElementId& id) { m_children.push_back(id); }
  void removeChildId(const OdDgElementId& id);

protected:
  OdDgElementId m_id;
  OdDgElementId m_ownerId;
  OdDgElementHeader m_header;
  OdUInt32 m_subtype = 0;
  bool m_threeD = false;
  OdDgByteArray m_record;
  OdDgByteArray m_xattr;
  std::vector<OdDgElementId> m_children;
};

// Classes without a type of their own that the loader picks by the record's
// graphic and complex flags when the type table has no class for a record.
class OdDgProxyElement : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgProxyElement);
};
class OdDgComplexProxyElement : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgComplexProxyElement);
};
class OdDgProxyGraphicsElement : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgProxyGraphicsElement);
};
class OdDgComplexProxyGraphicsElement : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgComplexProxyGraphicsElement);
};

// One model: its header stream and its two element lists.
class OdDgModel : public OdDgElement
{
  RX_DECLARE_MEMBERS(OdDgModel);

public:
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt32 getEntryId() const { return m_number; }
  void setEntryId(OdUInt32 number) { m_number = number; }
  // The model header ("Dgn~Mh") in its inflated form.
  const OdDgByteArray& headerData() const { return m_headerData; }
  // Keeps the header and takes the model's name from it: the name string
  // linkage (id 0x56D2, key 1) of the header's linkage area.
  void setHeaderData(const OdDgByteArray& data);

  std::vector<OdDgElementId>& graphicElementIds() { return m_graphic; }
  std::vector<OdDgElementId>& controlElementIds() { return m_control; }
  const std::vector<OdDgElementId>& graphicElementIds() const { return m_graphic; }
  const std::vector<OdDgElementId>& controlElementIds() const { return m_control; }
  // Takes an id out of both lists (a record that could not be restored).
  void removeElementId(const OdDgElementId& id);

private:
  OdString m_name;
  OdUInt32 m_number = 0;
  OdDgByteArray m_headerData;
  std::vector<OdDgElementId> m_graphic;
  std::vector<OdDgElementId> m_control;
};
typedef OdSmartPtr<OdDgModel> OdDgModelPtr;

// The classes of the element vocabulary: each is an element whose fields
// stay in its record until the element core gives it readers of its own.
#define DG_ELEMENT_CLASS(Name, Type, Column)                                                      \
  class Name : public OdDgElement                                                                 \
  {                                                                                               \
    RX_DECLARE_MEMBERS(Name);                                                                     \
  };
#include "DgElementClasses.def"
#undef DG_ELEMENT_CLASS
