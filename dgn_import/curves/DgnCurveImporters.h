// The importers of DGN lines, arcs, line strings, ellipses, curves and
// B-spline curves. Each makes native drawing entities for its element
// class; line strings with break vertices and curve elements without
// interpolated geometry go to the generic conversion. Every importer is
// one static object (reference counting does nothing), reached through
// OdDgnImportPE::runImport.
#pragma once

#include "protocol/OdDgnImportPE.h"

class OdDgBSplineCurve2d;
class OdDgBSplineCurve3d;
class OdDgCurve2d;
class OdDgCurve3d;

namespace TD_DGN_IMPORT
{
// A line becomes one line.
class OdDgnLine2dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnLine3dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// An arc becomes a circle, an arc, an ellipse or (flat) a line; one too
// small becomes nothing.
class OdDgnArc2dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnArc3dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// An ellipse becomes a circle or an ellipse, or by the ellipse import
// mode a region, with its fills and patterns as hatches.
class OdDgnEllipse2dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgnEllipse3dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// A line string becomes a lightweight polyline (3D: a line, a planar
// polyline or a 3D polyline).
class OdDgLineString2dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
class OdDgLineString3dImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// A curve element becomes a spline through its interpolated geometry.
template <class CurveElement> class OdDgCurveImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// A B-spline curve becomes a spline (fit data or NURBS definition); a
// closed one may become a region, with its fills and patterns.
template <class BSplineCurve> class OdDgBSplineCurveImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The static importer objects, as the registration attaches them.
OdDgnImportPE* line2dImporter();
OdDgnImportPE* line3dImporter();
OdDgnImportPE* arc2dImporter();
OdDgnImportPE* arc3dImporter();
OdDgnImportPE* ellipse2dImporter();
OdDgnImportPE* ellipse3dImporter();
OdDgnImportPE* lineString2dImporter();
OdDgnImportPE* lineString3dImporter();
OdDgnImportPE* curve2dImporter();
OdDgnImportPE* curve3dImporter();
OdDgnImportPE* bsplineCurve2dImporter();
OdDgnImportPE* bsplineCurve3dImporter();
} // namespace TD_DGN_IMPORT
