// The drawing's entity classes. Each keeps its data as DXF groups (see
// OdDbDxfGroups.h): the accessors below read and change those groups, so
// everything a file held, interpreted or not, is written back. Angles are
// radians here (files hold degrees where the DXF reference says so).
//
// Drawing (worldDraw) is not part of this floor: the vectorization floor
// walks these classes through their accessors.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbEntity.h"
#include "OdDbMLeaderStyle.h"
#include "OdDbModelerGeometry.h"
#include "OdGePlane.h"
#include "OdGePoint2d.h"
#include "OdGePoint2dArray.h"
#include "OdGePoint3dArray.h"
#include "OdGeDoubleArray.h"
#include "OdGeVector2d.h"
#include "OdGeVector3d.h"

// An entity class kept as its groups, with its DXF record name.
#define DB_DECLARE_ENTITY(ClassName)                                                                   \
  DB_DECLARE_MEMBERS(ClassName)                                                                        \
  OdString dxfName() const override;                                                                   \
                                                                                                       \
protected:                                                                                             \
  ClassName();                                                                                         \
                                                                                                       \
public:

class OdDbCurve : public OdDbEntity
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbCurve)

public:
  virtual bool isClosed() const { return false; }

protected:
  OdDbCurve();
};
typedef OdSmartPtr<OdDbCurve> OdDbCurvePtr;

class OdDbLine : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbLine)
  OdGePoint3d startPoint() const;
  void setStartPoint(const OdGePoint3d& point);
  OdGePoint3d endPoint() const;
  void setEndPoint(const OdGePoint3d& point);
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
};
typedef OdSmartPtr<OdDbLine> OdDbLinePtr;

class OdDbCircle : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbCircle)
  // Centre in world coordinates (files hold it in the object coordinate
  // system of the normal; the accessors convert).
  OdGePoint3d center() const;
  void setCenter(const OdGePoint3d& center);
  double radius() const;
  void setRadius(double radius);
  double thickness() const;
  void setThickness(double thickness);
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  bool isClosed() const override { return true; }
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
};
typedef OdSmartPtr<OdDbCircle> OdDbCirclePtr;

class OdDbArc : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbArc)
  OdGePoint3d center() const;
  void setCenter(const OdGePoint3d& center);
  double radius() const;
  void setRadius(double radius);
  double startAngle() const;
  void setStartAngle(double angle);
  double endAngle() const;
  void setEndAngle(double angle);
  double thickness() const;
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  OdGePoint3d startPoint() const;
  OdGePoint3d endPoint() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;

  // Added for the DGN import's explode.
  void setThickness(double thickness);
};
typedef OdSmartPtr<OdDbArc> OdDbArcPtr;

class OdDbEllipse : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbEllipse)
  OdGePoint3d center() const;
  void setCenter(const OdGePoint3d& center);
  OdGeVector3d majorAxis() const;
  OdGeVector3d minorAxis() const;
  OdGeVector3d normal() const;
  double radiusRatio() const;
  // Start and end parameters (0 and 2 pi for a full ellipse).
  double startAngle() const;
  double endAngle() const;
  void set(const OdGePoint3d& center, const OdGeVector3d& unitNormal, const OdGeVector3d& majorAxis,
           double radiusRatio, double startAngle = 0.0, double endAngle = 6.28318530717958647692);
  bool isClosed() const override;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
};
typedef OdSmartPtr<OdDbEllipse> OdDbEllipsePtr;

class OdDbPoint : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbPoint)
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  double thickness() const;
  OdGeVector3d normal() const;
  double ecsRotation() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
};
typedef OdSmartPtr<OdDbPoint> OdDbPointPtr;

// The lightweight polyline: 2D vertices in the plane of its normal at its
// elevation, each with a bulge (tangent of a quarter of the arc's angle)
// and start and end widths.
class OdDbPolyline : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbPolyline)
  enum SegType
  {
    kLine = 0,
    kArc = 1,
    kCoincident = 2,
    kPoint = 3,
    kEmpty = 4
  };
  unsigned int numVerts() const;
  // Indexes outside the vertices throw OdError_InvalidIndex.
  void getPointAt(unsigned int index, OdGePoint2d& point) const;
  void getPointAt(unsigned int index, OdGePoint3d& point) const;
  double getBulgeAt(unsigned int index) const;
  void getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
  SegType segType(unsigned int index) const;
  // Inserts before index (numVerts() appends).
  void addVertexAt(unsigned int index, const OdGePoint2d& point, double bulge = 0.0, double startWidth = -1.0,
                   double endWidth = -1.0);
  // Appends the points as vertices (the bulge of each from `bulges` where it
  // has one, else none; no widths of their own) in one rewrite of the body,
  // where adding them one by one moves the groups once for each.
  void addVertices(const OdGePoint2dArray& points, const OdGeDoubleArray& bulges = OdGeDoubleArray());
  void setPointAt(unsigned int index, const OdGePoint2d& point);
  void setBulgeAt(unsigned int index, double bulge);
  void setWidthsAt(unsigned int index, double startWidth, double endWidth);
  void removeVertexAt(unsigned int index);
  bool isClosed() const override;
  void setClosed(bool closed);
  bool hasWidth() const;
  bool hasBulges() const;
  bool isOnlyLines() const;
  double elevation() const;
  void setElevation(double elevation);
  double getConstantWidth() const;
  void setConstantWidth(double width);
  double thickness() const;
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  // Lines and arcs.
  OdResult explode(OdRxObjectPtrArray& entitySet) const override;

private:
  struct Vertex
  {
    double x = 0, y = 0, startWidth = -1, endWidth = -1, bulge = 0;
  };
  // The vertices held lean: a drawing holds millions, nearly all without a
  // bulge or a width of their own, so the points alone are kept for every
  // vertex, and the bulges and the widths only once some vertex has one
  // (then one for each vertex). Each part is sized to its vertices where
  // they come in bulk.
  class VertexList
  {
  public:
    std::size_t size() const { return m_points.size(); }
    bool empty() const { return m_points.empty(); }
    const OdGePoint2d& point(std::size_t i) const { return m_points[i]; }
    double bulge(std::size_t i) const { return m_bulges.empty() ? 0.0 : m_bulges[i]; }
    // False when no vertex ever had a bulge: every segment is straight.
    bool mayHaveBulges() const { return !m_bulges.empty(); }
    double startWidth(std::size_t i) const { return m_widths.empty() ? -1.0 : m_widths[i].start; }
    double endWidth(std::size_t i) const { return m_widths.empty() ? -1.0 : m_widths[i].end; }
    Vertex at(std::size_t i) const;
    void set(std::size_t i, const Vertex& vertex);
    void setPoint(std::size_t i, const OdGePoint2d& point) { m_points[i] = point; }
    void insert(std::size_t i, const Vertex& vertex);
    void push_back(const Vertex& vertex) { insert(size(), vertex); }
    // The points as vertices without widths of their own, the bulge of each
    // from `bulges` where it has one; the parts grow by exactly as many.
    void append(const OdGePoint2dArray& points, const OdGeDoubleArray& bulges);
    void erase(std::size_t i);
    void clear();
    // Room for the points of that many vertices, for a walk that knows its
    // count ahead.
    void reserve(std::size_t count) { m_points.reserve(count); }
    // No room left over once a walk of unknown length is done.
    void shrink();

  private:
    struct Widths
    {
      double start, end;
    };
    std::vector<OdGePoint2d> m_points;
    std::vector<double> m_bulges;
    std::vector<Widths> m_widths;
  };
  // The vertices as last parsed from the body; parsed again once the body
  // changed, so that a walk over the vertices reads the groups once.
  const VertexList& vertices() const;
  void setVertices(VertexList&& vertices);
  void writeDeferredBody() override;
  // The vertex groups and the count in place of those the body holds.
  void writeVertexGroups(const VertexList& vertices);
  mutable VertexList m_vertexCache;
  mutable double m_cachedElevation = 0.0;
  mutable OdGeVector3d m_cachedNormal;
  // The width of vertices without their own, read with the vertices: each
  // vertex asking the groups for it made a walk over a long polyline's
  // widths quadratic.
  mutable double m_cachedConstantWidth = 0.0;
  mutable double m_cachedThickness = 0.0;
  mutable bool m_cachedClosed = false;
  mutable OdUInt32 m_cacheVersion = ~OdUInt32(0);
  // Where a vertex appended at the end goes and where the count group
  // sits, valid for one body version: building a polyline vertex by vertex
  // then costs the new groups only, not a rewrite of all the others.
  bool appendVertex(const Vertex& vertex);
  std::size_t m_appendAt = 0;
  std::size_t m_countAt = 0;
  OdUInt32 m_appendVersion = ~OdUInt32(0);

public:
  // Added for the DGN import's explode.
  void setThickness(double thickness);
};
typedef OdSmartPtr<OdDbPolyline> OdDbPolylinePtr;

// Vertices of the old-style polylines (DXF "VERTEX"); the flags (group 70)
// say which kind.
class OdDbVertex : public OdDbEntity
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbVertex)
public:
  OdString dxfName() const override;
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  int vertexFlags() const;

protected:
  OdDbVertex();
};
typedef OdSmartPtr<OdDbVertex> OdDbVertexPtr;

class OdDb2dVertex : public OdDbVertex
{
  DB_DECLARE_MEMBERS(OdDb2dVertex)
  double bulge() const;
  void setBulge(double bulge);
  double startWidth() const;
  double endWidth() const;
  void setStartWidth(double width);
  void setEndWidth(double width);

protected:
  OdDb2dVertex();
};
typedef OdSmartPtr<OdDb2dVertex> OdDb2dVertexPtr;

#define DB_DECLARE_VERTEX(ClassName)                                                                   \
  class ClassName : public OdDbVertex                                                                  \
  {                                                                                                    \
    DB_DECLARE_MEMBERS(ClassName)                                                                      \
  protected:                                                                                           \
    ClassName();                                                                                       \
  };                                                                                                   \
  typedef OdSmartPtr<ClassName> ClassName##Ptr;
DB_DECLARE_VERTEX(OdDb3dPolylineVertex)
DB_DECLARE_VERTEX(OdDbPolygonMeshVertex)
DB_DECLARE_VERTEX(OdDbPolyFaceMeshVertex)
#undef DB_DECLARE_VERTEX

// A face of a polyface mesh: four vertex numbers (1-based, negative for an
// invisible edge, 0 for none).
class OdDbFaceRecord : public OdDbVertex
{
  DB_DECLARE_MEMBERS(OdDbFaceRecord)
  // Indexes outside 0..3 throw OdError_InvalidIndex.
  OdInt16 getVertexAt(int faceIndex) const;
  void setVertexAt(int faceIndex, OdInt16 vertexIndex);
  // The edge that starts at vertex faceIndex (the sign of its number).
  bool isEdgeVisibleAt(int faceIndex) const;
  void makeEdgeVisibleAt(int faceIndex);
  void makeEdgeInvisibleAt(int faceIndex);

protected:
  OdDbFaceRecord();
};
typedef OdSmartPtr<OdDbFaceRecord> OdDbFaceRecordPtr;

class OdDbSequenceEnd : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbSequenceEnd)
};
typedef OdSmartPtr<OdDbSequenceEnd> OdDbSequenceEndPtr;

// The old-style polylines (DXF "POLYLINE"): a header entity owning its
// vertices and a closing sequence end.
class OdDbPolylineBase : public OdDbCurve
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbPolylineBase)
public:
  OdString dxfName() const override;
  int polylineFlags() const;
  bool isClosed() const override;
  void setClosed(bool closed);
  // The vertices in order, and an iterator over them.
  OdDbObjectIdArray vertexIds() const;
  OdDbObjectIteratorPtr vertexIterator() const;
  // Needs write access and a polyline in a database. The vertex must be of
  // the polyline's kind (OdError(eWrongObjectType) otherwise: 2D vertices
  // for 2D polylines, face records and polyface vertices for polyface
  // meshes...); the flags of both say the kind, as files need them. A
  // polyface mesh counts its vertices and faces, refusing more than 32767
  // of either (OdError(eTooManyVertices)) and any vertex after the first
  // face (OdError(eVertexAfterFace)).
  OdDbObjectId appendVertex(OdDbVertex* pVertex);
  OdDbObjectId sequenceEnd() const { return m_seqEnd; }
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  // 2D polylines: lines and arcs; 3D polylines: lines; meshes: faces.
  // Control points of spline-fit polylines are passed over.
  OdResult explode(OdRxObjectPtrArray& entitySet) const override;

protected:
  OdDbPolylineBase();
  void subErase(bool erasing) override;

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  friend class DbCloner;
  friend class DbTransactionLog;
  std::vector<OdDbObjectId> m_vertices;
  OdDbObjectId m_seqEnd;

public:
  // A vertex for a polyline in no database yet is kept and appended when
  // the polyline joins one (in a database it is appended at once); the
  // explode builds whole polylines before they have a database.
  OdDbObjectId appendVertexOrKeep(OdDbVertex* pVertex);
  std::size_t numKeptVertices() const;

protected:
  void addedToDatabase() override;

private:
  std::vector<OdDbObjectPtr> m_keptVertices;
};
typedef OdSmartPtr<OdDbPolylineBase> OdDbPolylineBasePtr;

class OdDb2dPolyline : public OdDbPolylineBase
{
  DB_DECLARE_MEMBERS(OdDb2dPolyline)
  double defaultStartWidth() const;
  double defaultEndWidth() const;
  double elevation() const;
  double thickness() const;
  OdGeVector3d normal() const;
  // 0 simple, 5 quadratic, 6 cubic, 8 Bezier (group 75).
  int polyType() const;

protected:
  OdDb2dPolyline();
};
typedef OdSmartPtr<OdDb2dPolyline> OdDb2dPolylinePtr;

class OdDb3dPolyline : public OdDbPolylineBase
{
  DB_DECLARE_MEMBERS(OdDb3dPolyline)
protected:
  OdDb3dPolyline();
};
typedef OdSmartPtr<OdDb3dPolyline> OdDb3dPolylinePtr;

class OdDbPolygonMesh : public OdDbPolylineBase
{
  DB_DECLARE_MEMBERS(OdDbPolygonMesh)
  OdInt16 mSize() const;
  OdInt16 nSize() const;
  bool isMClosed() const;
  bool isNClosed() const;
  // The grid: M rows of N vertices, each 1 to 32767 (OdError(eInvalidInput)
  // otherwise). Needs write access.
  void setMSize(OdInt16 size);
  void setNSize(OdInt16 size);
  void setMClosed(bool closed);
  void setNClosed(bool closed);

protected:
  OdDbPolygonMesh();
};
typedef OdSmartPtr<OdDbPolygonMesh> OdDbPolygonMeshPtr;

class OdDbPolyFaceMesh : public OdDbPolylineBase
{
  DB_DECLARE_MEMBERS(OdDbPolyFaceMesh)
  OdInt16 numVertices() const;
  OdInt16 numFaces() const;
  // A face of vertex numbers (1-based, negative for an invisible edge)
  // after the vertices; a number naming no vertex appended so far throws
  // OdError(eInvalidIndex).
  OdDbObjectId appendFaceRecord(OdDbFaceRecord* pFace);

protected:
  OdDbPolyFaceMesh();
};
typedef OdSmartPtr<OdDbPolyFaceMesh> OdDbPolyFaceMeshPtr;

class OdDbSpline : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbSpline)
  int degree() const;
  bool isRational() const;
  bool isClosed() const override;
  bool isPeriodic() const;
  int numControlPoints() const;
  int numFitPoints() const;
  OdResult getControlPointAt(int index, OdGePoint3d& point) const;
  OdResult getFitPointAt(int index, OdGePoint3d& point) const;
  // Fit data: the cubic through the points (at least two, finite, none
  // repeating the one before; degree 3) with the end tangents (zero vectors for none) and the
  // tolerance. The control points, knots and weights are computed from
  // them too, so that the curve reads the same everywhere. Bad input
  // throws OdError(eInvalidInput) and changes nothing.
  bool hasFitData() const;
  void setFitData(const OdGePoint3dArray& fitPoints, int degree, double fitTolerance,
                  const OdGeVector3d& startTangent, const OdGeVector3d& endTangent);
  // False without fit data.
  bool getFitData(OdGePoint3dArray& fitPoints, int& degree, double& fitTolerance, bool& tangentsExist,
                  OdGeVector3d& startTangent, OdGeVector3d& endTangent) const;
  double weightAt(int index) const;
  void getNurbsData(int& degree, bool& rational, bool& closed, bool& periodic, OdGePoint3dArray& controlPoints,
                    OdGeDoubleArray& knots, OdGeDoubleArray& weights, double& controlPtTol,
                    double& knotTol) const;
  void setNurbsData(int degree, bool rational, bool closed, bool periodic, const OdGePoint3dArray& controlPoints,
                    const OdGeDoubleArray& knots, const OdGeDoubleArray& weights, double controlPtTol = 1e-10,
                    double knotTol = 1e-10);
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
};
typedef OdSmartPtr<OdDbSpline> OdDbSplinePtr;

class OdDbHelix : public OdDbSpline
{
  DB_DECLARE_ENTITY(OdDbHelix)
};

namespace OdDb
{
enum TextHorzMode
{
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextAlign = 3,
  kTextMid = 4,
  kTextFit = 5
};
enum TextVertMode
{
  kTextBase = 0,
  kTextBottom = 1,
  kTextVertMid = 2,
  kTextTop = 3
};
} // namespace OdDb

class OdDbText : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbText)
  OdGePoint3d position() const;
  void setPosition(const OdGePoint3d& position);
  OdGePoint3d alignmentPoint() const;
  void setAlignmentPoint(const OdGePoint3d& point);
  // The text with its escapes (\U+XXXX, \M+nXXXX) decoded.
  OdString textString() const;
  void setTextString(const OdString& text);
  double height() const;
  void setHeight(double height);
  double widthFactor() const;
  void setWidthFactor(double factor);
  double rotation() const;
  void setRotation(double angle);
  double oblique() const;
  void setOblique(double angle);
  double thickness() const;
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  OdDbObjectId textStyle() const;
  void setTextStyle(const OdDbObjectId& styleId);
  OdDb::TextHorzMode horizontalMode() const;
  void setHorizontalMode(OdDb::TextHorzMode mode);
  OdDb::TextVertMode verticalMode() const;
  void setVerticalMode(OdDb::TextVertMode mode);
  bool isMirroredInX() const;
  bool isMirroredInY() const;
  // Drawn backwards (mirrored in x) or upside down (in y): flags of group 71.
  void setMirroredInX(bool mirrored);
  void setMirroredInY(bool mirrored);
  // Places the text by its justification: for any other than left on the
  // base line, the insertion point follows from the alignment point (the
  // two points of aligned and fitted texts keep theirs) and the text's
  // extent in its style's font. pDb gives the style's database for a text
  // in none (its own otherwise). Needs write access.
  void adjustAlignment(OdDbDatabase* pDb = nullptr);
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

protected:
  // The code of the vertical mode: 73 for texts, 74 for attributes.
  virtual int verticalModeCode() const { return 73; }

public:
  void setThickness(double thickness);
};
typedef OdSmartPtr<OdDbText> OdDbTextPtr;

class OdDbAttributeDefinition : public OdDbText
{
  DB_DECLARE_ENTITY(OdDbAttributeDefinition)
  OdString tag() const;
  void setTag(const OdString& tag);
  OdString prompt() const;
  void setPrompt(const OdString& prompt);
  // The flags of group 70: 1 invisible, 2 constant, 4 verified on entry.
  bool isInvisible() const;
  void setInvisible(bool invisible);
  bool isConstant() const;
  void setConstant(bool constant);
  bool isVerifiable() const;
  void setVerifiable(bool verifiable);

protected:
  int verticalModeCode() const override { return 74; }

private:
  void setAttributeFlag(OdInt64 bit, bool on);
};
typedef OdSmartPtr<OdDbAttributeDefinition> OdDbAttributeDefinitionPtr;

class OdDbAttribute : public OdDbText
{
  DB_DECLARE_ENTITY(OdDbAttribute)
  OdString tag() const;
  void setTag(const OdString& tag);
  bool isInvisible() const;
  void setInvisible(bool invisible);
  bool isConstant() const;

protected:
  int verticalModeCode() const override { return 74; }
};
typedef OdSmartPtr<OdDbAttribute> OdDbAttributePtr;

class OdDbMText : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbMText)
  enum AttachmentPoint
  {
    kTopLeft = 1,
    kTopCenter = 2,
    kTopRight = 3,
    kMiddleLeft = 4,
    kMiddleCenter = 5,
    kMiddleRight = 6,
    kBottomLeft = 7,
    kBottomCenter = 8,
    kBottomRight = 9
  };
  OdGePoint3d location() const;
  void setLocation(const OdGePoint3d& location);
  // The contents with their formatting codes; the chunks a file splits a
  // long text into (groups 3, then 1) are joined.
  OdString contents() const;
  void setContents(const OdString& text);
  double textHeight() const;
  void setTextHeight(double height);
  double width() const;
  void setWidth(double width);
  AttachmentPoint attachment() const;
  void setAttachment(AttachmentPoint attachment);
  double rotation() const;
  void setRotation(double angle);
  OdGeVector3d direction() const;
  OdGeVector3d normal() const;
  // The plane of the text (a zero vector throws OdError(eInvalidInput));
  // the direction (its x axis) is kept in that plane.
  void setNormal(const OdGeVector3d& normal);
  // The x axis of the text, projected into its plane; a direction along
  // the normal or a zero one throws OdError(eInvalidInput).
  void setDirection(const OdGeVector3d& direction);
  OdDbObjectId textStyle() const;
  void setTextStyle(const OdDbObjectId& styleId);
  double lineSpacingFactor() const;
  void setLineSpacingFactor(double factor);
  enum LineSpacingStyle
  {
    kAtLeast = 1,
    kExactly = 2
  };
  LineSpacingStyle lineSpacingStyle() const;
  void setLineSpacingStyle(LineSpacingStyle style);
  // The extent of the laid-out text (lines broken at the width, fonts of
  // the style and the format codes) along its direction and across.
  double actualWidth() const;
  double actualHeight() const;
  int flowDirection() const;
  // Files before 2018 keep the further columns of a text as texts of their
  // own that the first one names (extended data "ACAD",
  // ACAD_MTEXT_COLUMNS_BEGIN); they belong to it here.
  OdDbObjectIdArray columnIds() const;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

private:
  friend class OdDbDxfReader;
  friend class OdDbDxfWriter;
  std::vector<OdDbObjectId> m_columns;
};
typedef OdSmartPtr<OdDbMText> OdDbMTextPtr;

class OdDbMInsertBlock : public OdDbBlockReference
{
  DB_DECLARE_MEMBERS(OdDbMInsertBlock)
  OdUInt16 columns() const;
  OdUInt16 rows() const;
  double columnSpacing() const;
  double rowSpacing() const;
  // Every cell of the grid: the block's entities placed once per row and
  // column (spacing along the reference's own rotated axes).
  OdResult explode(OdRxObjectPtrArray& entitySet) const override;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

protected:
  OdDbMInsertBlock();
};
typedef OdSmartPtr<OdDbMInsertBlock> OdDbMInsertBlockPtr;

// A hatch: boundary loops (polylines or edge lists) filled solid, with a
// pattern or with a gradient.
class OdDbHatch : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbHatch)
  enum HatchPatternType
  {
    kUserDefined = 0,
    kPreDefined = 1,
    kCustomDefined = 2
  };
  enum HatchLoopType
  {
    kDefault = 0,
    kExternal = 1,
    kPolyline = 2,
    kDerived = 4,
    kTextbox = 8,
    kOutermost = 16
  };
  enum EdgeType
  {
    kLine = 1,
    kCirArc = 2,
    kEllArc = 3,
    kSpline = 4
  };
  // One edge of an edge loop, with the fields its type uses.
  struct Edge
  {
    EdgeType type = kLine;
    OdGePoint2d start, end;            // line
    OdGePoint2d center;                // arcs
    double radius = 0.0;               // circular arc
    OdGePoint2d majorAxisEnd;          // elliptic arc, relative to the centre
    double minorRatio = 1.0;
    double startAngle = 0.0, endAngle = 0.0;
    bool counterClockwise = true;
    int degree = 3;                    // spline
    bool rational = false, periodic = false;
    std::vector<double> knots;
    std::vector<OdGePoint2d> controlPoints;
    std::vector<double> weights;
    std::vector<OdGePoint2d> fitPoints;
  };
  enum HatchObjectType
  {
    kHatchObject = 0,
    kGradientObject = 1
  };
  enum GradientPatternType
  {
    kPreDefinedGradient = 0,
    kUserDefinedGradient = 1
  };
  enum HatchStyle
  {
    kNormal = 0,
    kOuter = 1,
    kIgnore = 2
  };
  // One line family of a pattern: lines at the angle through the base
  // point, repeated by the offset, drawn with the dashes (positive dash,
  // negative gap, 0 dot; none: continuous).
  struct PatternLine
  {
    double angle = 0.0;
    OdGePoint2d basePoint;
    OdGeVector2d offset;
    std::vector<double> dashes;
  };
  struct Loop
  {
    int type = kDefault;
    // Polyline loops.
    std::vector<OdGePoint2d> vertices;
    std::vector<double> bulges;
    bool closed = true;
    // Edge loops.
    std::vector<Edge> edges;
    std::vector<OdUInt64> sourceHandles;
  };

  OdString patternName() const;
  HatchPatternType patternType() const;
  void setPattern(HatchPatternType type, const OdString& name);
  bool isSolidFill() const;
  bool associative() const;
  int hatchStyle() const;
  double patternAngle() const;
  double patternScale() const;
  bool patternDouble() const;
  double elevation() const;
  OdGeVector3d normal() const;
  // Loops; a malformed loop list gives what could be read before the fault.
  int numLoops() const;
  std::vector<Loop> loops() const;
  int loopTypeAt(int index) const;
  void getLoopAt(int index, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const;
  void appendLoop(int loopType, const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges);
  // An edge loop in the hatch's plane. Edges must be finite, radii and
  // ratios positive, splines of consistent sizes (OdError(eInvalidInput)).
  void appendLoop(int loopType, const std::vector<Edge>& edges);
  // A loop from boundary entities of the hatch's database (lines, arcs,
  // circles, ellipses, polylines, splines), taken into the hatch's plane;
  // the loop names them, and an associative hatch is a reactor of each.
  // Entities that give no edge throw OdError(eInvalidInput), ids of
  // another database OdError(eWrongDatabase).
  void appendLoop(int loopType, const OdDbObjectIdArray& boundaryIds);
  // The boundary entities a loop names; setting them keeps the loop's
  // edges (eInvalidIndex outside the loops, eWrongDatabase for ids of
  // another database).
  void getAssocObjIdsAt(int loopIndex, OdDbObjectIdArray& ids) const;
  void setAssocObjIdsAt(int loopIndex, const OdDbObjectIdArray& ids);
  void setAssociative(bool associative);

  // Plane and pattern. Needs write access; non-finite values and scales
  // that are not positive throw OdError(eInvalidInput).
  void setNormal(const OdGeVector3d& normal);
  void setElevation(double elevation);
  void setHatchStyle(HatchStyle style);
  void setPatternAngle(double angle);
  void setPatternScale(double scale);
  void setPatternDouble(bool isDouble);
  // Line spacing of user-defined patterns (group 41 holds it there).
  double patternSpace() const;
  void setPatternSpace(double space);
  // The pattern's origin in the hatch's plane: the base point every line
  // family is laid from (0, 0 unless set).
  OdGePoint2d originPoint() const;
  void setOriginPoint(const OdGePoint2d& origin);
  // The line families as the hatch keeps them (scaled and turned).
  std::vector<PatternLine> patternLines() const;
  // At most 4096 families of at most 1024 dashes each.
  void setPatternLines(const std::vector<PatternLine>& lines);

  // Gradient fill: name (as "LINEAR"), angle, shift and the colours.
  bool isGradient() const;
  HatchObjectType hatchObjectType() const;
  void setHatchObjectType(HatchObjectType type);
  OdString gradientName() const;
  double gradientAngle() const;
  double gradientShift() const;
  bool gradientOneColorMode() const;
  double shadeTintValue() const;
  std::vector<std::pair<double, OdCmEntityColor>> gradientColors() const;
  // A gradient makes the hatch a gradient object; names are the gradient
  // kinds ("LINEAR", "CYLINDER", "INVCYLINDER", "SPHERICAL", "INVSPHERICAL",
  // "HEMISPHERICAL", "INVHEMISPHERICAL", "CURVED", "INVCURVED").
  void setGradient(GradientPatternType type, const OdString& name);
  void setGradientAngle(double angle);
  // 0 centred, 1 shifted to one side.
  void setGradientShift(double shift);
  void setGradientOneColorMode(bool oneColor);
  void setShadeTintValue(double value);
  // Two colours at 0 and 1 (one with one-colour mode); colours must be by
  // index or true colours (OdError(eInvalidInput)).
  void setGradientColors(const std::vector<std::pair<double, OdCmEntityColor>>& colors);

  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  // Loops, origin and pattern move with the plane; a skewing or
  // non-uniform transform keeps the pattern's scale by the x axis.
  OdResult transformBy(const OdGeMatrix3d& xform) override;

};
typedef OdSmartPtr<OdDbHatch> OdDbHatchPtr;

// Solid, trace and 3D face: up to four corners (groups 10 to 13).
#define DB_DECLARE_CORNERS(ClassName)                                                                  \
  class ClassName : public OdDbEntity                                                                  \
  {                                                                                                    \
    DB_DECLARE_ENTITY(ClassName)                                                                       \
    void getPointAt(int index, OdGePoint3d& point) const;                                              \
    void setPointAt(int index, const OdGePoint3d& point);                                              \
    double thickness() const;                                                                          \
    OdGeVector3d normal() const;                                                                       \
    OdResult getGeomExtents(OdGeExtents3d& extents) const override;                                    \
    OdResult transformBy(const OdGeMatrix3d& xform) override;                                          \
    /* Added for the DGN import's explode. */                                                          \
    void setThickness(double thickness);                                                               \
    void setNormal(const OdGeVector3d& normal);                                                        \
  };                                                                                                   \
  typedef OdSmartPtr<ClassName> ClassName##Ptr;
DB_DECLARE_CORNERS(OdDbSolid)
DB_DECLARE_CORNERS(OdDbTrace)
#undef DB_DECLARE_CORNERS

// A 3D face: four corners (a triangle repeats the third) and which of its
// edges are drawn (group 70, bit i hides the edge from corner i).
class OdDbFace : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbFace)
  // Indexes outside 0..3 throw OdError_InvalidIndex.
  void getPointAt(int index, OdGePoint3d& point) const;
  void setPointAt(int index, const OdGePoint3d& point);
  void setVertexAt(int index, const OdGePoint3d& point) { setPointAt(index, point); }
  bool isEdgeVisibleAt(int index) const;
  void makeEdgeVisibleAt(int index);
  void makeEdgeInvisibleAt(int index);
  double thickness() const;
  OdGeVector3d normal() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;
};
typedef OdSmartPtr<OdDbFace> OdDbFacePtr;

class OdDbViewport : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbViewport)
  OdGePoint3d centerPoint() const;
  double width() const;
  double height() const;
  OdInt16 number() const;
  OdGePoint2d viewCenter() const;
  double viewHeight() const;
  OdGePoint3d viewTarget() const;
  OdGeVector3d viewDirection() const;
  double twistAngle() const;
  double customScale() const;
  // The standard scale the viewport is set to: 0 scale to fit, 1 custom, 2
  // to 17 the ratios 1:1 to 100:1, 18 to 32 the architectural ones (1/128"
  // = 1' to 1' = 1'). Files keep no code of their own, so a scale that is
  // one of the ratios answers the first code of that ratio and any other
  // scale answers 1.
  int standardScale() const;
  bool isOn() const;
  // Perspective (status flags, group 90, bit 0) and the lens length in
  // millimetres of a 36 x 24 mm frame (group 42, 50 when missing).
  bool isPerspectiveOn() const;
  double lensLength() const;
  OdDbObjectIdArray frozenLayers() const;
  OdDbObjectId nonRectClipEntityId() const;
  bool isNonRectClipOn() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
};
typedef OdSmartPtr<OdDbViewport> OdDbViewportPtr;

class OdDbLeader : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbLeader)
  int numVertices() const;
  OdGePoint3d vertexAt(int index) const;
  bool hasArrowHead() const;
  bool isSplined() const;
  OdDbObjectId dimensionStyle() const;
  OdDbObjectId annotationObjId() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult explode(OdRxObjectPtrArray& entitySet) const override;
};
typedef OdSmartPtr<OdDbLeader> OdDbLeaderPtr;

class OdDbMLeader : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbMLeader)
  // The leader lines' vertices, one list per line.
  std::vector<OdGePoint3dArray> leaderLines() const;
  OdString textContents() const;
  OdGePoint3d textLocation() const;
  double textHeight() const;
  OdDbObjectId blockContentId() const;
  // The multileader style (OdDbMLeaderStyle.h); null when it names none.
  OdDbObjectId MLeaderStyle() const;
  // A non-null id that is no multileader style throws
  // OdError(eWrongObjectType).
  void setMLeaderStyle(const OdDbObjectId& styleId);

  // Building a multileader (DbMLeader.cpp). Each setter rewrites the
  // multileader's groups whole in the standard layout, so files and copies
  // carry what was set; groups of a read multileader that the layout does
  // not name are dropped by the first setter. The leader lines hang on
  // roots of their own: a root's landing starts at its line's last vertex
  // and runs along the plane's x axis towards the text.
  //
  // The plane of the leader (origin, x and y axes, normal).
  OdGePlane plane() const;
  void setPlane(const OdGePlane& plane);
  // A new leader line of one vertex; its index comes back.
  void addLeaderLine(const OdGePoint3d& point, int& leaderLineIndex);
  int numLeaderLines() const;
  // Vertices of line `leaderLineIndex`; an index that names no line (or
  // no vertex) throws OdError(eInvalidIndex).
  int numVertices(int leaderLineIndex) const;
  OdGePoint3d firstVertex(int leaderLineIndex) const;
  OdGePoint3d lastVertex(int leaderLineIndex) const;
  void setFirstVertex(int leaderLineIndex, const OdGePoint3d& point);
  void setLastVertex(int leaderLineIndex, const OdGePoint3d& point);
  void addFirstVertex(int leaderLineIndex, const OdGePoint3d& point);
  void addLastVertex(int leaderLineIndex, const OdGePoint3d& point);
  // The landing of the line's root; negative or not finite lengths throw
  // OdError(eInvalidInput).
  double doglegLength(int leaderLineIndex) const;
  void setDoglegLength(int leaderLineIndex, double length);
  // The text content: its contents, location, height, direction, normal,
  // style, width, line spacing and attachment are copied (the text itself
  // stays the caller's). A null text drops the text content.
  void setMText(const OdDbMText* pMText);
  // A new text of the content (null without text content).
  OdSmartPtr<OdDbMText> mtext() const;
  void setTextLocation(const OdGePoint3d& location);
  // Positive and finite, else OdError(eInvalidInput).
  void setTextHeight(double height);
  OdDbMLeaderStyle::ContentType contentType() const;
  void setContentType(OdDbMLeaderStyle::ContentType type);
  OdDbMLeaderStyle::TextAngleType textAngleType() const;
  void setTextAngleType(OdDbMLeaderStyle::TextAngleType type);
  OdDbMLeaderStyle::LeaderType leaderLineType() const;
  void setLeaderLineType(OdDbMLeaderStyle::LeaderType type);
  // Left and right take the horizontal kinds (0 to 8), top and bottom the
  // centre kinds (9, 10); another kind for a side, or kUnknownLeader,
  // throws OdError(eInvalidInput).
  OdDbMLeaderStyle::TextAttachmentType textAttachmentType(OdDbMLeaderStyle::LeaderDirectionType direction) const;
  void setTextAttachmentType(OdDbMLeaderStyle::TextAttachmentType type,
                             OdDbMLeaderStyle::LeaderDirectionType direction);
  bool enableLanding() const;
  void setEnableLanding(bool on);
  bool enableDogleg() const;
  void setEnableDogleg(bool on);
  bool enableFrameText() const;
  void setEnableFrameText(bool on);
  // Non-negative and finite, else OdError(eInvalidInput).
  double landingGap() const;
  void setLandingGap(double gap);
  double arrowSize() const;
  void setArrowSize(double size);
  // The arrow head block; null for the standard closed filled one.
  OdDbObjectId arrowSymbolId() const;
  void setArrowSymbolId(const OdDbObjectId& blockId);
  // The block of block content (a block table record id, or null).
  void setBlockContentId(const OdDbObjectId& blockId);
  // The landings drawn (while landing and dogleg are on): from each
  // line's last vertex along its root's direction by its length.
  std::vector<std::pair<OdGePoint3d, OdGePoint3d>> landings() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  // A shift moves the plane, the text and every vertex alike (write access
  // needed); any other transform is refused with eNotApplicable and
  // changes nothing.
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  // Lines for the leader lines and a text for the contents.
  OdResult explode(OdRxObjectPtrArray& entitySet) const override;
};
typedef OdSmartPtr<OdDbMLeader> OdDbMLeaderPtr;

// Dimensions: drawn through their anonymous block (group 2). A new
// dimension (createObject) lays down the groups of its kind with its first
// change, so that DXF and DWG copies write it as that kind.
class OdDbDimension : public OdDbEntity
{
  RX_DECLARE_BUILTIN_MEMBERS(OdDbDimension)
public:
  OdString dxfName() const override;
  OdDbObjectId dimBlockId() const;
  // The block the dimension draws (group 2, by name); a null id removes
  // it. With `singleReferenced` the block counts as this dimension's own
  // (group 70 bit 32), which files need before they rebuild or drop it.
  void setDimBlockId(const OdDbObjectId& blockId, bool singleReferenced = true);
  bool isSingleDimBlockReference() const;
  // The middle of the text (group 11), and whether it is where the user
  // put it (group 70 bit 128) rather than where the style would.
  OdGePoint3d textPosition() const;
  void setTextPosition(const OdGePoint3d& position);
  bool isUsingDefaultTextPosition() const;
  void useSetTextPosition();
  void useDefaultTextPosition();
  // The text that replaces the measurement (group 1): empty shows the
  // measurement, "<>" stands for it inside a longer text.
  OdString dimensionText() const;
  void setDimensionText(const OdString& text);
  double measurement() const;
  double textRotation() const;
  void setTextRotation(double angle);
  OdGeVector3d normal() const;
  // OdError(eInvalidInput) for a zero vector.
  void setNormal(const OdGeVector3d& normal);
  // The height of the dimension's plane above the origin along its normal
  // (of the definition point, group 10).
  double elevation() const;
  OdDbObjectId dimensionStyle() const;
  // By name (group 3); a null id or one that is no dimension style of the
  // drawing throws OdError(eInvalidInput).
  void setDimensionStyle(const OdDbObjectId& styleId);
  // The arrows turned to the other side of their witness lines (groups 74
  // and 75).
  bool getArrowFirstIsFlipped() const;
  void setArrowFirstIsFlipped(bool flipped);
  bool getArrowSecondIsFlipped() const;
  void setArrowSecondIsFlipped(bool flipped);
  // The kind (group 70, low three bits).
  int dimType() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  // The entities of the dimension's block.
  OdResult explode(OdRxObjectPtrArray& entitySet) const override;
  // Moves the definition points, the text position, the normal and the
  // angles, and the block the dimension alone draws from (a shared block
  // stays where it is).
  OdResult transformBy(const OdGeMatrix3d& xform) override;

  // The dimension variables (OdDbDimVars.def) with per-dimension
  // overrides: each getter answers this dimension's override, else the
  // value of its dimension style (the drawing's current style when it
  // names none), else the drawing default of the table. Each setter needs
  // write access and keeps the override in the dimension's "ACAD"
  // extended data as its "DSTYLE" list (group code of the variable, then
  // the value), the form DXF and DWG copies carry and readers give back.
  // An object reference set to the null id overrides with "none" (the
  // default arrow, no text style, the line type by block).
#define DIMVAR_REAL(name, Name, code, def) double name() const; void set##Name(double value);
#define DIMVAR_INT(name, Name, code, def) int name() const; void set##Name(int value);
#define DIMVAR_FLAG(name, Name, code, def) bool name() const; void set##Name(bool value);
#define DIMVAR_TEXT(name, Name, code) OdString name() const; void set##Name(const OdString& value);
#define DIMVAR_COLOR(name, Name, code) OdCmEntityColor name() const; void set##Name(const OdCmEntityColor& value);
#define DIMVAR_REF(name, Name, code) OdDbObjectId name() const; void set##Name(const OdDbObjectId& value);
#include "OdDbDimVars.def"
  // Whether the dimension overrides the variable of that group code.
  bool hasDimVarOverride(int code) const;
  // Drops every override: the style's values apply again.
  void removeDimVarOverrides();

  // Many overrides set at once (an import sets dozens per dimension): while
  // a batch is open the "DSTYLE" list is read once and kept with the
  // dimension, the variables' getters and setters work on that copy, and
  // the end writes it back once, as the same setters one by one would have
  // left it. Until then the extended data holds what it held when the
  // batch began, so nothing else should read or write the dimension's
  // "ACAD" data meanwhile. Opening needs write access; batches nest (the
  // outermost end writes). A batch left without end() (an exception) still
  // writes, quietly.
  class OverrideBatch
  {
  public:
    explicit OverrideBatch(OdDbDimension* dimension);
    ~OverrideBatch();
    OverrideBatch(const OverrideBatch&) = delete;
    OverrideBatch& operator=(const OverrideBatch&) = delete;
    void end();

  private:
    OdSmartPtr<OdDbDimension> m_dimension;
  };

  // The sub-unit settings of the main and the alternate units (DIMMZF,
  // DIMMZS, DIMALTMZF, DIMALTMZS). Files have no group code for them, so
  // the overrides live with the object only; without one the style's
  // value applies.
  double dimmzf() const;
  void setDimmzf(double value);
  OdString dimmzs() const;
  void setDimmzs(const OdString& value);
  double dimaltmzf() const;
  void setDimaltmzf(double value);
  OdString dimaltmzs() const;
  void setDimaltmzs(const OdString& value);

protected:
  OdDbDimension();
  // The groups for a change, with the sections of the dimension's kind
  // laid down first when the body has none yet.
  OdDbDxfGroups& dimGroupsForWrite();
  // The section marker of the kind's own data ("AcDbAlignedDimension"...);
  // null for kinds without one.
  virtual const char* kindMarker() const { return nullptr; }
  // The kind number of group 70 a new dimension of the class starts with.
  virtual int kindNumber() const { return 0; }

private:
  struct SubUnits;
  std::shared_ptr<SubUnits> m_subUnits;
  // The overrides of an open batch; null outside one.
  struct Overrides;
  std::shared_ptr<Overrides> m_batch;
};
typedef OdSmartPtr<OdDbDimension> OdDbDimensionPtr;

// The declaration every dimension kind shares.
#define DB_DECLARE_DIMENSION(ClassName)                                                                \
  DB_DECLARE_MEMBERS(ClassName)                                                                        \
protected:                                                                                             \
  ClassName();                                                                                         \
  const char* kindMarker() const override;                                                             \
  int kindNumber() const override;                                                                     \
                                                                                                       \
public:

// A linear dimension measured along a direction of its own (rotation,
// group 50): the extension lines start at xLine1Point (13) and
// xLine2Point (14), the dimension line passes through dimLinePoint (10);
// oblique (52) slants the extension lines.
class OdDbRotatedDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDbRotatedDimension)
  OdGePoint3d xLine1Point() const;
  void setXLine1Point(const OdGePoint3d& point);
  OdGePoint3d xLine2Point() const;
  void setXLine2Point(const OdGePoint3d& point);
  OdGePoint3d dimLinePoint() const;
  void setDimLinePoint(const OdGePoint3d& point);
  double rotation() const;
  void setRotation(double angle);
  double oblique() const;
  void setOblique(double angle);
};
typedef OdSmartPtr<OdDbRotatedDimension> OdDbRotatedDimensionPtr;

// A linear dimension along the line between its two extension points.
class OdDbAlignedDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDbAlignedDimension)
  OdGePoint3d xLine1Point() const;
  void setXLine1Point(const OdGePoint3d& point);
  OdGePoint3d xLine2Point() const;
  void setXLine2Point(const OdGePoint3d& point);
  OdGePoint3d dimLinePoint() const;
  void setDimLinePoint(const OdGePoint3d& point);
  double oblique() const;
  void setOblique(double angle);
};
typedef OdSmartPtr<OdDbAlignedDimension> OdDbAlignedDimensionPtr;

class OdDb2LineAngularDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDb2LineAngularDimension)
};
typedef OdSmartPtr<OdDb2LineAngularDimension> OdDb2LineAngularDimensionPtr;

// An angle at centerPoint (15) between the rays to xLine1Point (13) and
// xLine2Point (14); the arc of the dimension line passes through arcPoint
// (10).
class OdDb3PointAngularDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDb3PointAngularDimension)
  OdGePoint3d centerPoint() const;
  void setCenterPoint(const OdGePoint3d& point);
  OdGePoint3d xLine1Point() const;
  void setXLine1Point(const OdGePoint3d& point);
  OdGePoint3d xLine2Point() const;
  void setXLine2Point(const OdGePoint3d& point);
  OdGePoint3d arcPoint() const;
  void setArcPoint(const OdGePoint3d& point);
};
typedef OdSmartPtr<OdDb3PointAngularDimension> OdDb3PointAngularDimensionPtr;

// A diameter between chordPoint (15) and farChordPoint (10); the leader
// reaches leaderLength (40) beyond the chord point.
class OdDbDiametricDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDbDiametricDimension)
  OdGePoint3d chordPoint() const;
  void setChordPoint(const OdGePoint3d& point);
  OdGePoint3d farChordPoint() const;
  void setFarChordPoint(const OdGePoint3d& point);
  double leaderLength() const;
  void setLeaderLength(double length);
};
typedef OdSmartPtr<OdDbDiametricDimension> OdDbDiametricDimensionPtr;

// A radius from center (10) to chordPoint (15).
class OdDbRadialDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDbRadialDimension)
  OdGePoint3d center() const;
  void setCenter(const OdGePoint3d& point);
  OdGePoint3d chordPoint() const;
  void setChordPoint(const OdGePoint3d& point);
  double leaderLength() const;
  void setLeaderLength(double length);
};
typedef OdSmartPtr<OdDbRadialDimension> OdDbRadialDimensionPtr;

// The distance of definingPoint (13) from origin (10) along the X axis
// (group 70 bit 64) or the Y axis; the leader ends at leaderEndPoint (14).
class OdDbOrdinateDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDbOrdinateDimension)
  OdGePoint3d origin() const;
  void setOrigin(const OdGePoint3d& point);
  OdGePoint3d definingPoint() const;
  void setDefiningPoint(const OdGePoint3d& point);
  OdGePoint3d leaderEndPoint() const;
  void setLeaderEndPoint(const OdGePoint3d& point);
  bool isUsingXAxis() const;
  bool isUsingYAxis() const { return !isUsingXAxis(); }
  void useXAxis();
  void useYAxis();
};
typedef OdSmartPtr<OdDbOrdinateDimension> OdDbOrdinateDimensionPtr;

// The length of an arc about centerPoint (15) from xLine1Point (13) to
// xLine2Point (14); the dimension arc passes through arcPoint (10). A
// partial dimension (70) measures between the parameters 40 and 41; a
// leader (71) runs from leader1Point (16) to leader2Point (17). The arc
// symbol is DIMARCSYM (0 before the text, 1 above it, 2 none).
class OdDbArcDimension : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDbArcDimension)
  OdGePoint3d centerPoint() const;
  void setCenterPoint(const OdGePoint3d& point);
  OdGePoint3d xLine1Point() const;
  void setXLine1Point(const OdGePoint3d& point);
  OdGePoint3d xLine2Point() const;
  void setXLine2Point(const OdGePoint3d& point);
  OdGePoint3d arcPoint() const;
  void setArcPoint(const OdGePoint3d& point);
  OdGePoint3d leader1Point() const;
  void setLeader1Point(const OdGePoint3d& point);
  OdGePoint3d leader2Point() const;
  void setLeader2Point(const OdGePoint3d& point);
  bool isPartial() const;
  void setIsPartial(bool partial);
  double arcStartParam() const;
  void setArcStartParam(double param);
  double arcEndParam() const;
  void setArcEndParam(double param);
  bool hasLeader() const;
  void setHasLeader(bool leader);
  int arcSymbolType() const { return dimarcsym(); }
  void setArcSymbolType(int type) { setDimarcsym(type); }
};
typedef OdSmartPtr<OdDbArcDimension> OdDbArcDimensionPtr;

class OdDbRadialDimensionLarge : public OdDbDimension
{
  DB_DECLARE_DIMENSION(OdDbRadialDimensionLarge)
};
typedef OdSmartPtr<OdDbRadialDimensionLarge> OdDbRadialDimensionLargePtr;
#undef DB_DECLARE_DIMENSION

class OdDbRasterImage : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbRasterImage)
  // The image's place is its origin and the vectors of one pixel: a
  // move, turn or scale carries the three (the clip stays in pixels).
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  OdDbObjectId imageDefId() const;
  OdGePoint3d origin() const;
  OdGeVector3d uVector() const;
  OdGeVector3d vVector() const;
  OdGePoint2d imageSize() const;
  bool isClipped() const;
  // The clip boundary in pixel coordinates.
  OdGePoint2dArray clipBoundary() const;
  int brightness() const;
  int contrast() const;
  int fade() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

  // Display options (bit values of group 70).
  enum ImageDisplayOpt
  {
    kShow = 1,
    kShowUnAligned = 2,
    kClip = 4,
    kTransparent = 8
  };
  enum ClipBoundaryType
  {
    kInvalid = 0,
    kRect = 1,
    kPoly = 2
  };
  void setImageDefId(const OdDbObjectId& id);
  // Places the whole image: `u` and `v` span its width and height. The
  // entity keeps the vectors of one pixel, so it needs the pixel size of
  // its image definition: false, nothing changed, without a definition of
  // at least one pixel each way or for vectors that are not finite.
  bool setOrientation(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v);
  void setDisplayOpt(ImageDisplayOpt option, bool on);
  bool isSetDisplayOpt(ImageDisplayOpt option) const;
  // 0 to 100; values outside are refused (eOutOfRange).
  OdResult setBrightness(OdInt8 value);
  OdResult setContrast(OdInt8 value);
  // The clip boundary in pixel coordinates from the image's top-left
  // corner (pixel centres at whole numbers): two points make a rectangle,
  // more a polygon (closed by repeating the first). Fewer than two points,
  // or a point that is not finite, is eInvalidInput. The clipping switch
  // (group 280) is turned on; display option kClip is the caller's.
  OdResult setClipBoundary(ClipBoundaryType type, const OdGePoint2dArray& points);
};
typedef OdSmartPtr<OdDbRasterImage> OdDbRasterImagePtr;

class OdDbWipeout : public OdDbRasterImage
{
  DB_DECLARE_ENTITY(OdDbWipeout)
};
typedef OdSmartPtr<OdDbWipeout> OdDbWipeoutPtr;

class OdDbOle2Frame : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbOle2Frame)
  // The four corners go with the drawing's moves, turns and scales.
  OdResult transformBy(const OdGeMatrix3d& xform) override;
  OdGePoint3d upperLeft() const;
  OdGePoint3d lowerRight() const;
  // The embedded object's bytes (groups 310).
  std::vector<OdUInt8> data() const;
  // The object's kind (group 71): 1 linked, 2 embedded, 3 static.
  OdInt16 oleType() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

  // Added for the DGN import's explode: a frame holding a raster image as
  // a static picture.
  enum PlotQuality
  {
    kMonochrome = 0,
    kLowGraphics = 1,
    kHighGraphics = 2
  };
  struct Rectangle
  {
    OdGePoint3d upperLeft, upperRight, lowerLeft, lowerRight;
  };
  // Pictures beyond this many pixels are not embedded.
  static constexpr OdUInt64 kMaxEmbeddedPixels = OdUInt64(1) << 24;
  // The image as a device-independent bitmap in the frame's data; false
  // (nothing changed) without pixels or database, or for an image too
  // large. Needs write access.
  bool embedRasterImage(const class OdGiRasterImage& image, OdDbDatabase* pDb);
  void setOutputQuality(PlotQuality quality);
  PlotQuality outputQuality() const;
  // The frame's corners (the file keeps upper left and lower right).
  void setPosition(const Rectangle& rect);
  Rectangle position() const;

  // The embedded object of an item handler, its bytes taken whole (groups
  // 90 and 310 of an embedded object), replacing what the frame held.
  // Needs write access.
  void setOleItem(const class OdOleItemHandler& item);
  // How the object asks to be shown (1 its content), kept beside the
  // object and handed over as it is.
  OdInt32 drawAspect() const { return m_drawAspect; }
  void setDrawAspect(OdInt32 aspect);
  // The frame's turn about Z (radians), signed: the position rectangle
  // carries it; the file keeps only two corners.
  double rotation() const { return m_rotation; }
  void setRotation(double angle);

private:
  PlotQuality m_outputQuality = kLowGraphics;
  Rectangle m_position;
  OdInt32 m_drawAspect = 1;
  double m_rotation = 0.0;
};
typedef OdSmartPtr<OdDbOle2Frame> OdDbOle2FramePtr;

class OdDbXline : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbXline)
  OdGePoint3d basePoint() const;
  void setBasePoint(const OdGePoint3d& point);
  OdGeVector3d unitDir() const;
  void setUnitDir(const OdGeVector3d& direction);
};
typedef OdSmartPtr<OdDbXline> OdDbXlinePtr;

class OdDbRay : public OdDbCurve
{
  DB_DECLARE_ENTITY(OdDbRay)
  OdGePoint3d basePoint() const;
  void setBasePoint(const OdGePoint3d& point);
  OdGeVector3d unitDir() const;
  void setUnitDir(const OdGeVector3d& direction);
};
typedef OdSmartPtr<OdDbRay> OdDbRayPtr;

struct OdDbTableContent;

// A table: rows and columns of cells, drawn through an anonymous block of
// lines, fills and multi-line texts that recomputeTableBlock() builds.
// A table read from a file keeps its groups as they came; the first change
// takes its rows, columns, sizes, texts and merges from them. The changes
// reach the groups (and the block) when recomputeTableBlock() runs.
class OdDbTable : public OdDbBlockReference
{
  DB_DECLARE_ENTITY(OdDbTable)

  // Grid lines of a cell, as bits.
  enum CellEdgeMask
  {
    kTopMask = 1,
    kHorzInsideMask = 2,
    kBottomMask = 4,
    kLeftMask = 8,
    kVertInsideMask = 16,
    kRightMask = 32,
    kAllEdgesMask = 63
  };
  enum CellMargin
  {
    kCellMarginTop = 1,
    kCellMarginLeft = 2,
    kCellMarginBottom = 4,
    kCellMarginRight = 8
  };
  enum RowType
  {
    kDataRow = 1,
    kTitleRow = 2,
    kHeaderRow = 4,
    kAllRowTypes = 7
  };
  enum CellAlignment
  {
    kTopLeft = 1,
    kTopCenter,
    kTopRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kBottomLeft,
    kBottomCenter,
    kBottomRight
  };
  enum TableBreakOption
  {
    kTableBreakNone = 0,
    kTableBreakEnable = 1,
    kTableBreakRepeatTopLabels = 2,
    kTableBreakRepeatBottomLabels = 4
  };
  enum TableBreakFlowDirection
  {
    kTableBreakFlowRight = 1,
    kTableBreakFlowDownOrUp = 2,
    kTableBreakFlowLeft = 4
  };
  // The most cells a table holds: a larger grid throws OdError(eOutOfMemory)
  // and leaves the table as it was.
  static constexpr OdUInt64 kMaxCells = OdUInt64(1) << 20;

  OdUInt32 numRows() const;
  OdUInt32 numColumns() const;
  // Needs write access. New rows and columns take the size of the last one
  // (1 for the first); cells beyond the new size are dropped, merges
  // reaching beyond it undone.
  void setSize(OdUInt32 rows, OdUInt32 columns);
  void setNumRows(OdUInt32 rows) { setSize(rows, numColumns()); }
  void setNumColumns(OdUInt32 columns) { setSize(numRows(), columns); }

  // The table's X axis (unit length; a null vector is refused with
  // OdError(eInvalidInput)).
  OdGeVector3d direction() const;
  void setDirection(const OdGeVector3d& direction);

  // The text style of the rows of the given types (bits of RowType).
  OdDbObjectId textStyle(RowType type = kDataRow) const;
  void setTextStyle(const OdDbObjectId& styleId, OdUInt32 rowTypes);

  double rowHeight(OdUInt32 row) const;
  void setRowHeight(OdUInt32 row, double height);
  double columnWidth(OdUInt32 column) const;
  void setColumnWidth(OdUInt32 column, double width);
  double width() const;
  double height() const;

  // Cell values. An index outside the grid throws OdError(eInvalidIndex).
  OdString textString(OdUInt32 row, OdUInt32 column) const;
  void setTextString(OdUInt32 row, OdUInt32 column, const OdString& text);
  // 0: the height of the cell's text style (or 1/5 of the row height).
  double textHeight(OdUInt32 row, OdUInt32 column) const;
  void setTextHeight(OdUInt32 row, OdUInt32 column, double height);
  CellAlignment alignment(OdUInt32 row, OdUInt32 column) const;
  void setAlignment(OdUInt32 row, OdUInt32 column, CellAlignment alignment);
  // Radians, counter-clockwise from the table's X axis.
  double textRotation(OdUInt32 row, OdUInt32 column) const;
  void setTextRotation(OdUInt32 row, OdUInt32 column, double angle);
  // Null: the style of the cell's row type.
  OdDbObjectId textStyle(OdUInt32 row, OdUInt32 column) const;
  void setTextStyle(OdUInt32 row, OdUInt32 column, const OdDbObjectId& styleId);

  // One margin (a single CellMargin value).
  double margin(OdUInt32 row, OdUInt32 column, CellMargin which) const;
  void setMargin(OdUInt32 row, OdUInt32 column, CellMargin which, double value);

  bool isBackgroundColorNone(OdUInt32 row, OdUInt32 column) const;
  void setBackgroundColorNone(OdUInt32 row, OdUInt32 column, bool none);
  OdCmEntityColor backgroundColor(OdUInt32 row, OdUInt32 column) const;
  // Also switches the background on.
  void setBackgroundColor(OdUInt32 row, OdUInt32 column, const OdCmEntityColor& color);

  // Grid lines: the setters take any bits of CellEdgeMask (the outer four
  // count), the getters one edge.
  OdCmEntityColor gridColor(OdUInt32 row, OdUInt32 column, CellEdgeMask edge) const;
  void setGridColor(OdUInt32 row, OdUInt32 column, OdUInt32 edges, const OdCmEntityColor& color);
  OdDbObjectId gridLinetype(OdUInt32 row, OdUInt32 column, CellEdgeMask edge) const;
  void setGridLinetype(OdUInt32 row, OdUInt32 column, OdUInt32 edges, const OdDbObjectId& linetype);
  OdDb::LineWeight gridLineWeight(OdUInt32 row, OdUInt32 column, CellEdgeMask edge) const;
  void setGridLineWeight(OdUInt32 row, OdUInt32 column, OdUInt32 edges, OdDb::LineWeight weight);
  bool gridVisibility(OdUInt32 row, OdUInt32 column, CellEdgeMask edge) const;
  void setGridVisibility(OdUInt32 row, OdUInt32 column, OdUInt32 edges, bool visible);

  // Merges the range into one cell shown by its first one.
  // OdError(eInvalidInput) for a range reversed or beyond the grid; a range
  // of one cell changes nothing; cells of merges the range overlaps are
  // unmerged first.
  void mergeCells(OdUInt32 minRow, OdUInt32 maxRow, OdUInt32 minColumn, OdUInt32 maxColumn);
  // Undoes every merge that has a cell in the range; indexes beyond the
  // grid are cut to it.
  void unmergeCells(OdUInt32 minRow, OdUInt32 maxRow, OdUInt32 minColumn, OdUInt32 maxColumn);
  // Whether the cell belongs to a merge, and that merge's range.
  bool isMergedCell(OdUInt32 row, OdUInt32 column, OdUInt32* minRow = nullptr, OdUInt32* maxRow = nullptr,
                    OdUInt32* minColumn = nullptr, OdUInt32* maxColumn = nullptr) const;

  // Breaking into portions (bits of TableBreakOption).
  OdUInt32 breakOption() const;
  void setBreakOption(OdUInt32 option);
  // The height of each portion of a broken table; a portion without one of
  // its own takes the first's.
  double breakHeight(OdUInt32 index) const;
  void setBreakHeight(OdUInt32 index, double height);
  double breakSpacing() const;
  void setBreakSpacing(double spacing);
  TableBreakFlowDirection breakFlowDirection() const;
  void setBreakFlowDirection(TableBreakFlowDirection direction);

  // Writes the content into the table's groups and (re)builds the block it
  // draws through: a new anonymous "*T" block the first time. The table
  // must be in a database (OdError(eNoDatabase)) and open for write.
  void recomputeTableBlock();

private:
  OdDbTableContent& content();
  const OdDbTableContent* contentIfAny() const;
  std::shared_ptr<OdDbTableContent> m_content;
};
typedef OdSmartPtr<OdDbTable> OdDbTablePtr;

class OdDbShape : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbShape)
  OdGePoint3d position() const;
  double size() const;
  OdString name() const;
  double rotation() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
};
typedef OdSmartPtr<OdDbShape> OdDbShapePtr;

// Solids, bodies and surfaces: OdDbModelerEntities.h.

// A region: a planar area bounded by closed loops. Regions made here hold
// loops of lines and arcs (curves are taken as arcs and lines within the
// drawing tolerance) and file them as modeller text data, which is also
// what draws them; regions read from files keep their data as read and draw
// what of it they can read.
class OdDbRegion;
namespace dbdraw
{
std::vector<OdGePoint3dArray> odDbRegionDrawnLoops(const OdDbRegion& region,
                                                   const std::function<double(double size)>& deviationForSize);
}

class OdDbRegion : public OdDbEntity, public OdDbModelerBody
{
  DB_DECLARE_ENTITY(OdDbRegion)
  // One region per closed loop found among the curves (lines, arcs,
  // circles, ellipses, polylines, splines; ends joined within the default
  // tolerance); loops inside others become their holes. eInvalidInput when
  // the curves close no planar loop, eNotApplicable for a curve of no kind
  // listed. Every region is in no database.
  static OdResult createFromCurves(const OdRxObjectPtrArray& curveSegments, OdRxObjectPtrArray& regions);
  // The loops in world coordinates (each closed, the last point not
  // repeated), as points along their edges; arcs come as points within the
  // deviation.
  std::vector<OdGePoint3dArray> loopPoints(double deviation) const;
  // eInvalidInput for a region whose plane is not known.
  OdResult getNormal(OdGeVector3d& normal) const;
  OdResult getArea(double& area) const;
  bool isNull() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;

private:
  friend std::vector<OdGePoint3dArray> dbdraw::odDbRegionDrawnLoops(
      const OdDbRegion& region, const std::function<double(double size)>& deviationForSize);
  // The loops at no deviation, walked once for each state of the body: a
  // drawing asks a region for its extents and then for its drawn loops, and
  // reading the modeler text is most of the work. `curved`: whether an edge
  // follows a curve, so that another deviation gives other points.
  const std::vector<OdGePoint3dArray>& plainLoops(bool* curved) const;
  // Takes the loops of straight edges just written as what plainLoops reads.
  void rememberPlainLoops(const std::vector<OdGePoint3dArray>& loops) const;
  mutable std::vector<OdGePoint3dArray> m_plainLoops;
  mutable bool m_plainCurved = false;
  mutable OdUInt32 m_plainVersion = ~OdUInt32(0);
};
typedef OdSmartPtr<OdDbRegion> OdDbRegionPtr;

// A polygon with holes, filled like a hatch and drawn with its outline:
// polyline loops in its plane.
class OdDbMPolygon : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbMPolygon)
  int numMPolygonLoops() const;
  // eInvalidIndex outside the loops.
  void getMPolygonLoopAt(int index, OdGePoint2dArray& vertices, OdGeDoubleArray& bulges) const;
  // A closed loop of at least three finite vertices (eInvalidInput).
  OdResult appendMPolygonLoop(const OdGePoint2dArray& vertices, const OdGeDoubleArray& bulges);
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  double elevation() const;
  void setElevation(double elevation);
  OdString patternName() const;
  OdDbHatch::HatchPatternType patternType() const;
  void setPattern(OdDbHatch::HatchPatternType type, const OdString& name);
  bool isSolidFill() const;
  double patternAngle() const;
  void setPatternAngle(double angle);
  double patternScale() const;
  void setPatternScale(double scale);
  // The hatch the polygon fills with (in no database): same plane, loops,
  // pattern and properties.
  OdSmartPtr<OdDbHatch> hatch() const;
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;
  OdResult transformBy(const OdGeMatrix3d& xform) override;

  // Added for the DGN import's explode: the colour the polygon is filled
  // with (group 63, a colour number; true colours take the nearest).
  OdCmEntityColor patternColor() const;
  void setPatternColor(const OdCmEntityColor& color);
};
typedef OdSmartPtr<OdDbMPolygon> OdDbMPolygonPtr;

// Multilines: kept as data and drawn from their file groups; they name
// their style (OdDbMlineStyle.h).
// The parameters of one line of the style at one vertex: where along the
// vertex's miter the line starts, then the distances along the segment at
// which it stops and starts again (breaks); the fill's likewise.
struct OdMLSegment
{
  OdGeDoubleArray m_SegParams;
  OdGeDoubleArray m_AreaFillParams;
};
typedef OdArray<OdMLSegment> OdMLSegmentArray;

class OdDbMline : public OdDbEntity
{
  DB_DECLARE_ENTITY(OdDbMline)
  enum MlineJustification
  {
    kTop = 0,
    kZero = 1,
    kBottom = 2
  };
  // The style; null when the multiline names none the drawing holds.
  OdDbObjectId style() const;
  // Names the style (by reference and by name); a non-null id that is no
  // multiline style throws OdError(eWrongObjectType). The lines at each
  // vertex are laid out again for the new style.
  void setStyle(const OdDbObjectId& styleId);

  int numVertices() const;
  // eInvalidIndex outside 0 .. numVertices()-1.
  OdGePoint3d vertexAt(int index) const;
  // Appends a vertex and lays out every vertex's directions, miters and the
  // start of each line on its miter (from the style's offsets, the scale
  // and the justification); breaks already set are kept.
  void appendSeg(const OdGePoint3d& point);
  void getParametersAt(int index, OdMLSegmentArray& params) const;
  // One entry per line of the style (eInvalidInput otherwise); each list
  // starts with the line's start on the miter.
  void setParametersAt(int index, const OdMLSegmentArray& params);

  // Changing these lays the vertices out again, keeping their breaks.
  MlineJustification justification() const;
  void setJustification(MlineJustification justification);
  double scale() const;
  void setScale(double scale);
  OdGeVector3d normal() const;
  void setNormal(const OdGeVector3d& normal);
  bool closedMline() const;
  void setClosedMline(bool closed);
  bool supressStartCaps() const;
  void setSupressStartCaps(bool on);
  bool supressEndCaps() const;
  void setSupressEndCaps(bool on);
  // Vertices and normal move; the scale and the breaks along the lines
  // grow with the matrix's scale. eCannotScaleNonUniformly for a matrix
  // that does not keep angles.
  OdResult transformBy(const OdGeMatrix3d& xform) override;
};
typedef OdSmartPtr<OdDbMline> OdDbMlinePtr;

// Any other entity: kept with its record name and groups, written back as
// read.
class OdDbProxyEntity : public OdDbEntity
{
  DB_DECLARE_MEMBERS(OdDbProxyEntity)
  OdString dxfName() const override;
  // The name of the record it was read from ("MESH", "ACAD_PROXY_ENTITY").
  OdString originalDxfName() const;
  void setOriginalDxfName(const OdString& name);
  // The extents of the graphics the file stored for it; eInvalidExtents
  // without any.
  OdResult getGeomExtents(OdGeExtents3d& extents) const override;

protected:
  OdDbProxyEntity();

private:
  OdString m_dxfName;
};
typedef OdSmartPtr<OdDbProxyEntity> OdDbProxyEntityPtr;
