// What a boundary-representation builder is given, whichever element kind
// feeds it (cones, B-spline surfaces): 3D edge curves, and complexes of
// shells of faces, each face a surface with its loops, each loop a chain of
// coedges that name an edge and may carry a curve in the surface's
// parameter plane. One set of types, so that a builder reads every kind
// the same way.
#pragma once

#include <memory>
#include <vector>

#include "elements/DgEditorServices.h"
#include "OdCmEntityColor.h"
#include "OdGeCurve3d.h"
#include "OdGiDrawable.h"
#include "OdGeNurbCurve2d.h"
#include "OdGeNurbSurface.h"

// A face's surface, described by kind: a plane (origin, normal), a
// cylinder (origin on the axis, axis, reference axis, radius), a cone
// (base origin, axis of symmetry, reference axis, base radius and the
// cosine and sine of its half angle), an elliptical cylinder (origin on the
// axis, axis, major axis as reference axis, major and minor radius), or a
// NURBS surface (held as a copy that the faces of one element share).
// Cylinders and cones run unbounded along the axis and once round.
struct OdDgBrepSurface
{
  enum Kind
  {
    kPlane,
    kCylinder,
    kCone,
    kEllipCylinder,
    kNurbs
  };
  Kind kind = kPlane;
  OdGePoint3d origin;
  OdGeVector3d axis; // plane normal, cylinder or cone axis of symmetry
  OdGeVector3d refAxis;
  double radius = 0.0;      // the major radius of an elliptical cylinder
  double minorRadius = 0.0; // kEllipCylinder only
  double cosHalfAngle = 1.0;
  double sinHalfAngle = 0.0;
  std::shared_ptr<OdGeNurbSurface> nurbs; // kNurbs only
};

struct OdDgBrepCoedge
{
  OdUInt32 edge = 0;     // index into the edge list
  bool reversed = false; // runs against its edge
  // In the surface's parameter plane; optional (the circles of right cones
  // and cylinders have none).
  std::shared_ptr<OdGeNurbCurve2d> paramCurve;
};

struct OdDgBrepLoop
{
  std::vector<OdDgBrepCoedge> coedges;
};

struct OdDgBrepFace
{
  OdDgBrepSurface surface;
  bool forward = true;
  std::vector<OdDgBrepLoop> loops;
  // Faces of DGN bodies carry no material of their own: the builder takes
  // its defaults (no material, the default mapping, no colour).
  OdUInt64 materialId = 0; // 0: none
  OdGiMapper mapper;
  OdCmEntityColor color = OdCmEntityColor(OdCmEntityColor::kNone);
};

struct OdDgBrepShell
{
  std::vector<OdDgBrepFace> faces;
};

// The value of a vertex index that names no vertex: the builder finds the
// ends of an edge from its curve.
constexpr OdInt32 kOdDgBrepNoVertex = -5;

// One edge: its 3D curve, with no vertices, no colour and no flags set.
// Made from the curve alone, which is how every producer adds one.
struct OdDgBrepEdge
{
  OdDgBrepEdge() = default;
  template <class Curve>
  OdDgBrepEdge(std::shared_ptr<Curve> c) : curve(std::move(c))
  {
  }
  std::shared_ptr<OdGeCurve3d> curve;
  OdInt32 startVertex = kOdDgBrepNoVertex;
  OdInt32 endVertex = kOdDgBrepNoVertex;
  OdCmEntityColor color = OdCmEntityColor(OdCmEntityColor::kNone);
  OdUInt32 flags = 0; // no flag set
};

// Edges (no vertices) and complexes of shells of faces. Producers append:
// edge indices of a complex refer to edges appended with it.
struct OdDgBrepBuilderInitialData
{
  std::vector<OdDgBrepEdge> edges;
  std::vector<std::vector<OdDgBrepShell>> complexes;
};

// The same handed through the extensions' generic entry, which takes any
// object (OdRxObjectImpl<OdDgBrepBuilderInitialDataObject>).
class OdDgBrepBuilderInitialDataObject : public OdRxObject
{
public:
  OdDgBrepBuilderInitialData data;
};

// Attaches the cone and B-spline surface extensions to their element
// classes (registering their classes first); `undo` receives the steps
// that take them back.
// The geometry kinds' other extensions (the flat-cell conversion of cones
// and surfaces, the multiline recompute class) register with them.
void odDgRegisterBrepBuilderExtensions(std::vector<std::function<void()>>& undo);
void odDgRegisterGeometryConversionExtensions(std::vector<std::function<void()>>& undo);
