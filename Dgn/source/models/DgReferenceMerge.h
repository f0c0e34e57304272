// Merging what a reference attachment shows into its host model, and the
// small rules the merge is made of: the colour map onto the host palette,
// the placement and scale of the copies, the level masks that decide which
// levels stay displayed, and the fixing of attachments copied along.
#pragma once

#include <map>

#include "tables/DgColorTable.h"
#include "elements/DgElement.h"
#include "models/DgMergedSymbology.h"
#include "references/DgReferenceRecord.h"
#include "OdGeMatrix3d.h"

// The colour map from the referenced palette (already adjusted by the
// attachment) onto the host palette: an entry the host has at the same
// index keeps its index; another that the host has goes to the host's last
// index of that colour; the rest become true colours (method 194). True
// when the map changes anything: a true colour, or an entry 1 to 254 that
// moves (entries 0 and 255 do not count).
bool odDgBuildMergeColorMap(const OdDgPalette& referenced, const OdDgPalette& host, OdDgMergeColorMap& colorMap);

// The attachment's palette: the referenced database's colours (the default
// palette without one) through its colour adjustment.
OdDgPalette odDgReferenceAdjustedPalette(const OdDgReferenceAttachment& attachment, const OdDgDatabase* referenced);

// The factor from a length in the referenced model's working units to the
// host's: through metres with the true scale bit, storage units with bit
// 23, else UORs; times the attachment's scale when it is not 0.
double odDgReferenceEffectiveScale(const OdDgModel& host, const OdDgModel& referenced,
                                   const OdDgReferenceAttachment& attachment);

// Where the copies go: translation to the master origin, the attachment's
// transformation, the effective scale, after the referenced model's base
// point and the reference origin were moved to the origin (in the
// referenced model's working units).
OdGeMatrix3d odDgReferencePlacement(const OdDgModel& referenced, const OdDgReferenceAttachment& attachment,
                                    double effectiveScale);

// The line style scale the copies are made with, by the attachment's model
// scale mode (0 the host's drawing scale, 1 one, 2 both multiplied, 3 the
// referenced model's), divided by the attachment's scale with its flag
// bit 3 (a scale of 0 is taken as 1).
double odDgReferenceMergeScale(const OdDgModel& host, const OdDgModel& referenced,
                               const OdDgReferenceAttachment& attachment);

// Level display rules of the attachment's masks: a level mode of 0 leaves
// newer levels to the host services' level display default (shown for an
// attachment outside a database); 1 and 3 show them, 2 hides them.
// `levelDisplayFollowsHost` is that default for mode 0, false for a null
// attachment, another mode or one outside a database.
bool odDgReferenceLevelDisplayFollowsHost(const OdDgElement* attachment);
bool odDgReferenceNewLevelsShown(const OdDgElement& attachment);

// The handle of the copy whose source has handle `h`, the first in map
// order; `h` itself when none.
OdUInt64 odDgReferenceFindCopyHandle(OdUInt64 h, const std::map<OdDgElementId, OdDgElementId>& referenceCopies);

// The attachment's level mask child for the view index (16-bit compare),
// opened for write; null when none.
OdDgElementPtr odDgReferenceFindChildLevelMask(const OdDgElement& attachment, OdUInt16 viewIndex);

// The mask that decides the attachment's levels in a view: the view's own
// mask for the attachment, else the attachment's mask for the view index;
// null for a null id, an element that is no view, or a named view.
OdDgElementId odDgReferenceFindLevelMaskForView(const OdDgElement& attachment, const OdDgElementId& viewId);

// Clip points, or a clip element that the first dependency linkage names
// and the database holds.
bool odDgReferenceIsAttachmentClipped(const OdDgElement& attachment);

// The name of a model made in the host file from a referenced one: the
// host file's base name, "|" and the model's name, numbered 1, 2, ... while
// the host has a model of that name.
OdString odDgReferenceMergedModelName(OdDgDatabase* host, const OdString& modelName);

// Fixes one attachment that the merge copied out of the referenced model:
// erased when it is not followed when nested, when its model resolves and
// its nesting depth is 0, or when it shows its own model in a merge of a
// self-reference; else its depth goes down by one where its model
// resolves, and it takes the outer attachment's colour adjustment.
void odDgAdaptNestedAttachmentCopy(const OdDgElementId& copyId, const OdDgElement& outer, bool selfReference);
