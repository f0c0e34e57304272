// A highlight path: the chain from an element up through its owners, as
// the graphics system takes it. Nodes are pushed in front, so the node
// pushed last is the leaf and the first one pushed the root.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "OdGiPathNode.h"

class OdDgGsPath
{
public:
  // A node as the graphics system walks it (its leaf handed to a model's
  // highlight), with the element's id and the node's type kept as well.
  class Node : public OdGiPathNode
  {
  public:
    // The next node toward the root; null at the root.
    const Node* parent() const { return m_parent; }
    const OdGiPathNode* parentNode() const override { return m_parent; }
    OdDgElementId elementId() const { return m_id; }
    OdDbStub* persistentDrawableId() const override { return reinterpret_cast<OdDbStub*>(m_id.stub()); }
    // Set only for an element without an id; counted while the node lives.
    const OdGiDrawable* transientDrawable() const override { return m_drawable.get(); }
    OdIntPtr selectionMarker() const override { return static_cast<OdIntPtr>(m_marker); }

  private:
    friend class OdDgGsPath;
    const Node* m_parent = nullptr;
    OdDgElementId m_id;
    OdGiDrawablePtr m_drawable;
    OdInt64 m_marker = 0;
  };

  OdDgGsPath() = default;
  // As setFromIds without a marker.
  explicit OdDgGsPath(const std::vector<OdDgElementId>& ids) { setFromIds(ids, 0); }
  ~OdDgGsPath() { clear(); }
  OdDgGsPath(const OdDgGsPath&) = delete;
  OdDgGsPath& operator=(const OdDgGsPath&) = delete;

  void addNode(OdGiDrawable* drawable, const OdDgElementId& id, OdInt64 marker);
  void addId(const OdDgElementId& id, OdInt64 marker) { addNode(nullptr, id, marker); }
  // The element's id, and the element itself as drawable when it has none.
  void addElement(OdDgElement* element, OdInt64 marker);
  // Clears the path, then: the owner of the first id as root, every id but
  // the last in order, the last with the marker as leaf. OdError:
  // eInvalidInput for no ids, eNullObjectId / eWasErased when the first id
  // does not open.
  void setFromIds(const std::vector<OdDgElementId>& ids, OdInt64 marker);
  // Pushes the element at `*it` (opened strictly, as above), then, for a
  // shared cell reference, its definition in front of it, and moves the
  // iterator on. A reference whose definition is not found pushes itself
  // alone.
  void addElementAndDefinition(std::vector<OdDgElementId>::const_iterator& it);
  // Frees every node, releasing the drawables.
  void clear();

  const Node* leafNode() const { return m_leaf; }
  std::size_t size() const { return m_count; }

private:
  const Node* m_leaf = nullptr;
  std::size_t m_count = 0;
};
