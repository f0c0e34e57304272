// An item type: one EC class of an item type library, a named set of typed
// properties that users attach to elements. It reads itself from, and
// writes itself to, one "ECClass" element of the library's schema XML and
// keeps what it does not understand there. Struct classes and
// custom-attribute classes are item types too; the category tells them
// apart.
#pragma once

#include "itemtypes/DgItemTypePropertyHolder.h"

class OdDgItemType : public OdDgItemTypePropertyHolder<OdDgItemTypeProperty>
{
  RX_DECLARE_MEMBERS(OdDgItemType);

public:
  enum Category
  {
    kItemType = 0,
    kStruct = 1,
    kCustomAttribute = 2
  };

  OdUInt32 getEntryId() const { return m_entryId; }
  void setEntryId(OdUInt32 id) { m_entryId = id; }
  // New properties get the item type's category, the next entry id and a
  // priority below the last (so a sort by priority keeps their order).
  void addProperty(OdDgItemTypeProperty* property) override;
  Category getCategory() const;
  void setCategory(Category category);
  bool getItemIdentifiesHost() const { return m_itemIdentifiesHost; }
  void setItemIdentifiesHost(bool flag);


  OdSmartPtr<OdDgItemType> clone() const;
  // The in-memory image (the library's copies and undo), properties
  // included. Reading keeps the owner and leaves the item type as it was
  // when the image does not read whole.
  void writeToCopyFiler(OdDgFiler* filer) const;
  void readFromCopyFiler(OdDgFiler* filer);

  void addBaseClass(const OdString& name);
  unsigned baseClassCount() const { return m_baseClasses.size(); }
  OdString getBaseClass(unsigned index) const;
  void setDisplayOptions(const OdString& namespaceText, bool hidden, bool hideInstances);
  bool getHidden() const { return m_hidden; }
  bool getHideInstances() const { return m_hideInstances; }
  // The namespaces of the custom attributes an item type carries (an
  // empty one leaves its attribute out of the document) and the custom
  // image's four texts. A change is written with the next document.
  void setHostNamespace(const OdString& namespaceText) { change(m_hostNamespace, namespaceText); }
  void setCustomImageSpecification(const OdDgItemTypeXml::CustomImageAttribute& image);
  const OdDgItemTypeXml::CustomImageAttribute& getCustomImageSpecification() const { return m_customImage; }
  void setInstanceLabelNamespace(const OdString& namespaceText) { change(m_instanceLabelNamespace, namespaceText); }
  OdString getInstanceLabelNamespace() const { return m_instanceLabelNamespace; }
  void setComponentNamespace(const OdString& namespaceText) { change(m_componentNamespace, namespaceText); }
  OdString getComponentNamespace() const { return m_componentNamespace; }
  OdString getDisplayOptionsNamespace() const { return m_displayOptionsNamespace; }
  const OdDgItemTypeXml::ReferencePropertiesAttribute& classReferenceProperties() const
  {
    return m_classReferenceProperties;
  }

  // Meant for a new item type: base classes and properties read are
  // appended to those it has.
  void readXml(const OdDgProcessedXmlItemList& element);
  void writeXml(OdDgProcessedXmlItemList& element, const OdString& schemaName);


  void renameSchemaReference(const OdDgECSchemaReference& from, const OdDgECSchemaReference& to);
  void renameClassReferences(const OdDgECClassReference& from, const OdDgECClassReference& to);
  // Drops every use of a removed class of the same schema: base classes,
  // class-reference names and the properties typed with it, whose stored
  // values the owner is asked to drop. The properties taken out are
  // detached. True when something went (the item type is then changed).
  bool removeClassReferences(const OdDgECClassReference& removed);

  unsigned customAttributeCount() const { return m_extraCustomAttributes.size(); }
  OdDgProcessedXmlItem getCustomAttribute(unsigned index) const;
  unsigned extraItemCount() const { return m_extraItems.size(); }
  OdDgProcessedXmlItem getExtraItem(unsigned index) const;

private:
  // Keeps the counters past what a property joining as read carries.
  void follow(const OdDgItemTypeProperty& property);
  // The fields a clone shares with its original, past those of every
  // property holder.
  void copyOwnFields(OdDgItemType& to) const;

  bool m_itemIdentifiesHost = false;
  OdDgItemTypeXml::ReferencePropertiesAttribute m_propertyReferenceProperties;
  OdDgItemTypeXml::ReferencePropertiesAttribute m_classReferenceProperties;
  OdDgItemTypeXml::UpgradedTagSetAttribute m_upgradedTagSet;
  OdDgItemTypeXml::CustomImageAttribute m_customImage;
  OdArray<OdDgProcessedXmlItem> m_extraItems;
  OdArray<OdDgProcessedXmlItem> m_extraCustomAttributes;
  OdArray<OdString> m_baseClasses;
  OdString m_instanceLabelNamespace;
  OdString m_hostNamespace;
  OdString m_componentNamespace;
  OdString m_displayOptionsNamespace;
  OdUInt32 m_nextPropertyId = 1;
  OdUInt32 m_nextPriority = OdDgItemTypeProperty::kInitialPriority;
  bool m_hidden = false;
  bool m_hideInstances = true;

protected:
  OdDgItemType();
};

typedef OdSmartPtr<OdDgItemType> OdDgItemTypePtr;
