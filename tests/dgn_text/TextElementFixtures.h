// Texts and text nodes made by hand, as a file would give them: the header
// and display block of their kind, then their own fields.
#pragma once

#include <algorithm>
#include <cmath>

#include "../dgn_testkit/ElementFixtures.h"
#include "elements/DgElement.h"
#include "record/DgElementRecord.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "elements/DgOwnRecordElements.h"
#include "text/DgTextElements.h"
#include "levels/DgColorBookElement.h"
#include "dimensions/DgDimension.h"
#include "linestyles/DgTableRecordClasses.h"

namespace dgtext
{
template <class Record> std::vector<OdUInt8> recordOf(OdInt16 type, const Record& fields, OdUInt64 handle)
{
  const std::vector<OdUInt8> own = fields.toBytes();
  const OdUInt32 size = static_cast<OdUInt32>(Record::kFieldsAt + own.size());
  std::vector<OdUInt8> r = dgel::graphicRecord(type, size, size, handle);
  std::copy(own.begin(), own.end(), r.begin() + Record::kFieldsAt);
  if (fields.is3d())
    dgel::putU16(r, 44, static_cast<OdUInt16>(dgel::getU16(r, 44) | 0x0800));
  return r;
}

template <class Element, class Record> OdSmartPtr<Element> elementOf(OdInt16 type, const Record& fields)
{
  const std::vector<OdUInt8> r = recordOf(type, fields, 0x51);
  OdDgRecordKey key;
  key.read(r.data(), r.size(), 0);
  OdSmartPtr<Element> e = Element::createObject();
  e->readRecord(key, r.data(), static_cast<OdUInt32>(r.size()));
  e->setOpenMode(kDgForWrite);
  return e;
}

// A text of the string at the origin, 2 wide and 3 high, turned by `angle`.
inline OdDgTextRecord textFields(const OdString& s, bool threeD = false, double angle = 0.0)
{
  OdDgTextRecord r(threeD);
  r.setFontEntryId(0);
  r.setText(s);
  r.setCharacterWidth(2.0);
  r.setCharacterHeight(3.0);
  r.setOrigin(OdGePoint3d(1.0, 2.0, threeD ? 4.0 : 0.0));
  if (threeD)
    r.setOrientation(OdGeQuaternion(std::cos(angle / 2), 0.0, 0.0, std::sin(angle / 2)));
  else
    r.setRotationAngle(angle);
  return r;
}

inline OdSmartPtr<OdDgText2d> text2d(const OdString& s, double angle = 0.0)
{
  return elementOf<OdDgText2d>(17, textFields(s, false, angle));
}
inline OdSmartPtr<OdDgText3d> text3d(const OdString& s, double angle = 0.0)
{
  return elementOf<OdDgText3d>(17, textFields(s, true, angle));
}
} // namespace dgtext

namespace dgtext
{
// A node of the number at (1, 2), its characters 3 wide and 2 high.
inline OdDgTextNodeRecord nodeFields(OdUInt32 number, bool threeD = false)
{
  OdDgTextNodeRecord r(threeD);
  r.setNodeNumber(number);
  r.setCharacterWidth(3.0);
  r.setCharacterHeight(2.0);
  r.setOrigin(OdGePoint3d(1.0, 2.0, 0.0));
  return r;
}
} // namespace dgtext
