// Hyperlinks of drawing objects, as the "PE_URL" extended data holds them,
// and the protocol extension that answers them for any entity (attached to
// the entity class when the first database is made).
#pragma once

#include <vector>

#include "OdDbEntity.h"
#include "OdRxObjectImpl.h"

class OdDbHyperlink
{
public:
  OdString name() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdString description() const { return m_description; }
  void setDescription(const OdString& description) { m_description = description; }
  OdString subLocation() const { return m_subLocation; }
  void setSubLocation(const OdString& subLocation) { m_subLocation = subLocation; }
  // The description when there is one, else the name.
  OdString getDisplayString() const { return m_description.isEmpty() ? m_name : m_description; }
  // 0 for a link of the object itself, 1 for one of its block definition.
  int getNestedLevel() const { return m_level; }
  void setNestedLevel(int level) { m_level = level; }

private:
  OdString m_name;
  OdString m_description;
  OdString m_subLocation;
  int m_level = 0;
};

class OdDbHyperlinkCollection : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbHyperlinkCollection)
public:
  int count() const { return int(m_links.size()); }
  // Null outside 0..count()-1.
  OdDbHyperlink* item(int index) const
  {
    return index >= 0 && index < count() ? const_cast<OdDbHyperlink*>(&m_links[std::size_t(index)]) : nullptr;
  }
  void addTail(const OdString& name, const OdString& description, const OdString& subLocation = OdString());
  void removeAt(int index);

private:
  std::vector<OdDbHyperlink> m_links;
};
typedef OdSmartPtr<OdDbHyperlinkCollection> OdDbHyperlinkCollectionPtr;

class OdDbEntityHyperlinkPE : public OdRxObject
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbEntityHyperlinkPE)
public:
  // The object's links; a block reference without links of its own shows
  // those of its block definition unless ignoreBlockDefinition is set.
  // oneOnly stops after the first link.
  virtual void getHyperlinkCollection(const OdRxObject* pObject, OdDbHyperlinkCollectionPtr& pCollection,
                                      bool oneOnly = false, bool ignoreBlockDefinition = true);
  virtual void getHyperlinkCount(const OdRxObject* pObject, unsigned int& count, bool ignoreBlockDefinition = true);
  virtual bool hasHyperlink(const OdRxObject* pObject, bool ignoreBlockDefinition = true);
  // Replaces the object's links (needs write access).
  virtual void setHyperlinkCollection(OdRxObject* pObject, const OdDbHyperlinkCollection* pCollection);
};
typedef OdSmartPtr<OdDbEntityHyperlinkPE> OdDbEntityHyperlinkPEPtr;

// Attaches the hyperlink extension to OdDbEntity (done once; databases call
// it when they are made).
void odDbInitHyperlinkPE();
