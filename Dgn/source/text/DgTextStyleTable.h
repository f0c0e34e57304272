// The text styles of one drawing by name and by entry id, with the default
// style (a copy of a style that belongs to no table). Styles are added under
// the rules files rely on: a name, unique among live styles; the lowest free
// entry id from 1; a style named like an erased one takes that one's entry
// id. With the data check, a style must name an existing parent and a font
// the drawing has (resource fonts, below 256, are always there).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "text/DgTextStyle.h"

class OdDgDatabase;

class CDGTextStyleTable
{
public:
  // Answers whether the drawing has a font of that number (its font
  // table); unset, every font counts as present.
  std::function<bool(OdUInt32 fontNumber)> hasFont;

  // Adds a copy of the style and answers its entry id. Throws OdError:
  // eEmptyRecordName, eDuplicateRecordName (a live style of the name), and
  // with `checkData` eInvalidInput for a parent id that names no live style
  // or a font number from 256 up that the drawing lacks. A refused style
  // leaves the table as it was.
  OdUInt32 add(const CDGTextStyle& style, bool checkData = true);
  // A style read from a file, under the entry id it was stored with (texts
  // refer to it); false, and nothing added, for an id of 0, an id or name
  // already taken or an empty name.
  bool addStored(const CDGTextStyle& style);
  // Marks a style erased (its name and entry id stay taken for a
  // namesake); false when there is no live style of the id.
  bool erase(OdUInt32 entryId);

  // Live styles; null when there is none. The pointers stay valid for the
  // table's life (adding styles does not move them).
  const CDGTextStyle* getAt(const OdString& name) const;
  const CDGTextStyle* getAtEntryId(OdUInt32 entryId) const;
  CDGTextStyle* getAtEntryId(OdUInt32 entryId);
  std::size_t size() const;
  // The lowest entry id from 1 that no live style uses.
  OdUInt32 findFreeEntryId() const;
  // The lookup that resolves parents among the live styles.
  OdDgTextStyleLookup lookup() const;

  // A copy is kept: changing the style passed in later changes nothing.
  void setDefaultStyle(const CDGTextStyle& style);
  const CDGTextStyle* getDefaultStyle() const { return m_default.get(); }
  // The style texts without one of their own take: the default style, else
  // none.
  const CDGTextStyle* getActiveStyle() const { return m_default.get(); }

private:
  struct Entry
  {
    CDGTextStyle style;
    bool erased = false;
  };
  // Each style in a block of its own: pointers handed out stay valid while
  // later styles are added.
  std::vector<std::unique_ptr<Entry>> m_entries;
  std::unique_ptr<CDGTextStyle> m_default;
};

// The text style records of a drawing (the components of its text style
// table, erased ones left out), with the drawing's fonts for the check of
// later adds. Records whose fields cannot be read are skipped.
CDGTextStyleTable odDgLoadTextStyles(OdDgDatabase* db);
// One text style element's fields; false when the element is no text style
// record or its fields are cut short.
bool odDgReadTextStyleRecord(const class OdDgElement& element, CDGTextStyle& out);
