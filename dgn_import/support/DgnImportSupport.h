// What the element importers share whatever the dimension of the element:
// each adapter has a 2D form and a 3D form with the same result, so that an
// importer written once over both classes works in three dimensions
// throughout (a 2D point (x, y) is (x, y, 0)). Beside them: the contents of
// a text node as multi-line text, the extra height of its first line, the
// level visibility applied to the layers after a model import, and the
// stream that hands OLE data to a drawing OLE frame.
#pragma once

#include "OdDbObjectId.h"
#include "OdGeMatrix2d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeQuaternion.h"
#include "OdGeVector3d.h"
#include "OdRxObjectImpl.h"
#include "OdStreamBuf.h"
#include "OdString.h"
#include "database/DgElementId.h"

class OdDgCellHeader2d;
class OdDgCellHeader3d;
class OdDgCellHeaderElement;
class OdDgCurve2d;
class OdDgCurve3d;
class OdDgDatabase;
class OdDgElement;
class OdDgModel;
class OdDgOle2Frame2d;
class OdDgOle2Frame3d;
class OdDgShape2d;
class OdDgShape3d;
class OdDgTextNode2d;
class OdDgTextNode3d;
class OdGeNurbCurve3d;

namespace TD_DGN_IMPORT
{
struct TextFormatState;

// The model that holds the element: the element itself when it is a
// model, else the first model among its owners; null when the chain of
// owners ends (or an owner does not open) before one.
OdDgElementId findOwningModel(const OdDgElement* element);

// The factor from the model's working units, the unit the drawing keeps
// its coordinates in, to its master units, the unit its values are shown
// in; 1 without a model or for a factor that is not a positive number.
double workingToMasterUnits(const OdDgModel* model);

// The transpose of the rotation a unit quaternion stands for: it turns an
// element's own axes (a text's, a node's) into the model's.
OdGeMatrix3d quaternionAxes(const OdGeQuaternion& q);

// The curve's interpolated geometry; OdError(eDegenerateGeometry) when the
// element has none.
void getCurveGeometry(const OdDgCurve2d* curve, OdGeNurbCurve3d& geometry);
void getCurveGeometry(const OdDgCurve3d* curve, OdGeNurbCurve3d& geometry);

// Where an OLE frame stands: its lower-left corner (2D with z = 0).
OdGePoint3d getOleFramePosition(const OdDgOle2Frame2d* frame);
OdGePoint3d getOleFramePosition(const OdDgOle2Frame3d* frame);
// The turn of the frame's X direction about Z, in radians from -pi to pi:
// the sign stays, so that a frame turned below the X axis is not placed as
// its mirror image above it.
// 3D: the direction projected onto XY; 0 when the projection is shorter
// than 1e-10.
double getOleFrameRotation(const OdDgOle2Frame2d* frame);
double getOleFrameRotation(const OdDgOle2Frame3d* frame);

OdGePoint3d getCellOrigin(const OdDgCellHeader2d* cell);
OdGePoint3d getCellOrigin(const OdDgCellHeader3d* cell);
// The cell's transformation; the 2D one widened to 4 by 4 (z untouched).
OdGeMatrix3d getCellTransform(const OdDgCellHeader2d* cell);
OdGeMatrix3d getCellTransform(const OdDgCellHeader3d* cell);
// A 2D homogeneous matrix as the 4 by 4 one: its x and y rows and columns
// with their translation, its last row last, z the identity's.
OdGeMatrix3d widenTransform2d(const OdGeMatrix2d& transform);
// Detailing symbols and cells that bound an area (3D: also cells holding a
// body) are imported as a whole rather than member by member.
bool isSpecialCell(const OdDgCellHeader2d* cell);
bool isSpecialCell(const OdDgCellHeader3d* cell);
// Whether the cell's hole bit is set and every member bounds an area (one
// area with holes); never for associative regions. The cell keeps the
// answer.
bool isClosedAreaCell(const OdDgCellHeaderElement* cell);

OdGePoint3d getTextNodeOrigin(const OdDgTextNode2d* node);
OdGePoint3d getTextNodeOrigin(const OdDgTextNode3d* node);
OdGeVector3d getTextNodeNormal(const OdDgTextNode2d* node);
OdGeVector3d getTextNodeNormal(const OdDgTextNode3d* node);
// 2D: the stored angle; 3D: the angle of the node's X direction about its
// normal from the X direction of the normal's plane, 0 to 2 pi.
double getTextNodeRotation(const OdDgTextNode2d* node);
double getTextNodeRotation(const OdDgTextNode3d* node);
// The node's tab stops and white space, then each text's fragment and white
// space; a child that is no text of the node's dimension raises
// OdError(eNotThatKindOfClass).
OdString getTextNodeMTextContents(const OdDgTextNode2d* node, TextFormatState& format);
OdString getTextNodeMTextContents(const OdDgTextNode3d* node, TextFormatState& format);

OdGePoint3d getShapeVertex(const OdDgShape2d* shape, OdUInt32 index);
OdGePoint3d getShapeVertex(const OdDgShape3d* shape, OdUInt32 index);

// How much higher than `height` the first line of multi-line text contents
// stands: the largest relative height code ("\H2x;") of the first line,
// less one, times the height.
double getFirstLineExtraHeight(const OdString& contents, double height);

// The level visibility in force switched onto the layers made from the
// database's levels (the default level and level 0 excepted); a layer that
// is off stays off at the top level of an import.
void applyLevelVisibility(const OdDgDatabase* database);

// The OLE data of a frame for a drawing OLE frame: every stream operation
// goes to the wrapped stream; the item's init value is the one given.
class OdOleItemInitStream : public OdStreamBuf
{
public:
  // The value the OLE frame's creator stores with the data.
  virtual OdUInt64 getInitFlags() const = 0;
};

class _tmpStream : public OdStaticRxObject<OdOleItemInitStream>
{
public:
  _tmpStream(OdStreamBuf* stream, OdUInt64 initFlags);
  // The wrapper of an OLE frame import: the init value is the handle of the
  // drawing OLE frame being filled, so the handler that loads the object
  // knows which frame it loads into.
  _tmpStream(OdStreamBuf* stream, const OdDbObjectId& frameId);
  ~_tmpStream() override;

  OdString fileName() override;
  bool isEof() override;
  OdUInt64 tell() override;
  OdUInt64 length() override;
  OdUInt64 seek(OdInt64 offset, OdDb::FilerSeekType seekType) override;
  OdUInt8 getByte() override;
  void getBytes(void* buffer, OdUInt64 numBytes) override;
  void putByte(OdUInt8 value) override;
  void putBytes(const void* buffer, OdUInt64 numBytes) override;
  void truncate() override;
  void rewind() override;
  void copyDataTo(OdStreamBuf* destination) override;
  void copyDataTo(OdStreamBuf* destination, OdUInt64 sourceStart, OdUInt64 sourceEnd) override;
  OdUInt64 getInitFlags() const override;
  // The frame given to the frame constructor; null for the other one.
  OdDbObjectId frameId() const { return m_frameId; }

private:
  OdStreamBufPtr m_stream;
  OdUInt64 m_initFlags;
  OdDbObjectId m_frameId;
};
} // namespace TD_DGN_IMPORT
