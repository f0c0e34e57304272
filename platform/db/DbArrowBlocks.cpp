#include "OdDbArrowBlocks.h"

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdGePoint2d.h"

namespace
{
enum class Shape
{
  kNone,
  kOpen,        // two strokes from the tip
  kClosedBlank, // the outline of the triangle
  kClosed,      // the outline with the stroke along the line through it
  kOpen30,      // two strokes at 15 degrees each side
};

Shape shapeOf(const OdString& name)
{
  OdString upper = name;
  upper.makeUpper();
  if (upper == L"_OPEN")
    return Shape::kOpen;
  if (upper == L"_CLOSEDBLANK")
    return Shape::kClosedBlank;
  if (upper == L"_CLOSED")
    return Shape::kClosed;
  if (upper == L"_OPEN30")
    return Shape::kOpen30;
  return Shape::kNone;
}

void addLine(OdDbBlockTableRecord* block, const OdGePoint3d& from, const OdGePoint3d& to)
{
  OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(from);
  line->setEndPoint(to);
  block->appendOdDbEntity(line.get());
}

void fill(OdDbBlockTableRecord* block, Shape shape)
{
  // The standard arrow is one unit long and a third of a unit wide.
  const double half = shape == Shape::kOpen30 ? 0.26794919243112270 / 2.0 : 1.0 / 6.0;
  const OdGePoint3d tip(0, 0, 0), upper(-1, half, 0), lower(-1, -half, 0);
  switch (shape)
  {
  case Shape::kOpen:
  case Shape::kOpen30:
    addLine(block, upper, tip);
    addLine(block, tip, lower);
    break;
  case Shape::kClosed:
    addLine(block, OdGePoint3d(-1, 0, 0), tip);
    // The outline as well.
    [[fallthrough]];
  case Shape::kClosedBlank:
  {
    OdDbPolylinePtr outline = OdDbPolyline::createObject();
    outline->addVertexAt(0, OdGePoint2d(tip.x, tip.y));
    outline->addVertexAt(1, OdGePoint2d(upper.x, upper.y));
    outline->addVertexAt(2, OdGePoint2d(lower.x, lower.y));
    outline->setClosed(true);
    block->appendOdDbEntity(outline.get());
    break;
  }
  case Shape::kNone:
    break;
  }
}
} // namespace

OdDbObjectId odDbArrowBlock(OdDbDatabase* pDb, const OdString& name)
{
  if (!pDb || name.isEmpty())
    return OdDbObjectId();
  OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(pDb->getBlockTableId().openObject().get());
  if (blocks.isNull())
    return OdDbObjectId();
  const OdDbObjectId present = blocks->getAt(name);
  if (!present.isNull())
    return present;
  const Shape shape = shapeOf(name);
  if (shape == Shape::kNone)
    return OdDbObjectId();
  blocks = OdDbSymbolTable::cast(pDb->getBlockTableId().openObject(OdDb::kForWrite).get());
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  OdString blockName = name;
  blockName.makeUpper();
  block->setName(blockName);
  const OdDbObjectId id = blocks->add(block.get());
  fill(block.get(), shape);
  return id;
}
