// The four enumerations as property code sees them. Each table lists the
// tags in the order generic code enumerates them; the element types follow
// the type codes, with "unapplicable" (-1) last.
#include "extensions/DgPropertyTypes.h"

#include "elements/DgElement.h"

namespace
{
// One enumerator as a table row. Value and text come from a single spelling in DG_TAG, so they
// cannot drift apart: DG_TAG(OdDgGradientFill, kLinear) gives the number of
// OdDgGradientFill::kLinear and the text "OdDgGradientFill::kLinear".
struct TagRow
{
  OdInt32 value;
  const char* name;
};

// A tag of each enumerator, named as its scope spells it.
#define DG_TAG(Scope, Name) {Scope::Name, #Scope "::" #Name}

// Nothing ties this table to the enumeration itself. An enumerator added there without a row here
// still compiles but has no tag. The row count is deduced by describe, so adding a row needs no
// other change.
const TagRow kElementTypes[] = {
  DG_TAG(OdDgElement, kTypeUndefined),
  DG_TAG(OdDgElement, kTypeLibraryCellHeader),
  DG_TAG(OdDgElement, kTypeCellHeader),
  DG_TAG(OdDgElement, kTypeLine),
  DG_TAG(OdDgElement, kTypeLineString),
  DG_TAG(OdDgElement, kTypeShape),
  DG_TAG(OdDgElement, kTypeTextNode),
  DG_TAG(OdDgElement, kTypeDigitizerDataSet),
  DG_TAG(OdDgElement, kTypeDesignFileHeader),
  DG_TAG(OdDgElement, kTypeLevelSymbology),
  DG_TAG(OdDgElement, kTypeCurve),
  DG_TAG(OdDgElement, kTypeComplexString),
  DG_TAG(OdDgElement, kTypeConicSection),
  DG_TAG(OdDgElement, kTypeComplexShape),
  DG_TAG(OdDgElement, kTypeEllipse),
  DG_TAG(OdDgElement, kTypeArc),
  DG_TAG(OdDgElement, kTypeText),
  DG_TAG(OdDgElement, kTypeSurface),
  DG_TAG(OdDgElement, kTypeSolid),
  DG_TAG(OdDgElement, kTypeBSplinePoles),
  DG_TAG(OdDgElement, kTypePointString),
  DG_TAG(OdDgElement, kTypeCone),
  DG_TAG(OdDgElement, kTypeBSplineSurface),
  DG_TAG(OdDgElement, kTypeBSplineSurfaceBoundary),
  DG_TAG(OdDgElement, kTypeBSplineKnots),
  DG_TAG(OdDgElement, kTypeBSplineCurve),
  DG_TAG(OdDgElement, kTypeBSplineWeights),
  DG_TAG(OdDgElement, kTypeDimension),
  DG_TAG(OdDgElement, kTypeSharedCellDefinition),
  DG_TAG(OdDgElement, kTypeSharedCellReference),
  DG_TAG(OdDgElement, kTypeMultiline),
  DG_TAG(OdDgElement, kTypeTagElement),
  DG_TAG(OdDgElement, kTypeDgnStoreComponent),
  DG_TAG(OdDgElement, kTypeDgnStoreHeader),
  DG_TAG(OdDgElement, kTypeApplicationData),
  DG_TAG(OdDgElement, kTypeRasterHeader),
  DG_TAG(OdDgElement, kTypeRasterComponent),
  DG_TAG(OdDgElement, kTypeRasterAttachmentHeader),
  DG_TAG(OdDgElement, kTypeRasterAttachmentComponent),
  DG_TAG(OdDgElement, kTypeRasterFrame),
  DG_TAG(OdDgElement, kTypeTableEntry),
  DG_TAG(OdDgElement, kTypeTableHeader),
  DG_TAG(OdDgElement, kTypeViewGroup),
  DG_TAG(OdDgElement, kTypeView),
  DG_TAG(OdDgElement, kTypeLevelMask),
  DG_TAG(OdDgElement, kTypeReferenceAttachmentHeader),
  DG_TAG(OdDgElement, kTypeMatrixHeader),
  DG_TAG(OdDgElement, kTypeMatrixIntegerData),
  DG_TAG(OdDgElement, kTypeMatrixDoubleData),
  DG_TAG(OdDgElement, kTypeMesh),
  DG_TAG(OdDgElement, kTypeExtraGraphicsElement),
  DG_TAG(OdDgElement, kTypeExtraNonGraphicsElement),
  DG_TAG(OdDgElement, kTypeReferenceOverride),
  DG_TAG(OdDgElement, kTypeNamedGroupHeader),
  DG_TAG(OdDgElement, kTypeNamedGroupComponent),
  DG_TAG(OdDgElement, kTypeEOF),
  DG_TAG(OdDgElement, kTypeUnapplicable),
};

const TagRow kGraphicsElementClasses[] = {
  DG_TAG(OdDgGraphicsElement, kClassPrimary),
  DG_TAG(OdDgGraphicsElement, kClassPatternComponent),
  DG_TAG(OdDgGraphicsElement, kClassConstruction),
  DG_TAG(OdDgGraphicsElement, kClassDimension),
  DG_TAG(OdDgGraphicsElement, kClassPrimaryRule),
  DG_TAG(OdDgGraphicsElement, kClassLinearPatterned),
  DG_TAG(OdDgGraphicsElement, kClassConstructionRule),
};

// The tags carry the scope of the class, not of the enumeration: the type is called
// "OdDgGradientFill::OdDgGradientType", while its first tag is "OdDgGradientFill::kLinear".
const TagRow kGradientTypes[] = {
  DG_TAG(OdDgGradientFill, kLinear),
  DG_TAG(OdDgGradientFill, kCurved),
  DG_TAG(OdDgGradientFill, kCylindrical),
  DG_TAG(OdDgGradientFill, kSpherical),
  DG_TAG(OdDgGradientFill, kHemispherical),
};

const TagRow kHatchPatternTypes[] = {
  DG_TAG(OdDgHatchPattern, kLinearPattern),
  DG_TAG(OdDgHatchPattern, kCrossPattern),
  DG_TAG(OdDgHatchPattern, kSymbolPattern),
  DG_TAG(OdDgHatchPattern, kDWGPattern),
  DG_TAG(OdDgHatchPattern, kProxyPattern),
};

#undef DG_TAG

// Each slot is null until the first request for its type and null again after the release. Only
// describe and releaseSlot change them.
OdRxValueType* g_elementTypes = nullptr;
OdRxValueType* g_graphicsElementClass = nullptr;
OdRxValueType* g_gradientType = nullptr;
OdRxValueType* g_hatchPatternType = nullptr;

// Makes the enumeration type of a slot on the first request and fills it from the table. T is
// named by the caller, while N follows from the array.
template <class T, std::size_t N>
OdRxValueType* describe(OdRxValueType*& slot, const char* name, const TagRow (&rows)[N])
{
  // Later requests must get the same object, because property code compares types by address; a
  // second object of the same name would not match values made with the first.
  if (slot)
    return slot;
  OdRxEnumType<T>* type = new OdRxEnumType<T>(OdString(name));
  // Set before the tags exist, as the tags' values name the type.
  slot = type;
  try
  {
    for (const TagRow& row : rows)
      type->append(OdString(row.name), row.value);
  }
  catch (...)
  {
    // The slot is cleared before the release, so no request can get a type with only part of its
    // tags. The next request starts again from the beginning.
    slot = nullptr;
    odrxReleaseValueType(type);
    throw;
  }
  return type;
}

// Empties the slot first, so a request arriving during the release does not get the type that is
// going away. A slot that was not filled passes its null on.
void releaseSlot(OdRxValueType*& slot)
{
  OdRxValueType* type = slot;
  slot = nullptr;
  odrxReleaseValueType(type);
}
} // namespace

OdRxValueType* odDgElementTypesValueType()
{
  return describe<OdDgElement::ElementTypes>(g_elementTypes, "OdDgElement::ElementTypes", kElementTypes);
}

OdRxValueType* odDgGraphicsElementClassValueType()
{
  return describe<OdDgGraphicsElement::Class>(g_graphicsElementClass, "OdDgGraphicsElement::Class",
                                              kGraphicsElementClasses);
}

OdRxValueType* odDgGradientTypeValueType()
{
  return describe<OdDgGradientFill::OdDgGradientType>(g_gradientType, "OdDgGradientFill::OdDgGradientType",
                                                      kGradientTypes);
}

OdRxValueType* odDgHatchPatternTypeValueType()
{
  return describe<OdDgHatchPattern::PatternType>(g_hatchPatternType, "OdDgHatchPattern::PatternType",
                                                 kHatchPatternTypes);
}

// A request after this builds a new type object. Values still tied to the earlier one then fail
// the address comparisons, so the release belongs at the stop of the module.
void odDgReleaseElementTypesValueType()
{
  releaseSlot(g_elementTypes);
}

void odDgReleaseGraphicsElementClassValueType()
{
  releaseSlot(g_graphicsElementClass);
}

void odDgReleaseGradientTypeValueType()
{
  releaseSlot(g_gradientType);
}

void odDgReleaseHatchPatternTypeValueType()
{
  releaseSlot(g_hatchPatternType);
}

OdRxValue odDgGradientTypeValue(OdInt32 type)
{
  // The value is built from the type and the raw number, without a search among the tags, so a
  // number that has no row in kGradientTypes gets through. The first call also makes the
  // enumeration type.
  return OdRxValue(*odDgGradientTypeValueType(), &type);
}

// The order matters for the gradient fill: its Type and Keys members were set up with the gradient
// type and gradient key types, so the fill goes before both. A new value type whose members use
// another type of this list should likewise be released ahead of it.
void odDgReleasePropertyValueTypes()
{
  odDgReleaseElementIdValueType();
  odDgReleaseElementTypesValueType();
  odDgReleaseGraphicsElementClassValueType();
  odDgReleaseGradientFillValueType();
  odDgReleaseGradientTypeValueType();
  odDgReleaseGradientKeyValueType();
  odDgReleaseHatchPatternTypeValueType();
  odDgReleaseHatchLineValueType();
}
