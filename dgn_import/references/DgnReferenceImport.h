// Reference attachments in the drawing: the importer the attachment class
// carries, the chain of referenced models being imported (with the guards
// that keep a chain from looping or growing without end), the block of a
// referenced DGN model, external references to DWG and DXF drawings, DGN
// underlays, and the clip that a placed reference gets from its attachment.
//
// XRefImportMode decides what a DGN reference becomes: 1 a drawing file of
// its own attached as an external reference, 2 a block with a block
// reference (the default, and the mode without an importer), 3 a DGN
// underlay. Mode 0 keeps references out of the model walk altogether.
#pragma once

#include "OdArray.h"
#include "OdDbObjectId.h"
#include "OdGeExtents3d.h"
#include "OdGeMatrix3d.h"
#include "OdGePoint2d.h"
#include "OdRxObject.h"
#include "OdSmartPtr.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "protocol/OdDgnImportPE.h"

class OdDbBlockReference;
class OdDbDatabase;
class OdDbViewport;
class OdDgElement;
class OdDgDatabase;
class OdDgLevelMask;
class OdDgLevelTable;
class OdDgModel;
class OdRxVariant;
class OdDgReferenceAttachmentHeader;
struct OdGiClipBoundary;

namespace TD_DGN_IMPORT
{
// ---------------------------------------------------------------------------
// The importer of reference attachments

class OdDgReferenceAttachmentImportPE : public OdDgnImportPE
{
public:
  // The attachment's own level decides under the active level map, unless
  // invisible elements are imported, no map is active, it has no level or
  // bit 22 of its second flag word exempts it.
  bool canImportElement(OdDgElement* element) override;
  // At most one block reference (or underlay) in `owner`, placed, layered,
  // shown or hidden and clipped as the attachment says.
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};
OdDgnImportPE* referenceAttachmentImporter();

// XRefImportMode of the current importer; 2 without one.
OdUInt8 referenceImportMode();

// ---------------------------------------------------------------------------
// Reference keys and the list of references being imported

// The text under which the import remembers the block of a referenced
// model, its parts one after the other: `text` (the referenced file's path
// and the attachment's named group), the model's handle as "%08X", the
// handle of `second` (the level table that applies) as "%x" or "0" without
// one, `suffix` (the level-mask signature) and the switch signature. The
// handles count with their low 32 bits.
OdString composeXRefKey(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                        const OdString& suffix);
// "1"/"0" for showText, showTags, showPatterns, showDimensions, showFill
// and levelSymbology of the switches in force, then for the other five
// (showTextNodes, showCustomLineStyles, showLineWeights, showConstructions,
// showTransparency): a model shown under other switches gets a block of
// its own.
OdString xrefSwitchSignature();
// The block stored in the import context under the key; null when none is
// or no import runs.
OdDbObjectId findXRefBlock(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                           const OdString& suffix);
// Stores (replaces) the block under the key; nothing when no import runs.
// A null block makes the key find nothing again.
void setXRefBlock(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                  const OdString& suffix, const OdDbObjectId& block);

// One entry of the list: the key pushXRefImport composed, the attachment's
// nest depth and the attachment; `identity` is what the cycle check
// compares, the canonical path of the model's file and its handle as
// "%08X".
struct XRefImportEntry
{
  OdString key;
  OdUInt32 nestDepth = 0;
  OdDgElementId attachment;
  OdString identity;
};

// Entries on the list, outermost first; 0 at the top level of an import.
OdUInt32 getXRefImportDepth();
// Appends an entry for the attachment showing `model` (key as for
// findXRefBlock).
void pushXRefImport(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                    const OdDgElementId& attachment, OdUInt32 nestDepth, const OdString& suffix);
// Removes the last entry; nothing on an empty list.
void popXRefImport();
// Whether one more level may be entered: for each entry i of n (counted
// from 0), its nest depth is at least n minus i. True on an empty list.
bool isXRefNestingAllowed();
// Whether the model of the file at `path` is on the list (or is the model
// the list started from), whatever the rest of its entry's key holds.
bool isXRefBeingImported(const OdString& path, const OdDgElementId& model);
// The attachment and key of entry `index` (0 outermost); null and empty
// past the count.
OdDgElementId getXRefImportAttachment(OdUInt32 index);
OdString getXRefImportKey(OdUInt32 index);
// Takes the last entry off the list into the one set-aside slot (an empty
// list leaves the slot empty), and appends it again; a restore with an
// empty slot does nothing.
void setAsideLastXRefImport();
void restoreSetAsideXRefImport();

// The last entry set aside for the life of the scope (also when the work
// inside throws): the list then ends with the enclosing attachment.
class XRefImportSetAsideScope
{
public:
  XRefImportSetAsideScope();
  ~XRefImportSetAsideScope();
  XRefImportSetAsideScope(const XRefImportSetAsideScope&) = delete;
  XRefImportSetAsideScope& operator=(const XRefImportSetAsideScope&) = delete;

private:
  XRefImportEntry m_entry;
};

// A file shows another which shows the first again, or an attachment shows
// the model that holds it: the nest depths stored in files would end such a
// loop only after as many rounds as they allow (up to 65535). The chain is
// cut here instead: a model already on the list (by canonical file path
// and model handle) is not imported again, and no list grows past this.
constexpr OdUInt32 kMaxReferenceNesting = 16;

// A file's path with its links and "." and ".." resolved as far as the file
// system allows: the same file always reads the same (empty stays empty;
// a path the file system refuses stays as given).
OdString canonicalFilePath(const OdString& path);

// One entry on the list for the life of the bracket, the key's parts as
// for pushXRefImport. `entered()` is false, and nothing is pushed, when the
// model is being imported already (or is `host`, the model the list starts
// from) or the list is kMaxReferenceNesting long; the run is then warned
// once per attachment, naming `label` (the file and model). The bracket
// pops what it pushed also when the import inside it throws.
class DgnReferenceNestingScope
{
public:
  DgnReferenceNestingScope(const OdString& text, const OdDgElementId& model, const OdDgElementId& second,
                           const OdDgElementId& attachment, OdUInt32 nestDepth, const OdString& suffix,
                           const OdDgElementId& host, const OdString& label = OdString());
  ~DgnReferenceNestingScope();
  DgnReferenceNestingScope(const DgnReferenceNestingScope&) = delete;
  DgnReferenceNestingScope& operator=(const DgnReferenceNestingScope&) = delete;
  bool entered() const { return m_entered; }

private:
  bool m_entered = false;
  bool m_rootSet = false;
};

// A warning to the run's services (nothing without an importer or services).
void warnReference(const OdString& text);

// ---------------------------------------------------------------------------
// What an attachment becomes

// The referenced DGN model (mode 3: a DGN underlay; modes 1 and 2: a block
// of its content) placed in `owner`; `reference` receives the block
// reference and `transform` the placement it was given.
void importReferencedModel(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                           OdGeMatrix3d& transform, OdUInt8 mode, OdSmartPtr<OdDbBlockReference>& reference);

// An attachment whose file does not load as a DGN model: a DWG or DXF
// drawing becomes an external reference (the whole drawing, or a block of
// the layout the attachment names with its viewports as clipped external
// references). A file that is not found is reported to the run; any other
// file gives nothing.
void importMissingReference(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                            OdGeMatrix3d& transform, OdSmartPtr<OdDbBlockReference>& reference);
// The layout block of `layoutName` of `drawing` for the drawing of `owner`;
// false when the caller is to attach the whole drawing (no databases, the
// model layout). OdError from the platform when the drawing has no layout
// of that name.
bool importDwgLayoutReference(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                              OdDbDatabase* drawing, const OdString& path, const OdString& layoutName,
                              OdGeMatrix3d& transform, OdDbObjectId& block);
// The clip of a viewport as the spatial filter of the block reference that
// shows the viewport's view; `viewportTransform` maps model to paper space.
void setViewportClipFilter(const OdDbViewport* viewport, OdDbBlockReference* reference,
                           const OdGeMatrix3d& viewportTransform);
// The metres one unit of a foreign reference's code measures (1 for codes
// without a length of their own, 3 among them).
double referenceUnitToMeters(int unitCode);

// ---------------------------------------------------------------------------
// What a referenced model is shown with

// The level table that describes the attachment's levels: the referenced
// file's own at the top of the chain; deeper down the table the host keeps
// for the attachment (one step) or the one of the reference override the
// outermost attachment keeps for the whole path, merged over the file's
// levels. Null when the referenced database has no level table.
OdSmartPtr<OdDgLevelTable> getReferenceLevelTable(const OdDgReferenceAttachmentHeader* attachment,
                                                  OdDgDatabase* referenced);
// True when every level of `table` has a level of the same name in the
// referenced file that agrees in display, the bit-14 flag, colour, line
// style and weight, and, while the view switches show level symbology, in
// the three symbology overrides. False for a missing argument.
bool compareReferenceLevels(OdDgDatabase* referenced, const OdDgLevelTable* table);
// A new level table in the database of `second`, with the defaults of that
// database: for each level of `first`, in its order, a copy of the level of
// the same name of `second` when it has one, else a copy of the level of
// `first`. OdError(eNotThatKindOfClass) when the table cannot be made.
OdSmartPtr<OdDgLevelTable> copyOverriddenLevelTable(const OdDgLevelTable* first, const OdDgLevelTable* second);
// The 256 colours (red in the low byte) the referenced content is drawn
// with: the referenced file's palette (or the default DGN one) corrected for
// a white background, then darkened and greyed as the attachment's colour
// adjustment linkages say. False when an argument is missing.
bool getAdjustedReferencePalette(const OdDgReferenceAttachmentHeader* attachment, OdDgDatabase* referenced,
                                 OdUInt32* palette);
// The palette adjustment of one pair of adjustment values: a darkens every
// channel by a percent, b moves every channel towards the brightest one of
// its entry by b percent. Values outside [0, 101) change nothing.
void adjustReferencePalette(OdUInt32* palette, double a, double b);

// The line-style scale the referenced content is imported with, given the
// scale in force in the host (the enclosing reference's, else the host
// model's annotation scale): with the attachment's scale-by-scale flag the
// referenced model's annotation scale (else the file's line-style scale,
// else 1) divided by the attachment's scale; otherwise by the 2-bit mode
// 0 the host's, 1 one, 2 the model's times the host's, 3 the model's.
double referenceLineStyleScale(const OdDgReferenceAttachmentHeader* attachment, const OdDgModel* referencedModel,
                               double hostScale);
// Whether the referenced content keeps the host's colours: without a
// referenced database, and for a file with its own colour table that is a
// V7 file or is met at nesting depth 2 or more.
bool keepsHostColors(const OdDgDatabase* referenced, OdUInt32 nestingDepth);
// The block name for a referenced model: its name trimmed, or the next of
// "Name_1", "Name_2" ... (or "DgnModel_1" ... for an unnamed model) that
// the drawing lacks, repaired for the drawing.
OdString referencedModelBlockName(OdDbDatabase* db, const OdString& modelName);

// An 8-bit unsigned property value; a property value as a variant
// (OdError(eNotThatKindOfClass) for any other object).
OdRxObjectPtr makeUInt8Variant(OdUInt8 value);
OdRxVariant* castToVariant(OdRxObject* value);

// Mode 1: the referenced file written by a nested import run into a drawing
// of its own, attached as an external reference; the external-reference
// block, or null when no drawing resulted. The drawing goes beside the
// output drawing (separateDrawingPath); a drawing the host services
// already find under that name is attached as it is, without a run.
OdDbObjectId importReferencedDrawing(OdDbDatabase* db, OdDgReferenceAttachmentHeader* attachment,
                                     OdDgDatabase* referenced, OdUInt8 viewIndex);
// Where that drawing goes: the folder of the output drawing's file, the
// leaf of the referenced file with its last four characters replaced by
// ".dwg"; empty when either name is missing or too short.
OdString referencedDrawingPath(const OdString& referencedPath, const OdString& outputPath);
// The same for the drawing `db` of the run in progress: in a nested run
// the outermost run's output counts. Empty when that drawing has no file.
OdString separateDrawingPath(const OdDbDatabase* db, const OdDgDatabase* referenced);

// Mode 3: a DGN underlay of the referenced file and model in `owner`.
void importDgnUnderlay(OdDbBlockTableRecord* owner, OdDgReferenceAttachmentHeader* attachment,
                       OdGeMatrix3d& transform);

// ---------------------------------------------------------------------------
// Placement helpers

// The attachment's level mask for host view `viewIndex`, outside nested
// files its own child; false, `mask` untouched, when none.
bool getReferenceLevelMask(const OdDgReferenceAttachmentHeader* attachment, OdInt8 viewIndex,
                           OdSmartPtr<OdDgLevelMask>& mask);
// The same for the attachment whose model is being walked, the last entry
// of the list: found along the chain of the attachments that enclose it,
// with its own entry set aside meanwhile.
bool getCurrentReferenceLevelMask(const OdDgReferenceAttachmentHeader* attachment, OdInt8 viewIndex,
                                  OdSmartPtr<OdDgLevelMask>& mask);
// The extents of the block reference as drawn, grown by a thousandth of
// their size on every side; invalid when nothing was drawn.
OdGeExtents3d computeXRefBlockExtents(const OdDbBlockReference* reference);
// Both closed 2D point lists. OdError(eInvalidIndex) for an empty boundary
// or a rectangle of one point.
bool isRectangleInsideBoundary(const OdArray<OdGePoint2d>& rectangle, const OdArray<OdGePoint2d>& boundary);
// The reference's extension dictionary "ACAD_FILTER" / "SPATIAL" filter
// (each made and stored when missing or of another class) given the
// boundary, enabled; inverted when `inverted`.
void setSpatialFilter(OdDbBlockReference* reference, const OdGiClipBoundary& boundary, bool inverted);
} // namespace TD_DGN_IMPORT
