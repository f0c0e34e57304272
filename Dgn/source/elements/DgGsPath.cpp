#include "elements/DgGsPath.h"

#include "elements/DgElementHooks.h"
#include "OdError.h"

namespace
{
// The strict open of a path: a null or erased id is an error, not an
// empty node.
OdDgElementPtr openStrict(const OdDgElementId& id)
{
  if (id.isNull())
    throw OdError(eNullObjectId);
  OdDgElementPtr e = id.openObject();
  if (!e.get())
    throw OdError(eWasErased);
  return e;
}
} // namespace

void OdDgGsPath::addNode(OdGiDrawable* drawable, const OdDgElementId& id, OdInt64 marker)
{
  Node* node = new Node();
  node->m_parent = m_leaf;
  node->m_id = id;
  node->m_drawable = drawable;
  node->m_marker = marker;
  m_leaf = node;
  ++m_count;
}

void OdDgGsPath::addElement(OdDgElement* element, OdInt64 marker)
{
  if (!element)
    throw OdError(eNullObjectPointer);
  const OdDgElementId id = element->elementId();
  addNode(id.isNull() ? element : nullptr, id, marker);
}

void OdDgGsPath::setFromIds(const std::vector<OdDgElementId>& ids, OdInt64 marker)
{
  clear();
  if (ids.empty())
    throw OdError(eInvalidInput);
  OdDgElementPtr first = openStrict(ids.front());
  addId(first->storedOwnerId(), 0);
  for (std::size_t i = 0; i + 1 < ids.size(); ++i)
    addId(ids[i], 0);
  addId(ids.back(), marker);
}

void OdDgGsPath::addElementAndDefinition(std::vector<OdDgElementId>::const_iterator& it)
{
  OdDgElementPtr e = openStrict(*it);
  addElement(e.get(), 0);
  // A shared cell reference draws its definition's members: the
  // definition comes in front of it, so the highlighted leaf is the
  // geometry the reference shows.
  if (odDgElementHooks().placedDefinition)
    if (OdDgElementPtr definition = odDgElementHooks().placedDefinition(*e))
      addElement(definition.get(), 0);
  ++it;
}

void OdDgGsPath::clear()
{
  // Iterative, so a long path cannot exhaust the stack.
  while (m_leaf)
  {
    const Node* parent = m_leaf->m_parent;
    delete m_leaf;
    m_leaf = parent;
  }
  m_count = 0;
}
