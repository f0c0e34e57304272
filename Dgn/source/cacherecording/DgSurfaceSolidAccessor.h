// Surfaces (type 18) and solids (type 19) seen as their profiles: a
// surface or solid is a chain of boundary elements (the profiles, all of
// the same number of elements) with the rule elements that join each
// profile to the one before it stored after it. The record keeps, after
// its child count, the number of elements per profile less one and then
// the kind byte (surfaces: 8 of revolution, solids: 1 of revolution, 0
// projection for both). A surface or solid among the components is an
// element of its own, not one of a profile's elements.
#pragma once

#include <vector>

#include "elements/DgElement.h"

struct OdDgSurfaceSolidProfile
{
  std::vector<OdDgElementPtr> elements;
  // The rules that join the profile before this one to it.
  std::vector<OdDgElementPtr> rules;
};

class OdDgSurfaceSolidAccessor
{
public:
  // OdError(eNotThatKindOfClass) for a null element or any other type.
  explicit OdDgSurfaceSolidAccessor(const OdDgElementPtr& element);

  bool isSolid() const { return m_element->getElementType() == 19; }
  // The kind byte: for surfaces 8 is a surface of revolution, for solids 1
  // a solid of revolution; 0 when the record does not hold it.
  OdUInt8 getKind() const;
  bool isRevolution() const { return getKind() == (isSolid() ? 1 : 8); }
  // At least 1.
  OdUInt32 getElementsPerProfile() const;
  // The components in order (erased ones passed over): elements of class 4
  // or 6 are rules of the profile being collected, every other one belongs
  // to a profile, a new one starting when the current one is full or has
  // taken rules. Components that do not open are passed over; surfaces and
  // solids among them go to `nested` (dropped without one).
  std::vector<OdDgSurfaceSolidProfile> collectProfiles(std::vector<OdDgElementPtr>* nested = nullptr) const;

  // Append a component: a profile element takes class 0 unless it is 0 or
  // 2 already; a rule of class 2 becomes 6, one of 4 or 6 stays, any other
  // becomes 4. The component joins the surface's database, owned by it.
  // OdError(eNullObjectPointer) for no element, eNoDatabase while the
  // surface is in none, eWrongDatabase for an element of another one and
  // eInvalidInput for the surface itself or an element another element owns.
  void addProfile(const OdDgElementPtr& profile);
  void addRule(const OdDgElementPtr& rule);

private:
  void addComponent(const OdDgElementPtr& component, OdUInt32 elementClass);

  OdDgElementPtr m_element;
};
