#include "database/DgTrueColors.h"

OdUInt32 OdDgTrueColors::getTrueColorIndex(OdUInt32 color, bool rgbOnly, bool add)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (rgbOnly)
  {
    for (const auto& e : m_index)
      if ((e.first & 0xFFFFFF) == (color & 0xFFFFFF))
        return e.second;
  }
  else
  {
    const auto it = m_index.find(color);
    if (it != m_index.end())
      return it->second;
  }
  if (!add)
    return 0;
  const OdUInt32 index = static_cast<OdUInt32>(m_colors.size());
  m_colors.push_back(color);
  m_index[color] = index;
  return index;
}

bool OdDgTrueColors::getTrueColorValue(OdUInt32 index, OdUInt32& color) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (index >= m_colors.size())
    return false;
  color = m_colors[index];
  return true;
}

OdUInt32 OdDgTrueColors::count() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<OdUInt32>(m_colors.size());
}

void OdDgTrueColors::clear()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_colors.clear();
  m_index.clear();
}

bool OdDgTrueColors::replaceAt(OdUInt32 index, OdUInt32 color)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (index >= m_colors.size())
    return false;
  const auto it = m_index.find(color);
  if (it != m_index.end())
    return it->second == index;
  m_index.erase(m_colors[index]);
  m_colors[index] = color;
  m_index[color] = index;
  return true;
}
