#include "elements/DgElement.h"

#include "database/DgDatabase.h"
#include "elements/DgComplexTree.h"
#include "elements/DgGraphicsElementPE.h"
#include "storage/DgElementIterator.h"
#include "OdError.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{
constexpr int kMaxHeldNesting = 64;
} // namespace

void OdDgElement::appendChild(OdDgElement* element, bool addId)
{
  if (!element)
    return;
  if (!keepsComponents() || element == this)
    throw OdError(eNotApplicable);
  if (!acceptsChildClass(element->isA()))
    throw OdError(eNotThatKindOfClass);
  OdDgDatabase* db = elementId().database();
  OdDgDatabase* other = element->elementId().database();
  if (db && other && other != db)
    throw OdError(eWrongDatabase);
  // A component of another owner stays that owner's: listed by two owners
  // it would be drawn, moved, written and erased twice.
  if (other && !element->storedOwnerId().isNull() && element->storedOwnerId() != elementId())
    throw OdError(eInvalidOwnerObject);
  assertWriteEnabled();
  beforeChildAdded();
  if (!db && other)
  {
    // Listed by its id until this element joins a database: the join takes
    // it when that is its own and passes over it otherwise.
    const OdDgElementId id = element->elementId();
    if (addId && std::find(m_pendingChildren.begin(), m_pendingChildren.end(), id) == m_pendingChildren.end())
      m_pendingChildren.push_back(id);
  }
  else if (!db)
  {
    // Held elements keep each other alive and are taken in one below the
    // other: an element already holding this one, however deep, or a
    // nesting deeper than any file holds, would never end.
    std::vector<std::pair<const OdDgElement*, int>> below{{element, 0}};
    std::unordered_set<const OdDgElement*> seen;
    while (!below.empty())
    {
      const OdDgElement* e = below.back().first;
      const int depth = below.back().second;
      below.pop_back();
      if (e == this || depth > kMaxHeldNesting)
        throw OdError(eInvalidInput);
      if (!seen.insert(e).second)
        continue;
      for (const OdDgElementId& id : e->pendingChildren())
        if (const OdDgElement* held = e->heldPendingChild(id))
          below.emplace_back(held, depth + 1);
    }
    // A new element given to an element that belongs with a database
    // belongs with it too: its levels, colours and fonts are looked up
    // there until both join it.
    if (!element->database() && database())
      element->setDatabase(database());
    // Kept over a stub of ours until this element joins a database; listed
    // once.
    holdPendingChild(element, addId);
  }
  else if (other)
  {
    // Already resident: it becomes one of ours, listed once.
    if (addId && !hasChild(element->elementId()))
      appendResidentChildId(element->elementId());
    element->storeOwnerId(elementId());
    // The stub answers for the element while it is unloaded (restore,
    // cloning, table rows): it names the same owner.
    if (OdDgElementStub* stub = element->elementId().stub())
      stub->owner = elementId().stub();
  }
  else
  {
    const OdDgElementId id = db->addElement(element, 0, elementId());
    if (id.isNull())
      throw OdError(eInvalidInput);
    if (addId)
      appendResidentChildId(id);
  }
  // The component belongs to its owner's model, and so do its own
  // components: a complex element brought in from elsewhere must not keep
  // naming the model it came from below its top.
  const OdDgElementId model = getRootModelId();
  if (!model.isNull())
    OdDgElement::setModelIdRecursive(element, model);
  setModified(true);
}

void OdDgElement::removeChild(const OdDgElementId& id, bool skipErased)
{
  std::vector<OdDgElementId>& ids = childIdArrayInUse();
  const auto at = std::find_if(ids.begin(), ids.end(), [&](const OdDgElementId& c) {
    return c == id && !(skipErased && c.isErased());
  });
  if (at == ids.end())
    return;
  ids.erase(at);
  ++m_childGeneration;
  // A component still waiting for its record is not loaded to be let go:
  // it takes its owner from the stub when it is restored.
  OdDgElementStub* stub = id.stub();
  if (stub && stub->hasFlag(OdDgStubFlags::kRestorePending))
  {
    stub->owner = nullptr;
    return;
  }
  letChildGo(id);
}

void OdDgElement::copyChildrenTo(OdDgElement& target) const
{
  for (OdDgElementIteratorPtr it = newChildIterator(); !it.isNull() && !it->done(); it->step())
  {
    OdDgElementPtr child = it->item().openObject();
    if (child.isNull())
      continue;
    OdDgElementPtr copy = odDgFreeCopyOfElement(*child);
    // Nothing further places the copy under the target: appendChild makes
    // it the target's and gives it the target's model, the component bit
    // of its header follows its owner when it is written, and a model
    // that takes the target in looks the levels of its components up.
    if (!copy.isNull())
      target.appendChild(copy.get());
  }
  target.afterChildrenCopied();
}

void OdDgElement::cloneChildrenInto(OdDgObjectArray& pieces) const
{
  for (OdDgElementIteratorPtr it = newChildIterator(); !it.isNull() && !it->done(); it->step())
  {
    OdDgElementPtr child = it->item().openObject();
    if (child.isNull() || !child->isKindOf(OdDgGraphicsElement::desc()))
      continue;
    OdDgElementPtr copy = odDgFreeCopyOfElement(*child);
    if (!copy.isNull())
      pieces.push_back(OdRxObjectPtr(copy.get()));
  }
}

OdDgElementStub* OdDgElement::addChildStubByHandle(OdUInt64 handle)
{
  OdDgDatabase* db = elementId().database();
  if (!db || handle == 0)
    return nullptr;
  const OdDgElementId id = db->getElementId(handle);
  OdDgElementStub* stub = id.stub();
  if (!stub)
    return nullptr;
  appendResidentChildId(id);
  // A component still waiting for its record knows its owner by its stub
  // until it is restored.
  stub->owner = elementId().stub();
  if (OdDgElement* child = dynamic_cast<OdDgElement*>(stub->object.get()))
    child->storeOwnerId(elementId());
  return stub;
}

void OdDgElement::holdCopiesOfChildrenOf(const OdDgElement& source)
{
  if (&source == this || m_id.database() || m_children.empty() || hasOwnedStubs() || !keepsComponents() ||
      !source.keepsComponents())
    return;
  // A file can name an ancestor as a component: each level copies the one
  // below it, so the depth is bounded as every walk over the tree is.
  static thread_local int depth = 0;
  if (depth >= OdDgComplexTree::kMaxDepth)
    return;
  struct Level
  {
    Level() { ++depth; }
    ~Level() { --depth; }
  } level;
  std::vector<OdDgElementId> carried;
  carried.swap(m_children);
  ++m_childGeneration;
  const OdDgOpenMode mode = openMode();
  setOpenMode(kDgForWrite);
  try
  {
    source.copyChildrenTo(*this);
  }
  catch (const OdError&)
  {
    // A component this kind refuses (a file can list one): the copy stays
    // as it was made, listing the source's.
    freeOwnedStubs();
    m_children.swap(carried);
    ++m_childGeneration;
  }
  setOpenMode(mode);
}
