// The cell header classes (element type 2: cells and the kinds derived from
// them), declared by hand because they read and write their own record
// fields. Included through DgCellElements.h by DgElement.h before the
// element vocabulary is expanded.
#pragma once

#include <functional>
#include <memory>

class OdDgCellRecord;
#include "OdGeMatrix3d.h"
#include "OdGePoint3d.h"

// The members shared by 2D and 3D cell headers (element type 2) and the
// cell kinds derived from them.
class OdDgCellHeaderElement : public OdDgGraphicsElement
{
public:
  OdGePoint3d getOrigin() const;
  OdResult setOrigin(const OdGePoint3d& origin);
  OdGePoint3d getRangeLow() const;
  OdResult setRangeLow(const OdGePoint3d& p);
  OdGePoint3d getRangeHigh() const;
  OdResult setRangeHigh(const OdGePoint3d& p);
  // 3D: the 3 by 3 part in a 4 by 4 matrix; 2D: the 2 by 2 part.
  OdGeMatrix3d getTransformation() const;
  OdResult setTransformation(const OdGeMatrix3d& m);
  OdString getName() const;
  OdResult setName(const OdString& name);
  bool isPlainCell() const;

  // Appends `element` to the cell's children. A database-resident cell
  // adds a new element to its database; an element of another database is
  // refused (eWrongDatabase), and so is an element that is no element.
  void add(OdDgElement* element);

  const OdDgCellRecord& cellRecord() const;

  // Hands each live child to the geometry as a drawable of its own, so that
  // each keeps its own traits (DgCellDraw.cpp). Children are stored
  // in world coordinates: no transformation is pushed around them.
  bool subWorldDraw(OdGiWorldDraw* wd) const override;

protected:
  OdResult changeCell(const std::function<OdResult(OdDgCellRecord&)>& change);

private:
  mutable std::shared_ptr<OdDgCellRecord> m_cell;
  mutable bool m_cellRead = false;
};

class OdDgCellHeader2d : public OdDgCellHeaderElement
{
  RX_DECLARE_MEMBERS(OdDgCellHeader2d);

public:
  OdDgCellHeader2d();
};

class OdDgCellHeader3d : public OdDgCellHeaderElement
{
  RX_DECLARE_MEMBERS(OdDgCellHeader3d);

public:
  OdDgCellHeader3d();
};

