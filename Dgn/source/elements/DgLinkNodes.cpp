/*
 * Keeps an element's link nodes as a flat list of X-attributes and turns that list into trees and
 * back. Reading decodes each X-attribute through the installed codec, finds the root by id 1 and
 * builds trees by following child ids. Adding a node works on the list itself, so untouched
 * entries go back byte for byte; setting and removing build the top-level trees, change that
 * vector and write everything anew. A codec must be installed before stored data can be decoded or
 * new nodes encoded, and storing encodes everything before it removes anything.
 */
#include "elements/DgLinkNodes.h"

#include <algorithm>

#include "OdError.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgLinkNodeElementPE, OdRxObject)

namespace
{
// Borrowed: whoever installs a codec keeps it alive until another one or null takes its place.
const OdDgLinkNodeXAttributeCodec* g_codec = nullptr;
// Link trees of real files are shallow; a deeper one is damage and is cut.
constexpr std::size_t kMaxDepth = 256;

const OdDgLinkNodeXAttributeCodec& codec()
{
  if (!g_codec)
    throw OdError(eNotInitializedYet);
  return *g_codec;
}

std::shared_ptr<OdDgFolderLinkNode> rootFolder()
{
  auto root = std::make_shared<OdDgFolderLinkNode>();
  root->setName(OdString("Root Folder"));
  return root;
}

// Appends the X-attribute of `node` and, for a folder, those of its
// subtree; the counter gives the ids. `parent` is a position in `list`.
void appendXAttributes(const OdDgLinkNodePtr& node, std::size_t parent, std::vector<OdDgLinkNodeXAttributeData>& list,
                       OdInt32& counter, std::size_t depth)
{
  if (!node || depth > kMaxDepth)
    return;
  // A null or too deep node returns before this point, so it uses up no id and leaves no gap. For
  // a folder A holding links B and C, appended to a new root with the counter at 1, A gets id 2
  // and parent 1, B and C get 3 and 4 with parent 2, the root lists {2} and A lists {3, 4}.
  OdDgLinkNodeXAttributeData x;
  x.id = ++counter;
  x.parentId = list[parent].id;
  // Both tests must hold: a node that reports the folder kind but is of another class has no child
  // list to walk and is stored like a link.
  const auto* folder = node->getType() == OdDgLinkNode::kFolder ? dynamic_cast<const OdDgFolderLinkNode*>(node.get())
                                                                  : nullptr;
  if (folder)
  {
    // The list gets a folder of its own, so the caller's folder is neither shared nor changed; its
    // children live on as child ids. Other nodes are shared with the caller.
    auto stored = std::make_shared<OdDgFolderLinkNode>();
    stored->setName(folder->getName());
    x.node = stored;
  }
  else
    x.node = node;
  list[parent].childIds.push_back(x.id);
  // The folder's child list changed: its stored data no longer say it.
  list[parent].stored.clear();
  list.push_back(x);
  // Positions, not references, name the entries here, because each push_back may move the whole
  // vector while the recursion is still filling in child ids.
  const std::size_t self = list.size() - 1;
  if (folder)
    for (const OdDgLinkNodePtr& child : folder->children())
      appendXAttributes(child, self, list, counter, depth + 1);
}

// Encoded first, so that a failure leaves the element as it was; then the
// old link nodes go and the new ones come in list order.
void storeXAttributes(OdDgElement& element, const std::vector<OdDgLinkNodeXAttributeData>& list)
{
  // Entries that still have their stored data are written back as read; new ones, and folders
  // whose child list grew, have none and go through the codec. With an empty list the codec is not
  // asked at all and the element just loses its link nodes.
  std::vector<std::pair<OdUInt32, OdDgByteArray>> encoded;
  for (const OdDgLinkNodeXAttributeData& x : list)
    encoded.emplace_back(static_cast<OdUInt32>(x.id),
                         x.stored.empty() ? codec().encodeWithParent(*x.node, x.parentId, x.childIds) : x.stored);
  element.removeXAttributes(OdDgLinkNodeElementPE::kHandlerId);
  for (const auto& e : encoded)
    element.addXAttribute(OdDgLinkNodeElementPE::kHandlerId, e.first, e.second);
}

// Gives one tree per child id of the root, in order. A child id without an X-attribute gives a
// null tree rather than being skipped, so a position in the result is the same index that callers
// pass in.
std::vector<OdDgLinkNodePtr> topLevelTrees(const std::vector<OdDgLinkNodeXAttributeData>& list, int root)
{
  std::vector<OdDgLinkNodePtr> trees;
  for (OdInt32 childId : list[static_cast<std::size_t>(root)].childIds)
  {
    std::vector<std::size_t> path{static_cast<std::size_t>(root)};
    OdDgLinkNodePtr tree;
    odDgBuildLinkNodeTree(list, childId, path, tree);
    trees.push_back(tree);
  }
  return trees;
}
} // namespace

OdDgLinkNodePtr OdDgFolderLinkNode::copy() const
{
  auto c = std::make_shared<OdDgFolderLinkNode>();
  c->setName(getName());
  return c;
}

void odDgSetLinkNodeXAttributeCodec(const OdDgLinkNodeXAttributeCodec* c)
{
  g_codec = c;
}

bool odDgDecodeLinkNodeXAttribute(const OdDgByteArray& data, OdDgLinkNodePtr& node, std::vector<OdInt32>& childIds)
{
  return codec().decode(data, node, childIds);
}

std::vector<OdDgLinkNodeXAttributeData> odDgReadLinkNodeXAttributes(const OdDgElement& element)
{
  std::vector<OdDgLinkNodeXAttributeData> list;
  for (const OdDgXAttributeEntry& e : element.getXAttributes(OdDgLinkNodeElementPE::kHandlerId))
  {
    OdDgLinkNodeXAttributeData x;
    x.id = static_cast<OdInt32>(e.xAttributeId);
    // One entry that cannot be decoded stops the whole read. Because entries without a node are
    // refused too, code working on this list may use the node without a null test.
    if (!codec().decodeWithParent(e.data, x.node, x.parentId, x.childIds) || !x.node)
      throw OdError(eNotThatKindOfClass);
    x.stored = e.data;
    list.push_back(std::move(x));
  }
  return list;
}

// The first entry with id 1 decides: if it is no folder the answer is -1, even when another entry
// with id 1 follows.
int odDgFindRootLinkNodeXAttribute(const std::vector<OdDgLinkNodeXAttributeData>& list)
{
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].id == 1)
      return list[i].node && list[i].node->getType() == OdDgLinkNode::kFolder ? static_cast<int>(i) : -1;
  return -1;
}

OdInt32 odDgMaxLinkNodeId(const std::vector<OdDgLinkNodeXAttributeData>& list)
{
  OdInt32 best = 0;
  for (const OdDgLinkNodeXAttributeData& x : list)
    best = std::max(best, x.id);
  return best;
}

void odDgAppendLinkNodeXAttributes(const OdDgLinkNodePtr& node, std::size_t parent,
                                   std::vector<OdDgLinkNodeXAttributeData>& list, OdInt32& counter)
{
  // The position is checked once here; the recursion below passes on positions of entries it has
  // just added.
  if (parent >= list.size())
    return;
  appendXAttributes(node, parent, list, counter, 0);
}

namespace
{
// `used` marks X-attributes already built into this tree. A stored tree
// holds each node once; child ids that name one node from several places
// would otherwise rebuild its subtree once per mention, exponentially often
// in a damaged file.
void buildTree(const std::vector<OdDgLinkNodeXAttributeData>& list, OdInt32 wantedId, std::vector<std::size_t>& path,
               std::vector<bool>& used, OdDgLinkNodePtr& out)
{
  // The path holds the positions of the folders above this node, so its size is the depth reached
  // so far.
  if (path.size() > kMaxDepth)
    return;
  for (std::size_t i = 0; i < list.size(); ++i)
  {
    if (list[i].id != wantedId || used[i] || std::find(path.begin(), path.end(), i) != path.end())
      continue;
    used[i] = true;
    // A copied folder comes back empty, which the loop below relies on: it adds the children named
    // by the child ids, and none is there twice.
    out = list[i].node->copy();
    auto* folder = dynamic_cast<OdDgFolderLinkNode*>(out.get());
    // The search goes on after a match, here and after a folder's children, so that a later entry
    // with the same id can replace the result.
    if (!folder || out->getType() != OdDgLinkNode::kFolder)
      continue;
    for (OdInt32 childId : list[i].childIds)
    {
      // The push and the pop bracket each child, so siblings see the same path and the caller gets
      // its vector back as it was.
      path.push_back(i);
      OdDgLinkNodePtr child;
      buildTree(list, childId, path, used, child);
      path.pop_back();
      // A child id that leads nowhere, back up the path or to an entry already used leaves no null
      // child in the folder.
      if (child)
        folder->addChild(child);
    }
  }
}
} // namespace

void odDgBuildLinkNodeTree(const std::vector<OdDgLinkNodeXAttributeData>& list, OdInt32 wantedId,
                           std::vector<std::size_t>& path, OdDgLinkNodePtr& out)
{
  // The marks last for one call, so two top-level trees may each build the same entry. When
  // nothing matches, `out` keeps what it held.
  std::vector<bool> used(list.size(), false);
  buildTree(list, wantedId, path, used, out);
}

void odDgWriteLinkNodes(OdDgElement& element, const std::vector<OdDgLinkNodePtr>& nodes)
{
  std::vector<OdDgLinkNodeXAttributeData> list;
  // The root is made just when there is something to put under it; nodes that are all null give an
  // empty list, which clears the element.
  if (std::any_of(nodes.begin(), nodes.end(), [](const OdDgLinkNodePtr& n) { return n != nullptr; }))
  {
    OdDgLinkNodeXAttributeData root;
    root.id = 1;
    root.node = rootFolder();
    list.push_back(root);
    OdInt32 counter = 1;
    for (const OdDgLinkNodePtr& n : nodes)
      odDgAppendLinkNodeXAttributes(n, 0, list, counter);
  }
  storeXAttributes(element, list);
}

OdUInt32 OdDgLinkNodeElementPE::getLinkNodeCount(const OdDgElement* element) const
{
  if (!element)
    return 0;
  const auto list = odDgReadLinkNodeXAttributes(*element);
  const int root = odDgFindRootLinkNodeXAttribute(list);
  // Counts child ids, including those whose X-attribute is missing, so that the count and the
  // indexes of getLinkNodeAt agree.
  return root < 0 ? 0 : static_cast<OdUInt32>(list[static_cast<std::size_t>(root)].childIds.size());
}

OdResult OdDgLinkNodeElementPE::getLinkNodeAt(const OdDgElement* element, OdUInt32 index, OdDgLinkNodePtr& node) const
{
  if (!element)
    return eNullObjectPointer;
  const auto list = odDgReadLinkNodeXAttributes(*element);
  const int root = odDgFindRootLinkNodeXAttribute(list);
  if (root < 0 || index >= list[static_cast<std::size_t>(root)].childIds.size())
    return eInvalidIndex;
  // The path starts with the root's position, so a child id of 1 cannot build the root again
  // inside its own tree.
  std::vector<std::size_t> path{static_cast<std::size_t>(root)};
  node.reset();
  odDgBuildLinkNodeTree(list, list[static_cast<std::size_t>(root)].childIds[index], path, node);
  return eOk;
}

OdResult OdDgLinkNodeElementPE::setLinkNodeAt(OdDgElement* element, OdUInt32 index, const OdDgLinkNodePtr& node) const
{
  if (!element)
    return eNullObjectPointer;
  if (!node)
    return eInvalidInput;
  const auto list = odDgReadLinkNodeXAttributes(*element);
  const int root = odDgFindRootLinkNodeXAttribute(list);
  if (root < 0 || index >= list[static_cast<std::size_t>(root)].childIds.size())
    return eInvalidIndex;
  // Asked after the index check and before any change: a wrong index is answered with a result
  // even on an element that is not open for writing.
  element->assertWriteEnabled();
  std::vector<OdDgLinkNodePtr> trees = topLevelTrees(list, root);
  // The index is valid because topLevelTrees keeps a place for each child id. Null trees of
  // missing entries are dropped by the write, which may move later indexes down.
  trees[index] = node;
  odDgWriteLinkNodes(*element, trees);
  return eOk;
}

OdResult OdDgLinkNodeElementPE::addLinkNode(OdDgElement* element, const OdDgLinkNodePtr& node) const
{
  if (!element)
    return eNullObjectPointer;
  if (!node)
    return eInvalidInput;
  element->assertWriteEnabled();
  std::vector<OdDgLinkNodeXAttributeData> list = odDgReadLinkNodeXAttributes(*element);
  // Taken from the highest id, not from the number of entries: ids 1, 2 and 5 make the new node 6,
  // where a count would give 4 and could meet a used id in other lists.
  OdInt32 counter = odDgMaxLinkNodeId(list);
  int root = odDgFindRootLinkNodeXAttribute(list);
  // Link nodes without a root folder are no tree: they go, and a new tree
  // starts.
  if (root < 0)
  {
    list.clear();
    OdDgLinkNodeXAttributeData r;
    r.id = 1;
    r.node = rootFolder();
    list.push_back(r);
    root = 0;
    counter = 1;
  }
  // Clears the root's stored data as well, so the root is encoded again with its longer child list
  // while its other entries stay as read.
  odDgAppendLinkNodeXAttributes(node, static_cast<std::size_t>(root), list, counter);
  storeXAttributes(*element, list);
  return eOk;
}

OdResult OdDgLinkNodeElementPE::removeLinkNodeAt(OdDgElement* element, OdUInt32 index) const
{
  if (!element)
    return eNullObjectPointer;
  const auto list = odDgReadLinkNodeXAttributes(*element);
  const int root = odDgFindRootLinkNodeXAttribute(list);
  if (root < 0 || index >= list[static_cast<std::size_t>(root)].childIds.size())
    return eInvalidIndex;
  element->assertWriteEnabled();
  std::vector<OdDgLinkNodePtr> trees = topLevelTrees(list, root);
  // Removing the last remaining tree leaves nothing to write, and the root folder goes with it.
  trees.erase(trees.begin() + index);
  odDgWriteLinkNodes(*element, trees);
  return eOk;
}
