// The DGN import's shared services. Everything acts on the import context on
// top of a process-wide stack (one import per process at a time) and gives
// a neutral answer when no import runs.
//
//   context/DgnImportContext.h    the context record, push and pop (nested
//                                 contexts inherit some of the enclosing
//                                 one), its plain members and small maps
//   context/DgnImportScopes.h     brackets that set some state of the context
//                                 and restore it, also on exceptions: the
//                                 context itself, cell flags, cell transform,
//                                 owner path, shared-cell overrides,
//                                 line-style scale, level-id map, level
//                                 mask, colour map, view switches
//   viewflags/OdDgnImportViewFlags.h  the eleven display switches of the
//                                 chosen view or reference, their stack and
//                                 signature; the seven import modes
//   colors/DgnColorIndexMap.h     DGN colour index -> colour number and colour
//   levels/DgnLevelMasks.h        which levels the view or reference shows
//   registry/DgnCreatedObjects.h  drawing objects created per DGN element,
//                                 owner path, consumed elements, resources
//   lineweights/OdDgnImportLineWeightsMap.h  DGN weight -> drawing weight;
//                                 an element's material
//   module/OdDgnImport.h          the module "TD_DgnImport" and its importer
//                                 interface: properties, one run, 0/1/3
//   importer/DgnImporter.h        the importer: the run, its element map
//                                 and map stack, resources, start and end
//   importer/DgnProperties.h      the importer's 32 properties
//                                 (DgnPropertyTable.def)
//   importer/DgnImportSteps.h     the table and model steps of a run
//   importer/DgnImportRegistry.h  element importers attached per DGN class
//                                 during a run (DgnImportProtocols.def)
//   importer/DgnServicesPreparation.h  the DGN services made ready for a
//                                 file of the run's own
//   protocol/OdDgnImportPE.h      the importer every DGN element class
//                                 carries: filter, conversion, the
//                                 generic conversion by explode
//   explode/OdTGDrawObjectForExplode.h  the explode vectorizer: what an
//                                 element draws becomes entities with the
//                                 element's traits
//   fills/DgnHatchFills.h         solid, gradient and pattern fills of
//                                 closed elements as hatches
//   shapes/DgnShapeImporters.h    shapes as polylines with SOLID hatches,
//                                 3D faces, lines or regions
//   symbology/DgnElementSymbology.h  an element's symbology onto its
//                                 entities: colour, layer, transparency,
//                                 visibility, material, linetype, weight,
//                                 line-style data, extended data
//   conversions/DgnTextConversions.h  justification, white space, element
//                                 colour, dimension text style
//   conversions/DgnCellTransforms.h  orthogonal cell transforms, code page
//                                 character sets, empty data fields
//   support/DgnImportSupport.h    2D/3D adapters of curves, cells, text
//                                 nodes, shapes and OLE frames; first-line
//                                 height; level visibility onto layers
//   curves/DgnImportedEntities.h  how importers add their entities to the
//                                 block being filled; removing a failed
//                                 conversion's entities
//   polylines/DgnChainPolylines.h  one polyline from a complex chain, a
//                                 profile of curves or a planar loop
//   polylines/DgnComplexChainImport.h  the importers of complex strings and
//                                 shapes; a region over an element's loops
//   curves/DgnCurveImporters.h    the importers of lines, arcs, line
//                                 strings, ellipses, curves, B-splines
//   text/DgnTextFormat.h          multi-line text contents from DGN texts:
//                                 the format state and its inline codes,
//                                 tab stops, the style of a multi-line text
//   text/DgnTextImport.h          the text and text node importers
//   textstyles/DgnTextStyles.h    drawing text styles for DGN texts;
//                                 resource fonts written out as SHX files
//   model/DgnModelImport.h        one model into one block: import order,
//                                 view, level visibility, line-style scale,
//                                 global origin; model space, sheet layouts
//   tables/DgnTableImport.h       registered applications, text styles,
//                                 levels as layers, the active settings
//   linetypes/OdDgnImportLineStyle.h  DGN line styles as named dash arrays
//   mlinestyles/OdDgnImportMlineStyle.h  DGN multiline styles as drawing
//                                 multiline styles, found again by name
//                                 and content
//   multilines/DgnMultilineImport.h  multilines as drawing multilines with
//                                 the style of their lines, caps and fill,
//                                 breaks as gaps in the lines
//   materials/DgnMaterials.h      DGN materials as drawing materials, named
//                                 free in the material dictionary
//   displaystyles/DgnDisplayStyles.h  DGN display styles as drawing visual
//                                 styles
//   cells/DgnCellImport.h         cells as blocks and clipped block
//                                 references, nested cells as nested
//                                 blocks; fills of area cells as hatches

//   solids/DgnSolidImport.h       solids, surfaces, cones, B-spline surfaces
//                                 and smart-solid cells as modeler entities
//                                 with "3dObjectImportMode" 1; exploded (or
//                                 their block) when no modeler builds them
//   sharedcells/DgnSharedCells.h  shared cell definitions as blocks, their
//                                 references as block references to them
//                                 or to variants with overridden symbology
#pragma once

#include "cells/DgnCellImport.h"
#include "colors/DgnColorIndexMap.h"
#include "explode/OdTGDrawObjectForExplode.h"
#include "fills/DgnHatchFills.h"
#include "context/DgnImportContext.h"
#include "conversions/DgnCellTransforms.h"
#include "conversions/DgnTextConversions.h"
#include "curves/DgnCurveImporters.h"
#include "curves/DgnImportedEntities.h"
#include "context/DgnImportScopes.h"
#include "displaystyles/DgnDisplayStyles.h"
#include "importer/DgnImportRegistry.h"
#include "importer/DgnImportSteps.h"
#include "importer/DgnImporter.h"
#include "importer/DgnProperties.h"
#include "levels/DgnLevelMasks.h"
#include "linetypes/OdDgnImportLineStyle.h"
#include "lineweights/OdDgnImportLineWeightsMap.h"
#include "materials/DgnMaterials.h"
#include "mlinestyles/OdDgnImportMlineStyle.h"
#include "model/DgnModelImport.h"
#include "multilines/DgnMultilineImport.h"
#include "module/OdDgnImport.h"
#include "polylines/DgnChainPolylines.h"
#include "polylines/DgnComplexChainImport.h"
#include "protocol/OdDgnImportPE.h"
#include "registry/DgnCreatedObjects.h"
#include "sharedcells/DgnSharedCells.h"
#include "solids/DgnSolidImport.h"
#include "support/DgnImportSupport.h"
#include "symbology/DgnElementSymbology.h"
#include "text/DgnTextFormat.h"
#include "text/DgnTextImport.h"
#include "textstyles/DgnTextStyles.h"
#include "tables/DgnTableImport.h"
#include "viewflags/OdDgnImportViewFlags.h"
