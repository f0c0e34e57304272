// A custom item type: one EC class of a custom schema that an XML custom
// schema container holds. It reads and writes the ECClass element of an
// item type but models only the class attributes and its properties; every
// custom attribute of the class is kept as it was read, and the three class
// flags are independent.
#pragma once

#include "itemtypes/DgCustomItemTypeProperty.h"
#include "itemtypes/DgItemTypePropertyHolder.h"

class OdDgCustomItemType : public OdDgItemTypePropertyHolder<OdDgCustomItemTypeProperty>
{
  RX_DECLARE_MEMBERS(OdDgCustomItemType);

public:
  bool getCustomAttributeClassFlag() const { return m_isCustomAttributeClass; }
  void setCustomAttributeClassFlag(bool flag) { changeFlag(m_isCustomAttributeClass, flag); }
  bool getDomainClassFlag() const { return m_isDomainClass; }
  void setDomainClassFlag(bool flag) { changeFlag(m_isDomainClass, flag); }
  bool getStructFlag() const { return m_isStruct; }
  void setStructFlag(bool flag) { changeFlag(m_isStruct, flag); }

  // The class's custom attributes and kept items; a change marks the
  // class but does not open its container.
  DG_KEPT_ITEM_ACCESSORS(CustomAttribute, m_customAttributeItems)
  DG_KEPT_ITEM_ACCESSORS(ExtraItem, m_extraItems)

  OdSmartPtr<OdDgCustomItemType> clone() const;
  // The in-memory image (the container's copies and undo), properties
  // included; an image that does not read whole changes nothing.
  void writeToCopyFiler(OdDgFiler* filer) const;
  void readFromCopyFiler(OdDgFiler* filer);
  void renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  void renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to);
  // Properties typed with a removed class of the same schema go, detached,
  // and their stored values with them.
  // True when a property went.
  bool removeClassReferences(const OdDgECClassReference& removed);

  void readXml(const OdDgProcessedXmlItemList& element);
  void writeXml(OdDgProcessedXmlItemList& element, const OdString& schemaName);

private:
  void changeFlag(bool& flag, bool value);

  OdDgItemTypeXml::KeptItems m_extraItems;
  OdDgItemTypeXml::KeptItems m_customAttributeItems;
};

typedef OdSmartPtr<OdDgCustomItemType> OdDgCustomItemTypePtr;
