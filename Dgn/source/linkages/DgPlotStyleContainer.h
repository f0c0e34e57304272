// The print styles a database hands to the drawing while it prints. Each
// element printed through a pen table asks for the print style of its
// overrides; equal overrides share one print style, named by an id of its
// own that belongs to no file and lives as long as the container.
#pragma once

#include <vector>

#include "elements/DgElement.h"
#include "storage/DgElementIterator.h"

// Whether two print styles print alike: the same overrides in use, each
// with the same value (widths within 0.001, line style scales within 1e-6,
// names and texts exactly).
bool isEqual(const OdDgInternalPlotStyle& a, const OdDgInternalPlotStyle& b);

class OdDgPSTContainer
{
public:
  OdDgPSTContainer() = default;
  virtual ~OdDgPSTContainer();
  OdDgPSTContainer(const OdDgPSTContainer&) = delete;
  OdDgPSTContainer& operator=(const OdDgPSTContainer&) = delete;

  // The id of the first held style equal to `style`, else of `style`
  // itself, which the container keeps from then on (and whose own id
  // becomes that id). The null id for a null style. `database` is the one
  // whose drawing asks (it decides about locking only).
  // OdError(eNotThatKindOfClass) when a held id opens to another class.
  virtual OdDgElementId findPlotStyle(OdDgInternalPlotStyle* style, OdDgDatabase* database);
  // The held ids in the order they were added.
  virtual OdDgElementIteratorPtr newIterator() const;

  std::size_t size() const { return m_ids.size(); }

private:
  std::vector<OdDgElementId> m_ids;
  std::vector<OdDgElementStub*> m_stubs;
};
