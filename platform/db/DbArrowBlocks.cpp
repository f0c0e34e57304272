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
  kOblique,     // one stroke across the line at 45 degrees
  kOrigin,      // a circle about the tip
  kDot,         // a filled disc about the tip
  kBlank,       // nothing: the block of no arrowhead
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
  if (upper == L"_OBLIQUE")
    return Shape::kOblique;
  if (upper == L"_ORIGIN")
    return Shape::kOrigin;
  if (upper == L"_DOT")
    return Shape::kDot;
  if (upper == L"_NONE")
    return Shape::kBlank;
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
  case Shape::kOblique:
    addLine(block, OdGePoint3d(-0.5, -0.5, 0), OdGePoint3d(0.5, 0.5, 0));
    break;
  case Shape::kOrigin:
  {
    OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setRadius(0.5);
    block->appendOdDbEntity(circle.get());
    break;
  }
  case Shape::kDot:
  {
    // Two half circles a quarter unit from the tip, drawn half a unit
    // wide: a disc of unit diameter, filled as the line's width is.
    OdDbPolylinePtr disc = OdDbPolyline::createObject();
    disc->addVertexAt(0, OdGePoint2d(-0.25, 0), 1.0);
    disc->addVertexAt(1, OdGePoint2d(0.25, 0), 1.0);
    disc->setClosed(true);
    disc->setConstantWidth(0.5);
    block->appendOdDbEntity(disc.get());
    break;
  }
  case Shape::kBlank:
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
