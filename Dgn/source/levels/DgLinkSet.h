// Link sets: named trees of links (folders, files, models, documents,
// URLs) that a DGN file keeps as link-node X-attributes on one application
// element, one X-attribute per node plus a root folder named after the set.
// This is the tree side: rebuilding the set from the X-attributes as read,
// deciding whether it changed, and laying it out again breadth first.
#pragma once

#include <cstddef>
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
  void loadLinksFromXAttributes(const std::vector<OdDgLinkSetXAttribute>& xattrs);
  // Whether the set differs from what was last loaded (name, link count,
  // and, node by node, kind, name, properties and folder contents).
  bool isChanged() const;
  // The X-attributes of the set, ids consecutive in breadth-first order
  // from the root's 1. A folder met a second time on one path (a tree a
  // caller made cyclic) is written as an empty folder there.
  std::vector<OdDgLinkSetXAttribute> saveLinksToXAttributes() const;

private:
  OdString m_name;
  std::vector<OdDgLinkNodePtr> m_links;
  OdString m_snapshotName;
  std::vector<OdDgLinkNodePtr> m_snapshot;
};

// Fills a folder node with its children as the link-node X-attributes
// store them: `held` is the entry that held the folder, each of its child
// ids names the first entry of `xattrs` holding a node with that id, which
// is copied in (a folder with its own children again). Ids that name no
// such entry, and entries already in the tree (`used`, one flag per entry
// of `xattrs`), are passed over, so a child list that points back up or
// names one node twice ends. The walk keeps its own stack and stops
// descending below kMaxLinkDepth folders: a file's nesting costs no call
// depth. Nothing for a node that is not a folder.
constexpr std::size_t kMaxLinkDepth = 256;
void odDgAppendLinkChildren(const OdDgLinkNodePtr& folder, const OdDgLinkSetXAttribute& held,
                            const std::vector<OdDgLinkSetXAttribute>& xattrs, std::vector<bool>& used);
// The first entry of `xattrs` holding a node with that id; -1 for none.
int odDgFindLinkXAttribute(const std::vector<OdDgLinkSetXAttribute>& xattrs, OdUInt32 id);

// A deep copy of a node and its subtree; a folder that is its own ancestor
// is copied without children there.
OdDgLinkNodePtr odDgDeepCopyLinkNode(const OdDgLinkNodePtr& node);
// Kind, name, the properties of the kind (a document's relative-path flag
// aside) and, for folders, the children in order, recursively.
bool odDgLinkNodesEqual(const OdDgLinkNodePtr& a, const OdDgLinkNodePtr& b);
