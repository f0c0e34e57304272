// The link set element (application data, type 66, signature 0x5842): a
// named tree of links kept as link-node X-attributes (0x56F5/0), one per
// node plus a root folder that carries the set's name. The tree is taken
// from the X-attributes when first asked for after a read; a save (or
// prepareForSave) writes them anew only when the tree differs from what
// was read.
#pragma once

#include "elements/DgElement.h"
#include "database/DgRecordHooks.h"
#include "tables/DgTables.h"

#include <memory>

class OdDgLinkNode;
typedef std::shared_ptr<OdDgLinkNode> OdDgLinkNodePtr;
class OdDgLinkSetImpl;

class OdDgLinkSet : public OdDgApplicationData, public OdDgSavePreparation
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLinkSet);

public:
  static constexpr OdUInt32 kLinkNodeHandlerId = 0x56F50000;

  OdDgLinkSet();
  ~OdDgLinkSet() override;
  OdDgLinkSet(const OdDgLinkSet&) = delete;
  OdDgLinkSet& operator=(const OdDgLinkSet&) = delete;

  OdString getName() const;
  OdUInt32 getLinkCount() const;
  // The node itself, shared: a change through it is a change of the set.
  // Null for an index not below the count.
  OdDgLinkNodePtr getLink(OdUInt32 index) const;
  // The setters check write access first. A null node is refused
  // (eInvalidInput); removing past the count changes nothing.
  void setName(const OdString& name);
  void addLink(const OdDgLinkNodePtr& node);
  void removeLink(OdUInt32 index);

  void readRecord(const OdDgRecordKey& key, const OdUInt8* record, OdUInt32 size) override;
  // Writes the tree as link-node X-attributes when it changed since it was
  // read. OdError(eNotInitializedYet) while the link-node X-attribute class
  // is not registered; the stored X-attributes are then left as they are.
  void prepareForSave() override;

private:
  OdDgLinkSetImpl& set() const;
  std::unique_ptr<OdDgLinkSetImpl> m_set;
  mutable OdDgByteArray m_linksSource;
  mutable bool m_loaded = false;
};
typedef OdSmartPtr<OdDgLinkSet> OdDgLinkSetPtr;

// The link sets of a database, in the order they were filed. Link set
// names need not be unique, so the table finds none by name.
class OdDgLinkSetTable : public OdDgNonDBROCollection
{
  DG_DECLARE_ELEMENT_MEMBERS(OdDgLinkSetTable);

public:
  bool acceptsChildClass(const OdRxClass* cls) const override;

  using OdDgNonDBROCollection::getAt;
  // Always the null id.
  OdDgElementId getAt(const OdString& name) const override;
};
typedef OdSmartPtr<OdDgLinkSetTable> OdDgLinkSetTablePtr;
