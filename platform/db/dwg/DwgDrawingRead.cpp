#include <algorithm>

#include "OdError.h"
#include "dwg/DwgDrawing.h"

const DwgObject* DwgDrawing::object(OdUInt64 handle) const
{
  const auto it = m_objects.find(handle);
  return it == m_objects.end() ? nullptr : &it->second;
}

DwgDrawing DwgDrawing::read(const DwgFile& file)
{
  DwgDrawing drawing;
  drawing.m_version = file.version();
  drawing.m_problems = file.problems();
  try
  {
    drawing.m_classes = readClasses(file.section(kDwgSectionClasses), file.version(), file.maintenanceVersion(),
                                    file.codePage(), drawing.m_problems);
  }
  catch (const OdError& error)
  {
    drawing.m_problems.push_back("classes not read: " + error.description().toUtf8());
  }
  drawing.m_objectMap = readObjectMap(file.section(kDwgSectionHandles), drawing.m_problems);
  if (drawing.m_objectMap.empty())
    throw OdError(eDwgObjectImproperlyRead, OdString("DWG file has no readable object map"));
  try
  {
    drawing.readHeader(file.section(kDwgSectionHeader), file.maintenanceVersion());
  }
  catch (const OdError& error)
  {
    drawing.m_problems.push_back("header variables not read: " + error.description().toUtf8());
  }
  const OdUInt64 highest = drawing.m_objectMap.rbegin()->first;
  if (drawing.m_handseed <= highest)
  {
    if (drawing.m_handseed != 0)
      drawing.m_problems.push_back("handle seed below the highest handle; raised");
    drawing.m_handseed = highest + 1;
  }
  const std::vector<OdUInt8>& objects = file.section(kDwgSectionObjects);
  for (const auto& entry : drawing.m_objectMap)
  {
    try
    {
      DwgObject object =
        readObject(objects, entry.second, file.version(), file.codePage(), drawing.m_classes);
      if (object.handle != entry.first)
      {
        drawing.m_problems.push_back("object at the offset of handle " + std::to_string(entry.first) +
                                     " names itself " + std::to_string(object.handle) + "; skipped");
        continue;
      }
      if (object.bodyError)
        drawing.m_notes.push_back("object " + std::to_string(entry.first) + " (" + object.dxfName +
                                     ") has damaged data (" + object.problem + "); kept as stored");
      drawing.m_objects.emplace(entry.first, std::move(object));
    }
    catch (const OdError& error)
    {
      drawing.m_problems.push_back("object " + std::to_string(entry.first) +
                                   " not read: " + error.description().toUtf8());
    }
  }
  return drawing;
}
