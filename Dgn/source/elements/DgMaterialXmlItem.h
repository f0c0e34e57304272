// What a material, a map or a map layer holds of its XML beyond the words
// it understands: foreign attributes and whole foreign elements, kept so
// that a material read and written again loses none of them.
#pragma once

#include <vector>

#include "OdArray.h"
#include "OdString.h"

// One kept item: an attribute (simple: a name and a value) or an element
// (complex: its attributes and child elements are its children, in
// document order). A new item is simple and empty, which is also what the
// look-ups below answer when they find nothing.
class OdDgMaterialXmlItem
{
public:
  OdDgMaterialXmlItem() = default;
  OdDgMaterialXmlItem(const OdString& name, const OdString& value, bool complex)
      : m_name(name), m_value(value), m_complex(complex)
  {
  }

  // The children stay as they are.
  void set(const OdString& name, const OdString& value, bool complex)
  {
    m_name = name;
    m_value = value;
    m_complex = complex;
  }
  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdString getValue() const { return m_value; }
  void setValue(const OdString& value) { m_value = value; }
  bool isComplex() const { return m_complex; }
  void setComplex(bool complex) { m_complex = complex; }

  OdUInt32 getChildCount() const { return static_cast<OdUInt32>(m_children.size()); }
  // A copy; an empty item past the end.
  OdDgMaterialXmlItem getChild(OdUInt32 index) const;
  void addChild(const OdDgMaterialXmlItem& item) { m_children.push_back(item); }
  // Past the end nothing changes.
  void setChild(OdUInt32 index, const OdDgMaterialXmlItem& item);
  void removeChild(OdUInt32 index);
  void clearChildren() { m_children.clear(); }

  bool operator==(const OdDgMaterialXmlItem& other) const;
  bool operator!=(const OdDgMaterialXmlItem& other) const { return !(*this == other); }

private:
  OdString m_name;
  OdString m_value;
  // A vector: an item holds items of its own class.
  std::vector<OdDgMaterialXmlItem> m_children;
  bool m_complex = false;
};

// The kept items of one owner, in the order read or added. Names are
// compared exactly; an owner keeps at most one item of a name through
// these operations (the element reader appends attributes directly, their
// names being unique within an element). Indexes past the end and names
// not found change nothing and find the empty item.
class OdDgMaterialXmlItemList
{
public:
  OdUInt32 getXmlItemCount() const { return m_items.size(); }
  OdDgMaterialXmlItem getXmlItem(OdUInt32 index) const;
  OdDgMaterialXmlItem getXmlItem(const OdString& name) const;
  // Refused when another kept item has the item's name.
  void setXmlItem(OdUInt32 index, const OdDgMaterialXmlItem& item);
  // The copy takes `name` and replaces the first item of that name.
  void setXmlItem(const OdString& name, const OdDgMaterialXmlItem& item);
  // Refused when an item of that name is kept already.
  void addXmlItem(const OdDgMaterialXmlItem& item);
  void removeXmlItem(OdUInt32 index);
  void removeXmlItem(const OdString& name);

  // Appended whatever its name (attributes of an element being read).
  void appendXmlItem(const OdDgMaterialXmlItem& item) { m_items.push_back(item); }
  // Copies of the other list's items after these.
  void appendXmlItems(const OdDgMaterialXmlItemList& other);
  void clearXmlItems() { m_items.clear(); }
  bool operator==(const OdDgMaterialXmlItemList& other) const { return m_items == other.m_items; }

private:
  int find(const OdString& name) const;
  OdArray<OdDgMaterialXmlItem> m_items;
};

// The eight kept-item operations of an owner class holding an
// OdDgMaterialXmlItemList `member`, forwarded with the owner's own
// `reading` step in front of the three that look and its `before` check in
// front of the five that change the list.
#define DG_MATERIAL_XML_ITEM_OPERATIONS(member, reading, before)                                    \
  virtual OdUInt32 getXmlItemCount() const                                                         \
  {                                                                                                \
    reading;                                                                                       \
    return member.getXmlItemCount();                                                               \
  }                                                                                                \
  virtual OdDgMaterialXmlItem getXmlItem(OdUInt32 index) const                                     \
  {                                                                                                \
    reading;                                                                                       \
    return member.getXmlItem(index);                                                               \
  }                                                                                                \
  virtual OdDgMaterialXmlItem getXmlItem(const OdString& name) const                               \
  {                                                                                                \
    reading;                                                                                       \
    return member.getXmlItem(name);                                                                \
  }                                                                                                \
  virtual void setXmlItem(OdUInt32 index, const OdDgMaterialXmlItem& item)                                 \
  {                                                                                                \
    before;                                                                                        \
    member.setXmlItem(index, item);                                                                \
  }                                                                                                \
  virtual void setXmlItem(const OdString& name, const OdDgMaterialXmlItem& item)                           \
  {                                                                                                \
    before;                                                                                        \
    member.setXmlItem(name, item);                                                                 \
  }                                                                                                \
  virtual void addXmlItem(const OdDgMaterialXmlItem& item)                                                 \
  {                                                                                                \
    before;                                                                                        \
    member.addXmlItem(item);                                                                       \
  }                                                                                                \
  virtual void removeXmlItem(OdUInt32 index)                                                               \
  {                                                                                                \
    before;                                                                                        \
    member.removeXmlItem(index);                                                                   \
  }                                                                                                \
  virtual void removeXmlItem(const OdString& name)                                                         \
  {                                                                                                \
    before;                                                                                        \
    member.removeXmlItem(name);                                                                    \
  }
