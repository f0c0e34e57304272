#include "DgLinkSet.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

namespace
{
const OdDgFolderLinkNode* asFolder(const OdDgLinkNodePtr& n)
{
  return n && n->getType() == OdDgLinkNode::kFolder ? dynamic_cast<const OdDgFolderLinkNode*>(n.get()) : nullptr;
}

OdDgLinkNodePtr deepCopy(const OdDgLinkNodePtr& node, std::vector<const OdDgLinkNode*>& path)
{
  if (!node)
    return node;
  OdDgLinkNodePtr out = node->copy();
  const OdDgFolderLinkNode* folder = asFolder(node);
  auto* target = dynamic_cast<OdDgFolderLinkNode*>(out.get());
  if (!folder || !target)
    return out;
  target->clearChildren();
  if (std::find(path.begin(), path.end(), node.get()) != path.end())
    return out;
  path.push_back(node.get());
  for (const OdDgLinkNodePtr& c : folder->children())
    target->addChild(deepCopy(c, path));
  path.pop_back();
  return out;
}

bool equal(const OdDgLinkNodePtr& a, const OdDgLinkNodePtr& b, std::vector<const OdDgLinkNode*>& path)
{
  if (!a || !b)
    return !a && !b;
  if (a->getType() != b->getType() || a->getName().compare(b->getName()) != 0)
    return false;
  const OdDgFolderLinkNode* fa = asFolder(a);
  const OdDgFolderLinkNode* fb = asFolder(b);
  if (!fa || !fb)
    return !fa && !fb;
  if (fa->children().size() != fb->children().size())
    return false;
  // A folder met again on its own path: a cyclic tree is never equal to
  // the acyclic one it was loaded as.
  if (std::find(path.begin(), path.end(), a.get()) != path.end() ||
      std::find(path.begin(), path.end(), b.get()) != path.end())
    return false;
  path.push_back(a.get());
  path.push_back(b.get());
  bool same = true;
  for (std::size_t i = 0; same && i < fa->children().size(); ++i)
    same = equal(fa->children()[i], fb->children()[i], path);
  path.pop_back();
  path.pop_back();
  return same;
}

// The first entry holding a node with that id.
int findEntry(const std::vector<OdDgLinkSetXAttribute>& xattrs, OdUInt32 id)
{
  for (std::size_t i = 0; i < xattrs.size(); ++i)
    if (xattrs[i].node && xattrs[i].id == id)
      return static_cast<int>(i);
  return -1;
}

// A copy of the entry's node with, for a folder, its children built from
// the entries not used yet.
OdDgLinkNodePtr build(const std::vector<OdDgLinkSetXAttribute>& xattrs, std::size_t at, std::vector<bool>& used)
{
  used[at] = true;
  OdDgLinkNodePtr node = xattrs[at].node->copy();
  auto* folder = dynamic_cast<OdDgFolderLinkNode*>(node.get());
  if (!folder || node->getType() != OdDgLinkNode::kFolder)
    return node;
  folder->clearChildren();
  for (OdUInt32 childId : xattrs[at].childIds)
  {
    const int c = findEntry(xattrs, childId);
    if (c < 0 || used[static_cast<std::size_t>(c)])
      continue;
    folder->addChild(build(xattrs, static_cast<std::size_t>(c), used));
  }
  return node;
}
} // namespace

OdDgLinkNodePtr odDgDeepCopyLinkNode(const OdDgLinkNodePtr& node)
{
  std::vector<const OdDgLinkNode*> path;
  return deepCopy(node, path);
}

bool odDgLinkNodesEqual(const OdDgLinkNodePtr& a, const OdDgLinkNodePtr& b)
{
  std::vector<const OdDgLinkNode*> path;
  return equal(a, b, path);
}

void OdDgLinkSetImpl::removeLink(OdUInt32 index)
{
  if (index < m_links.size())
    m_links.erase(m_links.begin() + index);
}

void OdDgLinkSetImpl::loadLinks(const std::vector<OdDgLinkSetXAttribute>& xattrs)
{
  int root = -1;
  OdUInt32 smallest = 10000;
  for (std::size_t i = 0; i < xattrs.size(); ++i)
    if (xattrs[i].node && xattrs[i].parentId < smallest)
    {
      smallest = xattrs[i].parentId;
      root = static_cast<int>(i);
    }
  if (root < 0)
    return;
  const OdDgLinkSetXAttribute& r = xattrs[static_cast<std::size_t>(root)];
  m_name = r.node->getName();
  m_snapshotName = m_name;
  m_links.clear();
  m_snapshot.clear();
  std::vector<bool> used(xattrs.size(), false);
  used[static_cast<std::size_t>(root)] = true;
  for (OdUInt32 childId : r.childIds)
  {
    const int c = findEntry(xattrs, childId);
    if (c < 0 || used[static_cast<std::size_t>(c)])
      continue;
    m_links.push_back(build(xattrs, static_cast<std::size_t>(c), used));
  }
  for (const OdDgLinkNodePtr& l : m_links)
    m_snapshot.push_back(odDgDeepCopyLinkNode(l));
}

bool OdDgLinkSetImpl::isChanged() const
{
  if (m_name.compare(m_snapshotName) != 0 || m_links.size() != m_snapshot.size())
    return true;
  for (std::size_t i = 0; i < m_links.size(); ++i)
    if (!odDgLinkNodesEqual(m_snapshot[i], m_links[i]))
      return true;
  return false;
}

std::vector<OdDgLinkSetXAttribute> OdDgLinkSetImpl::saveLinks() const
{
  std::vector<OdDgLinkSetXAttribute> list;
  OdDgLinkSetXAttribute root;
  auto rootNode = std::make_shared<OdDgFolderLinkNode>();
  rootNode->setName(m_name);
  root.node = rootNode;
  root.id = 1;
  root.parentId = 0;
  list.push_back(root);

  // Pending folders with the list position of their X-attribute and the
  // folders above them (a folder that is its own ancestor stops there).
  struct Pending
  {
    const OdDgFolderLinkNode* folder;
    std::size_t position;
    std::vector<const OdDgLinkNode*> ancestors;
  };
  std::deque<Pending> queue;
  auto enqueue = [&](const OdDgLinkNodePtr& node, std::size_t position, std::vector<const OdDgLinkNode*> ancestors) {
    const OdDgFolderLinkNode* f = asFolder(node);
    if (!f || std::find(ancestors.begin(), ancestors.end(), node.get()) != ancestors.end())
      return;
    ancestors.push_back(node.get());
    queue.push_back({f, position, std::move(ancestors)});
  };
  for (std::size_t i = 0; i < m_links.size(); ++i)
  {
    OdDgLinkSetXAttribute x;
    x.id = static_cast<OdUInt32>(i + 2);
    x.parentId = 1;
    x.node = m_links[i];
    enqueue(m_links[i], list.size(), {});
    list.push_back(x);
    list[0].childIds.push_back(x.id);
  }
  OdUInt32 next = static_cast<OdUInt32>(m_links.size() + 2);
  while (!queue.empty())
  {
    Pending p = std::move(queue.front());
    queue.pop_front();
    const std::vector<OdDgLinkNodePtr>& children = p.folder->children();
    for (std::size_t j = 0; j < children.size(); ++j)
    {
      OdDgLinkSetXAttribute x;
      x.id = next + static_cast<OdUInt32>(j);
      x.parentId = list[p.position].id;
      x.node = children[j];
      enqueue(children[j], list.size(), p.ancestors);
      list.push_back(x);
      list[p.position].childIds.push_back(x.id);
    }
    next += static_cast<OdUInt32>(children.size());
  }
  return list;
}
