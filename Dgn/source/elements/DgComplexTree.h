// Walks over the component trees of complex elements. Files can name a
// component twice or name an ancestor as a component: every walk keeps a
// work list, a set of visited stubs and a depth limit, so that duplicates
// and cycles end the branch instead of the program.
#pragma once

#include <functional>
#include <vector>

#include "elements/DgElement.h"

namespace OdDgComplexTree
{
// Deeper trees are cut here; real files nest a few levels.
constexpr int kMaxDepth = 64;
} // namespace OdDgComplexTree

// Whether a record of the type, with or without the header's complex bit,
// keeps components (OdDgElement::keepsComponents for a record not read
// into an element).
bool odDgRecordKeepsComponents(OdInt32 type, bool complexFlag);
// The elements a component list stands for: each component once, and for
// a complex one its own components, at every depth. Components waiting to
// be restored are counted from their placeholders without being loaded.
OdUInt32 countComponentElements(const std::vector<OdDgElementId>& components);
// A complex element and its components, counted as above;
// OdError(eNotThatKindOfClass) for an element that keeps no components.
OdUInt32 countElementsWithComponents(const OdDgElement& holder);

// Opens every component below `root` once, parents before children, and
// hands it to `visit`. With loadedOnly, components still waiting for their
// record are passed over together with what lies below them.
void odDgVisitDescendants(const OdDgElement& root, bool skipErased, const std::function<void(OdDgElement&)>& visit,
                          bool loadedOnly = false);
// The same walk, where `visit` answers whether to go on below the
// component it was handed: false passes over what lies below it.
void odDgVisitDescendantsWhile(const OdDgElement& root, bool skipErased,
                               const std::function<bool(OdDgElement&)>& visit);

// The level entry id of `root` and of every graphic component below it;
// eInvalidInput when `root` has no display block (nothing changes then).
OdResult odDgSetLevelEntryIdDeep(OdDgElement& root, OdUInt32 level);
