/*
 * Writes and reads the in-memory form of an item type property's typed value, and translates its
 * units between kind numbers and names. The reader has to take the same fields in the same order
 * and widths as the writer puts out, so a change to one switch needs its match in the other. The
 * units methods share one name table, whose order ties each name to its kind.
 */
#include "ec/DgItemTypeValues.h"

#include "OdError.h"
#include "storage/DgFiler.h"
#include "xml/DgBinXml.h"

namespace
{
// The fixed names of units kinds 2 to 5, in kind order.
const char* const kFixedUnitNames[] = {"Working Units", "Square Working Units", "Cubic Working Units",
                                       "Angular Working Units"};
const OdInt32 kFirstFixedUnits = OdDgItemTypePropertyUnits::kWorkingUnits;
const OdInt32 kFixedUnitCount = sizeof kFixedUnitNames / sizeof kFixedUnitNames[0];
} // namespace

void OdDgItemTypePropertyValue::writePropertyValueImage(OdDgFiler* filer) const
{
  filer->writeInt16(static_cast<OdInt16>(m_type));
  switch (m_type)
  {
  case kString:
    filer->writeWideString(m_string);
    filer->writeInt16(0);
    break;
  case kDouble: filer->writeDouble(m_double); break;
  case kInteger: filer->writeInt32(m_integer); break;
  case kInt64: filer->writeInt64(m_int64); break;
  case kBoolean: filer->writeInt16(m_boolean ? 1 : 0); break;
  case kDateTime:
    // The full 64-bit count: a 32-bit one would wrap for any real date.
    filer->writeInt64(static_cast<OdInt64>(odDgTimeStampToBinXmlTicks(m_dateTime)));
    break;
  case kPoint3d: filer->writePoint3d(m_point); break;
  case kUndefined: break;
  }
}

bool OdDgItemTypePropertyValue::readPropertyValueImage(OdDgFiler* filer)
{
  // Filled aside, so an error thrown midway cannot leave this value half read; the filer is not
  // moved back.
  OdDgItemTypePropertyValue read;
  try
  {
    const OdInt16 type = filer->readInt16();
    switch (type)
    {
    case kUndefined: break;
    case kString: read.setStringValue(filer->readWideString(-1)); break;
    case kDouble: read.setDoubleValue(filer->readDouble()); break;
    case kInteger: read.setIntegerValue(filer->readInt32()); break;
    case kInt64: read.setInt64Value(filer->readInt64()); break;
    case kBoolean: read.setBooleanValue(filer->readInt16() != 0); break;
    case kDateTime:
      read.setDateTimeValue(odDgBinXmlTicksToTimeStamp(static_cast<OdUInt64>(filer->readInt64())));
      break;
    case kPoint3d: read.setPoint3dValue(filer->readPoint3d()); break;
    default: return false;
    }
  }
  catch (const OdError&)
  {
    return false;
  }
  *this = read;
  // Replaces the members of the other kinds too, which a setter would leave alone.
  return true;
}

OdString OdDgItemTypePropertyUnits::getUnitsName() const
{
  if (m_type == kCustom)
    return m_name;
  // Kind 4 gives index 2, "Cubic Working Units"; kind 0 gives -2 and kind 6 gives 4, both outside
  // the table.
  const OdInt32 fixed = m_type - kFirstFixedUnits;
  if (fixed >= 0 && fixed < kFixedUnitCount)
    return OdString(kFixedUnitNames[fixed]);
  return OdString();
}

void OdDgItemTypePropertyUnits::setUnitsName(const OdString& name)
{
  m_name = name;
  if (name.isEmpty())
  {
    m_type = kNone;
    return;
  }
  // Stands unless the loop finds a match: "Square Working Units" at i = 1 gives kind 3.
  m_type = kCustom;
  for (OdInt32 i = 0; i < kFixedUnitCount; ++i)
    if (name == OdString(kFixedUnitNames[i]))
      m_type = kFirstFixedUnits + i;
}
