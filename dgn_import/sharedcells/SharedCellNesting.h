// The definitions whose blocks are being filled right now, innermost last.
// A reference met while one of them is being filled must not place it again
// (the block would contain itself), and the chain must stay short enough
// for the stack.
#pragma once

#include <vector>

#include "OdString.h"
#include "database/DgElementId.h"

namespace TD_DGN_IMPORT
{
class SharedCellFillScope
{
public:
  // Enters the definition unless it is being filled already or the chain
  // is full; entered() says which.
  explicit SharedCellFillScope(const OdDgElementId& definition);
  ~SharedCellFillScope();
  SharedCellFillScope(const SharedCellFillScope&) = delete;
  SharedCellFillScope& operator=(const SharedCellFillScope&) = delete;
  bool entered() const { return m_entered; }

  static bool isBeingFilled(const OdDgElementId& definition);

private:
  bool m_entered = false;
};

// Counts a refused use for the end-of-run warning.
void warnSharedCellRefused(const OdString& text);
} // namespace TD_DGN_IMPORT
