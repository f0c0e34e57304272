// The geometry cache of proxy graphic elements and extended graphics
// elements as a cell: the protocol extension that hands out copies of the
// cache cell and says whether it carries B-rep bodies.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"

class OdDgCellHeader3d;

// The geometry cache of proxy graphic elements and extended graphics
// elements, for code that converts elements rather than draws them: whether
// there is one, a copy of the cell it stands for, and whether that cell
// carries B-rep bodies (which such code converts another way). Attached to
// OdDgProxyGraphicsElement, OdDgComplexProxyGraphicsElement and
// OdDgExtendedGraphicsElement while the module runs; it asks only the
// element's record, so any element can be asked.
class OdDgProxyElementGraphicsCachePE : public OdRxObject
{
  RX_DECLARE_MEMBERS(OdDgProxyElementGraphicsCachePE);

public:
  // The module's instance lives from start to stop: references are counted
  // but never delete it.
  void addRef() override { ++m_refs; }
  void release() override
  {
    if (m_refs > 0)
      --m_refs;
  }
  long numRefs() const override { return static_cast<long>(m_refs); }

  // False for null.
  bool hasGraphicsCache(const OdDgElement* element) const;
  // A copy of the cache cell, built first when needed; null for null, for
  // an element without cache and for a cache of no cell. The copy is the
  // caller's: the element's own cell is never handed out.
  // OdError_NotThatKindOfClass when the copy is not a 3D cell.
  OdSmartPtr<OdDgCellHeader3d> getGraphicsCache(const OdDgElement* element) const;
  // Whether the cache cell, or a cell below it, carries a B-rep body (a
  // B-rep linkage); false without a cell.
  bool cacheHasBRepData(const OdDgElement* element) const;
  // The same answers under the names the importers ask by: a cache whose
  // cell carries bodies is a smart solid, converted as a solid rather than
  // element by element.
  bool isSmartSolidCache(const OdDgElement* element) const;
  OdSmartPtr<OdDgCellHeader3d> getCacheCell(const OdDgElement* element) const;

private:
  OdUInt32 m_refs = 0;
};

void odDgRegisterProxyGraphicsCacheExtension(std::vector<std::function<void()>>& undo);
