#pragma once

#include <cstddef>
#include <vector>

#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"
#include "OdGiGeometry.h"

// A world geometry that keeps the model transforms its drawables push and
// hands the geometry on in world coordinates, for the geometries that turn
// what an element draws back into elements or shapes.
class OdDgTransformedWorldGeometry : public OdGiWorldGeometry
{
public:
  void pushModelTransform(const OdGeMatrix3d& m) override { m_transforms.push_back(transform() * m); }
  void popModelTransform() override
  {
    if (!m_transforms.empty())
      m_transforms.pop_back();
  }
  OdGeMatrix3d getModelToWorldTransform() const override { return transform(); }
  OdGeMatrix3d getWorldToModelTransform() const override { return transform().inverse(); }

protected:
  OdGeMatrix3d transform() const { return m_transforms.empty() ? OdGeMatrix3d() : m_transforms.back(); }
  OdGePoint3d toWorld(const OdGePoint3d& p) const
  {
    OdGePoint3d r = p;
    if (!m_transforms.empty())
      r.transformBy(m_transforms.back());
    return r;
  }
  std::vector<OdGePoint3d> toWorld(OdInt32 n, const OdGePoint3d* v) const
  {
    std::vector<OdGePoint3d> pts;
    if (n <= 0 || !v)
      return pts;
    pts.reserve(static_cast<std::size_t>(n));
    for (OdInt32 i = 0; i < n; ++i)
      pts.push_back(toWorld(v[i]));
    return pts;
  }

private:
  std::vector<OdGeMatrix3d> m_transforms;
};
