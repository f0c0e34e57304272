// The drawing interface a drawable draws into: the geometry sink (every
// primitive a drawable can emit) and the drawing context that hands out the
// sink, the traits and the reason for drawing.
//
// Glyph code draws only polylines, circular arcs and circles, so those three
// stay the only operations a sink must implement; every other primitive has
// a default that reduces it to them (or draws nothing where no reduction
// exists, such as text), so a small sink still sees everything drawable.
#pragma once

#include "OdArray.h"
#include "OdGeEllipArc3d.h"
#include "OdGeMatrix3d.h"
#include "OdGeNurbCurve3d.h"
#include "OdGePoint2d.h"
#include "OdGePoint3d.h"
#include "OdGeVector3d.h"
#include "OdPlatformTypes.h"
#include "OdString.h"

class OdCmEntityColor;
class OdGeCurve2d;
class OdGiDrawable;
class OdGiTextStyle;
class OdGiSubEntityTraits;
class OdGiContext;
class OdDbStub;
class OdGiMapper;
class OdGiTransparency;

// Marker of a sub-entity; -1 marks none.
typedef OdIntPtr OdGiSelectionMarker;

// Why a drawable is being drawn. Extents collection changes what a glyph
// produces (a box stands in for the outline); explode and shading ask for
// full geometry.
enum OdGiRegenType
{
  kOdGiStandardDisplay = 2,
  kOdGiHideOrShadeCommand = 3,
  kOdGiRenderCommand = 4,
  kOdGiForExplode = 5,
  kOdGiSaveWorldDrawForProxy = 6,
  kOdGiForExtents = 7
};

// How a circular arc is closed.
enum OdGiArcType
{
  kOdGiArcSimple = 0,   // just the arc
  kOdGiArcSector = 1,   // closed through the centre
  kOdGiArcChord = 2     // closed by the chord
};

enum OdGiFillType
{
  kOdGiFillAlways = 1,
  kOdGiFillNever = 2
};

enum OdGiDeviationType
{
  kOdGiMaxDevForCircle = 0,
  kOdGiMaxDevForCurve = 1,
  kOdGiMaxDevForBoundary = 2,
  kOdGiMaxDevForIsoline = 3,
  kOdGiMaxDevForFacet = 4
};

// Per-edge, per-face and per-vertex attributes of meshes and shells. The
// arrays are borrowed from the caller for the duration of one call.
class OdGiEdgeData
{
public:
  const OdUInt16* colors() const { return m_colors; }
  const OdCmEntityColor* trueColors() const { return m_trueColors; }
  const OdUInt8* visibility() const { return m_visibility; }
  void setColors(const OdUInt16* colors) { m_colors = colors; }
  void setTrueColors(const OdCmEntityColor* colors) { m_trueColors = colors; }
  // 0 marks an invisible edge.
  void setVisibility(const OdUInt8* visibility) { m_visibility = visibility; }

private:
  const OdUInt16* m_colors = nullptr;
  const OdCmEntityColor* m_trueColors = nullptr;
  const OdUInt8* m_visibility = nullptr;
};

class OdGiFaceData
{
public:
  const OdUInt16* colors() const { return m_colors; }
  const OdCmEntityColor* trueColors() const { return m_trueColors; }
  const OdUInt8* visibility() const { return m_visibility; }
  const OdGeVector3d* normals() const { return m_normals; }
  void setColors(const OdUInt16* colors) { m_colors = colors; }
  void setTrueColors(const OdCmEntityColor* colors) { m_trueColors = colors; }
  void setVisibility(const OdUInt8* visibility) { m_visibility = visibility; }
  void setNormals(const OdGeVector3d* normals) { m_normals = normals; }
  // One selection marker per face (the sub-entity each face belongs to).
  const OdGiSelectionMarker* selectionMarkers() const { return m_markers; }
  void setSelectionMarkers(const OdGiSelectionMarker* markers) { m_markers = markers; }
  // One layer, material, transparency and material mapping per face.
  OdDbStub* const* layerIds() const { return m_layers; }
  void setLayers(OdDbStub* const* layers) { m_layers = layers; }
  OdDbStub* const* materials() const { return m_materials; }
  void setMaterials(OdDbStub* const* materials) { m_materials = materials; }
  const OdGiTransparency* transparency() const { return m_transparencies; }
  void setTransparency(const OdGiTransparency* transparencies) { m_transparencies = transparencies; }
  const OdGiMapper* mappers() const { return m_mappers; }
  void setMappers(const OdGiMapper* mappers) { m_mappers = mappers; }

private:
  const OdUInt16* m_colors = nullptr;
  const OdCmEntityColor* m_trueColors = nullptr;
  const OdUInt8* m_visibility = nullptr;
  const OdGeVector3d* m_normals = nullptr;
  const OdGiSelectionMarker* m_markers = nullptr;
  OdDbStub* const* m_layers = nullptr;
  OdDbStub* const* m_materials = nullptr;
  const OdGiTransparency* m_transparencies = nullptr;
  const OdGiMapper* m_mappers = nullptr;
};

class OdGiVertexData
{
public:
  const OdGeVector3d* normals() const { return m_normals; }
  const OdCmEntityColor* trueColors() const { return m_trueColors; }
  // Texture coordinates of a material, one per vertex (u, v and w).
  const OdGePoint3d* mappingCoords() const { return m_mappingCoords; }
  void setNormals(const OdGeVector3d* normals) { m_normals = normals; }
  void setTrueColors(const OdCmEntityColor* colors) { m_trueColors = colors; }
  void setMappingCoords(const OdGePoint3d* coords) { m_mappingCoords = coords; }

private:
  const OdGeVector3d* m_normals = nullptr;
  const OdCmEntityColor* m_trueColors = nullptr;
  const OdGePoint3d* m_mappingCoords = nullptr;
};

// A lightweight polyline as a drawable hands it over: vertices with bulges
// in the plane of its normal, at its elevation.
class OdGiPolyline
{
public:
  enum SegType
  {
    kLine = 0,
    kArc = 1,
    kCoincident = 2,
    kPoint = 3,
    kEmpty = 4
  };
  virtual ~OdGiPolyline() = default;
  virtual unsigned int numVerts() const = 0;
  virtual bool isClosed() const = 0;
  virtual OdGeVector3d normal() const { return OdGeVector3d::kZAxis; }
  virtual double elevation() const { return 0.0; }
  virtual void getPointAt(unsigned int index, OdGePoint2d& point) const = 0;
  // Bulge of the segment starting at index: tan(sweep / 4), 0 for a line.
  virtual double getBulgeAt(unsigned int index) const = 0;
  // Constant width; widths per vertex are the drawable's business.
  virtual double getConstantWidth() const { return 0.0; }
  virtual bool hasWidth() const { return false; }
};

// The edges of one closed loop in the XY plane (hatch boundaries), in order.
typedef OdArray<OdGeCurve2d*> OdGiEdge2dArray;

// A raster image as the drawing interface passes it: pixels as 0xRRGGBB
// colours, rows from the top.
class OdGiRasterImage
{
public:
  virtual ~OdGiRasterImage() = default;
  virtual OdUInt32 pixelWidth() const = 0;
  virtual OdUInt32 pixelHeight() const = 0;
  // Bits per pixel of the stored form (8, 24 or 32 here).
  virtual OdUInt32 colorDepth() const = 0;
  virtual OdUInt32 pixelAt(OdUInt32 x, OdUInt32 y) const = 0;
  // The file the image stands for, as the drawing names it (empty: the
  // pixels are all there is).
  virtual OdString sourceFileName() const { return OdString(); }
  // False when the pixels could not be had (a missing or unreadable file):
  // the image's place and size are still known, its pixels are not.
  virtual bool hasPixels() const { return true; }

  // The image as a device-independent bitmap holds it, for those who pack
  // one. The palette: four bytes an entry (blue, green, red, 0); none for
  // an image of true colours.
  virtual OdUInt32 paletteDataSize() const { return 0; }
  virtual void paletteData(OdUInt8* /*bytes*/) const {}
  // The bytes of one row, padded to four.
  virtual OdUInt32 scanLineSize() const { return ((pixelWidth() * colorDepth() + 31) / 32) * 4; }
  // `count` rows from row `first`, counted from the bottom row, each
  // scanLineSize() bytes; rows outside the image are left out. By default
  // from pixelAt: blue, green, red (and 0 at 32 bits) a pixel.
  virtual void scanLines(OdUInt8* bytes, OdUInt32 first, OdUInt32 count) const;
};

// A clip boundary in its own plane (clip space): the polygon (two points
// make a rectangle) and the transform from model space into clip space.
struct OdGiClipBoundary
{
  OdGeVector3d m_vNormal = OdGeVector3d::kZAxis;
  OdGePoint3d m_ptPoint;
  OdArray<OdGePoint2d> m_Points;
  OdGeMatrix3d m_xToClipSpace;
  OdGeMatrix3d m_xInverseBlockRefXForm;
  bool m_bClippingFront = false;
  bool m_bClippingBack = false;
  double m_dFrontClipZ = 0.0;
  double m_dBackClipZ = 0.0;
  bool m_bDrawBoundary = false;
};

// What a clip boundary may carry beside the plain boundary it is pushed
// with: loops of 2D points in that boundary's clip plane (its transforms
// apply to them). The loops are filled by the even-odd rule, so a loop
// inside another is a hole; a negative count marks a mask loop and its
// absolute value is the number of points.
class OdGiAbstractClipBoundary
{
public:
  // What boundaryType answers (a complex boundary answers 3).
  enum BoundaryType
  {
    kExtended = 1,
    kComplex = 3
  };
  virtual ~OdGiAbstractClipBoundary() = default;
  virtual BoundaryType boundaryType() const = 0;
  // A copy owned by the caller.
  virtual OdGiAbstractClipBoundary* clone() const = 0;
};

class OdGiExtendedClipBoundary : public OdGiAbstractClipBoundary
{
public:
  OdArray<OdInt32> m_loopCounts;
  OdArray<OdGePoint2d> m_loopPoints;

  BoundaryType boundaryType() const override { return kExtended; }
  // The copy shares both arrays until either side changes them.
  OdGiAbstractClipBoundary* clone() const override { return new OdGiExtendedClipBoundary(*this); }
};

// A boundary of several loops; masks are holes.
class OdGiComplexClipBoundary : public OdGiExtendedClipBoundary
{
public:
  BoundaryType boundaryType() const override { return kComplex; }
  OdGiAbstractClipBoundary* clone() const override { return new OdGiComplexClipBoundary(*this); }
};

class OdGiGeometry
{
public:
  virtual ~OdGiGeometry() = default;

  // A connected run of numVertices points.
  virtual void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                        const OdGeVector3d* pNormal = nullptr,
                        const OdGeVector3d* pExtrusion = nullptr,
                        OdGiSelectionMarker baseSubEntMarker = -1) = 0;
  // The circular arc that starts at firstPoint, passes secondPoint and ends
  // at thirdPoint.
  virtual void circularArc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                           const OdGePoint3d& thirdPoint, OdGiArcType arcType = kOdGiArcSimple,
                           const OdGeVector3d* pExtrusion = nullptr) = 0;
  virtual void circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                      const OdGeVector3d* pExtrusion = nullptr) = 0;

  // The circle through three points; collinear points draw the polyline
  // through them.
  virtual void circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint);
  // The arc about center from center + startVector (scaled to radius),
  // sweeping counter-clockwise about normal.
  virtual void circularArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                           const OdGeVector3d& startVector, double sweepAngle,
                           OdGiArcType arcType = kOdGiArcSimple);
  // A closed area; the default draws its outline.
  virtual void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList);
  // The same area with the normal of its plane, which says which side
  // faces the viewer where the points alone cannot (a shaded disc); null
  // gives none. The default forgets the normal and draws the area as above,
  // so a sink that has no use for it overrides only the other form.
  virtual void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal);
  // Segments [fromIndex, fromIndex + numSegs) of a lightweight polyline
  // (numSegs 0: all); bulged segments become circular arcs.
  virtual void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex = 0, OdUInt32 numSegs = 0);
  virtual void ellipArc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                        OdGiArcType arcType = kOdGiArcSimple);
  virtual void nurbs(const OdGeNurbCurve3d& nurbsCurve);
  // Text in the simple form: height, width factor and obliquing angle, in a
  // standard font.
  virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                    double height, double width, double oblique, const OdString& msg);
  // Text with a style; length -1 runs up to the end. raw: no %% codes.
  virtual void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                    const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle);
  virtual void shape(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
                     int shapeNumber, const OdGiTextStyle* pTextStyle);
  virtual void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint);
  virtual void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint);
  // A grid of numRows x numColumns vertices, row after row.
  virtual void mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                    const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                    const OdGiVertexData* pVertexData = nullptr);
  // Faces as counts followed by vertex indexes; a negative count starts a
  // hole of the face before it.
  virtual void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                     const OdInt32* faceList, const OdGiEdgeData* pEdgeData = nullptr,
                     const OdGiFaceData* pFaceData = nullptr, const OdGiVertexData* pVertexData = nullptr);
  virtual void worldLine(const OdGePoint3d points[2]);
  // A closed loop of 2D edges; the default draws it as a closed polyline.
  virtual void edge(const OdGiEdge2dArray& edges);
  // A raster image placed by its origin and the vectors of one pixel along
  // its columns (u) and rows (v); the optional boundary is in pixels.
  virtual void image(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                     const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary = nullptr,
                     OdUInt32 numBoundPts = 0);
  // The same with how it is shown: the lighter colour of a two-colour
  // image transparent, brightness and contrast from 0 to 100 (50 neutral)
  // and a fade. By default the plain image.
  virtual void rasterImage(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                           const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                           bool transparency, double brightness, double contrast, double fade)
  {
    (void)transparency;
    (void)brightness;
    (void)contrast;
    (void)fade;
    image(origin, u, v, pImage, uvBoundary, numBoundPts);
  }
  virtual void pushClipBoundary(OdGiClipBoundary* pBoundary);
  // The boundary with the loops of pClipInfo in place of its own points
  // (popped by popClipBoundary like the plain one). Without usable loops
  // the plain boundary alone clips.
  virtual void pushClipBoundary(OdGiClipBoundary* pBoundary, OdGiAbstractClipBoundary* pClipInfo);
  virtual void popClipBoundary();
  virtual void pushModelTransform(const OdGeMatrix3d& xMat);
  // The plane-to-world transform of the normal (arbitrary axis).
  virtual void pushModelTransform(const OdGeVector3d& normal);
  virtual void popModelTransform();
  virtual OdGeMatrix3d getModelToWorldTransform() const { return OdGeMatrix3d(); }
  virtual OdGeMatrix3d getWorldToModelTransform() const { return OdGeMatrix3d(); }
  // Draws a nested drawable through the same context.
  virtual void draw(const OdGiDrawable* pDrawable);
  virtual void setExtents(const OdGePoint3d* newExtents);
};

class OdGiWorldGeometry : public OdGiGeometry
{
};

// The viewport geometry is a world geometry with eye and device forms, so
// that one vectorizer can hand out both.
class OdGiViewportGeometry : public OdGiWorldGeometry
{
public:
  // Points in eye and device coordinates; the default draws them as given.
  virtual void polylineEye(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  virtual void polygonEye(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  virtual void polylineDc(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  virtual void polygonDc(OdUInt32 numVertices, const OdGePoint3d* vertexList);
  // A drawable that paints itself into the parallelogram at `origin` with
  // the edges `u` and `v` (an embedded object). A sink that cannot let it
  // paint draws the embedded-object placeholder there (OdOleItemHandler.h):
  // the outline and its diagonals.
  virtual void ownerDraw(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                         const OdGiDrawable* pDrawable, bool dcAligned, bool allowClipping);
};

// What a drawable is drawn through.
// What a view asks of one drawable while it draws it, beside the drawable's
// own data: the view takes over the widths or the dashes, or shows other
// text. The drawable itself (and so the drawing) never changes; the view sets
// these before drawing it and clears them after.
struct OdGiDrawOverrides
{
  bool noWidths = false;          // polyline widths are left to the view
  bool continuous = false;        // the line type is drawn continuous
  bool defaultLineWeight = false; // the line weight is the default one
  bool hasText = false;           // a text shows `text` at `textPosition`
  OdString text;
  OdGePoint3d textPosition;
  // Above 0: a single-line text is laid out as multi-line text with this
  // attachment (1 top left to 9 bottom right), in its own style or the
  // drawing's standard one.
  int mtextAttachment = 0;
  bool mtextOwnStyle = true;
  // Above 0: the line spacing factor of a multi-line text.
  double lineSpacing = 0.0;
  // A block attribute marked invisible is drawn all the same (its entity
  // visibility and its layer still decide).
  bool invisibleAttributeShown = false;

  bool any() const
  {
    return noWidths || continuous || defaultLineWeight || hasText || mtextAttachment > 0 || lineSpacing > 0.0 ||
           invisibleAttributeShown;
  }
};

class OdGiCommonDraw
{
public:
  virtual ~OdGiCommonDraw() = default;
  // The overrides of the drawable being drawn, or null when it has none.
  virtual const OdGiDrawOverrides* drawOverrides() const { return nullptr; }

  virtual OdGiGeometry& rawGeometry() const = 0;
  virtual OdGiRegenType regenType() const = 0;
  // Traits of the primitives that follow; the default accepts and forgets.
  virtual OdGiSubEntityTraits& subEntityTraits() const;
  virtual bool regenAbort() const { return false; }
  virtual double deviation(OdGiDeviationType, const OdGePoint3d&) const { return 0.0; }
  virtual OdUInt32 numberOfIsolines() const { return 4; }
  virtual OdGiContext* context() const { return nullptr; }
  virtual bool isDragging() const { return false; }
};
