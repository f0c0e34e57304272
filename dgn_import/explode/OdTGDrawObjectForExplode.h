// The explode vectorizer of the DGN import: a DGN element draws itself
// through it exactly as on screen, and every primitive it draws becomes a
// drawing-database entity carrying the element's drawing traits (layer,
// colour, linetype, weight, plot style, material, visibility).
//
// Primitives arrive at two stages. At the drawing stage the element calls
// the vectorizer's geometry directly (polylines, polygons, lightweight
// polylines, texts, construction lines, rays): coordinates are model
// coordinates and the entity still takes the current model transform. At
// the output stage primitives have passed the platform's pipeline (model
// transform, clipping, tessellation) and arrive at the simplifier
// (circles, arcs, meshes, shells, images, tessellated polylines, shell
// faces) in world coordinates: their entities are added as they are, so
// that no transform is applied twice.
//
// One object serves one element: the caller builds it on its stack as
// OdStaticRxObject<OdTGDrawObjectForExplode>, makes one explodeElement (or
// explodeDimensionPart) call and lets it go.
#pragma once

#include <list>
#include <set>
#include <vector>

#include "OdCmColor.h"
#include "OdDbDatabase.h"
#include "OdDbEntities.h"
#include "OdDbEntity.h"
#include "OdGeDoubleArray.h"
#include "OdGePoint2dArray.h"
#include "OdGiBaseVectorizer.h"
#include "OdRxModule.h"
#include "dimensions/DgDimensionExportPE.h"
#include "elements/DgSelfSinkVectorizer.h"
#include "solids/DgModelerGeometry.h"

class OdDbDatabase;
class OdDgDatabase;
class OdDgDimension;
class OdGiCommonDraw;

class OdDgElement;
class OdDgGraphicsElement;
class OdGiTextStyle;

namespace TD_DGN_IMPORT
{
struct ShellLoop;

// The modeler's tessellation settings are the modeler module's rendering
// parameters (OdDgModelerRenderParams of the DGN library's module
// "TG_ModelerGeometry"): the explode saves the record in force, replaces it
// while a cell with a body is drawn (a finer tessellation) and puts the
// saved one back. A module of another class under that name counts as no
// modeler.

class OdTGDrawObjectForExplode : public OdDgSelfSinkVectorizer
{
public:
  // The regeneration types the object reports to what it draws.
  static constexpr OdUInt32 kStandardDisplay = 2;
  static constexpr OdUInt32 kHideOrShade = 3;

  OdTGDrawObjectForExplode();
  ~OdTGDrawObjectForExplode() override;

  // Entities are kept only while a clip boundary is pushed (symbol
  // patterns keep what lies in their cell's clip).
  void setSymbolMode(bool on) { m_symbolMode = on; }
  void setDeviation(double deviation) { m_deviation = deviation; }

  // Draws the element and appends every entity it produced, in drawing
  // order, to `entities`: eOk when the array grew, else
  // eCannotExplodeEntity. An error while drawing leaves the object, and the
  // array stays as it was.
  OdResult explodeElement(OdDgGraphicsElement* element, OdDgDatabase* dgnDatabase, OdDbDatabase* target,
                          OdRxObjectPtrArray& entities);
  // The same for one part of a dimension, drawn by the dimension's export
  // extension. eNotThatKindOfClass for an element that is no dimension.
  OdResult explodeDimensionPart(OdDgElement* dimension, OdUInt32 partNumber, OdDgDatabase* dgnDatabase,
                                OdDbDatabase* target, OdRxObjectPtrArray& entities);

  // Set-up and finish of the element and of every nested drawable.
  void beginElement(const OdGiDrawable* drawable);
  void endElement();
  // Appends the entity list, in order, to `entities`; the list stays.
  void collectEntities(OdRxObjectPtrArray& entities) const;
  // The common last step of every conversion: the model transform when
  // asked for (repaired to a uniform scale, or the entity copied or broken
  // up, when it cannot take it), the traits, then the entity list.
  void addEntity(OdDbEntity* entity, bool applyModelTransform);
  void applyTraitsToEntity(OdDbEntity* entity) const;
  // A lightweight polyline without bulges becomes a 3D polyline; anything
  // else breaks up by its own explode.
  OdResult explodeEntity(OdDbEntity* entity, OdRxObjectPtrArray& pieces) const;
  // The uniform-scale repair of a transform that an entity could not take.
  OdGeMatrix3d uniformScaleRepair(const OdGeMatrix3d& xform) const;

  // The drawing text style that matches `style` in the target database;
  // null without one.
  OdDbObjectId findTextStyle(const OdGiTextStyle& style) const;

  // What the object reports to what it draws.
  OdGiRegenType regenType() const override { return OdGiRegenType(m_regenType); }
  double deviation(OdGiDeviationType type, const OdGePoint3d& point) const override;
  OdGiRegenType conveyorRegenType() const override { return OdGiRegenType(m_regenType); }

  // Drawing stage.
  void polyline(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr,
                const OdGeVector3d* pExtrusion = nullptr, OdGiSelectionMarker baseSubEntMarker = -1) override;
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) override;
  // The entities made of a polygon take their plane from its points; the
  // normal goes on only with a polygon that is clipped first.
  void polygon(OdInt32 numVertices, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal) override;
  void pline(const OdGiPolyline& polyline, OdUInt32 fromIndex = 0, OdUInt32 numSegs = 0) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction, double height,
            double width, double oblique, const OdString& msg) override;
  void text(const OdGePoint3d& position, const OdGeVector3d& normal, const OdGeVector3d& direction,
            const OdChar* msg, OdInt32 length, bool raw, const OdGiTextStyle* pTextStyle) override;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void pushClipBoundary(OdGiClipBoundary* pBoundary) override;
  void pushClipBoundary(OdGiClipBoundary* pBoundary, OdGiAbstractClipBoundary* pClipInfo) override;
  void popClipBoundary() override;
  // Every nested drawable is begun and ended around its drawing.
  void draw(const OdGiDrawable* pDrawable) override;

  // Output stage.
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                  const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType = kOdGiArcSimple,
                       const OdGeVector3d* pExtrusion = nullptr) override;
  void circularArcProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint, const OdGePoint3d& thirdPoint,
                       OdGiArcType arcType = kOdGiArcSimple, const OdGeVector3d* pExtrusion = nullptr) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                const OdGiVertexData* pVertexData = nullptr) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                 const OdGiEdgeData* pEdgeData = nullptr, const OdGiFaceData* pFaceData = nullptr,
                 const OdGiVertexData* pVertexData = nullptr) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* pImage, const OdGePoint2d* uvBoundary, OdUInt32 numBoundPts,
                       bool transparency = false, double brightness = 50.0, double contrast = 50.0,
                       double fade = 0.0) override;
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  // One face of a shell being made a polyface mesh: its vertex count, then
  // its vertex indices; `edgeIndices` the shell's edge of each side.
  void shellFaceOut(const OdInt32* face, const OdInt32* edgeIndices);

  // Builders of the conversions (each a new entity or none).
  OdDbEntityPtr makePolylineEntity(OdInt32 numPoints, const OdGePoint3d* points) const;
  OdDbEntityPtr makeFilledPolygon(OdInt32 numPoints, const OdGePoint3d* points);
  OdDbEntityPtr makeSecondaryColorFill(OdInt32 numPoints, const OdGePoint3d* points,
                                       const OdCmEntityColor& secondaryColor) const;
  OdDbEntityPtr makeCircle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) const;

  // State the conversions read.
  OdDbDatabase* targetDatabase() const { return m_pTargetDb.get(); }
  bool clipSwitchA() const { return m_clipA; }
  bool coneFlag() const { return m_coneFlag; }
  bool forcePolyface() const { return m_forcePolyface; }
  OdUInt8 shapeMode() const { return m_shapeMode; }
  bool isTwoDimensional() const { return m_twoDimensional; }
  OdUInt32 attributeFlags() const { return m_attributeFlags; }
  const OdDgModelerRenderParams& savedTessellationSettings() const { return m_savedTessellation; }

private:
  // What beginElement sets by the kind of the drawable.
  void setUpElement(const OdGiDrawable* drawable);

  // Members in their declared order.
  OdSmartPtr<OdDbDatabase> m_pTargetDb;
  OdDgModelerRenderParams m_savedTessellation;
  bool m_tessellationChanged = false;
  std::list<OdSmartPtr<OdDbObject>> m_entities;
  const OdGiEdgeData* m_pCurrentEdgeData = nullptr;
  OdDbPolyFaceMesh* m_pCurrentPolyFaceMesh = nullptr;
  std::set<OdUInt64> m_edgeSet;
  bool m_clipA = false;
  bool m_symbolMode = false;
  bool m_clipB = false;
  bool m_coneFlag = false;
  bool m_forcePolyface = false;
  OdUInt8 m_shapeMode = 0;
  OdUInt32 m_regenType = kStandardDisplay;
  double m_deviation = 0.0;
  bool m_savedConeFlag = false;
  bool m_twoDimensional = false;
  OdUInt32 m_savedRegenType = kStandardDisplay;
  // What each begun drawable saved, innermost last: every end gives back
  // exactly what its own begin changed, so that the element's values and
  // the modeler's settings in force before the explode come back at its
  // end.
  struct SavedFrame
  {
    bool coneFlag;
    OdUInt32 regenType;
    bool tessellationChanged;
    OdDgModelerRenderParams tessellation;
  };
  std::vector<SavedFrame> m_savedFrames;
  // What the platform answered when it set up the element's attributes
  // (bit 0x10: the element is invisible).
  OdUInt32 m_attributeFlags = 0;
  // The platform's fill type before an element forced filled faces.
  OdGiFillType m_savedFillType = kOdGiFillNever;

public:
  // Whether the exploded element is imported was decided before: it is
  // drawn whatever its visibility or level (its entities then carry
  // that); what it holds is drawn as on screen.
  bool isLayerDrawn(OdDbStub* layerId) const override;

protected:
  bool needDraw(OdUInt32 attributeFlags) const override;

  // Added by the geometry and mesh conversions.
public:
  // Pieces of a polygon clipped by the pipeline: filled or outlined as the
  // polygon would have been.
  void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* pNormal = nullptr) override;

private:
  // The platform's fill decision for the current traits.
  bool fillsPolygons() const;
  // A drawing-stage polyline or outline of model points, transformed once.
  void addModelPolyline(OdInt32 numPoints, const OdGePoint3d* points);
  void largeShell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize, const OdInt32* faceList,
                  const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData, const OdGiVertexData* pVertexData);
  void polyfaceShell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                     const OdInt32* faceList, const std::vector<ShellLoop>& loops,
                     const OdGiEdgeData* pEdgeData, const OdGiFaceData* pFaceData);
  // The shell conversion runs for a drawing-stage polygon: its points are
  // model coordinates, which it takes to world coordinates (once) before
  // it makes anything of them.
  bool m_modelStagePoints = false;
  // The face data of the polyface shell being converted and the face whose
  // records come out now.
  const OdGiFaceData* m_pCurrentFaceData = nullptr;
  OdInt32 m_currentFace = -1;
  OdInt32 m_faceRecordsAdded = 0;
  // The records of that shell, revisited for their edge visibility.
  std::vector<OdSmartPtr<OdDbObject>> m_pendingFaceRecords;
};

// The drawing colour of a colour of the drawing traits: shared-cell
// override first, DGN indexes through the import's colour map, anything
// else as it is.
OdCmColor convertTraitsColor(const OdCmEntityColor& traitsColor, const OdDgDatabase* dgnDatabase);

// A SOLID hatch (MPolygon) in the plane of the points, with their loop
// collected as plane vertices and zero bulges; none for two points or fewer
// or points in no plane.
OdDbEntityPtr makeSolidHatch(OdInt32 numPoints, const OdGePoint3d* points, OdGePoint2dArray& vertices,
                             OdGeDoubleArray& bulges);
OdDbEntityPtr makeSolidMPolygon(OdInt32 numPoints, const OdGePoint3d* points, OdGePoint2dArray& vertices,
                                OdGeDoubleArray& bulges);

// The drawing text style whose fonts, size and direction switches equal
// the style's (its own name tried first), marked as used; null without a
// database or a match.
OdDbObjectId findMatchingTextStyle(OdDbDatabase* database, const OdGiTextStyle& style);
// A number of a multi-line text code: fixed, ten decimals, "." whatever
// the locale.
OdString formatMTextCodeNumber(double value);
// The font code of a multi-line text drawn with the style ("\F...;" for
// SHX-kind fonts, "\f...|b|i|c|p;" for TrueType, nothing without a font);
// a resource font of the DGN font table is recorded for SHX export.
OdString mtextFontCode(const OdGiTextStyle& style, OdDgDatabase* dgnDatabase);
// The contents of a multi-line text: font, width, tracking and slant
// codes, the overline and underline switches, then the text.
OdString mtextContents(const OdGiTextStyle& style, const OdString& text, OdDgDatabase* dgnDatabase);
// The string of a single-line text: "%%" doubled for raw text, then the
// overline and underline switches in front.
OdString singleLineTextString(const OdGiTextStyle& style, const OdString& text, bool raw);

// True when the points span a plane and all lie on it (1e-8).
bool arePointsCoplanar(OdInt32 numPoints, const OdGePoint3d* points);
// True when a loop of the face list has a negative count.
bool faceListHasHoles(OdInt32 faceListSize, const OdInt32* faceList);
} // namespace TD_DGN_IMPORT
