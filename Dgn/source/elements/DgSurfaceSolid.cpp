// The profile bytes of surfaces and solids (DgRecordOnlyElements.h).
#include <vector>

#include "elements/DgRecordOnlyElements.h"
#include "OdByteReader.h"
#include "record/DgRecordView.h"

namespace
{
// Own fields: the component count (4 bytes), elements per profile less
// one, the kind byte.
constexpr std::size_t kPerProfileAt = 4;
constexpr std::size_t kKindAt = 5;
constexpr std::size_t kFieldsSize = 6;

// Where the own fields begin: after the head of the record as held, or of
// the record a new element will write.
std::size_t fieldsAt(const OdDgElement& element)
{
  const OdDgRecordView view(element.recordBytes());
  return view.holdsHeader() ? view.headSize() : element.displayHeader().size();
}

// The own fields as held, with one of the two profile bytes replaced; a
// record that never held them gets a zero component count (the writer
// counts the components).
std::vector<OdUInt8> withProfileByte(const OdDgElement& element, std::size_t which, OdUInt8 value)
{
  std::vector<OdUInt8> fields;
  const OdDgRecordView view(element.recordBytes());
  OdByteReader own;
  if (view.ownFields(own) && own.size() > 0)
    fields.assign(own.data(), own.data() + own.size());
  if (fields.size() < kFieldsSize)
    fields.resize(kFieldsSize, 0);
  fields[which] = value;
  return fields;
}
} // namespace

OdDgSurface::OdDgSurface() { initNewRecord(18, 0, true); }
OdDgSolid::OdDgSolid() { initNewRecord(19, 0, true); }

#define DG_SURFACE_SOLID_SETTERS(Class)                                                           \
  OdResult Class::setType(OdUInt16 type)                                                          \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    if (type > 0xFF)                                                                              \
      return eInvalidInput;                                                                       \
    return rebuildOwnFields(fieldsAt(*this), withProfileByte(*this, kKindAt, static_cast<OdUInt8>(type))); \
  }                                                                                               \
  OdResult Class::setBoundaryCount(OdUInt32 count)                                                \
  {                                                                                               \
    assertWriteEnabled();                                                                         \
    if (count < 1 || count > 0x100)                                                               \
      return eInvalidInput;                                                                       \
    return rebuildOwnFields(fieldsAt(*this),                                                      \
                            withProfileByte(*this, kPerProfileAt, static_cast<OdUInt8>(count - 1))); \
  }

DG_SURFACE_SOLID_SETTERS(OdDgSurface)
DG_SURFACE_SOLID_SETTERS(OdDgSolid)

#undef DG_SURFACE_SOLID_SETTERS
