// DGN tags as drawing attributes or texts. A tag names a value of one
// definition of a tag set and is attached to another element:
//
// - a tag inside a shared cell definition becomes an attribute definition
//   of the block the definition is imported into;
// - a tag of a model on a shared cell reference whose definition holds the
//   same tag becomes an attribute of the reference's block reference; on a
//   cell imported as a block reference it becomes an attribute definition
//   of the cell's block and an attribute of the reference;
// - any other tag of a model becomes a single-line text of its value,
//   unless the value is empty or the tag is hidden.
//
// Tags inside cells or other complex elements of a model bring nothing.
// A tag of a model met before the cell or shared cell reference it belongs
// to waits for it: the model walk imports the waiting tags once all its
// elements are imported (WaitingTagsScope), so that the tag still reaches
// the block reference instead of becoming a loose text.
#pragma once

#include "OdDbObjectId.h"
#include "OdString.h"
#include "database/DgElementId.h"
#include "protocol/OdDgnImportPE.h"

#include <vector>

class OdDbAttribute;
class OdDbBlockReference;
class OdDbBlockTableRecord;
class OdDbText;
class OdGeMatrix3d;
class OdDgTagDefinition;
class OdDgTagElement;
template <class T> class OdSmartPtr;

namespace TD_DGN_IMPORT
{
// The value as text: a string as it is, short and long integers signed in
// decimal, a double with six decimals ("." whatever the locale); nothing
// for other types.
OdString getTagValueString(const OdDgTagElement* tag);

// Whether the tagged element is a shared cell reference whose definition
// holds, among its children, a tag of the same set and definition entry.
bool isTagDefinedInSharedCell(const OdDgElementId& taggedElement, const OdDgTagElement* tag);

// The block of a cell (element type 2) that was imported as the block
// reference `importedObject`, open for write in `block`; false when either
// id is null, the cell does not open or is no cell, or the object is no
// block reference with a block.
bool getCellBlockForTag(const OdDgElementId& taggedElement, const OdDgTagElement* tag,
                        OdSmartPtr<OdDbBlockTableRecord>& block, const OdDbObjectId& importedObject);

// An attribute definition of the tag in `block` (tag = the definition's
// name, prompt, invisible when the definition is not displayed, verify
// flag, never constant). False, nothing made, without a definition.
// `blockFromOwner` takes the text from the coordinates of the block's
// owner into those of the block (a cell's block holds its content in its
// own frame); null for a block whose frame is the tag's.
bool createAttributeDefinitionFromTag(const OdDgTagElement* tag, const OdDgTagDefinition* definition,
                                      OdDbBlockTableRecord* block, const OdGeMatrix3d* blockFromOwner = nullptr);

// An attribute of the block reference (owned by it, in the owner's frame):
// tag = the definition's name when there is one, invisible when the tag is
// invisible or hidden. The value keeps its characters even in a resource
// font. `referenceFromOwner` takes the text from the owner's frame into
// that of the block holding the reference (a cell nested in other cells);
// null when the owner holds the reference.
void createAttributeFromTag(const OdDgTagElement* tag, const OdDgTagDefinition* definition,
                            OdDbBlockReference* reference, OdDbBlockTableRecord* owner,
                            const OdGeMatrix3d* referenceFromOwner = nullptr);

// A single-line text of the value in `owner`; nothing for an empty value
// or a hidden tag.
void createTextFromTag(const OdDgTagElement* tag, OdDbBlockTableRecord* owner);

// The text style of the tag's text style, font, bold, italic (slant flag
// without a slant angle) and vertical flag, as for a DGN text.
void applyTextStyle(const OdDgTagElement* tag, OdDbText* text);

class OdDgTagImportPE : public OdDgnImportPE
{
public:
  void convertElement(OdDgElement* element, OdDbBlockTableRecord* owner) override;
};

// While it lasts, tags of the model being walked whose cell or shared cell
// reference has not been imported yet wait instead of becoming texts;
// importWaitingTags imports them (each through the tag importer, then
// without waiting again). A scope that ends without it drops its waiting
// tags. Scopes nest: a tag waits in the innermost one.
class WaitingTagsScope
{
public:
  WaitingTagsScope();
  ~WaitingTagsScope();
  WaitingTagsScope(const WaitingTagsScope&) = delete;
  WaitingTagsScope& operator=(const WaitingTagsScope&) = delete;

  void importWaitingTags();
  std::size_t waitingCount() const { return m_waiting.size(); }

  // The innermost scope, or null.
  static WaitingTagsScope* current();
  // Whether the tag waits in the innermost scope (false without one, or
  // while that scope imports its waiting tags).
  static bool wait(const OdDgElementId& tag, const OdDbObjectId& owner);

private:
  struct Waiting
  {
    OdDgElementId tag;
    OdDbObjectId owner;
  };
  std::vector<Waiting> m_waiting;
  WaitingTagsScope* m_outer = nullptr;
  bool m_importing = false;
};

// The static importer the registration attaches to OdDgTagElement.
OdDgnImportPE* tagImporter();
} // namespace TD_DGN_IMPORT
