// The links of a detailing symbol (references to files, models, regions
// and folders of them), kept in memory beside the cell and stored as a tree
// of link-node X-attributes (handler 0x56F50000) of the cell: a root folder
// numbered 1 whose children are the links in order, numbered from 2, the
// children of each folder following folder by folder, breadth first.
#pragma once

#include <vector>

#include "elements/DgLinkNodes.h"

class OdDgElement;

class OdDgDetailingLinks
{
public:
  OdUInt32 getLinkCount() const { return static_cast<OdUInt32>(m_links.size()); }
  // Shared with the list; null past the end.
  OdDgLinkNodePtr getLink(OdUInt32 index) const { return index < m_links.size() ? m_links[index] : nullptr; }
  // A null link is not kept.
  void addLink(const OdDgLinkNodePtr& link);
  // Past the end: nothing.
  void removeLink(OdUInt32 index);
  // The links as last loaded, which decide whether saving rewrites them.
  const std::vector<OdDgLinkNodePtr>& storedLinks() const { return m_stored; }
  // Both lists to edit in place (a copy of a symbol takes copies of the
  // links).
  std::vector<OdDgLinkNodePtr>& list() { return m_links; }
  std::vector<OdDgLinkNodePtr>& storedList() { return m_stored; }

  // Replaces both lists by the cell's link tree: the root is the link-node
  // X-attribute with the smallest parent id below 10000 (the first of
  // equals); each of its child ids names the first X-attribute of that id
  // (a missing one is passed over), and a folder collects its children the
  // same way. A tree that names a node again on its own path, or twice,
  // builds it once. The stored list holds deep copies.
  void load(const OdDgElement& cell);
  // Whether the links differ from those loaded (count, or a link that is
  // not equal to the stored one of its index).
  bool changed() const;
  // Rewrites the cell's link tree when the links changed: the new
  // X-attributes are all made before the old ones go, and a refused
  // addition brings the old set back. True when the tree was rewritten.
  bool save(OdDgElement& cell) const;

private:
  std::vector<OdDgLinkNodePtr> m_links;
  std::vector<OdDgLinkNodePtr> m_stored;
};
