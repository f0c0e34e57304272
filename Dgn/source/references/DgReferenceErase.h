// What an attachment's erase and highlight take along: erasing it erases
// the elements that exist only for it (its level table in the host file and
// the level masks, level mask groups and proxy path elements the host's
// views keep for it), and unerasing it brings back exactly what that erase
// took. An attachment set up by the layout helper highlights through the
// reference layout object the database keeps for it.
#pragma once

#include "references/DgReferenceAttachment.h"

struct OdDbBaseFullSubentPath;

// The attachment's highlight hook with its sub-entity path (null for the
// whole attachment, as the element core asks). An attachment without the
// layout set-up flag highlights as every element does. One with it asks
// its graphics-system node's model to highlight the path (the reference
// layout object when the database keeps one, then the attachment), and
// does nothing for a sub-entity path or without a node; its open state
// stays as it was. OdError(eNotThatKindOfClass) when what the database
// keeps as its layout is no reference layout.
void odDgHighlightReferenceAttachment(const OdDgReferenceAttachmentHeader& attachment, bool on,
                                      const OdDbBaseFullSubentPath* subentPath, bool all);
