// Link sets: named trees of links (folders, files, models, documents,
// URLs) that a DGN file keeps as link-node X-attributes on one application
// element, one X-attribute per node plus a root folder named after the set.
// This is the tree side: rebuilding the set from the X-attributes as read,
// deciding whether it changed, and laying it out again breadth first.
#pragma once

#include <vector>

#include "elements/DgLinkNodes.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

// One link-node X-attribute: its id, its parent's id, a folder's child
// ids and the node it holds (null when it holds none).
struct OdDgLinkSetXAttribute
{
  OdUInt32 id = 0;
  OdUInt32 parentId = 0;
  std::vector<OdUInt32> childIds;
  OdDgLinkNodePtr node;
};

class OdDgLinkSetImpl
{
public:
  static constexpr OdUInt16 kSignature = 0x5842;

  OdString getName() const { return m_name; }
  void setName(const OdString& name) { m_name = name; }
  OdUInt32 getLinkCount() const { return static_cast<OdUInt32>(m_links.size()); }
  // Shared; null past the end.
  OdDgLinkNodePtr getLink(OdUInt32 index) const { return index < m_links.size() ? m_links[index] : OdDgLinkNodePtr(); }
  void addLink(const OdDgLinkNodePtr& node) { m_links.push_back(node); }
  void removeLink(OdUInt32 index);

  // Rebuilds the set from its X-attributes: the root is the entry with the
  // smallest parent id below 10000. The set is emptied first, so reading
  // again never doubles it, and every X-attribute enters the tree at most
  // once, so child lists that point back up or name one node twice give
  // neither a cycle nor a duplicate. Child ids that name no node are
  // skipped. The nodes are copies: the X-attributes' own nodes are never
  // given children. Nothing changes without a root.
  void loadLinks(const std::vector<OdDgLinkSetXAttribute>& xattrs);
  // Whether the set differs from what was last loaded (name, link count,
  // and, node by node, kind, name, properties and folder contents).
  bool isChanged() const;
  // The X-attributes of the set, ids consecutive in breadth-first order
  // from the root's 1. A folder met a second time on one path (a tree a
  // caller made cyclic) is written as an empty folder there.
  std::vector<OdDgLinkSetXAttribute> saveLinks() const;

private:
  OdString m_name;
  std::vector<OdDgLinkNodePtr> m_links;
  OdString m_snapshotName;
  std::vector<OdDgLinkNodePtr> m_snapshot;
};

// A deep copy of a node and its subtree; a folder that is its own ancestor
// is copied without children there.
OdDgLinkNodePtr odDgDeepCopyLinkNode(const OdDgLinkNodePtr& node);
// Kind, name, the properties of the kind (a document's relative-path flag
// aside) and, for folders, the children in order, recursively.
bool odDgLinkNodesEqual(const OdDgLinkNodePtr& a, const OdDgLinkNodePtr& b);
