// DGN line-style storage in a drawing database: the component dictionary,
// component identifiers and the per-entity modifiers kept as extended data.

#include "OdDbDgnLSModifiers.h"

#include <cmath>
#include <string>
#include <vector>

#include "OdAnsiString.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbDxfGroups.h"
#include "OdDbEntity.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OdGiDgLinetypeModifiers.h"
#include "OdGiDrawable.h"
#include "OdRxClass.h"
#include "OdRxSystemServices.h"

// Finds or creates the dictionary of line-style components, turns GUID text into 16-byte component
// ids, and stores an entity's line-style modifiers as extended data. The modifiers travel as one
// flags word followed by doubles, one for each value bit that is set. OdDbDgnLSXData::setModifiers
// packs that sequence and getModifiers unpacks it, so both depend on the same bit order, and
// isValidModifierFlags guards both directions. applyModifiers builds on getModifiers and hands the
// result to drawing traits. Writing registers the application name in the entity's database before
// the data is attached.
RX_DEFINE_BUILTIN_MEMBERS(OdDbDgnLSModifiersPE, OdRxObject, nullptr)
RX_DEFINE_BUILTIN_MEMBERS(OdDbDgnLSPE, OdRxObject, nullptr)

// The three names are shared strings made once, when the program starts.
const OdString& lineStyleComponentDictionaryName()
{
  static const OdString name(L"ACAD_DGNLINESTYLECOMP");
  return name;
}

const OdString& lineStyleDefinitionKey()
{
  static const OdString key(L"DGNLSDEF");
  return key;
}

const OdString& lineStyleModifiersAppName()
{
  static const OdString name(L"ACAD_DGNLS");
  return name;
}

namespace
{
// These references bind through the functions above, whose local statics are built on first call,
// so the strings exist by the time the references are initialised.
const OdString& g_componentDictionaryName = lineStyleComponentDictionaryName();
const OdString& g_definitionKey = lineStyleDefinitionKey();
const OdString& g_modifiersAppName = lineStyleModifiersAppName();

const char* const kDictionaryNotLoaded = "OdDbOdDbDictionaryis not loaded";
} // namespace

// Returns a null id when there is no database, when the named objects dictionary cannot be opened,
// or when the entry is absent and create is false. With create set, an existing entry is still
// preferred, so repeated calls give the same dictionary.
OdDbObjectId getLineStyleComponentDictionaryId(OdDbDatabase* pDb, bool create)
{
  if (!pDb)
    return OdDbObjectId();
  OdDbDictionaryPtr named = OdDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(OdDb::kForRead));
  if (named.isNull())
    return OdDbObjectId();
  const OdDbObjectId found = named->getAt(g_componentDictionaryName);
  if (!found.isNull() || !create)
    return found;
  OdRxClass* pClass = OdDbDictionary::desc();
  // The dictionary is made through its run-time class, which is null while that class is not
  // registered; both that case and a failed creation end in the exception below.
  OdDbDictionaryPtr dictionary = pClass ? OdDbDictionary::cast(pClass->create().get()) : OdDbDictionaryPtr();
  if (dictionary.isNull())
    throw OdError(kDictionaryNotLoaded);
  // The named objects dictionary was opened for read and is upgraded just for the insertion, so a
  // plain lookup takes no write access.
  named->upgradeOpen();
  return named->setAt(g_componentDictionaryName, dictionary.get());
}

// The mode applies to the component dictionary itself; a missing dictionary gives a null pointer,
// which callers have to test.
OdDbDictionaryPtr getLineStyleComponentDictionary(OdDbDatabase* pDb, OdDb::OpenMode mode, bool create)
{
  const OdDbObjectId id = getLineStyleComponentDictionaryId(pDb, create);
  if (id.isNull())
    return OdDbDictionaryPtr();
  return OdDbDictionary::cast(id.openObject(mode));
}

// ---------------------------------------------------------------------------

int hexDigitValue(OdChar c)
{
  if (c >= L'0' && c <= L'9')
    return int(c - L'0');
  if (c >= L'A' && c <= L'F')
    return int(c - L'A') + 10;
  if (c >= L'a' && c <= L'f')
    return int(c - L'a') + 10;
  return -1;
}

// The first digit fills the upper four bits: 'A' and 'f' give (10 << 4) | 15 = 175.
OdUInt8 hexByteValue(OdChar high, OdChar low)
{
  const int h = hexDigitValue(high);
  const int l = hexDigitValue(low);
  if (h < 0 || l < 0)
    throw OdError(eInvalidInput);
  return OdUInt8((h << 4) | l);
}

void componentIdFromGuidText(const OdString& guid, OdUInt8* pId)
{
  // The text form is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": the digit
  // positions below are read without looking at the separators, so any
  // other length would read past the text or take the wrong characters.
  static const int kFirstDigit[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
  if (guid.getLength() != 38)
    throw OdError(eInvalidInput, OdString("a GUID text has 38 characters"));
  // The bytes are collected locally first, because hexByteValue can throw half way; pId is then
  // left as it was. They keep the order of the text, with no swapping inside the groups.
  OdUInt8 bytes[16];
  for (int i = 0; i < 16; ++i)
    bytes[i] = hexByteValue(guid.getAt(kFirstDigit[i]), guid.getAt(kFirstDigit[i] + 1));
  for (int i = 0; i < 16; ++i)
    pId[i] = bytes[i];
}

// pId must have room for 16 bytes.
void componentIdFromGuid(OdUInt8* pId) { componentIdFromGuidText(odrxSystemServices()->createGuid(), pId); }

// Treats the id as a 16-byte number with its lowest byte first. A byte that wraps to 0 carries
// into the next one, so FF 00 becomes 00 01, and an id of sixteen FF bytes wraps to all zeros.
void incrementComponentId(OdUInt8* pId)
{
  for (int i = 0; i < 16; ++i)
    if (++pId[i] != 0)
      return;
}

// ---------------------------------------------------------------------------

bool isValidModifierFlags(OdUInt32 flags)
{
  // A word with a bit outside this set is refused, since a reader could not tell whether a value
  // belongs to it.
  const OdUInt32 known = 0xFFu | kLSXTrueWidth | kLSXBreakAtCorners | kLSXRunThroughCorners;
  if (flags == 0 || (flags & ~known) != 0)
    return false;
  // An end width is meaningful just as the second half of a taper, so it needs a start width
  // beside it.
  if ((flags & kLSXEndWidth) != 0 && (flags & kLSXStartWidth) == 0)
    return false;
  const OdUInt32 shifts = flags & (kLSXShiftDistance | kLSXShiftFraction | kLSXShiftCentered);
  // Clearing the lowest set bit leaves 0 when at most one shift mode is set. Two bits, as in 6 & 5
  // = 4, leave something over and are refused.
  return (shifts & (shifts - 1)) == 0;
}

OdDbDgnLSModifiersPE* odDbDgnLSModifiersPE(const OdDbEntity* pEntity)
{
  // The extension can be looked up once its class is registered; before that the answer is null,
  // as it is for a null entity.
  if (!pEntity || !OdDbDgnLSModifiersPE::desc())
    return nullptr;
  OdRxObjectPtr x = pEntity->isA()->getX(OdDbDgnLSModifiersPE::desc());
  // The extension is a static object: the pointer outlives the smart one.
  return static_cast<OdDbDgnLSModifiersPE*>(x.get());
}

namespace
{
// The value bits of the XData flags word, in the order their values follow.
const OdUInt32 kValueBits[] = {kLSXScale,      kLSXDashScale,     kLSXGapScale,     kLSXStartWidth,
                               kLSXEndWidth,   kLSXShiftDistance, kLSXShiftFraction};

// Returns an owning string. A view made from the returned temporary lasts until the end of the
// statement that makes it.
std::string appNameUtf8() { return std::string(OdAnsiString(g_modifiersAppName, CP_UTF_8).str()); }

void registerModifiersApp(OdDbDatabase* pDb)
{
  OdDbSymbolTablePtr apps = OdDbSymbolTable::cast(pDb->getRegAppTableId().openObject(OdDb::kForRead));
  // Nothing is done when the name is already registered, so this can run before each write without
  // adding duplicates.
  if (apps.isNull() || !apps->getAt(g_modifiersAppName).isNull())
    return;
  apps->upgradeOpen();
  OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
  app->setName(g_modifiersAppName);
  apps->add(app);
}
} // namespace

OdDbDgnLSXData& OdDbDgnLSXData::instance()
{
  static OdDbDgnLSXData s_instance;
  return s_instance;
}

bool OdDbDgnLSXData::hasModifiers(const OdDbEntity* pEntity) const
{
  return pEntity && !pEntity->xData(g_modifiersAppName).empty();
}

// Returns true when the entity carries at least one modifier besides the scale. Settings without a
// stored bit are not reset, so callers should pass a fresh record. Malformed data is found before
// anything is assigned, leaving both outputs untouched.
bool OdDbDgnLSXData::getModifiers(const OdDbEntity* pEntity, OdGiDgLinetypeModifiers& modifiers,
                                  double* pScale) const
{
  if (!pEntity)
    return false;
  const OdDbDxfGroups groups = pEntity->xData(g_modifiersAppName);
  auto it = groups.begin();
  if (it == groups.end())
    return false;
  ++it;  // the application name
  if (it == groups.end() || it.code() != 1071)
    return false;
  OdInt64 word = 0;
  if (!OdDbDxfGroups::parseInt((*it).value, word))
    return false;
  // setModifiers files the word as a signed 32-bit number; this cast restores the same bits.
  const OdUInt32 flags = OdUInt32(word);
  if (!isValidModifierFlags(flags))
    return false;
  ++it;
  std::vector<double> values;
  for (OdUInt32 bit : kValueBits)
  {
    if ((flags & bit) == 0)
      continue;
    double v = 0.0;
    if (it == groups.end() || it.code() != 1040 || !OdDbDxfGroups::parseDouble((*it).value, v))
      return false;
    values.push_back(v);
    ++it;
  }
  // After the last value the data must end or the next application's name must begin; a leftover
  // value means that the flags and the doubles disagree.
  if (it != groups.end() && it.code() != 1001)
    return false;

  // From here the values are consumed by position, so the tests below have to follow the order of
  // kValueBits.
  std::size_t next = 0;
  const double scale = (flags & kLSXScale) != 0 ? values[next++] : 1.0;
  if (pScale)
    *pScale = scale;
  // A scale alone is no modifier: pScale has received it, but the answer is false.
  if (flags == kLSXScale)
    return false;

  // Widths stored without the true-width bit carry the scale; a scale of 0
  // has nothing to divide out (the widths were stored as 0).
  const bool divide = (flags & kLSXTrueWidth) == 0 && scale != 0.0 && std::isfinite(scale);
  // Undoes the multiplication in setModifiers: with scale 2, a width of 3 is stored as 6 and comes
  // back as 6 / 2 = 3.
  const auto width = [&](double w) { return divide ? w / scale : w; };
  if (flags & kLSXDashScale)
  {
    modifiers.setDashScaleFlag(true);
    modifiers.setDashScale(values[next++]);
  }
  if (flags & kLSXGapScale)
  {
    modifiers.setGapScaleFlag(true);
    modifiers.setGapScale(values[next++]);
  }
  if (flags & kLSXStartWidth)
  {
    modifiers.setWidthFlag(true);
    modifiers.setStartWidth(width(values[next++]));
    if (flags & kLSXEndWidth)
    {
      modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthTapered);
      modifiers.setEndWidth(width(values[next++]));
    }
    else
      modifiers.setWidthMode(OdGiDgLinetypeModifiers::kLsWidthConstant);
  }
  if (flags & kLSXShiftDistance)
  {
    modifiers.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftDistance);
    modifiers.setShiftDistance(values[next++]);
  }
  if (flags & kLSXShiftFraction)
  {
    modifiers.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftFraction);
    modifiers.setShiftFraction(values[next++]);
  }
  if (flags & kLSXShiftCentered)
    modifiers.setShiftMode(OdGiDgLinetypeModifiers::kLsShiftCentered);
  if (flags & kLSXTrueWidth)
    modifiers.setTrueWidthFlag(true);
  if (flags & kLSXBreakAtCorners)
    modifiers.setCornersMode(OdGiDgLinetypeModifiers::kLsBreakAtCorners);
  if (flags & kLSXRunThroughCorners)
    modifiers.setCornersMode(OdGiDgLinetypeModifiers::kLsRunThroughCorners);
  return true;
}

// The stored scale is not passed on here. A null pTraits turns the call into a mere test for
// modifiers.
bool OdDbDgnLSXData::applyModifiers(const OdDbEntity* pEntity, OdGiSubEntityTraits* pTraits) const
{
  OdGiDgLinetypeModifiers modifiers;
  if (!getModifiers(pEntity, modifiers))
    return false;
  // Traits that keep the record past this call copy it (the vectorizer
  // keeps one per drawable).
  if (pTraits)
    pTraits->setLineStyleModifiers(&modifiers);
  return true;
}

// Returns false, with the entity's data unchanged, when nothing is set or the flags do not form a
// valid word. A scale on its own is accepted and stored.
bool OdDbDgnLSXData::setModifiers(OdDbEntity* pEntity, const OdGiDgLinetypeModifiers& modifiers,
                                  const double* pScale) const
{
  if (!pEntity)
    return false;
  OdUInt32 flags = 0;
  std::vector<double> values;
  const double s = pScale ? *pScale : 1.0;
  // A scale within 1e-10 of 1 counts as no scale, so neither the bit nor the value is stored.
  const bool scaled = std::fabs(s - 1.0) > 1e-10;
  if (scaled)
  {
    flags |= kLSXScale;
    values.push_back(s);
  }
  if (modifiers.getDashScaleFlag())
  {
    flags |= kLSXDashScale;
    values.push_back(modifiers.getDashScale());
  }
  if (modifiers.getGapScaleFlag())
  {
    flags |= kLSXGapScale;
    values.push_back(modifiers.getGapScale());
  }
  // Widths are kept in line-style units unless they are true widths.
  const double widthFactor = modifiers.getTrueWidthFlag() || !scaled ? 1.0 : s;
  const bool tapered = modifiers.getWidthMode() == OdGiDgLinetypeModifiers::kLsWidthTapered;
  if (modifiers.getWidthFlag())
  {
    flags |= kLSXStartWidth;
    values.push_back(modifiers.getStartWidth() * widthFactor);
  }
  if (tapered)
  {
    // Without a start width this word is refused below.
    flags |= kLSXEndWidth;
    values.push_back(modifiers.getEndWidth() * widthFactor);
  }
  switch (modifiers.getShiftMode())
  {
  case OdGiDgLinetypeModifiers::kLsShiftFraction:
    flags |= kLSXShiftFraction;
    values.push_back(modifiers.getShiftFraction());
    break;
  case OdGiDgLinetypeModifiers::kLsShiftCentered:
    flags |= kLSXShiftCentered;
    break;
  case OdGiDgLinetypeModifiers::kLsShiftDistance:
    flags |= kLSXShiftDistance;
    values.push_back(modifiers.getShiftDistance());
    break;
  default:
    break;
  }
  if (modifiers.getTrueWidthFlag())
    flags |= kLSXTrueWidth;
  if (modifiers.getCornersMode() == OdGiDgLinetypeModifiers::kLsRunThroughCorners)
    flags |= kLSXRunThroughCorners;
  if (modifiers.getCornersMode() == OdGiDgLinetypeModifiers::kLsBreakAtCorners)
    flags |= kLSXBreakAtCorners;
  // This test comes before the application is registered, so refused modifiers leave no trace in
  // the database.
  if (!isValidModifierFlags(flags))
    return false;

  // The values follow in the order of their bits; the order they were
  // collected in is that order.
  if (OdDbDatabase* pDb = pEntity->database())
    registerModifiersApp(pDb);
  OdDbDxfGroups groups;
  groups.append(1001, std::string_view(appNameUtf8()));
  groups.append(1071, OdInt64(OdInt32(flags)));
  for (double v : values)
    groups.append(1040, v);
  pEntity->setXData(groups);
  return true;
}

bool OdDbDgnLSXData::removeModifiers(OdDbEntity* pEntity) const
{
  if (!hasModifiers(pEntity))
    return false;
  // Extended data that holds just the application name, with no values after it, clears what that
  // application had stored.
  OdDbDxfGroups groups;
  groups.append(1001, std::string_view(appNameUtf8()));
  pEntity->setXData(groups);
  return true;
}
