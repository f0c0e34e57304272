// OdGeEntity2d: the root of the planar geometry entity classes, the twin of
// OdGeEntity3d.
#pragma once

#include "OdGe.h"

class OdGeMatrix2d;

class OdGeEntity2d
{
public:
  virtual ~OdGeEntity2d() = default;
  virtual OdGe::EntityId type() const = 0;
  virtual bool isKindOf(OdGe::EntityId kind) const { return kind == OdGe::kEntity2d || kind == type(); }
  virtual OdGeEntity2d* copy() const = 0;
  virtual OdGeEntity2d& transformBy(const OdGeMatrix2d& m) = 0;

protected:
  OdGeEntity2d() = default;
  OdGeEntity2d(const OdGeEntity2d&) = default;
  OdGeEntity2d& operator=(const OdGeEntity2d&) = default;
};
