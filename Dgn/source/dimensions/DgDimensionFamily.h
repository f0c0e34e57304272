// The dimension family: element type 33 and everything only dimensions use.
//
// Element type 33 has one class per kind code, registered in the type table
// under the code as its subtype, each with the tool of its kind as second
// base (DgElementClasses.def holds the rows; the X and Y axis kinds share a
// tool):
//    1 OdDgDimSizeArrow          OdDgDimToolSizeArrow
//    2 OdDgDimSizeStroke         OdDgDimToolSizeStroke
//    3 OdDgDimSingleLocation     OdDgDimToolSingleLocation
//    4 OdDgDimStackedLocation    OdDgDimToolStackedLocation
//    5 OdDgDimAngleSize          OdDgDimToolAngleSize
//    6 OdDgDimArcSize            OdDgDimToolArcSize
//    7 OdDgDimAngleLocation      OdDgDimToolAngleLocation
//    8 OdDgDimArcLocation        OdDgDimToolArcLocation
//    9 OdDgDimAngleLines         OdDgDimToolAngleLines
//   10 OdDgDimAngleLines10       OdDgDimToolAngleLines (angle lines that
//                                report code 10; files hold such dimensions)
//   11 OdDgDimRadius             OdDgDimToolRadius
//   12 OdDgDimDiameter           OdDgDimToolDiameter
//   13 OdDgDimDiameterParallel   OdDgDimToolDiameterParallel
//   14 OdDgDimDiameterPerpendicular OdDgDimToolPerpendicular
//   15 OdDgDimCustomLinear       OdDgDimToolCustomLinear
//   16 OdDgDimOrdinate           OdDgDimToolOrdinate
//   17 OdDgDimRadiusExtended     OdDgDimToolRadiusExtended
//   18 OdDgDimDiameterExtended   OdDgDimToolDiameterExtended
//   19 OdDgDimCenter             OdDgDimToolCenter
//   50 OdDgDimAngleAxisX         OdDgDimToolAngleAxis
//   51 OdDgDimAngleAxisY         OdDgDimToolAngleAxis
//   52 OdDgDimLabelLine          OdDgDimToolLabelLine
//   53 OdDgDimNote               OdDgDimToolNote
// Code 0 is accepted by the template and the record but has no class of
// its own.
//
// The folder, by what it holds:
//   DgDimension.h               the element base OdDgDimension and the kinds
//   DgDimensionTemplate.h       kind code, template word, the tools' pairs
//   DgDimensionPoint.h          one measured point with its offsets and texts
//   DgDimOptions.h              the option blocks of the record (types 1-4,
//                               7-18: tolerance ... proxy cell)
//   DgDimTextAttributes.h       the text settings as one value
//   DgDimensionKinds.h          linkage 0x56DE, sub-types 0-4
//   DgDimensionTextItem.h       linkage 0x56DE, sub-type 5
//   DgDimensionInfoLinkage.h    linkage 0x56DE, sub-type 6
//   DgDimensionStyleLinkages.h  text style data (0x5801) and note (0x562E)
//   DgDimensionCheckWord.h      the check word a proxy cell keeps
//   DgDimensionHooks.h          the check word's load and save hooks
//   DgDimDraw.h                 drawing of the kinds (DgDimExplode.cpp: into
//                               simple elements)
//   DgDimMeasure.h              texts measured without drawing, the
//                               per-call drawing state, the draw lock
//   DgDimStyleSettings.h        checked views over a dimension style body
// The byte layouts of the dimension record (DgDimensionRecord.h) and of the
// style body (DgDimStyleRecordBody.h) live with the other record codecs; the
// style table (type 96, kind 5) and its records (type 95, kind 5) live with
// the tables.
#pragma once

#include "dimensions/DgDimension.h"

constexpr OdUInt16 kOdDgDimensionElementType = 33;

// One kind of the family: its class, its element type and its kind code
// (the subtype of the type table).
struct OdDgDimensionKindRow
{
  OdRxClass* (*desc)();
  OdUInt16 type;
  OdUInt32 code;
};

// Every kind, in the order of the element vocabulary.
inline constexpr OdDgDimensionKindRow kOdDgDimensionKinds[] = {
#define DG_ABSTRACT_CLASS(Name, Parent)
#define DG_ELEMENT_CLASS(Name, Parent, Type, Column)
#define DG_DIM_KIND_CLASS(Name, Tool, Type, Column) {&Name::desc, Type, Column},
#include "registry/DgElementClasses.def"
#undef DG_DIM_KIND_CLASS
#undef DG_ELEMENT_CLASS
#undef DG_ABSTRACT_CLASS
};

namespace odDgDimensionFamily
{
constexpr bool allOfDimensionType()
{
  for (const OdDgDimensionKindRow& row : kOdDgDimensionKinds)
    if (row.type != kOdDgDimensionElementType)
      return false;
  return true;
}
} // namespace odDgDimensionFamily
static_assert(odDgDimensionFamily::allOfDimensionType(), "a dimension kind registered under another element type");
