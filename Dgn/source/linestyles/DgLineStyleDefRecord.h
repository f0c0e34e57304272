// The stored body of a line-style definition record: uninterpreted words
// kept for the round trip, a name, one resource (line code, compound, line
// point, point symbol, or raw data of a kind nobody reads), and the element
// handles of the definitions and symbol cell the resource refers to.
#pragma once

#include <vector>

#include "rsc/DgLineStyleResources.h"
#include "OdByteReader.h"
#include "OdString.h"

class OdDgLineStyleDefTableRecordImpl
{
public:
  static constexpr int kNameUnits = 64;
  static constexpr int kMaxNameChars = 63;
  static constexpr std::size_t kTrailingSize = 28;

  OdDgLineStyleDefTableRecordImpl() = default;

  // Reads the body from the reader's position to its end (the element's
  // data end). Every count and size is checked against what remains; on an
  // error (eEndOfFile) the record keeps its previous state.
  void readFields(OdByteReader& reader);
  // Appends the body. Sizes and counts are stored in 16 bits: a resource
  // over 65,535 bytes or more than 65,535 handles cannot be stored whole,
  // so it is refused (eInvalidInput) rather than written truncated.
  void writeFields(std::vector<OdUInt8>& out);

  OdString getName() const { return m_name; }
  // Keeps the first 63 characters, fewer when they would take more than
  // the 64 UTF-16 units the record stores.
  void setName(const OdString& name);

  // -1 without a resource.
  int getResourceKind() const { return m_resource.isNull() ? -1 : int(m_resource->getKind()); }
  // Replaces the resource by a new empty one when the kind differs; a kind
  // other than 1 to 4 leaves the record without a resource.
  void setResourceKind(int kind);
  OdDgLineStyleResource* resource() const { return m_resource.get(); }

  // The resource's references in stored order (symbol cell; components;
  // base line code then placements), and back.
  void packResourceHandles();
  void unpackResourceHandles();
  const std::vector<OdUInt64>& handles() const { return m_handles; }
  // Replaces the stored handles (in stored order) and hands them to the
  // resource.
  void setHandles(const std::vector<OdUInt64>& handles)
  {
    m_handles = handles;
    unpackResourceHandles();
  }

  const OdUInt8* trailingBlock() const { return m_trailing; }

private:
  OdUInt32 m_words[8] = {};
  OdInt16 m_shortA = 0;
  OdInt16 m_shortB = 0;
  OdString m_name;
  OdDgLineStyleResourcePtr m_resource;
  std::vector<OdUInt64> m_handles;
  OdUInt8 m_trailing[kTrailingSize] = {};
};
