// The element template (application data, type 66, signature 0x583B): a
// named set of element settings. Templates form a tree: a group holds child
// templates, any other template holds items (DgTemplateItems.h). The file
// keeps the header (name, number, group code, parent handle) in the
// template header X-attribute (0x583B/1) and the items in the binary-XML
// X-attribute "Ustn_ElementParams" (0x56FF/1). Header changes are written
// to their X-attribute at once, so that every reader of the element sees
// them; the items are taken from their X-attribute when first asked for
// after a read and written back by a save (or prepareForSave) only when
// they changed.
#pragma once

#include <functional>
#include <vector>

#include "storage/DgElementIterator.h"
#include "levels/DgTemplateItems.h"
#include "elements/DgElement.h"
#include "database/DgRecordHooks.h"
#include "levels/DgElementTemplateTable.h"

class OdDgIdMapping;

class OdDgElementTemplate : public OdDgApplicationData, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgElementTemplate);

public:
  static constexpr OdUInt16 kSignature = 0x583B;
  static constexpr OdUInt32 kHeaderHandlerId = 0x583B0001;
  static constexpr OdUInt32 kItemsHandlerId = 0x56FF0001;

  // A new template is an empty group without a name or number.
  OdDgElementTemplate();
  ~OdDgElementTemplate() override;

  // ---- header; each setter checks write access first. The file keeps 32
  // bits of the parent handle: a larger one is refused
  // (OdError(eInvalidInput)) rather than cut.
  OdString getName() const;
  void setName(const OdString& name);
  // 1 upwards among the siblings; 0 not yet numbered.
  OdUInt32 getNumber() const;
  void setNumber(OdUInt32 number);
  // The handle of the group the template belongs to; 0 at top level.
  OdUInt64 getParentHandle() const;
  void setParentHandle(OdUInt64 handle);
  bool isGroup() const;
  void setGroup(bool group);

  // ---- items. A group holds none: getItemCount answers 0 and the others
  // throw OdError(eWrongObjectType); an index at or past the count throws
  // OdError(eInvalidIndex). The template is unchanged when they throw.
  OdUInt32 getItemCount() const;
  // A copy sharing its lists with the template's item.
  OdDgTemplateItem getItem(OdUInt32 index) const;
  void setItem(OdUInt32 index, const OdDgTemplateItem& item);
  void addItem(const OdDgTemplateItem& item);
  void removeItem(OdUInt32 index);
  // eOk, or why the stored items could not be read (their X-attribute is
  // damaged, or a colour in it is): the template then holds no items and a
  // save leaves the stored X-attribute as it is until the items change.
  OdResult itemsReadStatus() const;

  // ---- the tree
  // Makes a template a child of this group: its parent handle becomes this
  // template's handle and, when it has no number, it takes the next one
  // after the largest among the group's children (at least 1). A template
  // without an id joins this template's database first.
  // OdError(eWrongObjectType) when this is no group or the element no
  // template, eWrongDatabase for one of another database,
  // eInvalidOwnerObject for one owned by another element, eNoDatabase
  // when this template is in none.
  void addChild(OdDgElement* element);
  // The live children of a group, in the order they were filed; null for
  // a template that is no group. The iterator keeps its own list.
  OdDgElementIteratorPtr createChildIterator() const;
  // The first descendant of that exact name, depth first and pre-order;
  // the null id for none, for a template in no database or one that is no
  // group. A descendant that is no template: OdError(eNotThatKindOfClass).
  OdDgElementId findByName(const OdString& name) const;

  // What the template refers to: its live children, then its parent.
  void collectReferences(const std::function<void(const OdDgElementId&)>& report) const;
  // Maps the ids inside the X-attributes, then takes the items anew from
  // them (items changed in memory and not yet saved are dropped).
  bool translateXAttributeReferences(const OdDgIdMapping& mapping);

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Writes the items when they changed and the template is no group.
  // OdError(eInvalidIndex) for an item whose path has fewer than two names,
  // OdError(eNotInitializedYet) while the binary-XML X-attribute class is
  // not registered; the stored X-attributes stay as they were then.
  void prepareForSave() override;

private:
  void loadItems() const;
  std::vector<OdDgTemplateItem>& items();
  void checkItemIndex(OdUInt32 index) const;
  mutable std::vector<OdDgTemplateItem> m_items;
  mutable OdDgByteArray m_itemsSource;
  mutable bool m_itemsLoaded = false;
  mutable OdResult m_itemsStatus = eOk;
  bool m_itemsChanged = false;
};
typedef OdSmartPtr<OdDgElementTemplate> OdDgElementTemplatePtr;
