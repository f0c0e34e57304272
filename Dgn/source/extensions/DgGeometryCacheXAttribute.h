// The geometry cache X-attribute (0x5718/0): what an element looks like,
// as the list of drawing actions it was recorded as. Its data is a 16-bit
// header word (the cache version; bit 0x100 selects the rules of newer
// writers) and then one record per action up to the end of the data:
// a 16-bit type code, a 32-bit size counting itself and the payload (at
// least 4), and the payload.
#pragma once

#include <vector>

#include "extensions/DgExtensionClasses.h"
#include "extensions/DgGeometryCacheActions.h"

class OdDgGeometryCacheXAttribute : public OdDgXAttribute
{
  RX_DECLARE_MEMBERS(OdDgGeometryCacheXAttribute);

public:
  static constexpr OdUInt32 kHandlerId = 0x57180000;
  OdDgGeometryCacheXAttribute() { setClassValue(kHandlerId); }

  OdUInt16 getHeaderWord() const { return m_header; }
  void setHeaderWord(OdUInt16 header) { m_header = header; }
  OdUInt32 getActionCount() const { return static_cast<OdUInt32>(m_actions.size()); }
  // Null past the end. The action is shared, not copied.
  OdDgGeometryCacheActionPtr getAction(OdUInt32 index) const
  {
    return index < m_actions.size() ? m_actions[index] : OdDgGeometryCacheActionPtr();
  }
  // The list edits; an index past the end changes nothing.
  void setAction(OdUInt32 index, const OdDgGeometryCacheActionPtr& action)
  {
    if (index < m_actions.size())
      m_actions[index] = action;
  }
  void addAction(const OdDgGeometryCacheActionPtr& action) { m_actions.push_back(action); }
  void removeAction(OdUInt32 index)
  {
    if (index < m_actions.size())
      m_actions.erase(m_actions.begin() + index);
  }
  // Reads the header word and appends the actions of the records up to the
  // end of `raw`. Data that ends inside the header word, a record header or
  // a payload raises eEndOfFile, a record size below 4 eInvalidInput, an
  // empty payload of a one-byte flag kind eInvalidIndex; the actions read
  // before stay in the list.
  void readData(const OdBinaryData& raw);
  // The object's stored bytes become `data` and are read as readData does,
  // its error raised to the caller.
  void readRawData(const OdBinaryData& data, OdDgDatabase* db) override;

  // The header word and the actions, each as its record; the length of
  // every level section in its integer form is counted afresh first.
  void writeData(std::vector<OdUInt8>& raw) const;

  // Whether the data ended inside the header word or a record, or a record
  // claimed a size below 4: the actions read before it are kept.
  bool isTruncated() const { return m_truncated; }

protected:
  void dataChanged() override;

private:
  void startOver();
  OdUInt16 m_header = 0;
  std::vector<OdDgGeometryCacheActionPtr> m_actions;
  bool m_truncated = false;
};
typedef OdSmartPtr<OdDgGeometryCacheXAttribute> OdDgGeometryCacheXAttributePtr;

class OdDgElement;
// The actions of every geometry cache of the element, read from its stored
// X-attributes in order, with the header word of the last in `version`
// (left as it is without one). OdError_NotThatKindOfClass for an
// X-attribute of the handler that is not a geometry cache.
std::vector<OdDgGeometryCacheActionPtr> odDgReadGeometryCacheActions(const OdDgElement& element, OdUInt16& version);
// A copy of the action made through its payload, scaled by `factor`: the
// action itself stays as it is.
OdDgGeometryCacheActionPtr odDgScaledCacheActionCopy(const OdDgGeometryCacheAction& action, double factor);
