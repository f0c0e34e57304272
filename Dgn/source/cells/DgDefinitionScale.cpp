// The scale of the shared cell definitions against their stored size.
//
// Definitions are not elements of any model, so a model's units pass never
// reaches them; the table keeps the one factor they all stand scaled by and
// brings them to another one on request. Only positive finite factors are
// taken: a zero one would collapse every definition beyond recovery (and
// leave a scale that resetScale refuses), a negative one would mirror them,
// and NaN or infinity would spoil every coordinate.
#include <cmath>

#include "elements/DgElement.h"
#include "tables/DgTables.h"
#include "OdError.h"
#include "cells/DgSharedCellElements.h"
#include "database/DgDatabaseHooks.h"

namespace
{
bool usableFactor(double f) { return std::isfinite(f) && f > 0.0; }

// Scales one definition about the coordinate origin: its children move
// with the scaling and its origin with them, so that it keeps its place
// among them.
OdResult scaleDefinition(OdDgSharedCellDefinition& def, double factor)
{
  const OdResult r = def.transformBy(OdGeMatrix3d::scaling(factor));
  const OdGePoint3d o = def.getOrigin();
  const OdGePoint3d scaled(o.x * factor, o.y * factor, o.z * factor);
  // An origin at the coordinate origin stays where it is; its record is
  // not rewritten for nothing.
  if (scaled == o)
    return r;
  const OdResult ro = def.setOrigin(scaled);
  return r != eOk ? r : ro;
}
} // namespace

OdResult OdDgSharedCellDefinitionTable::scaleBy(bool scaleChildren, double factor)
{
  if (!usableFactor(factor))
    return eInvalidInput;
  if (factor == 1.0)
    return eOk;
  OdResult result = eOk;
  if (scaleChildren)
  {
    for (OdDgElementIteratorPtr it = createIterator(true, true); !it->done(); it->step())
    {
      OdDgElementPtr e = it->item().openObject();
      OdDgSharedCellDefinition* def = dynamic_cast<OdDgSharedCellDefinition*>(e.get());
      if (!def)
        continue;
      // One definition that refuses (open for read elsewhere, a child kind
      // that cannot be scaled) must not leave the rest at the old scale:
      // they are all scaled and the first failure is told.
      OdResult r = eOk;
      try
      {
        r = scaleDefinition(*def, factor);
      }
      catch (const OdError& err)
      {
        r = err.code();
      }
      if (r != eOk && result == eOk)
        result = r;
    }
  }
  m_scale *= factor;
  return result;
}

OdResult OdDgSharedCellDefinitionTable::adjustScaleToModel(const OdDgModel* model)
{
  if (!model)
    return eInvalidInput;
  const double f = model->getUnitConversionFactor(model->getWorkingUnitKind(), 0);
  if (!usableFactor(f))
    return eInvalidInput;
  const double target = 1.0 / f;
  if (m_scale == target)
    return eOk;
  const double step = target / m_scale;
  if (!usableFactor(step))
    return eInvalidInput;
  const OdResult r = scaleBy(true, step);
  // The product may stray from the target by a rounding; the next call
  // with the same model must find it equal and leave the definitions be.
  m_scale = target;
  return r;
}

OdResult OdDgSharedCellDefinitionTable::resetScale()
{
  if (m_scale == 1.0)
    return eOk;
  const double step = 1.0 / m_scale;
  if (!usableFactor(m_scale) || !usableFactor(step))
    return eInvalidInput;
  const OdResult r = scaleBy(true, step);
  m_scale = 1.0;
  return r;
}

OdResult OdDgSharedCellDefinitionTable::setScale(double value)
{
  if (!usableFactor(value))
    return eInvalidInput;
  m_scale = value;
  return eOk;
}

void odDgRegisterCellDatabaseHooks()
{
  odDgDatabaseHooks().kindClass[kDgSharedCellDefinitionClass] = &OdDgSharedCellDefinition::desc;
}
