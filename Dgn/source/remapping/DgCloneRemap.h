// Cloning into another database: the values by which an element names
// records of its database by number rather than by handle. A level, line
// style or font is named by its entry id, an extended colour by its index;
// in the destination database the same number may name something else, or
// nothing. Each value is therefore carried over by what it names: the
// destination's record of the same name, else a copy of the record brought
// into the destination's table (with an entry id that is free there), and
// for colours the destination's colour of the same value.
//
// Records brought over are paired in the mapping with their originals, so
// that every element of one clone operation finds the same record and
// handles that name the record are translated with the others.
#pragma once

#include "elements/DgElement.h"
// The element schema reference, carried over by the prototypes of the
// database below the kinds.
#include "extensions/DgPrototypeRemap.h"

class OdDgIdMapping;

// Each answers the value that names, in the mapping's destination database,
// what `value` names in its origin database. The value stays as it is
// without an origin or destination, within one database, for reserved
// values (by level, by cell, the standard line codes 0 to 7, palette
// colours 0 to 255) and for numbers that name nothing in the origin.
OdUInt32 odDgRemapLevelEntryId(OdDgIdMapping& mapping, OdUInt32 entryId);
OdInt32 odDgRemapLineStyleEntryId(OdDgIdMapping& mapping, OdInt32 entryId);
OdUInt32 odDgRemapFontEntryId(OdDgIdMapping& mapping, OdUInt32 entryId);
OdUInt32 odDgRemapColorIndex(OdDgIdMapping& mapping, OdUInt32 index);

// A hatch pattern's line style and colour (linear, cross and symbol
// patterns), and its lengths scaled by `scale` when that differs from 1 by
// more than 1e-10 (which always counts as a change). The symbol cell is
// named by a dependency linkage and goes with those. True when anything
// changed.
bool odDgRemapHatchPattern(OdDgHatchPatternEntry& pattern, OdDgIdMapping& mapping, double scale);

// Carries the element's own numbered references over: level, line style
// and colour of its display block, the colour of a colour fill, the line
// styles and colours of its hatch patterns, the font of texts and text
// nodes and a dimension's own references (odDgTranslateDimensionReferences,
// below). True when anything changed.
bool odDgTranslateSymbologyReferences(OdDgElement& clone, OdDgIdMapping& mapping);

// The element template that the element's template id X-attribute
// (0x583B0004) or template header X-attribute (0x583B0001) names, by its
// handle in 32 bits (reported with the element's other X-attribute
// references, OdDgElement::collectXAttributeReferences), mapped to its
// clone (a clone whose handle needs more than 32 bits cannot be named and
// leaves the id). True when an id changed. A damaged X-attribute set is
// left alone.
bool odDgTranslateTemplateReferences(OdDgElement& clone, const OdDgIdMapping& mapping);

class OdDgFiler;

// Reference steps over linkage objects, for the record's reference
// operations. A hatch pattern reports its line style and, for a symbol
// pattern, the element of its symbol cell; an attach path linkage reports
// every handle of its path. Other objects report nothing.
void odDgCollectHatchPatternReferences(const OdRxObject* pattern, OdDgDatabase* database, OdDgFiler* filer);
void odDgCollectPathLinkageReferences(const OdRxObject* linkage, OdDgDatabase* database, OdDgFiler* filer);
// Maps every handle of an attach path linkage to its clone; a handle the
// clone did not take along is cleared when the clone goes into another
// database (there it would name a stranger) and kept inside one. True when
// a handle changed; false for other objects.
bool odDgTranslatePathLinkageReferences(OdRxObject* linkage, const OdDgIdMapping& mapping);
// The step for linkages that hold no references.
bool odDgTranslateNoReferences();
// A dimension linkage (0x56DE) object: a point linkage reports its line
// style (its value 3, when present); a text item the records its text
// property block names under the conditions of that block's flags (the
// alternate font, the line styles of its three line groups, its text
// style). Other objects report nothing.
void odDgCollectDimensionLinkageIds(const OdRxObject* linkage, OdDgDatabase* database, OdDgFiler* filer);
// Maps the same values in place, and for a text item the colours of its
// line groups and its extra colour as well; a group that changed is set
// whole with its weight and scales kept. True when anything changed.
bool odDgTranslateDimensionLinkageIds(OdRxObject* linkage, OdDgIdMapping& mapping);
// A dimension style's block: the linked dimension style and the text style
// as the clone took them along, the level, fonts and line styles it names
// and its dimension line and text colours by the destination's numbers.
// True when anything changed; an unchanged record keeps its bytes.
class OdDgDimStyleTableRecord;
bool odDgTranslateDimStyleReferences(OdDgDimStyleTableRecord& style, OdDgIdMapping& mapping);
// A dimension's own fields and options (OdDgDimension::translateReferences):
// the style it links and its terminator cells by the handles of their
// clones (a handle the clone did not take along stays), its text style as
// the clone took it along, its fonts and line styles by the destination's
// numbers, its colours by the destination's colours; the text colour is
// given explicitly from then on. Nothing within one database. True when
// anything changed.
class OdDgDimension;
bool odDgTranslateDimensionReferences(OdDgDimension& dimension, OdDgIdMapping& mapping);

// One dependency linkage (id 0x56D0, whole bytes): the local elements its
// roots name, then the reference attachments through which remote ones
// are reached. A linkage whose bits 8-9 of the flag word are 0 reports
// nothing, and so does a database that is null.
void odDgCollectDependencyLinkageIds(const OdDgLinkageBytes& linkage, OdDgDatabase* database,
                                     const std::function<void(const OdDgElementId&)>& report);
// Maps those handles in place as the element's translation does; `keep`
// turns false for a linkage whose bits 8-9 are 0, which a clone drops (a
// change). True when anything changed; nothing without an origin database.
bool odDgTranslateDependencyLinkageIds(OdDgLinkageBytes& linkage, const OdDgIdMapping& mapping, bool& keep);
