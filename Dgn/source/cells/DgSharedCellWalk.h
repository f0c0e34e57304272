// The chain of shared cell definitions a walk is inside (drawing, extents,
// explode, class map, display order). A definition that contains a
// reference to itself, directly or through other definitions, would make
// every such walk endless: entering a definition already in the chain, or
// nesting deeper than any real drawing does, is refused and reported once
// per walk step. A definition that names the next one many times over ends,
// but only after fan-out^depth elements (2^64 from some 130 records): each
// top-level call (the walk that finds the chain empty) has a budget of
// elements, and running out of it is reported once per call.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "OdString.h"

class OdGiCommonDraw;

class OdDgSharedCellWalk
{
public:
  // Deeper nesting than this is taken for a cycle the identity test
  // cannot see.
  static constexpr std::size_t kMaxDepth = 64;
  // The elements one top-level call may walk through its definitions,
  // nested ones included. The largest reference of the V8 test drawings
  // walks 3,353; fifty thousand draw in about a tenth of a second, and a
  // file of many references that each run out stays slow only in step
  // with its size.
  static constexpr std::size_t kMaxExpansion = 50000;
  // The budget of the current thread's later top-level calls (at first
  // kMaxExpansion): a host that draws on a tight clock, or a harness that
  // runs many inputs a second, may choose a smaller one. Zero is taken as
  // one element.
  static void setMaxExpansion(std::size_t elements);
  static std::size_t maxExpansion();

  // Enters `definition`; entered() is false when it is already in the
  // chain, the chain is too deep or the call's budget is spent, and the
  // warning went to the drawing context (when given) or else to the
  // definition's database.
  OdDgSharedCellWalk(const OdDgElement* definition, const OdGiCommonDraw* draw = nullptr);
  ~OdDgSharedCellWalk();
  OdDgSharedCellWalk(const OdDgSharedCellWalk&) = delete;
  OdDgSharedCellWalk& operator=(const OdDgSharedCellWalk&) = delete;

  bool entered() const { return m_entered; }
  // Takes one element of the entered definition out of the top-level
  // call's budget; false once it is spent.
  bool spend() const;
  // How deep the current thread's chain is.
  static std::size_t depth();

private:
  const OdDgElement* m_definition = nullptr;
  const OdGiCommonDraw* m_draw = nullptr;
  bool m_entered = false;
};

// Reports a warning through the drawing context when there is one, else
// through the element's database.
void odDgSharedCellWarning(const OdDgElement* element, const OdGiCommonDraw* draw, const OdString& message);
