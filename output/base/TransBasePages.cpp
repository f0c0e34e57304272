// The page list of the run and the page settings the document writers read.
#include "CommonRoutines.h"
#include "TRANS_BASE2.h"

// Returns the page count after adding, which is one more than the new page's index: the first page
// returns 1 and is read back with index 0. Duplicate names or files are not rejected.
int TRANS_BASE2::AddPage(const OdString& name, const OdString& path)
{
  const int slash = path.reverseFind(L'/');
  const int backslash = path.reverseFind(L'\\');
  // The later of the two separators wins, so mixed paths work: in "a\b/c.svg" they stand at 1 and
  // 3, and "c.svg" is kept.
  const int separator = slash > backslash ? slash : backslash;
  PageEntry entry;
  entry.name = name;
  // A path of one or two characters is stored whole, even with a separator in it.
  entry.file = (separator >= 0 && path.getLength() > 2) ? path.mid(separator + 1) : path;
  pages.push_back(entry);
  return static_cast<int>(pages.size());
}

OdString TRANS_BASE2::GetPageName(int index) const
{
  if (index < 0 || index >= PageCount())
    return OdString();
  return pages[static_cast<size_t>(index)].name;
}

OdString TRANS_BASE2::GetPageFile(int index) const
{
  if (index < 0 || index >= PageCount())
    return OdString();
  return pages[static_cast<size_t>(index)].file;
}

int TRANS_BASE2::FindPageByName(const OdString& name) const
{
  try {
    const std::string wanted = odStringToUtf8(name);
    for (size_t i = 0; i < pages.size(); ++i) {
      // Only the stored name is escaped, so a caller must pass non-ASCII characters already in
      // this escaped form to get a match.
      const std::string escaped = escapeNonAscii(pages[i].name, OdString(L"\\u"), OdString(), false);
      if (equalsIgnoreCase(escaped, wanted))
        return static_cast<int>(i);
    }
  } catch (...) {
  }
  return -1;
}

// Cuts the folder off the caller's own string, which stays shortened even when no page matches and
// -1 comes back.
int TRANS_BASE2::FindPageByFile(OdString& path) const
{
  try {
    const int separator = lastSeparatorPosition(path);
    if (separator >= 0)
      path = path.mid(separator + 1);
    for (size_t i = 0; i < pages.size(); ++i) {
      if (pages[i].file.iCompare(path) == 0)
        return static_cast<int>(i);
    }
  } catch (...) {
  }
  return -1;
}

void TRANS_BASE2::SetGeoLocation(double north, double east, double south, double west, double longitudeScale,
                                 double latitudeScale, double minX, double minY, double minZ, double maxX,
                                 double maxY, double maxZ)
{
  geoLocation.north = north;
  geoLocation.east = east;
  geoLocation.south = south;
  geoLocation.west = west;
  geoLocation.longitudeScale = longitudeScale;
  geoLocation.latitudeScale = latitudeScale;
  geoLocation.minX = minX;
  geoLocation.minY = minY;
  geoLocation.minZ = minZ;
  geoLocation.maxX = maxX;
  geoLocation.maxY = maxY;
  geoLocation.maxZ = maxZ;
  geoLocationSet = true;
}

void TRANS_BASE2::WritePageSize(double, double, double, double minX, double minY, double, double)
{
  traceMessage("Write Page Size");
  // Only the minimum corner is kept, as the origin; the other arguments are ignored.
  geoOriginSet = true;
  geoOriginX = minX;
  geoOriginY = minY;
}

void TRANS_BASE2::SetOutputWidth(std::int64_t width)
{
  outputWidth = width;
  // Width and height share this flag, so it tells that at least one was set, not both.
  outputSizeSet = true;
}

void TRANS_BASE2::SetOutputHeight(std::int64_t height)
{
  outputHeight = height;
  outputSizeSet = true;
}

void TRANS_BASE2::SetHiddenText(const OdString& text)
{
  hiddenText = odStringToUtf8(text);
}
