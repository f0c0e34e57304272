#include "detailing/DgDetailingLinks.h"

#include <algorithm>
#include <deque>
#include <set>

#include "OdError.h"
#include "elements/DgElement.h"
#include "levels/DgLinkSet.h"
#include "linkages/DgLinkNodeXAttribute.h"

namespace
{
constexpr OdUInt32 kLinkHandler = 0x56F50000;
// Parent ids at or above this do not name a root.
constexpr OdUInt32 kRootParentLimit = 10000;

// The link-node X-attributes of the cell that hold a node.
std::vector<OdDgLinkSetXAttribute> entriesOf(const OdDgElement& cell)
{
  std::vector<OdDgLinkSetXAttribute> list;
  for (const OdDgXAttributePtr& x : cell.getXAttributeObjects(kLinkHandler))
  {
    // X-attributes of the handler but of another class are no link node.
    auto* link = dynamic_cast<OdDgDgnLinkNodeXAttribute*>(x.get());
    if (!link || !link->getLinkNode())
      continue;
    OdDgLinkSetXAttribute e;
    e.id = link->getXAttributeId();
    e.parentId = static_cast<OdUInt32>(link->getParentAttrId());
    e.node = link->getLinkNode();
    for (OdUInt32 i = 0; i < link->getChildCount(); ++i)
      e.childIds.push_back(static_cast<OdUInt32>(link->getChildAttrId(i)));
    list.push_back(std::move(e));
  }
  return list;
}

// The node as a link-node X-attribute stores it: a folder without its
// children, which its child ids name.
OdDgLinkNodePtr storedNode(const OdDgLinkNodePtr& link)
{
  return link->getType() == OdDgLinkNode::kFolder ? link->copy() : link;
}

OdDgDgnLinkNodeXAttributePtr newNodeXAttribute(const OdDgLinkNodePtr& node, OdInt32 parentId, OdInt32 id)
{
  OdDgDgnLinkNodeXAttributePtr x = OdDgDgnLinkNodeXAttribute::createObject();
  x->setXAttributeId(static_cast<OdUInt32>(id));
  x->setParentAttrId(parentId);
  x->setLinkNode(node);
  return x;
}
} // namespace

void OdDgDetailingLinks::addLink(const OdDgLinkNodePtr& link)
{
  if (link)
    m_links.push_back(link);
}

void OdDgDetailingLinks::removeLink(OdUInt32 index)
{
  if (index < m_links.size())
    m_links.erase(m_links.begin() + index);
}

void OdDgDetailingLinks::load(const OdDgElement& cell)
{
  // A second load replaces what the first one gave.
  m_links.clear();
  m_stored.clear();
  const std::vector<OdDgLinkSetXAttribute> list = entriesOf(cell);
  int root = -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].parentId < kRootParentLimit &&
        (root < 0 || list[i].parentId < list[static_cast<std::size_t>(root)].parentId))
      root = static_cast<int>(i);
  if (root < 0)
    return;
  std::vector<bool> used(list.size(), false);
  used[static_cast<std::size_t>(root)] = true;
  for (OdUInt32 childId : list[static_cast<std::size_t>(root)].childIds)
  {
    const int c = odDgFindLinkXAttribute(list, childId);
    if (c < 0 || used[static_cast<std::size_t>(c)])
      continue;
    used[static_cast<std::size_t>(c)] = true;
    const OdDgLinkSetXAttribute& entry = list[static_cast<std::size_t>(c)];
    m_links.push_back(entry.node->copy());
    odDgAppendLinkChildren(m_links.back(), entry, list, used);
  }
  for (const OdDgLinkNodePtr& link : m_links)
  {
    OdDgLinkNodePtr copy;
    link->clone(copy);
    m_stored.push_back(copy);
  }
}

bool OdDgDetailingLinks::changed() const
{
  if (m_links.size() != m_stored.size())
    return true;
  for (std::size_t i = 0; i < m_links.size(); ++i)
    if (!m_stored[i] || !m_stored[i]->isEqual(m_links[i]))
      return true;
  return false;
}

bool OdDgDetailingLinks::save(OdDgElement& cell) const
{
  if (!changed())
    return false;
  // The whole tree is made first.
  std::vector<OdDgDgnLinkNodeXAttributePtr> made;
  auto rootFolder = std::make_shared<OdDgFolderLinkNode>();
  rootFolder->setName(OdString(""));
  made.push_back(newNodeXAttribute(rootFolder, 0, 1));
  struct Pending
  {
    OdDgDgnLinkNodeXAttribute* x;
    const OdDgFolderLinkNode* folder;
  };
  std::deque<Pending> folders;
  // A folder met again (a tree that holds itself) is written once more as
  // a node, but its children are not walked again.
  std::set<const OdDgLinkNode*> walked;
  auto remember = [&](const OdDgLinkNodePtr& link, OdDgDgnLinkNodeXAttribute* x) {
    if (link->getType() != OdDgLinkNode::kFolder)
      return;
    auto* folder = dynamic_cast<const OdDgFolderLinkNode*>(link.get());
    if (folder && walked.insert(folder).second)
      folders.push_back(Pending{x, folder});
  };
  const OdInt32 count = static_cast<OdInt32>(m_links.size());
  for (OdInt32 i = 0; i < count; ++i)
  {
    const OdDgLinkNodePtr& link = m_links[static_cast<std::size_t>(i)];
    made.push_back(newNodeXAttribute(storedNode(link), 1, i + 2));
    made.front()->addChildAttrId(i + 2);
    remember(link, made.back().get());
  }
  OdInt32 next = count + 2;
  while (!folders.empty())
  {
    const Pending f = folders.front();
    folders.pop_front();
    const OdInt32 children = static_cast<OdInt32>(f.folder->getChildCount());
    for (OdInt32 j = 0; j < children; ++j)
    {
      const OdDgLinkNodePtr child = f.folder->getChild(static_cast<OdUInt32>(j));
      if (!child)
        continue;
      made.push_back(newNodeXAttribute(storedNode(child), static_cast<OdInt32>(f.x->getXAttributeId()), next + j));
      f.x->addChildAttrId(next + j);
      remember(child, made.back().get());
    }
    next += children;
  }
  // Then the old tree goes and the new one comes; a refused addition
  // brings the set back as it was.
  const OdDgByteArray before = cell.xAttributeSet();
  try
  {
    cell.removeXAttributes(kLinkHandler);
    for (const OdDgDgnLinkNodeXAttributePtr& x : made)
      cell.addXAttribute(*x);
  }
  catch (const OdError&)
  {
    cell.setXAttributeSet(before);
    throw;
  }
  return true;
}
