#include "elements/DgComplexTree.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "storage/Dgn8FileController.h"

namespace
{
// The component ids of a stub's element, or of its placeholder while it
// waits to be restored.
const std::vector<OdDgElementId>* componentsOf(const OdDgElementStub* stub)
{
  if (!stub || !stub->object.get())
    return nullptr;
  if (const OdDgElement* e = dynamic_cast<const OdDgElement*>(stub->object.get()))
    return &e->getChildIdArray();
  if (const OdDgElementMTResolver* r = dynamic_cast<const OdDgElementMTResolver*>(stub->object.get()))
    return &r->childIds();
  return nullptr;
}

// The stubs a walk has met. Most component trees hold a handful of
// elements and are counted at every change of their owner: those are kept
// in a small array, and only a larger tree pays for a hash set.
class SeenStubs
{
public:
  // False when the stub was met before.
  bool insert(const OdDgElementStub* stub)
  {
    if (m_count < kFew)
    {
      for (std::size_t i = 0; i < m_count; ++i)
        if (m_few[i] == stub)
          return false;
      m_few[m_count++] = stub;
      return true;
    }
    if (m_many.empty())
      m_many.insert(m_few, m_few + kFew);
    return m_many.insert(stub).second;
  }

private:
  static constexpr std::size_t kFew = 32;
  const OdDgElementStub* m_few[kFew];
  std::size_t m_count = 0;
  std::unordered_set<const OdDgElementStub*> m_many;
};

// Visits (stub, depth) pairs below a component list once each; the
// list's owner (`rootStub`, when it has one) is never one of them.
template <class F>
void walk(const std::vector<OdDgElementId>& components, const OdDgElementStub* rootStub, bool skipErased, F onStub)
{
  SeenStubs visited;
  if (rootStub)
    visited.insert(rootStub);
  // The lists still to walk below the one at hand: a list of elements
  // without components of their own leaves it empty.
  std::vector<std::pair<const std::vector<OdDgElementId>*, int>> work;
  const std::vector<OdDgElementId>* list = &components;
  int depth = 1;
  for (;;)
  {
    if (depth <= OdDgComplexTree::kMaxDepth)
      for (const OdDgElementId& id : *list)
      {
        OdDgElementStub* stub = id.stub();
        if (!stub || (skipErased && stub->hasFlag(OdDgStubFlags::kErasedMask)) || !visited.insert(stub))
          continue;
        onStub(stub);
        const std::vector<OdDgElementId>* next = componentsOf(stub);
        if (next && !next->empty())
          work.emplace_back(next, depth + 1);
      }
    if (work.empty())
      break;
    list = work.back().first;
    depth = work.back().second;
    work.pop_back();
  }
}
} // namespace

OdUInt32 OdDgElement::countDescendants(bool skipErased) const
{
  // The children as they are walked: outside a database the held ones,
  // read as erased when they were erased after they were held.
  const std::vector<OdDgElementId>& children = getChildIdArray();
  if (&children == &m_pendingChildren)
    refreshHeldErasedState();
  OdUInt32 count = 0;
  walk(children, elementId().stub(), skipErased, [&](OdDgElementStub*) { ++count; });
  return count;
}

OdUInt32 countComponentElements(const std::vector<OdDgElementId>& components)
{
  // Erased components are counted as listed: the count bounds records by
  // the list, whatever became of them.
  OdUInt32 count = 0;
  walk(components, nullptr, false, [&](OdDgElementStub*) { ++count; });
  return count;
}

OdUInt32 countElementsWithComponents(const OdDgElement& holder)
{
  if (!holder.keepsComponents())
    throw OdError(eNotThatKindOfClass);
  return 1 + holder.countDescendants(false);
}

OdUInt32 OdDgElement::getElementCount(const OdDgElement& element)
{
  return element.keepsComponents() ? countElementsWithComponents(element) : 1;
}

namespace
{
void visitDescendants(const OdDgElement& root, bool skipErased, const std::function<bool(OdDgElement&)>& visit,
                      bool loadedOnly)
{
  std::unordered_set<const OdDgElementStub*> visited;
  if (root.elementId().stub())
    visited.insert(root.elementId().stub());
  // Depth first, in component order: each entry is a list and the next
  // position in it.
  struct Frame
  {
    std::vector<OdDgElementId> ids;   // a copy: a visitor may change the list
    std::size_t next;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{root.getChildIdArray(), 0});
  while (!stack.empty())
  {
    Frame& top = stack.back();
    if (top.next >= top.ids.size())
    {
      stack.pop_back();
      continue;
    }
    const OdDgElementId id = top.ids[top.next++];
    OdDgElementStub* stub = id.stub();
    if (!stub || (skipErased && stub->hasFlag(OdDgStubFlags::kErasedMask)) || (loadedOnly && !id.isLoaded()) ||
        !visited.insert(stub).second)
      continue;
    OdDgElementPtr element = id.openObject();
    if (element.isNull())
      continue;
    if (visit(*element) && !element->getChildIdArray().empty() &&
        static_cast<int>(stack.size()) < OdDgComplexTree::kMaxDepth)
      stack.push_back(Frame{element->getChildIdArray(), 0});
  }
}
} // namespace

void odDgVisitDescendants(const OdDgElement& root, bool skipErased, const std::function<void(OdDgElement&)>& visit,
                          bool loadedOnly)
{
  visitDescendants(
      root, skipErased,
      [&](OdDgElement& e) {
        visit(e);
        return true;
      },
      loadedOnly);
}

void odDgVisitDescendantsWhile(const OdDgElement& root, bool skipErased,
                               const std::function<bool(OdDgElement&)>& visit)
{
  visitDescendants(root, skipErased, visit, false);
}

OdResult odDgSetLevelEntryIdDeep(OdDgElement& root, OdUInt32 level)
{
  const OdResult r = root.setLevelEntryId(level);
  if (r != eOk)
    return r;
  odDgVisitDescendants(root, true, [&](OdDgElement& child) {
    if (child.displayHeader().hasDisplayBlock())
      child.setLevelEntryId(level);
  });
  return eOk;
}

OdDgElementId OdDgElement::getRootModelId() const
{
  if (!m_modelId.isNull())
    return m_modelId;
  std::unordered_set<const OdDgElementStub*> visited;
  const OdDgElement* current = this;
  OdDgElementPtr hold;
  for (int depth = 0; depth <= OdDgComplexTree::kMaxDepth; ++depth)
  {
    const OdDgElementId id = current->elementId();
    if (id.isNull() || id.getHandle() == 0 || id.getHandle() == ~OdUInt64(0) || !visited.insert(id.stub()).second)
      return OdDgElementId();
    if (!current->m_modelId.isNull())
      return current->m_modelId;
    const OdDgElementId owner = current->storedOwnerId();
    if (owner.isNull())
      return OdDgElementId();
    OdDgElementPtr next = owner.openObject();
    if (next.isNull())
      return OdDgElementId();
    if (dynamic_cast<OdDgModel*>(next.get()))
      return owner;
    hold = next;
    current = hold.get();
  }
  return OdDgElementId();
}
