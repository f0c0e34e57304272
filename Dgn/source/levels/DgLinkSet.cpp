#include "levels/DgLinkSet.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "linkages/DgLinkNodeXml.h"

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
  // Only a plain file link carries its relative-path flag into a copy; a
  // document kind resolves it anew.
  if (out->getType() != kDgLinkFile)
    if (auto* file = dynamic_cast<OdDgFileLinkNode*>(out.get()))
      file->setRelative(false);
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

bool same(const OdString& a, const OdString& b)
{
  return a.compare(b) == 0;
}

// A type text counts only where the type number says "another text".
bool sameTyped(OdUInt32 typeA, const OdString& textA, OdUInt32 typeB, const OdString& textB)
{
  return typeA == typeB && (typeA != 0 || same(textA, textB));
}

bool sameRegions(const OdDgDocumentRegionInfo& a, const OdDgDocumentRegionInfo& b, bool heading)
{
  return same(a.regionName, b.regionName) && a.sequenceNumber == b.sequenceNumber &&
         (!heading || a.headingStyle == b.headingStyle) && sameTyped(a.type, a.regionTypeName, b.type, b.regionTypeName);
}

// The properties each kind compares besides its name. The kinds that name
// a document compare their file as a plain file link does, but not its
// relative-path flag: resolving a document moves that flag without any
// change by the user.
bool sameProperties(const OdDgLinkNode& a, const OdDgLinkNode& b)
{
  if (const auto* ua = dynamic_cast<const OdDgUnknownLinkNode*>(&a))
  {
    const auto* ub = dynamic_cast<const OdDgUnknownLinkNode*>(&b);
    return ub && same(ua->getHandlerData(), ub->getHandlerData()) && same(ua->getHandlerName(), ub->getHandlerName()) &&
           ua->isValid() == ub->isValid();
  }
  if (const auto* xa = dynamic_cast<const OdDgURLLinkNode*>(&a))
  {
    const auto* xb = dynamic_cast<const OdDgURLLinkNode*>(&b);
    return xb && same(xa->getUrl(), xb->getUrl()) && xa->isValid() == xb->isValid();
  }
  const auto* fa = dynamic_cast<const OdDgFileLinkNode*>(&a);
  const auto* fb = dynamic_cast<const OdDgFileLinkNode*>(&b);
  if (!fa || !fb)
    return !fa && !fb;
  if (!same(fa->getFileName(), fb->getFileName()) || !same(fa->getFullPath(), fb->getFullPath()) ||
      fa->isValid() != fb->isValid())
    return false;
  if (a.getType() == kDgLinkFile)
    return fa->isRelative() == fb->isRelative();
  // Each document kind by its class, so that a node of another class that
  // answers the same kind number compares as a plain file.
  if (const auto* ma = dynamic_cast<const OdDgModelLinkNode*>(&a))
  {
    const auto* mb = dynamic_cast<const OdDgModelLinkNode*>(&b);
    return mb && same(ma->getModelName(), mb->getModelName()) &&
           sameTyped(ma->getModelType(), ma->getModelTypeName(), mb->getModelType(), mb->getModelTypeName());
  }
  if (const auto* ra = dynamic_cast<const OdDgRegionLinkNode*>(&a))
  {
    const auto* rb = dynamic_cast<const OdDgRegionLinkNode*>(&b);
    return rb && same(ra->getModelName(), rb->getModelName()) && same(ra->getRegionName(), rb->getRegionName()) &&
           sameTyped(ra->getRegionType(), ra->getRegionTypeName(), rb->getRegionType(), rb->getRegionTypeName());
  }
  if (const auto* pa = dynamic_cast<const OdDgPdfRegionLinkNode*>(&a))
  {
    const auto* pb = dynamic_cast<const OdDgPdfRegionLinkNode*>(&b);
    if (!pb || pa->getRegionInfoCount() != pb->getRegionInfoCount())
      return false;
    for (OdUInt32 i = 0; i < pa->getRegionInfoCount(); ++i)
      if (!sameRegions(pa->getRegionInfo(i), pb->getRegionInfo(i), false))
        return false;
    return true;
  }
  if (const auto* ea = dynamic_cast<const OdDgExcelSheetLinkNode*>(&a))
  {
    const auto* eb = dynamic_cast<const OdDgExcelSheetLinkNode*>(&b);
    return eb && same(ea->getSheetName(), eb->getSheetName());
  }
  if (const auto* ha = dynamic_cast<const OdDgWordHeadingLinkNode*>(&a))
  {
    const auto* hb = dynamic_cast<const OdDgWordHeadingLinkNode*>(&b);
    if (!hb || ha->getHeadingInfoCount() != hb->getHeadingInfoCount())
      return false;
    for (OdUInt32 i = 0; i < ha->getHeadingInfoCount(); ++i)
      if (!sameRegions(ha->getHeadingInfo(i), hb->getHeadingInfo(i), true))
        return false;
    return true;
  }
  if (const auto* wa = dynamic_cast<const OdDgWordRegionLinkNode*>(&a))
  {
    const auto* wb = dynamic_cast<const OdDgWordRegionLinkNode*>(&b);
    return wb && same(wa->getRegionName(), wb->getRegionName()) &&
           sameTyped(wa->getRegionType(), wa->getRegionTypeName(), wb->getRegionType(), wb->getRegionTypeName());
  }
  return fa->isRelative() == fb->isRelative();
}

bool equal(const OdDgLinkNodePtr& a, const OdDgLinkNodePtr& b, std::vector<const OdDgLinkNode*>& path)
{
  if (!a || !b)
    return !a && !b;
  if (a->getType() != b->getType() || a->getName().compare(b->getName()) != 0 || !sameProperties(*a, *b))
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

} // namespace

int odDgFindLinkXAttribute(const std::vector<OdDgLinkSetXAttribute>& xattrs, OdUInt32 id)
{
  for (std::size_t i = 0; i < xattrs.size(); ++i)
    if (xattrs[i].node && xattrs[i].id == id)
      return static_cast<int>(i);
  return -1;
}

void odDgAppendLinkChildren(const OdDgLinkNodePtr& folder, const OdDgLinkSetXAttribute& held,
                            const std::vector<OdDgLinkSetXAttribute>& xattrs, std::vector<bool>& used)
{
  struct Frame
  {
    const OdDgLinkSetXAttribute* held;
    OdDgFolderLinkNode* folder;
    std::size_t next;
  };
  std::vector<Frame> stack;
  auto push = [&](const OdDgLinkNodePtr& node, const OdDgLinkSetXAttribute& from) {
    auto* f = dynamic_cast<OdDgFolderLinkNode*>(node.get());
    if (!f || node->getType() != OdDgLinkNode::kFolder)
      return;
    // The children come from the entries, not from the node as read.
    f->clearChildren();
    if (stack.size() < kMaxLinkDepth)
      stack.push_back(Frame{&from, f, 0});
  };
  push(folder, held);
  while (!stack.empty())
  {
    Frame& top = stack.back();
    if (top.next >= top.held->childIds.size())
    {
      stack.pop_back();
      continue;
    }
    const int c = odDgFindLinkXAttribute(xattrs, top.held->childIds[top.next++]);
    if (c < 0 || used[static_cast<std::size_t>(c)])
      continue;
    used[static_cast<std::size_t>(c)] = true;
    const OdDgLinkSetXAttribute& entry = xattrs[static_cast<std::size_t>(c)];
    OdDgLinkNodePtr child = entry.node->copy();
    top.folder->addChild(child);
    push(child, entry);
  }
}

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

bool OdDgLinkNode::clone(OdDgLinkNodePtr& out) const
{
  out.reset();
  std::vector<const OdDgLinkNode*> path;
  // A copy of this node's own subtree; the shared pointer is only for the
  // walk, it owns nothing.
  const OdDgLinkNodePtr self(const_cast<OdDgLinkNode*>(this), [](OdDgLinkNode*) {});
  out = deepCopy(self, path);
  return true;
}

bool OdDgLinkNode::isEqual(const OdDgLinkNodePtr& other) const
{
  std::vector<const OdDgLinkNode*> path;
  const OdDgLinkNodePtr self(const_cast<OdDgLinkNode*>(this), [](OdDgLinkNode*) {});
  return equal(self, other, path);
}

void OdDgLinkSetImpl::removeLink(OdUInt32 index)
{
  if (index < m_links.size())
    m_links.erase(m_links.begin() + index);
}

void OdDgLinkSetImpl::loadLinksFromXAttributes(const std::vector<OdDgLinkSetXAttribute>& xattrs)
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
    const int c = odDgFindLinkXAttribute(xattrs, childId);
    if (c < 0 || used[static_cast<std::size_t>(c)])
      continue;
    used[static_cast<std::size_t>(c)] = true;
    const OdDgLinkSetXAttribute& entry = xattrs[static_cast<std::size_t>(c)];
    m_links.push_back(entry.node->copy());
    odDgAppendLinkChildren(m_links.back(), entry, xattrs, used);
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

std::vector<OdDgLinkSetXAttribute> OdDgLinkSetImpl::saveLinksToXAttributes() const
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
