// Hyperlinks of DGN elements: the URL link nodes an element carries in its
// link-node X-attributes, seen as a list of hyperlinks (name, description,
// sub-location) the way hosts ask for them.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgLinkNodes.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"

struct OdDgHyperlink
{
  OdString name;
  OdString description;
  OdString subLocation;
};

class OdDgHyperlinkCollection : public OdRxObject
{
public:
  static OdSmartPtr<OdDgHyperlinkCollection> createObject();
  void add(const OdString& name, const OdString& description, const OdString& subLocation)
  {
    m_items.push_back({name, description, subLocation});
  }
  OdUInt32 count() const { return static_cast<OdUInt32>(m_items.size()); }
  // Null past the end.
  const OdDgHyperlink* item(OdUInt32 index) const { return index < m_items.size() ? &m_items[index] : nullptr; }

private:
  std::vector<OdDgHyperlink> m_items;
};
typedef OdSmartPtr<OdDgHyperlinkCollection> OdDgHyperlinkCollectionPtr;

// What a host asks of an entity about its hyperlinks. Named apart from the
// drawing database's interface of the same purpose: a program may hold both
// libraries, and one name for two classes leaves it with one of them. `skipDefinitions`
// leaves out entities inside block definitions (shared cell definitions).
class OdDgEntityHyperlinkPE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgEntityHyperlinkPE);

public:
  virtual OdDgHyperlinkCollectionPtr collectHyperlinks(const OdDgElement* element, bool oneOnly,
                                                       bool skipDefinitions) const = 0;
  virtual OdDgHyperlinkCollectionPtr collectHyperlinksOfIds(const std::vector<OdDgElementId>& ids, bool oneOnly,
                                                            bool skipDefinitions) const = 0;
  virtual void setHyperlinks(OdDgElement* element, const OdDgHyperlinkCollection* links) const = 0;
  virtual OdUInt32 countHyperlinks(const OdDgElement* element, bool skipDefinitions) const = 0;
  virtual OdUInt32 countHyperlinksOfIds(const std::vector<OdDgElementId>& ids, bool skipDefinitions) const = 0;
  virtual bool hasHyperlinks(const OdDgElement* element, bool skipDefinitions) const = 0;
  virtual bool hasHyperlinksOfIds(const std::vector<OdDgElementId>& ids, bool skipDefinitions) const = 0;
};

// The DGN answer: URL link nodes are the hyperlinks (node name as name, URL
// as sub-location; the description is not stored). Other link nodes do not
// count. Reading throws eNotThatKindOfClass for a link-node X-attribute
// that does not decode, eNotInitializedYet while link nodes cannot be read.
class OdDgEntityHyperlinkPEImpl : public OdDgEntityHyperlinkPE
{
public:
  void addRef() override {}
  void release() override {}
  OdDgHyperlinkCollectionPtr collectHyperlinks(const OdDgElement* element, bool oneOnly,
                                               bool skipDefinitions) const override;
  OdDgHyperlinkCollectionPtr collectHyperlinksOfIds(const std::vector<OdDgElementId>& ids, bool oneOnly,
                                                    bool skipDefinitions) const override;
  // Appends one URL link node per hyperlink (marked valid); the element's
  // link nodes stay, and the new X-attribute ids continue after their count.
  void setHyperlinks(OdDgElement* element, const OdDgHyperlinkCollection* links) const override;
  OdUInt32 countHyperlinks(const OdDgElement* element, bool skipDefinitions) const override;
  OdUInt32 countHyperlinksOfIds(const std::vector<OdDgElementId>& ids, bool skipDefinitions) const override;
  bool hasHyperlinks(const OdDgElement* element, bool skipDefinitions) const override;
  bool hasHyperlinksOfIds(const std::vector<OdDgElementId>& ids, bool skipDefinitions) const override;
};

// The one instance every element answers with.
OdDgEntityHyperlinkPE* odDgEntityHyperlinkPE();

// Module start: registers the interface class and attaches the one
// instance to the element class, so that every element answers it; `undo`
// receives what the module stop runs to take both back.
void odDgRegisterEntityHyperlinkExtension(std::vector<std::function<void()>>& undo);

// Whether the element, or an owner of it before a model is met, is a
// shared cell definition. False for null.
bool odDgIsInSharedCellDefinition(const OdDgElement* element);
