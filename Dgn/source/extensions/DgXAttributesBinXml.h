// The X-attributes that keep one binary-XML document: the item-type
// instance (0x56FF/0) and the named binary-XML document (0x56FF/1). Both
// keep the bytes they were read from until a setter runs; then they write
// their fields in the stored layout.
#pragma once

#include "xml/DgBinXml.h"
#include "extensions/DgExtensionClasses.h"

// The fields of an item-type X-attribute's stored data.
struct OdDgItemTypeXAttributeFields
{
  OdUInt64 library = 0;
  OdString schema;
  OdString version = OdString("01.00");
  OdDgBinXMLData document;
};
// False, with `fields` as they were, for data that end early or hold no
// document; schema and version stay as they were without an "xmlns".
bool odDgReadItemTypeXAttribute(const std::vector<OdUInt8>& data, OdDgItemTypeXAttributeFields& fields);
std::vector<OdUInt8> odDgWriteItemTypeXAttribute(const OdDgItemTypeXAttributeFields& fields);

// An item-type instance: 00 00 01 01, a handle size flag (0x15 a 4-byte
// handle follows, 0x05 an 8-byte one), the handle of the element holding
// the schema, then the document, whose name is the item type's class and
// whose second root attribute ("xmlns") names schema and version.
class OdDgItemTypeXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgItemTypeXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x56FF0000;
  OdDgItemTypeXAttribute();

  OdUInt64 getLibraryId() const { return m_fields.library; }
  void setLibraryId(OdUInt64 handle);
  OdString getSchemaName() const { return m_fields.schema; }
  void setSchemaName(const OdString& name);
  OdString getSchemaVersion() const { return m_fields.version; }
  void setSchemaVersion(const OdString& version);
  OdString getClassName() const { return m_fields.document.getName(); }
  void setClassName(const OdString& name);
  OdDgBinXMLNodePtr getRootNode() const { return m_fields.document.getRootNode(); }
  // A named node also renames the class; an unnamed one keeps it. A null
  // pointer changes nothing.
  void setRootNode(const OdDgBinXMLNode& node);
  void setRootNode(const OdDgBinXMLNodePtr& node);
  const OdDgBinXMLData& document() const { return m_fields.document; }

  // Whether the stored data were read whole (a new object counts as read).
  bool isReadable() const { return m_readable; }
  // The layout of the fields as they are now, edits made to the root node
  // in place included; fields unchanged since they were read or set give
  // the stored bytes as they are.
  void writeRawData(OdBinaryData& data) const override;

protected:
  void dataChanged() override;

private:
  void rewrite();
  OdDgItemTypeXAttributeFields m_fields;
  bool m_readable = true;
  // The layout of the fields when the stored bytes were last read or set.
  std::vector<OdUInt8> m_formOfStored;
};
typedef OdSmartPtr<OdDgItemTypeXAttribute> OdDgItemTypeXAttributePtr;

// A named binary-XML document: 00 00 01 01, the name as 16-bit units with a
// closing zero unit, the words 1 and 0, then the document.
class OdDgBinXMLXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgBinXMLXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x56FF0001;
  OdDgBinXMLXAttribute();

  OdString getName() const { return m_name; }
  void setName(const OdString& name);
  OdDgBinXMLNodePtr getRootNode() const { return m_document.getRootNode(); }
  // A named node also renames the document; a null pointer changes nothing.
  void setRootNode(const OdDgBinXMLNode& node);
  void setRootNode(const OdDgBinXMLNodePtr& node);
  const OdDgBinXMLData& document() const { return m_document; }
  bool isReadable() const { return m_readable; }
  // As for the item-type kind: edits made to the root node in place reach
  // the data; a document left as read gives the stored bytes.
  void writeRawData(OdBinaryData& data) const override;

protected:
  void dataChanged() override;

private:
  void rewrite();
  std::vector<OdUInt8> layout() const;
  OdString m_name;
  OdDgBinXMLData m_document;
  bool m_readable = true;
  std::vector<OdUInt8> m_formOfStored;
};
typedef OdSmartPtr<OdDgBinXMLXAttribute> OdDgBinXMLXAttributePtr;
