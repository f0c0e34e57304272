// The display style type filter X-attribute (0x58EA/0x1000): which element
// kinds a display style applies to, as a zipped payload of a header (a
// filter word and a 2-bit mode) and one entry per kind naming the kind's
// handler class. The handler names are the writing program's own class
// names, so the filter keeps them as stored text and maps none of them to an
// element kind. The payload is rebuilt from the fields only once one
// changes, so one read and not changed goes back with the same payload.
#pragma once

#include <string>
#include <vector>

#include "extensions/DgExtensionClasses.h"

class OdDgDisplayStyleTypeFilterXAttribute : public OdDgZippedXAttribute
{
  RX_DECLARE_MEMBERS(OdDgDisplayStyleTypeFilterXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x58EA1000;
  OdDgDisplayStyleTypeFilterXAttribute();

  OdUInt16 getFilterWord() const { return m_filterWord; }
  void setFilterWord(OdUInt16 word);
  // 0 to 3 as read; the setter keeps the whole value.
  OdInt32 getFilterMode() const { return m_filterMode; }
  void setFilterMode(const OdInt32& mode);

  // Each name at most once, in stored order. Past the end a get gives an
  // empty name and set and remove do nothing; adding a name held, setting
  // one held at another index, or an empty name changes nothing.
  OdUInt32 getHandlerNameCount() const { return static_cast<OdUInt32>(m_names.size()); }
  std::string getHandlerName(OdUInt32 index) const;
  void setHandlerName(OdUInt32 index, const std::string& name);
  void addHandlerName(const std::string& name);
  void removeHandlerName(OdUInt32 index);

  // Whether the values changed since the stored bytes were last read or
  // written (a new filter counts as changed): the display style record asks
  // before it puts a filter back. Setting it rebuilds the payload from the
  // values, so that the next write stores them rather than the bytes read.
  bool getDataChanged() const { return m_changed; }
  void setDataChanged(bool changed);
  void writeRawData(OdBinaryData& data) const override;

protected:
  // An empty or repeated name is dropped; an entry whose size cannot hold
  // its own head, or runs past the payload, ends the reading.
  void dataChanged() override;

private:
  bool holds(const std::string& name) const;
  void rewrite();
  OdUInt16 m_filterWord = 0x0808;
  OdInt32 m_filterMode = 0;
  std::vector<std::string> m_names;
  mutable bool m_changed = true;
};
typedef OdSmartPtr<OdDgDisplayStyleTypeFilterXAttribute> OdDgDisplayStyleTypeFilterXAttributePtr;
