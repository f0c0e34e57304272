/*
 * Reads and writes the URL link nodes of elements as hyperlink lists and answers the same
 * questions for single elements and for lists of ids. Reading decodes an element's link-node
 * X-attributes and keeps the URL nodes; the list versions open each id and hand the element to the
 * single-element method. Writing encodes the new nodes on scratch elements first and then appends
 * the bytes. The registration function at the end attaches one shared instance to the element
 * class and collects the steps that undo this.
 */
#include "hosting/DgEntityHyperlinkPE.h"

#include <unordered_set>

#include "OdError.h"
#include "OdRxObjectImpl.h"
#include "geometry/DgLinearElements.h"
#include "cells/DgSharedCellElements.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgEntityHyperlinkPE, OdRxObject)

OdDgHyperlinkCollectionPtr OdDgHyperlinkCollection::createObject()
{
  return OdDgHyperlinkCollectionPtr(new OdRxObjectImpl<OdDgHyperlinkCollection>(), kOdRxAttach);
}

// Walks from the element up its owners, starting with the element itself, so a definition counts
// as inside itself. The first model or the first shared cell definition met decides the answer. A
// null owner or a repeated one ends the walk with false.
bool odDgIsInSharedCellDefinition(const OdDgElement* element)
{
  // Keeps the opened owner alive while the raw pointer below refers to it.
  OdDgElementPtr held;
  // Owner chains of a damaged file may loop: each owner is met once.
  std::unordered_set<const OdDgElementStub*> seen;
  while (element)
  {
    if (element->isKindOf(OdDgModel::desc()))
      return false;
    if (element->isKindOf(OdDgSharedCellDefinition::desc()))
      return true;
    const OdDgElementId owner = element->storedOwnerId();
    // With A owned by B and B owned by A, a walk from A inserts B, then A, and stops when B comes
    // up again.
    if (owner.isNull() || !seen.insert(owner.stub()).second)
      return false;
    held = owner.openObject();
    element = held.get();
  }
  return false;
}

namespace
{
// The URL link nodes of an element, in stored X-attribute order.
std::vector<const OdDgURLLinkNode*> urlNodes(const std::vector<OdDgLinkNodeXAttributeData>& list)
{
  std::vector<const OdDgURLLinkNode*> urls;
  for (const OdDgLinkNodeXAttributeData& x : list)
    if (x.node && x.node->getType() == OdDgURLLinkNode::kURL)
      if (auto* url = dynamic_cast<const OdDgURLLinkNode*>(x.node.get()))
        urls.push_back(url);
  return urls;
}

OdDgElementPtr openElement(const OdDgElementId& id)
{
  if (id.isNull())
    return OdDgElementPtr();
  return id.openObject();
}
} // namespace

// Returns null, not an empty collection, when there is nothing to report; the collection is
// created at the first URL node found. A caller must test for null before using the result.
OdDgHyperlinkCollectionPtr OdDgEntityHyperlinkPEImpl::collectHyperlinks(const OdDgElement* element, bool oneOnly,
                                                                       bool skipDefinitions) const
{
  OdDgHyperlinkCollectionPtr result;
  if (!element || (skipDefinitions && odDgIsInSharedCellDefinition(element)))
    return result;
  // Kept in a named variable because the loop below uses pointers into its nodes.
  const std::vector<OdDgLinkNodeXAttributeData> list = odDgReadLinkNodeXAttributes(*element);
  for (const OdDgURLLinkNode* url : urlNodes(list))
  {
    if (result.isNull())
      result = OdDgHyperlinkCollection::createObject();
    result->add(url->getName(), OdString(), url->getURL());
    if (oneOnly)
      break;
  }
  return result;
}

// Merges the links in id order. An id that is null or does not open is skipped, and an id listed
// twice contributes its links twice. The result is null if no element had a link.
OdDgHyperlinkCollectionPtr OdDgEntityHyperlinkPEImpl::collectHyperlinksOfIds(const std::vector<OdDgElementId>& ids,
                                                                            bool oneOnly, bool skipDefinitions) const
{
  OdDgHyperlinkCollectionPtr result;
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr element = openElement(id);
    if (element.isNull())
      continue;
    OdDgHyperlinkCollectionPtr links = collectHyperlinks(element.get(), oneOnly, skipDefinitions);
    if (links.isNull())
      continue;
    // The first collection found becomes the result itself; later ones are copied into it item by
    // item.
    if (result.isNull())
      result = links;
    else
      for (OdUInt32 i = 0; i < links->count(); ++i)
      {
        const OdDgHyperlink* h = links->item(i);
        result->add(h->name, h->description, h->subLocation);
      }
    // Reached only after an element gave a link, so elements without links do not end the search
    // for the one link wanted.
    if (oneOnly)
      break;
  }
  return result;
}

void OdDgEntityHyperlinkPEImpl::setHyperlinks(OdDgElement* element, const OdDgHyperlinkCollection* links) const
{
  // A null element is an error, while a null list of links is accepted and changes nothing.
  if (!element)
    throw OdError(eNullObjectPointer);
  if (!links)
    return;
  // Only the tree writer reaches the stored form of a link node: each new
  // node is written alone onto a scratch element (root 1, the node 2) and
  // its bytes are taken from there. Every node is encoded before any is
  // added, so a node that cannot be written leaves the element unchanged.
  std::vector<OdDgByteArray> encoded;
  for (OdUInt32 i = 0; i < links->count(); ++i)
  {
    const OdDgHyperlink* h = links->item(i);
    if (!h)
      continue;
    auto node = std::make_shared<OdDgURLLinkNode>();
    node->setName(h->name);
    node->setURL(h->subLocation);
    node->setValid(true);
    OdDgElementPtr scratch(new OdRxObjectImpl<OdDgLine3d>(), kOdRxAttach);
    odDgWriteLinkNodes(*scratch, {node});
    bool found = false;
    // Entry 2 is the node just written; the root in entry 1 is not copied to the real element.
    for (const OdDgXAttributeEntry& e : scratch->getXAttributes(OdDgLinkNodeElementPE::kHandlerId))
      if (e.xAttributeId == 2)
      {
        encoded.push_back(e.data);
        found = true;
      }
    if (!found)
      throw OdError(eNotInitializedYet);
  }
  OdUInt32 nextId = static_cast<OdUInt32>(element->getXAttributes(OdDgLinkNodeElementPE::kHandlerId).size());
  for (const OdDgByteArray& data : encoded)
    element->addXAttribute(OdDgLinkNodeElementPE::kHandlerId, ++nextId, data);
}

OdUInt32 OdDgEntityHyperlinkPEImpl::countHyperlinks(const OdDgElement* element, bool skipDefinitions) const
{
  if (!element || (skipDefinitions && odDgIsInSharedCellDefinition(element)))
    return 0;
  // Only the size is taken here, so it does not matter that the decoded nodes are gone after this
  // statement.
  return static_cast<OdUInt32>(urlNodes(odDgReadLinkNodeXAttributes(*element)).size());
}

OdUInt32 OdDgEntityHyperlinkPEImpl::countHyperlinksOfIds(const std::vector<OdDgElementId>& ids,
                                                         bool skipDefinitions) const
{
  OdUInt32 total = 0;
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr element = openElement(id);
    // An element that did not open is passed on as null and counts as 0.
    total += countHyperlinks(element.get(), skipDefinitions);
  }
  return total;
}

bool OdDgEntityHyperlinkPEImpl::hasHyperlinks(const OdDgElement* element, bool skipDefinitions) const
{
  return countHyperlinks(element, skipDefinitions) != 0;
}

// Stops at the first element with a link, so later ids are not opened.
bool OdDgEntityHyperlinkPEImpl::hasHyperlinksOfIds(const std::vector<OdDgElementId>& ids, bool skipDefinitions) const
{
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr element = openElement(id);
    if (hasHyperlinks(element.get(), skipDefinitions))
      return true;
  }
  return false;
}

// The instance is a function-level static whose addRef and release do nothing, so smart pointers
// to it cannot delete it.
OdDgEntityHyperlinkPE* odDgEntityHyperlinkPE()
{
  static OdDgEntityHyperlinkPEImpl instance;
  return &instance;
}

void odDgRegisterEntityHyperlinkExtension(std::vector<std::function<void()>>& undo)
{
  // If the class is already registered, no undo step is added, so this module does not unregister
  // what it did not register.
  if (!OdDgEntityHyperlinkPE::desc())
  {
    OdDgEntityHyperlinkPE::rxInit();
    undo.push_back([] { OdDgEntityHyperlinkPE::rxUninit(); });
  }
  OdRxClass* cls = OdDgElement::desc();
  if (!cls)
    return;
  cls->addX(OdDgEntityHyperlinkPE::desc(), odDgEntityHyperlinkPE());
  undo.push_back([cls] {
    // The class description may already be gone when this step runs, depending on the order of the
    // undo steps; then there is nothing to look up for the removal.
    if (OdDgEntityHyperlinkPE::desc())
      cls->delX(OdDgEntityHyperlinkPE::desc());
  });
}
