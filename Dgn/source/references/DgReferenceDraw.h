// Drawing a reference attachment: the model it shows is drawn in place,
// under the attachment's placement, inside its clip, with a private copy of
// the drawing data that carries the chain of attachments drawn so far, so
// that nesting and cycles stop where the attachments say. The extents of an
// attachment (references/DgReferenceExtents.h) share the nesting test and
// the context of one nested drawing.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "references/DgReferenceLevelTables.h"
#include "elements/DgElement.h"
#include "symbology/DgGiAuxDataForDgDatabase.h"

class OdDgReferenceAttachmentHeader;
class OdDgView;
class OdGiContextForDgDatabase;
class OdGiCommonDraw;
class OdGiWorldDraw;

// ---- units of a referenced drawing
// The value 0 to 14 of a stored units code, decoded by its bits: -1 and
// codes of no known family give 0.
int odDgReferenceUnitsFromCode(OdUInt16 code);
// The stored code of a value; -1 (0xFFFF) for a value outside 1 to 14.
OdUInt16 odDgReferenceUnitsToCode(int units);
// One unit of the value in metres; 1 for 0 and for values it does not know.
double odDgReferenceUnitsToMetres(int units);

// ---- nesting
// Whether `attachment`, already pushed last onto `auxData`'s chain, may be
// drawn at this depth: not without a host or referenced model, not when it
// is nested and says it is not followed when nested, not deeper than an
// outer attachment's nest depth lets it, not a model of its own host inside
// an attachment of its own host, and not a model already drawn further out
// (a cycle). Null data: true.
bool odDgCheckReferenceNesting(const OdDgElement& attachment, const OdGiAuxDataForDgDatabase* auxData,
                               const OdDgModel* host, const OdDgModel* referenced);
// Whether `model` (its file's path and its name) is the host model of an
// attachment further out than the last two of the chain.
bool odDgIsModelOnReferenceStack(const OdDgModel& model, const OdGiAuxDataForDgDatabase* auxData);
// Whether the chain is not empty and its last attachment lies in `database`.
bool odDgIsLastReferenceInDatabase(const OdGiAuxDataForDgDatabase* auxData, const OdDgDatabase* database);
// The nest depth of the chain's entry at `index`, as it was pushed; 0 past
// the end of the chain.
OdUInt16 odDgReferenceEntryNestDepth(const OdGiAuxDataForDgDatabase& auxData, std::size_t index);

// The model that finally owns the attachment; for an attachment that is not
// resident but has a database, that database's active model; else null.
// OdError(eNotThatKindOfClass) when the id names no model.
OdDgModelPtr odDgReferenceHostModel(const OdDgElement& attachment, bool activeModelFallback = true);

// ---- what the nested drawing data carries
// The attachment's colour adjustment onto the data, unless it adjusts
// nothing (the data keeps what it inherited).
void odDgSetReferenceColorAdjustment(const OdDgElement& attachment, OdGiAuxDataForDgDatabase& auxData);

// The 256 colours the referenced file's elements are drawn with inside the
// attachment (red in the low byte), or false when no palette of its own
// applies: no drawing, a drawing for extents, no database, the host's
// switch off, or a palette mode above 1 without a colour adjustment.
// `referenced`, when given, is the attachment's referenced model, found
// by the caller already.
bool odDgReferencePalette(const OdDgElement& attachment, const OdGiAuxDataForDgDatabase* auxData,
                          const OdGiWorldDraw* draw, std::vector<OdUInt32>& palette,
                          const OdDgModel* referenced = nullptr);
// That palette pushed on the drawing's traits: true when one was pushed,
// which the caller pops once the referenced model is drawn.
bool odDgPushReferencePalette(const OdDgElement& attachment, const OdGiAuxDataForDgDatabase* auxData,
                              OdGiWorldDraw* draw, const OdDgModel* referenced = nullptr);
// The palette adjustments of the data's colour adjustment applied to each
// entry (value, saturation and hue, absolute or relative).
void odDgAdjustReferencePalette(std::vector<OdUInt32>& palette, const double adjustment[3], bool absolute,
                                bool hueReplacement);

// The placement of the referenced model's coordinates in the host model:
// the referenced origin to 0, the effective scale, the attachment's
// transformation and the master origin. With `repair`, a transformation
// with a collapsed axis is rebuilt from the others first. `host`, when
// given, is the attachment's host model, found by the caller already.
OdGeMatrix3d odDgReferenceDrawPlacement(const OdDgElement& attachment, const OdDgModel& referenced, bool repair,
                                        const OdDgModel* host = nullptr);
// A transformation with an axis of no length rebuilt from the other two;
// one whose axes are merely parallel is kept.
OdGeMatrix3d odDgRepairReferenceTransformation(const OdGeMatrix3d& transformation);

// The line style scale the attachment's elements are drawn with, and
// whether the drawing context's common scale went into it. A scale of 0
// counts as 1 where it divides.
double odDgReferenceLineStyleScale(const OdDgElement& attachment, const OdGiContextForDgDatabase* context,
                                   bool& usedContextScale);

// The element drawn or measured for the attachment: the named group of
// key 46 in the referenced model (key 36 empty), else the model.
OdDgElementPtr odDgReferenceDrawnElement(const OdDgElement& attachment, const OdDgModel& referenced);

// ---- what drawings of an attachment share
// What drawing an attachment derives from its host and referenced models
// (each of a model's values parses its record again): the first drawing
// makes it, the next ones take it, on any thread, while no resident element
// changed (elements/DgResidentChanges.h) and no referenced file came or
// went. Null for an attachment outside a database, without a host model,
// or whose referenced model is not found (a file may appear later without
// anyone noticing); such drawings ask the models themselves.
struct OdDgReferenceDrawValues
{
  OdUInt64 changes = 0;
  OdUInt64 epoch = 0;
  OdDgElementId host;
  OdDgElementId referenced;
  // odDgReferenceDrawPlacement with the repair and the host.
  OdGeMatrix3d placement;
  double hostLineStyleScale = 1.0;
  // The referenced model's line-style factor (symbology/DgDrawUtilities.h).
  double modelFactor = 1.0;
  bool self = false;
};
std::shared_ptr<const OdDgReferenceDrawValues> odDgReferenceDrawValues(const OdDgReferenceAttachmentHeader& attachment);
