// Copying a text style into a text or a text node: every property a style
// controls is taken from the style (with its parents resolved and its
// lengths in the element's units), and the override flags then say that the
// element follows its style again. The style itself is only read: its
// record is never changed, not even for a while.
#pragma once

#include "text/DgTextStyle.h"

class OdDgTextRecord;
class OdDgTextNodeRecord;
struct CDGTextParams;
using OdDgTextPropertyBlock = CDGTextParams;

// Lengths of the style are multiplied by `unitFactor` (1 when it is not
// above 1e-10). eInvalidInput, and the element unchanged, when the style's
// parents loop.
OdResult odDgApplyTextStyle(OdDgTextRecord& text, const CDGTextStyle& style, const OdDgTextStyleLookup& lookup,
                            double unitFactor = 1.0);
// The same for a text node, which also takes the line spacing, its type and
// the line length (the style's short value 3).
OdResult odDgApplyTextStyle(OdDgTextNodeRecord& node, const CDGTextStyle& style, const OdDgTextStyleLookup& lookup,
                            double unitFactor = 1.0);

// Whether a text is drawn italic: its own slant flag when it overrides the
// style's italics (flag 15), else the italics of its style (the block's
// text style id when it names one the lookup finds, else `activeStyle`);
// false when there is no style.
bool odDgGetItalicsFlag(const CDGTextParams& block, const OdDgTextStyleLookup& lookup,
                        const CDGTextStyle* activeStyle);
