// The conversion of one record by its element type (the rows of
// v7tov8/V7Conversions.def), shared by the sequential and the worker road.
#pragma once

#include <vector>

#include "OdString.h"
#include "elements/DgElement.h"

class CRecHeader;
class OdDgDatabase;
class OdDgDgnV7ToV8Converter;
class OdDgn7IOModuleImpl;

// What a row may read, and what it hands back besides the element.
struct OdDgV7ConversionCall
{
  CRecHeader* record = nullptr;
  OdDgDatabase* database = nullptr;
  OdDgDgnV7ToV8Converter* converter = nullptr;
  OdDgElement* owner = nullptr;
  bool is3d = false;
  OdUInt8 fileNumber = 0;
  std::vector<OdString> cellNames;
  bool recordNames = false;
  // The record's association id (odDgV7AssociationId), read once by the
  // walk: finding it searches the record's linkages.
  OdUInt32 associationId = 0;
};

// The element the row of `type` makes (null: no row, or nothing to make).
OdDgElementPtr odDgV7ConvertByType(int type, OdDgV7ConversionCall& call);

// Kinds that place their element themselves (cell library headers, design
// file headers, shared cell definitions, reference attachments): they
// change the database's tables or models, so the worker road converts them
// on the calling thread before the others.
bool odDgV7PlacesItself(int type);

// Steps both roads share.
// The association id of a record's association linkage, 0 for none.
OdUInt32 odDgV7AssociationId(CRecHeader* record);
// The vertices of a converted line, line string or shape are read again
// only through an association id, its own or an owner's (the key points of
// associations): a record under no such id lets them go once its element
// is made, so that a large file does not hold every vertex twice.
bool odDgV7KeepsGeometry(OdUInt32 associationId, bool ownerKeeps);
void odDgV7ReleaseRecordGeometry(CRecHeader* record);
// Whether nothing after its element is made reads the record at all, so
// that it may go whole (odDgV7KeepsGeometry false for it): not a kind the
// association pass recalculates (dimensions, shared cell instances,
// multilines, tags), not a kind read again as the file's settings or
// tables, and holding no components (records of their own, which their
// converted owner's work may still need).
bool odDgV7RecordGoesOnceMade(CRecHeader* record);
// Maps the id to the element; an id already mapped leaves this element
// unassociated with a warning (false). Other errors pass on.
bool odDgV7RecordAssociation(OdDgDgnV7ToV8Converter* converter, OdUInt32 associationId, const OdDgElement* element);
// A cell carrying an embedded object's linkage becomes an OLE frame of its
// dimension, with its identity; any other element is handed back as is.
OdDgElementPtr odDgV7ReplaceOleCell(OdDgElement* element);
// Cells and text nodes have a step once their components are all in: a
// cell is recorded when it holds a B-rep body and its grouped-hole answer
// forgotten; a text node's texts take the line feeds their places give
// (a node that refuses keeps its lines run together, with a warning).
bool odDgV7HasComponentsToFinish(const OdDgElement* element);
void odDgV7FinishComponents(OdDgDgnV7ToV8Converter* converter, OdDgElement* element);
// The type a record converts as (reference attachments stored as 5/9 and
// 66/5 give 100), 0 for a record that gives nothing; `referenceOrder` tells
// a reference order record (66/25).
int odDgV7EffectiveType(CRecHeader* record, bool& referenceOrder);
// The report of a record that could not be converted: its place in its
// list, its type and the cause.
OdString odDgV7DroppedText(OdUInt32 position, int type, const OdString& cause);
// What follows the making of an element on both roads, in this order:
// attached to `owner` (unless its kind placed it), recorded (tags, solids,
// reference orders and attachments, the call's association id), its level, display
// header and linkages, a multiline's cell names, an OLE cell's frame. The
// element whose components are to be walked, or null. A failure takes an
// attached element out again and passes on.
OdDgElementPtr odDgV7FinishElement(OdDgn7IOModuleImpl* module, OdDgDgnV7ToV8Converter* converter, CRecHeader* record,
                                   int type, bool referenceOrder, OdDgElementPtr element, OdDgElement* owner,
                                   const OdDgV7ConversionCall& call);
