// Where a text's attribute part goes among the linkages of its id when it
// is stored: one rule for a linkage store and for an element.
#pragma once

#include <vector>

#include "elements/DgTextPropertyAttributes.h"

// The 0x80D4 linkages as a save of `part` leaves them, from those held now
// (`was`, in their order): the first replaced by the part's linkage (added
// when there is none), or taken away when the part holds nothing; the
// others stay behind it. False, `after` untouched, when `was` already is
// that list: a text is written several times on its way in and its
// linkages mostly stay as they were.
bool odDgTextLinkagesAfterSave(CDGAttribText& part, const std::vector<const OdDgLinkageBytes*>& was,
                               std::vector<OdDgLinkageBytes>& after);
