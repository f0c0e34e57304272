// The settings of a DGN file kept in its design file header element (type
// 9): typed accessors over the element's record, one per setting of
// DgHeaderSettings.def. Setters change the record, so a save writes them.
#pragma once

#include "DgElement.h"

class OdDgHeaderSettings
{
public:
  // Over the design file header element; a null element, or a record too
  // short for the settings block, reads every setting as 0 and sets nothing.
  explicit OdDgHeaderSettings(OdDgElement* header);

  // The settings block starts after the element header and is this long.
  static constexpr std::size_t kFieldsStart = 36;
  static constexpr std::size_t kFieldsSize = 10312;
  bool isValid() const;

#define DG_HEADER_SETTING(Name, Offset, Type)                                                       \
  Type get##Name() const { return read<Type>(Offset); }                                             \
  bool set##Name(Type value) { return write<Type>(Offset, value); }
#include "DgHeaderSettings.def"
#undef DG_HEADER_SETTING

private:
  template <class T>
  T read(std::size_t offset) const;
  template <class T>
  bool write(std::size_t offset, T value);

  OdDgElementPtr m_header;
};
