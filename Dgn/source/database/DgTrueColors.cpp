/*
 * Keeps true colours in two parallel vectors, one of values and one of names, where the position
 * is the index, and a map leads from a value back to its position. Lookups by value go through the
 * map, lookups by index through the vectors. Every public method takes the one mutex for its whole
 * run; the helpers ending in Locked take none and rely on their caller holding it, since
 * std::mutex must not be locked twice by one thread.
 */
#include "database/DgTrueColors.h"

OdUInt32 OdDgTrueColors::appendLocked(OdUInt32 color, const Names& names)
{
  // Taken before the push, so it is the position the new colour gets: with two colours stored, the
  // third gets 2.
  const OdUInt32 index = static_cast<OdUInt32>(m_colors.size());
  m_colors.push_back(color);
  m_names.push_back(names);
  m_index[color] = index;
  m_changed = true;
  return index;
}

OdUInt32 OdDgTrueColors::getTrueColorIndex(OdUInt32 color, bool rgbOnly, bool add)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (rgbOnly)
  {
    // The map is ordered by the whole value, so among equal low bytes the smallest top byte wins:
    // asking for 0x05112233 finds 0x00112233 before 0x02112233.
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
  return appendLocked(color, Names());
}

OdUInt32 OdDgTrueColors::findOrAdd(const OdDgCmColor& color)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_index.find(color.color());
  // A known value answers as it is; the names passed in are then ignored.
  if (it != m_index.end())
    return it->second;
  return appendLocked(color.color(), Names{color.colorName(), color.bookName()});
}

bool OdDgTrueColors::getTrueColorValue(OdUInt32 index, OdUInt32& color) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (index >= m_colors.size())
    return false;
  color = m_colors[index];
  return true;
}

bool OdDgTrueColors::getTrueColor(OdUInt32 index, OdDgCmColor& color) const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (index >= m_colors.size())
    return false;
  OdDgCmColor c;
  c.setColor(m_colors[index]);
  c.setNames(m_names[index].color, m_names[index].book);
  color = c;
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
  // Must come before the vectors are emptied; clearing an empty list leaves the flag as it was.
  m_changed = m_changed || !m_colors.empty();
  m_colors.clear();
  m_names.clear();
  m_index.clear();
}

bool OdDgTrueColors::replaceAt(OdUInt32 index, OdUInt32 color)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return replaceLocked(index, color, Names());
}

bool OdDgTrueColors::replaceAt(OdUInt32 index, const OdDgCmColor& color)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return replaceLocked(index, color.color(), Names{color.colorName(), color.bookName()});
}

bool OdDgTrueColors::replaceLocked(OdUInt32 index, OdUInt32 value, const Names& names)
{
  if (index >= m_colors.size())
    return false;
  const auto it = m_index.find(value);
  // The same index passes, so a colour can keep its value and get other names.
  if (it != m_index.end() && it->second != index)
    return false;
  if (m_colors[index] == value && m_names[index].color == names.color && m_names[index].book == names.book)
    return true;
  // A value the file held twice stays indexed by its other position.
  const auto old = m_index.find(m_colors[index]);
  if (old != m_index.end() && old->second == index)
    m_index.erase(old);
  m_colors[index] = value;
  m_names[index] = names;
  m_index[value] = index;
  m_changed = true;
  return true;
}

void OdDgTrueColors::assign(const std::vector<OdDgCmColor>& colors)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_colors.clear();
  m_names.clear();
  m_index.clear();
  for (const OdDgCmColor& c : colors)
  {
    // The size before the push is this colour's position; for values A, B, A the map ends with A
    // at 2 and B at 1.
    m_index[c.color()] = static_cast<OdUInt32>(m_colors.size());
    m_colors.push_back(c.color());
    m_names.push_back(Names{c.colorName(), c.bookName()});
  }
  m_changed = false;
}

std::vector<OdDgCmColor> OdDgTrueColors::colors() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<OdDgCmColor> out(m_colors.size());
  for (std::size_t i = 0; i < m_colors.size(); ++i)
  {
    out[i].setColor(m_colors[i]);
    out[i].setNames(m_names[i].color, m_names[i].book);
  }
  return out;
}

bool OdDgTrueColors::isChanged() const
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_changed;
}
