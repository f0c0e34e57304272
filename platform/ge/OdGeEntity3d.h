// OdGeEntity3d: the root of the spatial geometry entity classes. An entity
// knows its kind, copies itself and moves with a matrix.
#pragma once

#include "OdGe.h"

class OdGeMatrix3d;

class OdGeEntity3d
{
public:
  virtual ~OdGeEntity3d() = default;
  virtual OdGe::EntityId type() const = 0;
  // True for the entity's own kind and the kinds it derives from.
  virtual bool isKindOf(OdGe::EntityId kind) const { return kind == OdGe::kEntity3d || kind == type(); }
  // A new entity of the same class, owned by the caller.
  virtual OdGeEntity3d* copy() const = 0;
  virtual OdGeEntity3d& transformBy(const OdGeMatrix3d& m) = 0;

protected:
  OdGeEntity3d() = default;
  OdGeEntity3d(const OdGeEntity3d&) = default;
  OdGeEntity3d& operator=(const OdGeEntity3d&) = default;
};
