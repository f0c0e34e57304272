// How the DGN library's values look to generic property code: four
// enumerations (element type, graphic element class, gradient type, hatch
// pattern type) and four value types (element id, gradient key, gradient
// fill, DWG hatch line), each a value type made on the first request, kept
// in the class dictionary under its name and removed when the module stops.
//
// Member properties of the value types act on boxed values
// (OdRxBoxedValue). A gradient fill or hatch line box normally refers to an
// instance owned elsewhere (OdRxValue::referTo), so writes reach it; a box
// made with the element as its context lets the key colour resolve
// by-level and indexed colours against that element.
#pragma once

#include "database/DgElementId.h"
#include "extensions/DgExtensionClasses.h"
#include "elements/DgGradientFill.h"
#include "OdCmEntityColor.h"
#include "OdGePoint2d.h"
#include "OdRxProperty.h"
#include "OdRxValueType.h"

// ---- enumerations (made on request; Desc<T> gives the same objects)
OdRxValueType* odDgElementTypesValueType();
OdRxValueType* odDgGraphicsElementClassValueType();
OdRxValueType* odDgGradientTypeValueType();
OdRxValueType* odDgHatchPatternTypeValueType();
void odDgReleaseElementTypesValueType();
void odDgReleaseGraphicsElementClassValueType();
void odDgReleaseGradientTypeValueType();
void odDgReleaseHatchPatternTypeValueType();

// ---- value types
OdRxValueType* odDgElementIdValueType();
OdRxValueType* odDgGradientKeyValueType();
OdRxValueType* odDgGradientFillValueType();
OdRxValueType* odDgHatchLineValueType();
void odDgReleaseElementIdValueType();
void odDgReleaseGradientKeyValueType();
void odDgReleaseGradientFillValueType();
void odDgReleaseHatchLineValueType();

// Every removal, in the order the module's stop runs them.
void odDgReleasePropertyValueTypes();

// Member constructors of the three value types with members.
void buildGradientKeyMembers(OdRxMembersBuilder& builder, void* userData);
void buildGradientFillMembers(OdRxMembersBuilder& builder, void* userData);
void buildHatchLineMembers(OdRxMembersBuilder& builder, void* userData);

// A value of the gradient type enumeration carrying `type` as stored (no
// check: files carry any number).
OdRxValue odDgGradientTypeValue(OdInt32 type);

// The element id type, whose values can open the element they name.
class OdDgElementIdType : public OdRxValueTypePOD<OdDgElementId>
{
public:
  class IOdRxReferenceTypeImpl : public IOdRxReferenceType
  {
  public:
    // The element of an element id value, opened in the mode (erased
    // elements do not open); null for a value of another type, a null id or
    // an element that does not open.
    OdRxObjectPtr dereference(const OdRxValue& value, OpenMode mode) const override;
  };

  OdDgElementIdType();
  const IOdRxReferenceType* reference() const override { return &m_reference; }
  // "NULL" for a null id, else the handle in upper-case hexadecimal.
  OdString subToString(const void* instance, StringFormat format) const override;
  bool subEqualTo(const void* a, const void* b) const override;

private:
  IOdRxReferenceTypeImpl m_reference;
};

template <> struct OdRxValueType::Desc<OdDgElementId>
{
  static const OdRxValueType& value() { return *odDgElementIdValueType(); }
};
template <> struct OdRxValueType::Desc<OdDgGradientKey>
{
  static const OdRxValueType& value() { return *odDgGradientKeyValueType(); }
};
template <> struct OdRxValueType::Desc<OdDgGradientFill>
{
  static const OdRxValueType& value() { return *odDgGradientFillValueType(); }
};
template <> struct OdRxValueType::Desc<DWGHatchLine>
{
  static const OdRxValueType& value() { return *odDgHatchLineValueType(); }
};
template <> struct OdRxValueType::Desc<OdDgGradientFill::OdDgGradientType>
{
  static const OdRxValueType& value() { return *odDgGradientTypeValueType(); }
};

// Geometry and colour values as the properties of these types carry them.
// They stand here rather than with the geometry and drawing floors until
// those describe their own values; made on first use, kept for the process.
template <> struct OdRxValueType::Desc<OdGePoint2d>
{
  static const OdRxValueType& value();
};
template <> struct OdRxValueType::Desc<OdCmEntityColor>
{
  static const OdRxValueType& value();
};
