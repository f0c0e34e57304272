// The chain of shared cell definitions a walk is inside (drawing, extents,
// explode, class map). A definition that contains a reference to itself,
// directly or through other definitions, would make every such walk
// endless: entering a definition already in the chain, or nesting deeper
// than any real drawing does, is refused and reported once per walk step.
#pragma once

#include <vector>

#include "DgElement.h"
#include "OdString.h"

class OdGiCommonDraw;

class OdDgSharedCellWalk
{
public:
  // Deeper nesting than this is taken for a cycle the identity test
  // cannot see.
  static constexpr std::size_t kMaxDepth = 64;

  // Enters `definition`; entered() is false when it is already in the
  // chain or the chain is too deep, and the warning went to the drawing
  // context (when given) or else to the definition's database.
  OdDgSharedCellWalk(const OdDgElement* definition, const OdGiCommonDraw* draw = nullptr);
  ~OdDgSharedCellWalk();
  OdDgSharedCellWalk(const OdDgSharedCellWalk&) = delete;
  OdDgSharedCellWalk& operator=(const OdDgSharedCellWalk&) = delete;

  bool entered() const { return m_entered; }
  // How deep the current thread's chain is.
  static std::size_t depth();

private:
  bool m_entered = false;
};

// Reports a warning through the drawing context when there is one, else
// through the element's database.
void odDgSharedCellWarning(const OdDgElement* element, const OdGiCommonDraw* draw, const OdString& message);
