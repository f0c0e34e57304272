// Symbol name checks and repair.

#include "OdDbSymUtil.h"

#include "OdDbDatabase.h"

namespace
{
const int kMaxName = 255;
const int kMaxOldName = 31;

// Control characters are refused along with the listed signs; a vertical bar depends on the
// caller.
bool forbidden(OdChar c, bool allowVerticalBar)
{
  if (c < 0x20 || c == 0x7F)
    return true;
  switch (c)
  {
  case L'<':
  case L'>':
  case L'/':
  case L'\\':
  case L'"':
  case L':':
  case L';':
  case L'?':
  case L'*':
  case L',':
  case L'=':
  case L'`':
    return true;
  case L'|':
    return !allowVerticalBar;
  default:
    return false;
  }
}

bool allowedInOldName(OdChar c)
{
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'$' ||
         c == L'-' || c == L'_';
}
} // namespace

// A valid name has 1 to 255 characters. "A|B" passes only with allowVerticalBar.
bool OdDbSymUtil::isValidSymbolName(const OdString& name, bool allowVerticalBar)
{
  if (name.isEmpty() || name.getLength() > kMaxName)
    return false;
  for (int i = 0; i < name.getLength(); ++i)
    if (forbidden(name.getAt(i), allowVerticalBar))
      return false;
  return true;
}

OdResult OdDbSymUtil::repairSymbolName(OdString& repaired, const OdString& name, const OdDbDatabase* pDb,
                                       bool allowVerticalBar, OdChar substitute, bool insertPrefixForLeadingSpaces)
{
  const bool oldNames = pDb && pDb->originalFileVersion() < OdDb::vAC15;
  // The substitute must satisfy the same rules as the name, or the repair could put in a character
  // it is meant to remove.
  if (oldNames ? !allowedInOldName(substitute) : (forbidden(substitute, allowVerticalBar) || substitute == L' '))
    return eInvalidInput;
  OdString out;
  // Trailing spaces are dropped, not substituted. With '_' as substitute "a*b " becomes "a_b", and
  // under the old rules "my layer" becomes "MY_LAYER".
  int end = name.getLength();
  while (end > 0 && name.getAt(end - 1) == L' ')
    --end;
  for (int i = 0; i < end; ++i)
  {
    const OdChar c = name.getAt(i);
    if (oldNames)
      out += allowedInOldName(c) ? c : substitute;
    else
      out += forbidden(c, allowVerticalBar) ? substitute : c;
  }
  if (oldNames)
    out.makeUpper();
  if (insertPrefixForLeadingSpaces && !out.isEmpty() && out.getAt(0) == L' ')
    out.insert(0, substitute);
  // Cutting comes last, so a prefix inserted for leading spaces counts towards the limit.
  const int limit = oldNames ? kMaxOldName : kMaxName;
  if (out.getLength() > limit)
    out = out.left(limit);
  repaired = out;
  return eOk;
}
