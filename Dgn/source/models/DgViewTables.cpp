#include "DgViewTables.h"

#include "DgViewRecord.h"
#include "OdError.h"

namespace
{
constexpr int kViewGroupType = 97;
constexpr int kViewType = 98;
constexpr OdUInt32 kNameKey = 1;

bool isNamedView(const OdDgElement& e)
{
  if (e.getElementType() != kViewType)
    return false;
  CDGView v;
  try
  {
    v.readRecord(e.recordBytes());
  }
  catch (const OdError&)
  {
    return false;  // a record too short to be a view is none
  }
  return v.isNamedView();
}

std::vector<OdDgElementId> members(OdDgDatabase* db, bool groups)
{
  std::vector<OdDgElementId> out;
  if (!db)
    return out;
  for (const OdDgElementId& id : db->nonModelElementIds())
  {
    if (id.isNull() || id.isErased())
      continue;
    OdDgElementPtr e = id.openObject();
    if (!e)
      continue;
    if (groups ? e->getElementType() == kViewGroupType : isNamedView(*e))
      out.push_back(id);
  }
  return out;
}

OdDgElementId findByName(const std::vector<OdDgElementId>& ids, const OdString& name)
{
  if (name.isEmpty())
    return OdDgElementId();
  for (const OdDgElementId& id : ids)
  {
    OdDgElementPtr e = id.openObject();
    if (e && e->getStringLinkageText(kNameKey).iCompare(name) == 0)
      return id;
  }
  return OdDgElementId();
}
} // namespace

OdString odDgModelViewGroupName(const OdString& modelName)
{
  return OdString("Default for ") + modelName;
}

std::vector<OdDgElementId> odDgViewGroupIds(OdDgDatabase* db) { return members(db, true); }
std::vector<OdDgElementId> odDgNamedViewIds(OdDgDatabase* db) { return members(db, false); }

OdDgElementId odDgFindViewGroup(OdDgDatabase* db, const OdString& name)
{
  return findByName(odDgViewGroupIds(db), name);
}

OdDgElementId odDgFindNamedView(OdDgDatabase* db, const OdString& name)
{
  return findByName(odDgNamedViewIds(db), name);
}
