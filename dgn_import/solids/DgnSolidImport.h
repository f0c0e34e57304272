// DGN solids, surfaces, cones, B-spline surfaces and smart-solid cells as
// modeler entities (3D solids, bodies, surfaces, revolved surfaces), taken
// only while the importer's "3dObjectImportMode" is 1.
//
// Every conversion here needs a modeler: the creator published under
// "OdModelerGeometryCreator" (the module "ModelerGeometry" is loaded when
// none is). The one this program has builds nothing, so each conversion
// fails and the element takes its usual way: solids, surfaces, cones and
// B-spline surfaces the generic conversion (explode), cells their block.
// A conversion that fails takes back every entity it appended first, so
// the fall-back never adds the element a second time.
#pragma once

#include "OdDbModelerGeometry.h"
#include "OdGeMatrix3d.h"
#include "geometry/DgBrepBuilderData.h"
#include "protocol/OdDgnImportPE.h"

class OdDbBlockTableRecord;
class OdDbDatabase;
class OdDbEntity;
class OdDgCellHeader3d;
class OdDgElement;
class OdDgGraphicsElement;
class OdStreamBuf;

namespace TD_DGN_IMPORT
{
// Solids and surfaces of projection or revolution. Their filter takes the
// level of the first boundary element of the first profile.
class OdDgnSolidImportPE : public OdDgnImportPE
{
public:
  bool canImportElement(OdDgElement* element) override;
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgnSurfaceImportPE : public OdDgnImportPE
{
public:
  bool canImportElement(OdDgElement* element) override;
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgnBSplineSurfaceImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

class OdDgnConeImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// The filter of solids and surfaces: invisible elements while they are
// not imported, a level not displayed or frozen, or off in the level mask,
// keep the element out. The level is the first boundary element's.
bool canImportSurfaceOrSolid(OdDgElement* element);

// The conversions: true when the entities exist, false when the caller is
// to fall back (nothing of the conversion is left in `owner` then). They
// never throw.
//
// A projection body becomes one 3D solid (`solid`) or one surface; a
// revolution body one revolved solid per revolution part, swept from its
// profile region, or revolved surfaces swept from the profile region, its
// loops as polylines or its curves. Bodies whose rules mix lines with arcs
// fall back.
bool convertSurfaceOrSolidToBrep(OdDgElement* element, OdDbBlockTableRecord* owner, bool solid);
// One surface at the element's size, with its rule line counts as
// isoline densities.
bool convertBSplineSurfaceToBrep(OdDgElement* element, OdDbBlockTableRecord* owner);
// A surface for an open cone (no end caps), else a 3D solid.
bool convertConeToBrep(OdDgElement* element, OdDbBlockTableRecord* owner);

// A smart-solid cell as one body (`bRepType` 2) or 3D solid (any other),
// from the cell's B-rep data written in its own version: data kind 2 read
// by the entity itself, kind 1 through the DGN modeler and a builder.
// Placed by origin x transformation x B-rep scale; when that is not a
// uniformly scaled orthogonal transform the entity goes into a new block
// "TransformedSolid" ("_2", "_4" ... after it) and a reference carries the
// transform. Data read from the stream is kept as read, which nothing can
// move: that entity takes the block whenever the placement is not the
// identity. False (the cell becomes a block) on any failure.
bool importBRepCell(OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner, OdUInt32 bRepType);
bool importBRepFromStream(OdStreamBuf* stream, OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner,
                          OdUInt32 bRepType);
bool importBRepThroughModeler(OdStreamBuf* stream, OdDgCellHeader3d* cell, OdDbBlockTableRecord* owner,
                              OdUInt32 bRepType);
// The element's material on the entity, imported now when it was not yet.
void applyElementMaterial(const OdDgElement* element, OdDbEntity* entity, OdDbDatabase* database);

// The cell's placement: translation by its origin x its transformation x
// uniform scaling by `bRepScale` about the world origin.
OdGeMatrix3d brepCellPlacement(const OdDgCellHeader3d* cell, double bRepScale);

// The creator published under "OdModelerGeometryCreator", loading the
// module "ModelerGeometry" when nothing is published; null without one.
OdModelerGeometryCreatorPtr modelerGeometryCreator();
// The DGN side's builder input in the platform's form (the same curves
// and surfaces, cylinders and cones as surfaces of their kind). False for
// a face kind without a surface.
bool convertBrepBuilderData(const OdDgBrepBuilderInitialData& source, BrepBuilderInitialData& target);
// A body built by the creator from the data: builder of `brepKind`, the
// filler, the finished result. Null when any step fails;
// OdError(eNotThatKindOfClass) for a result that is no modeler geometry.
OdModelerGeometryPtr buildModelerBody(OdModelerGeometryCreator* creator, int brepKind,
                                      const OdDgBrepBuilderInitialData& data);
// The same with a builder the creator has initialised already.
OdModelerGeometryPtr finishModelerBody(OdBrepBuilder& builder, const OdDgBrepBuilderInitialData& data);

OdDgnImportPE* solidImporter();
OdDgnImportPE* surfaceImporter();
OdDgnImportPE* bsplineSurfaceImporter();
OdDgnImportPE* coneImporter();
} // namespace TD_DGN_IMPORT
