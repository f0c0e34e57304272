// One object through which a surface or a solid is handled alike: adding
// boundary and rule elements in the classes of their role, walking the
// children, and grouping them into profiles (the list the B-rep input, the
// shell drawing and the graphics-cache conversion all read).
//
// A surface or solid among the children is a body of its own: it is left
// out of the profile grouping and handed out by collectNestedBodies, for
// the caller to convert or draw on its own (to the depth it allows).
#pragma once

#include <vector>

#include "solids/DgSolidProfiles.h"
#include "solids/DgSurfaceSolid.h"
#include "storage/DgElementIterator.h"

class OdDgSurfaceSolidAccessor
{
public:
  // Wraps a surface (type 18) or a solid (type 19). OdError(eInvalidInput)
  // for no element or any other type; OdError(eNotThatKindOfClass) for an
  // element of that type that is not of the class.
  explicit OdDgSurfaceSolidAccessor(const OdDgElementPtr& element);
  ~OdDgSurfaceSolidAccessor();

  bool isSolid() const { return m_isSolid; }
  // The wrapped element: its surface or solid pointer.
  OdDg3dObject* body() const;
  const OdDgSurfacePtr& surface() const { return m_surface; }
  const OdDgSolidPtr& solid() const { return m_solid; }
  // The body type is one of revolution (8 for surfaces, 1 for solids).
  bool isRevolution() const;

  // Lines, line strings, shapes, curves, complex strings and shapes,
  // ellipses, arcs and B-spline curves.
  static bool isBoundaryElementType(OdInt32 type);
  // Lines, line strings and arcs.
  static bool isRuleElementType(OdInt32 type);

  // Appends a boundary element, given class 0 unless it is of class 0 or
  // 2 (its own children untouched). OdError(eInvalidInput), nothing added,
  // for no element, a type that cannot be one, the body itself or an
  // element another element owns or this body holds already; the body's
  // add errors (eNoDatabase outside a database, eWrongDatabase for an
  // element of another) pass through.
  OdResult addBoundaryElement(const OdDgElementPtr& element);
  // Appends a rule element: class 4 and 6 stay, 2 becomes 6, any other 4.
  // Refusals as for boundary elements.
  OdResult addRuleElement(const OdDgElementPtr& element);
  // The body's children as ids.
  OdDgElementIteratorPtr newChildIterator(bool atBeginning = true, bool skipErased = true) const;

  // The profile list: each run of consecutive boundary elements is one
  // profile; every rule element is recorded in every profile from the
  // second on that exists when it arrives (rules before any boundary are
  // dropped). A single profile before the first rule is split into parts
  // first (splitSingleProfile). Nested bodies are passed over. Failures
  // are thrown: those of classifyChildren as they are, any other met
  // while walking the children as OdError(eIllegalEntityType).
  void collectProfiles(OdDgProfileElementPairArray& profiles) const;
  // One code per child other than a nested body, in child order: 0 for a
  // boundary element, 4 for a rule element. Classes 0 to 2 mark boundary
  // elements, 4 and 6 rules; when the first child is no boundary element
  // or the last no rule, the layout is inferred from the element types and
  // the record's boundary size. OdError(eInvalidInput) for fewer than three
  // children or a layout that cannot be inferred, OdError(eIllegalEntityType)
  // for a child of any other class or one that is no graphic element.
  void classifyChildren(std::vector<OdUInt32>& codes) const;
  // Divides the boundary elements of the only profile among parts: as many
  // as a rule line string has vertices when they divide the count, else
  // two (a middle element repeated to make the count even).
  // OdError(eInvalidInput) for a rule line string without vertices or with
  // one, OdError(eInvalidIndex) for a single boundary element.
  void splitSingleProfile(OdDgProfileElementPairArray& profiles, const OdDgGraphicsElement* ruleElement) const;

  // The surfaces and solids among the children, in order.
  void collectNestedBodies(std::vector<OdDgElementPtr>& bodies) const;

private:
  // The children in order, opened for read, nested bodies left out.
  std::vector<OdDgElementPtr> profileChildren() const;
  OdResult addChild(const OdDgElementPtr& element);

  bool m_isSolid = false;
  OdDgSurfacePtr m_surface;
  OdDgSolidPtr m_solid;
};
