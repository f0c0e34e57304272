#include <algorithm>

#include "OdError.h"
#include "dwg/DwgCompression.h"
#include "dwg/DwgDrawing.h"

const DwgObject* DwgDrawing::object(OdUInt64 handle) const
{
  const auto it = m_objects.find(handle);
  return it == m_objects.end() ? nullptr : &it->second;
}

namespace {

// Where an object's stored form ends (size, data and CRC) and whether its
// CRC is right; false when it does not fit its section.
bool objectExtent(const std::vector<OdUInt8>& objects, OdUInt64 offset, DwgVersion version, std::size_t& end,
                  bool& crcRight)
{
  if (offset >= objects.size())
    return false;
  try
  {
    DwgBitReader head(objects.data() + offset, objects.size() - static_cast<std::size_t>(offset), version);
    const OdUInt32 size = head.readMS();
    if (version >= DwgVersion::kR2010)
      head.readUMC();
    const std::size_t start = static_cast<std::size_t>(offset + head.bitPosition() / 8);
    if (size > objects.size() - start || objects.size() - start - size < 2)
      return false;
    end = start + size + 2;
    // The CRC covers the size fields and the data.
    const OdUInt16 stored = static_cast<OdUInt16>(objects[start + size] | (objects[start + size + 1] << 8));
    crcRight = dwgCrc16(0xC0C1, objects.data() + offset, start + size - static_cast<std::size_t>(offset)) == stored;
    return true;
  }
  catch (const OdError&)
  {
    return false;
  }
}

} // namespace

// Objects lie one after the other; when the map is damaged, walking the
// section and keeping what looks like an object (a known type, its own
// handle) and carries a right CRC finds those the map lost. The cheap
// checks come first; the CRCs computed are limited to sixteen times the
// section's bytes.
std::map<OdUInt64, OdUInt64> DwgDrawing::scanObjects(const std::vector<OdUInt8>& objects, DwgVersion version,
                                                     std::vector<std::string>& problems)
{
  std::map<OdUInt64, OdUInt64> found;
  std::size_t budget = objects.size() * 16;
  std::size_t pos = 0;
  while (pos + 6 < objects.size())
  {
    try
    {
      DwgBitReader head(objects.data() + pos, objects.size() - pos, version);
      const OdUInt32 size = head.readMS();
      OdUInt64 handleBits = 0;
      if (version >= DwgVersion::kR2010)
        handleBits = head.readUMC();
      const std::size_t start = pos + static_cast<std::size_t>(head.bitPosition() / 8);
      if (size >= 4 && size <= objects.size() - start && objects.size() - start - size >= 2 &&
          handleBits <= OdUInt64(size) * 8)
      {
        DwgBitReader data(objects.data() + start, size, version);
        const OdUInt16 type = data.readOT();
        const bool knownType = (type > 0 && type <= 0x52) || (type >= 500 && type < 500 + 4096);
        bool sizeFits = true;
        if (version >= DwgVersion::kR2000 && version < DwgVersion::kR2010)
          sizeFits = static_cast<OdUInt32>(data.readRL()) <= OdUInt64(size) * 8;
        if (knownType && sizeFits)
        {
          const DwgHandleRef own = data.readH();
          if (own.code == 0 && own.value != 0)
          {
            const std::size_t end = start + size + 2;
            if (end - pos > budget)
            {
              problems.push_back("object scan stopped at " + std::to_string(pos) + ": work limit reached");
              break;
            }
            budget -= end - pos;
            const OdUInt16 stored = static_cast<OdUInt16>(objects[start + size] | (objects[start + size + 1] << 8));
            if (dwgCrc16(0xC0C1, objects.data() + pos, start + size - pos) == stored)
            {
              found.emplace(own.value, pos);
              pos = end;
              continue;
            }
          }
        }
      }
    }
    catch (const OdError&)
    {
    }
    ++pos;
  }
  return found;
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
  const std::size_t problemsBeforeMap = drawing.m_problems.size();
  drawing.m_objectMap = readObjectMap(file.section(kDwgSectionHandles), drawing.m_problems);
  const std::vector<OdUInt8>& objects = file.section(kDwgSectionObjects);
  if (drawing.m_objectMap.empty() || drawing.m_problems.size() != problemsBeforeMap)
  {
    // A damaged map: find the objects it lost.
    std::size_t added = 0;
    for (const auto& entry : scanObjects(objects, file.version(), drawing.m_problems))
      added += drawing.m_objectMap.emplace(entry).second ? 1 : 0;
    if (added)
      drawing.m_problems.push_back("object map damaged; " + std::to_string(added) +
                                   " objects found by walking the objects section");
  }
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
      std::size_t end = 0;
      bool crcRight = false;
      if (objectExtent(objects, entry.second, file.version(), end, crcRight) && !crcRight)
        drawing.m_problems.push_back("object " + std::to_string(entry.first) + " CRC mismatch");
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
