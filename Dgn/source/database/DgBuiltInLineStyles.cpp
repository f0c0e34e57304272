/*
 * Builds a fixed table of three line styles from line codes and signed stroke lengths, and hands
 * them out by code. The database method walks the same three codes, passes each style to a hook
 * that turns it into an element, and keeps the results in its slots.
 */
#include "database/DgBuiltInLineStyles.h"

#include <cmath>

#include "database/DgDatabase.h"
#include "database/DgDatabaseHooks.h"
#include "elements/DgElement.h"

namespace
{
// Every stroke is this wide.
constexpr double kWidth = 0.06179526174844955;

// The sign of a length tells dash from gap, so the pattern length adds magnitudes: code 1 gives
// 0.01 + 0.03707715704906973 = 0.04707715704906973.
OdDgBuiltInLineStyle make(OdUInt32 code, std::initializer_list<double> lengths)
{
  OdDgBuiltInLineStyle s;
  s.entryId = code;
  for (double l : lengths)
  {
    s.strokes.push_back(OdDgLineStyleStroke{l, kWidth});
    s.patternLength += std::fabs(l);
  }
  return s;
}
} // namespace

const OdDgBuiltInLineStyle* odDgBuiltInLineStyle(OdUInt32 lineCode)
{
  // Built on the first call and kept until the program ends, so returned pointers stay valid.
  static const OdDgBuiltInLineStyle kStyles[] = {
    make(1, {0.01, -0.03707715704906973}),
    make(4, {0.049436209398759645, -0.024718104699379823, 0.01, -0.024718104699379823}),
    make(6, {0.01, -0.024718104699379823, 0.04325668322391468, -0.024718104699379823, 0.01,
             -0.024718104699379823}),
  };
  for (const OdDgBuiltInLineStyle& s : kStyles)
    if (s.entryId == lineCode)
      return &s;
  return nullptr;
}

void OdDgDatabase::createBuiltInLineStyles()
{
  const auto create = odDgDatabaseHooks().createBuiltInLineStyle;
  if (!create)
    return;
  // Each code must have an entry in kStyles, since the lookup result is dereferenced unchecked.
  const OdUInt32 codes[3] = {1, 4, 6};
  for (int i = 0; i < 3; ++i)
  {
    OdDgElementPtr& slot = m_builtInLineStyles[i];
    // A filled slot is kept, so a repeated call only retries the empty ones.
    if (!slot.isNull())
      continue;
    slot = create(*odDgBuiltInLineStyle(codes[i]));
    // Never resident: the record follows this database for what it asks
    // of it (units, the line style definitions).
    if (!slot.isNull() && slot->elementId().getHandle() == 0)
      slot->setDatabase(this);
  }
}
