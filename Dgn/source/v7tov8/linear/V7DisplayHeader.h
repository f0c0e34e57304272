// The step every converted graphic element goes through once it is built:
// the display header of its V7 record (symbology, graphic group, element
// class, the upper property bits and the range) carried onto the V8
// element.
#pragma once

class I_dgRecHeader;
class OdDgElement;

// Carries the record's display header onto `element`. Records without a
// display header (settings, tables) paired with elements that are not
// graphic answer false and change nothing; a graphic element without a
// displayable record, or the other way round, is OdError(eInvalidInput).
//
// Rule classes (4 primary rule, 6 construction rule) mean something only
// under a surface or solid. With `deferRuleClass` false the owner chain is
// walked at once (the element must be attached) and a rule class outside
// any surface or solid is demoted (odDgV7DemoteRuleClass); the answer is
// then false. With `deferRuleClass` true, for elements built away from the
// database, nothing is walked and the answer tells whether the element's
// class is a rule class, to be settled by odDgV7DemoteRuleClass after it
// is attached.
bool copyDisplayHeader(I_dgRecHeader* record, OdDgElement* element, bool deferRuleClass);

// Walks the owners of an attached element: when none of them is a surface
// (type 18) or solid (type 19) the rule class 4 becomes 0 and 6 becomes 2.
// Any other class, or an owner of those types, leaves the element as it
// is. An owner that does not open, or a chain deeper than any file nests,
// ends the walk as a chain without a surface or solid.
void odDgV7DemoteRuleClass(OdDgElement* element);
