// The display style type filter X-attribute (0x58EA/0x1000): which element
// kinds a display style applies to, as a zipped payload of a header (a
// filter word and a 2-bit mode) and one entry per kind naming the kind's
// handler class. The payload is rebuilt from the fields only once one
// changes, so one read and not changed goes back with the same payload.
#pragma once

#include <vector>

#include "DgExtensionClasses.h"

class OdDgDisplayStyleTypeFilterXAttribute : public OdDgZippedXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleTypeFilterXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x58EA1000;
  // Element kinds 0 to 47 have a handler name.
  static constexpr OdInt32 kElementTypeCount = 48;
  OdDgDisplayStyleTypeFilterXAttribute();

  OdUInt16 getFilterWord() const { return m_filterWord; }
  void setFilterWord(OdUInt16 word);
  // 0 to 3 as read; the setter keeps the whole value.
  OdInt32 getFilterMode() const { return m_filterMode; }
  void setFilterMode(const OdInt32& mode);

  // Each kind at most once. Past the end a get gives -1 and set and remove
  // do nothing; adding a kind held, or setting one held at another index,
  // changes nothing.
  OdUInt32 getElementTypeCount() const { return static_cast<OdUInt32>(m_types.size()); }
  OdInt32 getElementType(OdUInt32 index) const;
  void setElementType(OdUInt32 index, OdInt32 type);
  void addElementType(OdInt32 type);
  void removeElementType(OdUInt32 index);

  // The handler name the payload stores for a kind; empty outside 0 to 47.
  static const char* handlerName(OdInt32 type);
  // The kind of a stored handler name (matched exactly); -1 for none.
  static OdInt32 typeOfHandlerName(const char* name, std::size_t length);

protected:
  // A name that names no kind is dropped; an entry whose size cannot hold
  // its own head, or runs past the payload, ends the reading.
  void dataChanged() override;

private:
  bool holds(OdInt32 type) const;
  void rewrite();
  OdUInt16 m_filterWord = 0x0808;
  OdInt32 m_filterMode = 0;
  std::vector<OdInt32> m_types;
};
typedef OdSmartPtr<OdDgDisplayStyleTypeFilterXAttribute> OdDgDisplayStyleTypeFilterXAttributePtr;
