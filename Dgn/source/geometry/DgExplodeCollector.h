// The explode vectorizer: an element is drawn through it once, and every
// primitive that reaches its geometry simplifier becomes a new simple
// element outside any database (lines, line strings, shapes, arcs,
// ellipses, B-spline curves, meshes, texts). Nested DGN elements are not broken down: a
// transformed copy of each is taken whole, and only an element that cannot
// be copied is exploded and its pieces drawn in turn.
//
// A collector serves one explodeElement call; it is built on the stack,
// wrapped in OdStaticRxObject so that reference counting never frees it.
// The family: the plain geometry collector of the element explode, the
// collector of cells with a body, the one of texts (which draws glyphs)
// and the one of dimensions (which gathers texts into text nodes).
#pragma once

#include <list>
#include <set>
#include <vector>

#include "elements/DgElement.h"
#include "elements/DgGiContextForDgDatabase.h"
#include "OdGeEllipArc3d.h"
#include "OdGiBaseVectorizer.h"

class OdDgMeshFaceLoops;

class OdGiDrawDgnElementForExplode : public OdGiBaseVectorizer,
                                     public OdGiContextForDgDatabase,
                                     public OdGiGeometrySimplifier
{
public:
  // Pieces of explosions inside explosions (a nested element that can be
  // neither copied nor exploded into copies) beyond this depth are taken
  // for a loop and dropped with a warning.
  static constexpr int kMaxExplodeDepth = 32;

  // One loop of a shell's face list; a hole belongs to the face before.
  struct ShellLoop
  {
    std::vector<OdGePoint3d> pts;
    bool hole;
  };

  ~OdGiDrawDgnElementForExplode() override;

  // Draws `element` and appends one element per drawn primitive (and one
  // copy per nested element) to `out`, in drawing order. eOk when at
  // least one was appended, else eCannotExplodeEntity; an error raised
  // while drawing also answers eCannotExplodeEntity and leaves `out` as
  // it was.
  OdResult explodeElement(const OdDgElement& element, OdDgObjectArray& out);

  // Whether the pieces are 3D elements (from the exploded element).
  bool isThreeD() const { return m_is3d; }
  // Model working units to UORs of the exploded element's root model.
  double uorScale() const { return m_uorScale; }
  // True while a shape, complex shape, ellipse or B-spline curve nested in
  // the exploded element is being drawn.
  bool isDrawingClosedElement() const { return m_drawingClosedElement; }
  // The scale of the shared cells being drawn, one outside any.
  double cellScale() const { return m_cellScale; }
  // True while a clip boundary is pushed: nested elements are then drawn
  // (and clipped) instead of being copied whole.
  bool isPassThrough() const { return m_passThrough; }

  // OdGiBaseVectorizer: nested drawables go through drawNested; elements
  // are drawn whatever their display state.
  void draw(const OdGiDrawable* drawable) override;
  bool isLayerDrawn(OdDbStub*) const override { return true; }
  // The world geometry's polylines and polygons become pieces as given,
  // placed by the model transform; while a clip is pushed the kit draws
  // them, and what the clip leaves reaches the simplifier's outputs.
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal) override;
  void pushClipBoundary(OdGiClipBoundary* boundary) override;
  void pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary* clipInfo) override;
  void popClipBoundary() override;

protected:
  bool needDraw(OdUInt32 attributeFlags) const override;

public:
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override
  {
    return OdGiBaseVectorizer::deviation(type, point);
  }

  // OdGiGeometrySimplifier: the primitives as they reach the output, in
  // world coordinates.
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                    const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                   const OdGeVector3d* pExtrusion = nullptr) override;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple,
                       const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                       OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides = nullptr,
                    OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                const OdGiVertexData* pVertexData = nullptr) override;
  // One face the simplifier cut from the shell being made a mesh: a face
  // loop of the current mesh.
  void shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList, const OdInt32* edgeIndices) override;
  // A string of the plain form (size, width and slant, no style) is drawn
  // as a styled one, but keeps no font and slants only beyond 1e-10.
  using OdGiBaseVectorizer::text;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
            double width, double oblique, const OdString& msg) override;
  // A drawn string becomes a text element at its place, with its size,
  // direction, slant, mirroring and the font of the database's font table
  // that its style names (font 0 when none does). The text collector
  // draws glyphs instead.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* pStyle, const OdGeVector3d* pExtrusion = nullptr) override;
  // Shapes of shape fonts are no text a text element can hold.
  void shapeProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, int, const OdGiTextStyle*,
                 const OdGeVector3d* = nullptr) override
  {
  }
  // Images are kept by their own elements, not as pieces.
  void rasterImageProc(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&, const OdGiRasterImage*,
                       const OdGePoint2d*, OdUInt32, bool = false, double = 50.0, double = 50.0,
                       double = 0.0) override
  {
  }

protected:
  OdGiDrawDgnElementForExplode();

  // Whether a nested element that cannot be copied is exploded only when
  // it says so (eExplodeBeforeTransform); the concrete collectors explode
  // it on any failure.
  virtual bool explodeOnlyWhenTransformFirst() const { return true; }

  // World draw, and viewport draw when the world draw leaves it to that.
  virtual void drawElement(const OdGiDrawable* drawable);
  // One drawable that the element draws as part of itself.
  void drawNested(const OdGiDrawable* drawable, bool explodeOnlyWhenTransformFirst);
  // A produced element joins the list with the symbology of what is being
  // drawn; with `transform`, it is first placed by the current model
  // transform (an element that can be neither transformed nor copied is
  // dropped).
  virtual void addGeometryElement(OdDgElementPtr& element, bool transform);
  // Places the element by the current model transform, itself or as a
  // transformed copy; false when it can be neither.
  bool placeByModelTransform(OdDgElementPtr& element) const;
  void addToList(const OdDgElementPtr& element);
  // Appends the list, in order, to `out`.
  void collectInto(OdDgObjectArray& out) const;
  // The symbology of the element being drawn, and the fill that the
  // traits draw with for shapes.
  virtual void applyTraits(OdDgElement& piece) const;
  // A line, line string, arc or shape of a custom line style drawn at a
  // scale (of shared cells, of the traits' line type) keeps that scale and
  // the traits' modifiers, their lengths rescaled within a shared cell.
  void applyLineStyleScale(OdDgElement& piece) const;
  // Whether a nested element is drawn through rather than copied whole
  // (shared cell definitions and models always are).
  virtual bool drawsThrough(const OdDgElement&) const { return false; }
  // The colour index a filled piece takes from the current traits: by
  // level and by cell stay so, an RGB colour becomes the index of the
  // database's colour table nearest to it.
  OdUInt32 traitsColorIndex() const;
  // The colour number a drawn colour stands for: by level, by cell, the
  // colour table's index of an RGB, else the colour's own index.
  OdUInt32 colorIndexOf(const OdCmEntityColor& color) const;
  // Makes a shape (3D or 2D as the pieces are) through `pts`.
  OdDgElementPtr makeShape(const std::vector<OdGePoint3d>& pts) const;
  // The area of a closed element from the loops of its shell: one shape,
  // or a cell of the outer shapes and then the holes; null without a loop
  // of three points.
  OdDgElementPtr regionOf(const std::vector<ShellLoop>& loops) const;

private:
  // A shell within the vertex limit as one face-loop mesh, its faces as the
  // simplifier cuts them (holes and concave faces as triangles), edges the
  // shell does not have hidden.
  void addFaceLoopMesh(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize, const OdInt32* faces,
                       const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData);
  // A shell beyond the vertex limit as shells of whole faces within it; one
  // with holes gives nothing.
  void splitShell(OdInt32 n, const OdGePoint3d* v, OdInt32 faceListSize, const OdInt32* faces,
                  const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData);
  void addLinear(const std::vector<OdGePoint3d>& pts, bool closed, bool transform = false);
  void addArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal, const OdGeVector3d* startVector,
              double sweep);
  void addCurve(const OdGeEllipArc3d& arc);
  void addNurbs(const OdGeNurbCurve3d& curve);
  void keepThickness(OdDgElement& piece) const;

  // The exploded element is being drawn: every later drawable is nested.
  bool m_started = false;
  bool m_is3d = true;
  bool m_drawingClosedElement = false;
  double m_uorScale = 1.0;
  double m_cellScale = 1.0;
  std::list<OdDgElementPtr> m_elements;
  bool m_passThrough = false;
  // Set while a string of the plain form is being drawn.
  bool m_plainText = false;
  // The height and width the plain form was given: the width is its
  // texts' length.
  double m_plainTextHeight = 0.0;
  double m_plainTextWidth = 0.0;
  int m_explodeDepth = 0;
  // While a shell becomes a mesh: its edge and vertex data, the mesh, and
  // its edges as (from, to) pairs of vertex indices.
  const OdGiEdgeData* m_edgeData = nullptr;
  const OdGiVertexData* m_vertexData = nullptr;
  OdDgMeshFaceLoops* m_currentMesh = nullptr;
  std::set<OdUInt64> m_sourceEdges;
};

// The plain geometry collector of the element explode.
class OdGiDrawDgnElementForExplodeGeometry : public OdGiDrawDgnElementForExplode
{
public:
  OdGiDrawDgnElementForExplodeGeometry() = default;

protected:
  bool explodeOnlyWhenTransformFirst() const override { return false; }
};

// The collector of cells that carry a body: elements draw as for a shaded
// view, where a body draws its faces. Where no modeler can read the body
// the cell draws its wires, and nested cells of the wires are drawn
// through, so that the pieces are the wires themselves.
class OdGiDrawBrepDgnElementForExplodeGeometry : public OdGiDrawDgnElementForExplodeGeometry
{
public:
  OdGiDrawBrepDgnElementForExplodeGeometry();

protected:
  bool drawsThrough(const OdDgElement& element) const override;
};

// The collector of a text element's explode: the text is drawn as its
// glyphs. Stroked glyphs become lines and line strings; a filled glyph
// becomes a filled shape, or a filled cell of shapes (the holes flagged)
// when it has more than one loop.
class OdGiDrawDgnTextForExplodeGeometry : public OdGiDrawDgnElementForExplode
{
public:
  OdGiDrawDgnTextForExplodeGeometry() = default;

  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, const OdChar* msg,
                OdInt32 length, bool raw, const OdGiTextStyle* pStyle, const OdGeVector3d* pExtrusion = nullptr) override
  {
    OdGiGeometrySimplifier::textProc(position, u, v, msg, length, raw, pStyle, pExtrusion);
  }
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v, int shapeNumber,
                 const OdGiTextStyle* pStyle, const OdGeVector3d* pExtrusion = nullptr) override
  {
    OdGiGeometrySimplifier::shapeProc(position, u, v, shapeNumber, pStyle, pExtrusion);
  }
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;

protected:
  bool explodeOnlyWhenTransformFirst() const override { return false; }
  // One filled glyph: its loops as a face list (a negative count marks a
  // hole), as 3D or 2D shapes. A face list that names vertices outside the
  // list gives nothing.
  void addGlyphFill3d(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                      const OdInt32* faceList);
  void addGlyphFill2d(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                      const OdInt32* faceList);

private:
  void addGlyphFill(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                    const OdInt32* faceList);
};

// The collector of a dimension's explode: its lines, arcs and terminators
// as the plain collector makes them; its texts go into the text node the
// dimension's drawing opens for them (setCurrentTextNode), which joins the
// pieces as a whole when the drawing hands it over (addElementByValue).
// Texts drawn while no node is open are pieces of their own.
class OdGiDrawDimensionDgnElementForExplode : public OdGiDrawDgnElementForExplodeGeometry
{
public:
  OdGiDrawDimensionDgnElementForExplode() = default;

  // A 2D or 3D text node, or null to end the gathering.
  void setCurrentTextNode(const OdDgElementPtr& node);
  const OdDgElementPtr& currentTextNode() const { return m_textNode; }
  void addElementByValue(OdDgElementPtr element, bool transform) { addGeometryElement(element, transform); }

protected:
  void addGeometryElement(OdDgElementPtr& element, bool transform) override;

private:
  OdDgElementPtr m_textNode;
};
