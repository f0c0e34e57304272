// The four enumerations as property code sees them. Each table lists the
// tags in the order generic code enumerates them; the element types follow
// the type codes, with "unapplicable" (-1) last.
#include "extensions/DgPropertyTypes.h"

#include "elements/DgElement.h"

namespace
{
struct TagRow
{
  OdInt32 value;
  const char* name;
};

const TagRow kElementTypes[] = {
  {0, "OdDgElement::kTypeUndefined"},
  {1, "OdDgElement::kTypeLibraryCellHeader"},
  {2, "OdDgElement::kTypeCellHeader"},
  {3, "OdDgElement::kTypeLine"},
  {4, "OdDgElement::kTypeLineString"},
  {6, "OdDgElement::kTypeShape"},
  {7, "OdDgElement::kTypeTextNode"},
  {8, "OdDgElement::kTypeDigitizerDataSet"},
  {9, "OdDgElement::kTypeDesignFileHeader"},
  {10, "OdDgElement::kTypeLevelSymbology"},
  {11, "OdDgElement::kTypeCurve"},
  {12, "OdDgElement::kTypeComplexString"},
  {13, "OdDgElement::kTypeConicSection"},
  {14, "OdDgElement::kTypeComplexShape"},
  {15, "OdDgElement::kTypeEllipse"},
  {16, "OdDgElement::kTypeArc"},
  {17, "OdDgElement::kTypeText"},
  {18, "OdDgElement::kTypeSurface"},
  {19, "OdDgElement::kTypeSolid"},
  {21, "OdDgElement::kTypeBSplinePoles"},
  {22, "OdDgElement::kTypePointString"},
  {23, "OdDgElement::kTypeCone"},
  {24, "OdDgElement::kTypeBSplineSurface"},
  {25, "OdDgElement::kTypeBSplineSurfaceBoundary"},
  {26, "OdDgElement::kTypeBSplineKnots"},
  {27, "OdDgElement::kTypeBSplineCurve"},
  {28, "OdDgElement::kTypeBSplineWeights"},
  {33, "OdDgElement::kTypeDimension"},
  {34, "OdDgElement::kTypeSharedCellDefinition"},
  {35, "OdDgElement::kTypeSharedCellReference"},
  {36, "OdDgElement::kTypeMultiline"},
  {37, "OdDgElement::kTypeTagElement"},
  {38, "OdDgElement::kTypeDgnStoreComponent"},
  {39, "OdDgElement::kTypeDgnStoreHeader"},
  {66, "OdDgElement::kTypeApplicationData"},
  {87, "OdDgElement::kTypeRasterHeader"},
  {88, "OdDgElement::kTypeRasterComponent"},
  {90, "OdDgElement::kTypeRasterAttachmentHeader"},
  {91, "OdDgElement::kTypeRasterAttachmentComponent"},
  {94, "OdDgElement::kTypeRasterFrame"},
  {95, "OdDgElement::kTypeTableEntry"},
  {96, "OdDgElement::kTypeTableHeader"},
  {97, "OdDgElement::kTypeViewGroup"},
  {98, "OdDgElement::kTypeView"},
  {99, "OdDgElement::kTypeLevelMask"},
  {100, "OdDgElement::kTypeReferenceAttachmentHeader"},
  {101, "OdDgElement::kTypeMatrixHeader"},
  {102, "OdDgElement::kTypeMatrixIntegerData"},
  {103, "OdDgElement::kTypeMatrixDoubleData"},
  {105, "OdDgElement::kTypeMesh"},
  {106, "OdDgElement::kTypeExtraGraphicsElement"},
  {107, "OdDgElement::kTypeExtraNonGraphicsElement"},
  {108, "OdDgElement::kTypeReferenceOverride"},
  {110, "OdDgElement::kTypeNamedGroupHeader"},
  {111, "OdDgElement::kTypeNamedGroupComponent"},
  {127, "OdDgElement::kTypeEOF"},
  {-1, "OdDgElement::kTypeUnapplicable"},
};

const TagRow kGraphicsElementClasses[] = {
  {0, "OdDgGraphicsElement::kClassPrimary"},
  {1, "OdDgGraphicsElement::kClassPatternComponent"},
  {2, "OdDgGraphicsElement::kClassConstruction"},
  {3, "OdDgGraphicsElement::kClassDimension"},
  {4, "OdDgGraphicsElement::kClassPrimaryRule"},
  {5, "OdDgGraphicsElement::kClassLinearPatterned"},
  {6, "OdDgGraphicsElement::kClassConstructionRule"},
};

const TagRow kGradientTypes[] = {
  {1, "OdDgGradientFill::kLinear"},
  {2, "OdDgGradientFill::kCurved"},
  {3, "OdDgGradientFill::kCylindrical"},
  {4, "OdDgGradientFill::kSpherical"},
  {5, "OdDgGradientFill::kHemispherical"},
};

const TagRow kHatchPatternTypes[] = {
  {0, "OdDgHatchPattern::kLinearPattern"},
  {1, "OdDgHatchPattern::kCrossPattern"},
  {2, "OdDgHatchPattern::kSymbolPattern"},
  {3, "OdDgHatchPattern::kDWGPattern"},
  {4, "OdDgHatchPattern::kProxyPattern"},
};

// Element type codes have no C++ enumeration of their own here; the type is
// told apart by its object, not by T.
typedef OdInt32 ElementTypeCode;

OdRxValueType* g_elementTypes = nullptr;
OdRxValueType* g_graphicsElementClass = nullptr;
OdRxValueType* g_gradientType = nullptr;
OdRxValueType* g_hatchPatternType = nullptr;

template <class T, std::size_t N>
OdRxValueType* describe(OdRxValueType*& slot, const char* name, const TagRow (&rows)[N])
{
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
    slot = nullptr;
    odrxReleaseValueType(type);
    throw;
  }
  return type;
}

void releaseSlot(OdRxValueType*& slot)
{
  OdRxValueType* type = slot;
  slot = nullptr;
  odrxReleaseValueType(type);
}
} // namespace

OdRxValueType* odDgElementTypesValueType()
{
  return describe<ElementTypeCode>(g_elementTypes, "OdDgElement::ElementTypes", kElementTypes);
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
  return OdRxValue(*odDgGradientTypeValueType(), &type);
}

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
