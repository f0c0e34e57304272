// How a graphics system names a drawable it reached while drawing or
// picking: as one node of the chain from that drawable up through the
// drawables that contain it.
#pragma once

#include "OdGiDrawable.h"

class OdGeMatrix3d;

// A picked drawable as a view reports it.
struct OdGiDrawableDesc
{
  // The containing drawable's description; null at the top of the chain.
  const OdGiDrawableDesc* pParent = nullptr;
  // Null for a drawable of no database.
  OdDbStub* persistId = nullptr;
  const OdGiDrawable* pTransientDrawable = nullptr;
  // Marks that the one told of the pick leaves on the node while the view
  // still holds it (what each bit means is the view's business).
  mutable OdUInt32 nDrawableFlags = 0;
};

// A node of a drawing path, for those told of a pick by path.
class OdGiPathNode
{
public:
  virtual ~OdGiPathNode() = default;
  // Null at the top of the path.
  virtual const OdGiPathNode* parentNode() const = 0;
  virtual OdDbStub* persistentDrawableId() const = 0;
  virtual const OdGiDrawable* transientDrawable() const = 0;
  // The node's own placement of its drawable; null (the default) when the
  // node adds none to those of its parents.
  virtual const OdGeMatrix3d* transform() const { return nullptr; }
  // The part of the drawable the path leads to; 0 (the default) for the
  // whole drawable.
  virtual OdIntPtr selectionMarker() const { return 0; }
};
