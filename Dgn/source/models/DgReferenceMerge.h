// Merging what a reference attachment shows into its host model, and the
// small rules the merge is made of: the colour map onto the host palette,
// the placement and scale of the copies, the level masks that decide which
// levels stay displayed, and the fixing of attachments copied along.
#pragma once

#include <map>

#include "tables/DgColorTable.h"
#include "elements/DgElement.h"
#include "models/DgMergedSymbology.h"
#include "models/DgModelCopy.h"
#include "references/DgReferenceRecord.h"
#include "OdGeMatrix3d.h"
#include "OdGiGeometry.h"

// The colour map from the referenced palette (already adjusted by the
// attachment) onto the host palette: an entry the host has at the same
// index keeps its index; another that the host has goes to the host's last
// index of that colour; the rest become true colours (method 194). True
// when the map changes anything: a true colour, or an entry 1 to 254 that
// moves (entries 0 and 255 do not count).
bool odDgBuildMergeColorMap(const OdDgPalette& referenced, const OdDgPalette& host, OdDgMergeColorMap& colorMap);

// The attachment's palette: the referenced database's colours (the default
// palette without one) through its colour adjustment.
void buildAdjustedColorTable(const OdDgReferenceAttachment& attachment, const OdDgDatabase* referenced,
                             OdDgPalette& table);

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
OdUInt64 odDgReferenceFindCopyHandle(OdUInt64 h, const OdDgElementIdMap<OdDgElementId>& referenceCopies);

// The attachment's level mask child for the view index (16-bit compare),
// opened for write; null when none.
OdDgElementPtr odDgReferenceFindChildLevelMask(const OdDgElement& attachment, OdUInt16 viewIndex);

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

// The boundary clip linkage of a cell that shows the clip: every loop of
// more than two points taken through the boundary's inverse block
// transform, then the inverse of `cellFrame` (what places the cell beyond
// the placement the clip was computed under), times `unitsPerWorking`;
// loops apart by the disconnect point (the largest finite double twice). Null when that gives three points or
// fewer; OdError(eNotInitializedYet) when the linkage class is missing.
OdSmartPtr<OdDgAttributeLinkage> odDgReferenceMergeClipLinkage(const OdGiClipBoundary& clip,
                                                                const OdGiComplexClipBoundary& loops,
                                                                const OdGeMatrix3d& cellFrame, double unitsPerWorking);

// The masks views of the host model keep for the old attachment, copied
// for the new one (levels through `levelIdMap`, a level the old mask
// leaves open hidden with `hideUnlistedLevels`, else shown), and the
// view's level mask group of the old attachment (or the complex proxy that
// stands for one, naming it by the last handle of its attach path) copied
// for the new one, its masks, groups and proxies naming the copies
// `referenceCopies` made of their nested attachments; then the new
// attachment's own masks take the old one's of the same view index.
void odDgReferenceTransferViewLevelMasks(const OdDgElement& oldAttachment, const OdDgElement& newAttachment,
                                         const OdDgElementId& hostModelId, OdDgDatabase* db,
                                         const OdDgElementIdMap<OdDgElementId>& levelIdMap,
                                         const OdDgElementIdMap<OdDgElementId>& referenceCopies,
                                         bool hideUnlistedLevels);
// The attachment's overrides name the copies `referenceCopies` made of the
// attachments right below it.
void odDgReferenceTransferAttachmentLevelMasks(const OdDgElement& oldAttachment, const OdDgElement& newAttachment,
                                               const OdDgElementIdMap<OdDgElementId>& levelIdMap,
                                               const OdDgElementIdMap<OdDgElementId>& referenceCopies,
                                               bool hideUnlistedLevels);

// The cell merge: the referenced model's content (or its named group)
// copied into one new cell of the host model on the default level, named
// after the referenced model and placed by `placement`; the copies' line
// style scales take u x scale / r (u the host's working units per UOR over
// the referenced model's, r the host's master units in one referenced
// master unit) and a computed clip becomes the cell's boundary clip
// linkage. `copies` is filled as the clone copy fills it. The copy's
// result.
bool mergeReferenceAsCell(OdDgModel& host, const OdDgModel& refModel, const OdString& groupName,
                          const OdGeMatrix3d& placement, int cloneMode, double scale, OdDgModelContentCopies& copies,
                          bool clipComputed, const OdGiClipBoundary& clip, const OdGiComplexClipBoundary& loops);

// The separate-model merge: the referenced model (of another file) copied
// into a new model of the host file named by odDgReferenceMergedModelName,
// shown through a copy of the attachment that names it (no file name); the
// copy's level table holds the host's levels with the symbology the old
// attachment showed them with, and the views' and attachment's masks carry
// over. False, nothing changed, for a model of the host file.
bool odDgMergeReferenceAsModel(OdDgModel& host, OdDgElement& attachment, const OdDgModel& refModel, int cloneMode);

// What the outer attachment overrides of the copy's source, handed down to
// the copy (an attachment): an override of the source itself gives the copy
// its masks, in place of the copy's masks of the same views; a deeper one
// joins the copy with its path one entry shorter, in place of the copy's
// overrides whose paths it begins with. Nothing for a null source.
void odDgReferencePushDownReferenceOverrides(const OdDgElement& outer, OdDgElement& copy,
                                             const OdDgElementId& sourceId);

// The same, then the views that show the outer attachment's model hand the
// copy the masks they keep for its source inside the outer attachment's
// level mask group: a copy of the source's mask (now the copy's) and a
// copy of a nested group of the source (naming the copy), with copies of
// its masks, join each such view; a group kept as a complex proxy names
// the copy by the last handle of its attach path. Then the outer
// attachment's overrides of the source are pushed down to the copy.
void odDgAdaptNestedAttachmentCopy(const OdDgElementId& copyId, const OdDgElementId& sourceId, const OdDgElement& outer,
                                   bool selfReference);
class OdDgView;
void odDgReferenceTransferNestedViewLevelMask(OdDgView& view, const OdDgElementId& copyId,
                                              const OdDgElementId& sourceId, const OdDgElement& outer);
