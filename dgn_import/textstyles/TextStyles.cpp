/*
 * Matches the text style of a DGN text against the drawing's style table and adds a record when
 * none fits. There are two ways to match: findTextStyle loads the fonts of the records it visits
 * and compares font objects, while findOrCreateTextStyle builds a candidate record and compares
 * stored names and values. A new record comes from recordFromDescription, which may have an SHX
 * file written on the way, and enters the table through addUnderFreeName. The public lookups
 * answer a null id when there is no database or no style table to open.
 */
#include "textstyles/DgnTextStyles.h"

#include <cmath>

#include "OdDbDatabase.h"
#include "OdDbFontServices.h"
#include "OdDbSymbolTable.h"
#include "OdError.h"
#include "OdGiTextStyle.h"
#include "context/DgnImportContext.h"
#include "importer/DgnImporter.h"
#include "registry/DgnCreatedObjects.h"

namespace TD_DGN_IMPORT
{
namespace
{
// The tolerance is absolute: width factors 1.0 and 1.00000000001 match, 1.0 and 1.000000001 do
// not. A NaN on either side never matches.
bool near(double a, double b)
{
  return std::fabs(a - b) <= 1e-10;
}

bool sameSwitches(const OdGiTextStyle& a, const OdGiTextStyle& b)
{
  return a.isVertical() == b.isVertical() && a.isBackward() == b.isBackward() && a.isUpsideDown() == b.isUpsideDown();
}

// Letter case does not matter, since a copy of the tail is raised to upper case; a bare ".shx" has
// no base name and does not count.
bool endsWithShx(const OdString& name)
{
  if (name.getLength() <= 4)
    return false;
  OdString tail = name.right(4);
  tail.makeUpper();
  return tail == OdString(L".SHX");
}

// Plain values of a TrueType font, so that a record's font and a description's can be compared
// field by field without loading either.
struct FontKey
{
  OdString typeface;
  bool bold = false;
  bool italic = false;
  int charset = 0;
  int pitch = 0;
  bool operator==(const FontKey& o) const
  {
    return typeface == o.typeface && bold == o.bold && italic == o.italic && charset == o.charset && pitch == o.pitch;
  }
};

FontKey fontOf(const OdDbTextStyleTableRecord* rec)
{
  FontKey k;
  rec->font(k.typeface, k.bold, k.italic, k.charset, k.pitch);
  return k;
}
} // namespace

bool isSameFont(const OdFont* a, const OdFont* b)
{
  if (!a && !b)
    return true;
  if (!a || !b)
    return false;
  return a->getFileName() == b->getFileName() && a->getFlags() == b->getFlags();
}

void giStyleFromRecord(const OdDbTextStyleTableRecord* rec, OdGiTextStyle& style)
{
  // A stored width factor of 0 or below is passed on as 1.0; mirroring travels in the backwards
  // switch instead.
  style.set(rec->fileName(), rec->bigFontFileName(), rec->textSize(), rec->xScale() > 0 ? rec->xScale() : 1.0,
            rec->obliquingAngle(), 1.0, rec->isBackwards(), rec->isUpsideDown(), rec->isVertical(), false, false);
  const FontKey k = fontOf(rec);
  // A record without a typeface keeps the file names set above as its font source.
  if (!k.typeface.isEmpty())
    style.setFont(k.typeface, k.bold, k.italic, k.charset, k.pitch);
  style.setStyleName(rec->getName());
  style.setShapeFile(rec->isShapeFile());
  OdDbDatabase* db = rec->database();
  if (db)
    style.setCodePage(db->getDWGCODEPAGE());
}

void loadRecordFonts(OdGiTextStyle& style, OdDbDatabase* db)
{
  const OdDbFontServicesPtr fonts = OdDbFontServices::cast(odrxSysRegistry()->getAt(OdString(L"OdDbFontServices")).get());
  if (!fonts.isNull())
    fonts->loadStyleRec(style, db);
  else
    style.loadStyleRec(nullptr);
}

OdDbObjectId findTextStyle(OdDbDatabase* db, const OdGiTextStyle& description)
{
  if (!db)
    return OdDbObjectId();
  const OdDbTextStyleTablePtr table = OdDbTextStyleTable::cast(db->getTextStyleTableId().openObject().get());
  if (table.isNull())
    return OdDbObjectId();
  // The comparison works on loaded font objects, so the description's fonts have to be loaded
  // before the call; a null font here matches only a record whose font is null as well.
  const OdFontPtr font = description.getFont();
  const OdFontPtr bigFont = description.getBigFont();
  auto recordStyle = [db](const OdDbTextStyleTableRecord* rec) {
    OdGiTextStyle gi;
    giStyleFromRecord(rec, gi);
    loadRecordFonts(gi, db);
    return gi;
  };
  // The record the description was made from is known by its very fonts.
  if (!description.styleName().isEmpty())
  {
    const OdDbObjectId id = table->getAt(description.styleName());
    const OdDbTextStyleTableRecordPtr rec = OdDbTextStyleTableRecord::cast(id.openObject().get());
    if (!rec.isNull())
    {
      const OdGiTextStyle gi = recordStyle(rec.get());
      // Compares pointers, not names, and the size exactly rather than through near(). A miss is
      // not final: the scan below visits this record again and accepts equal file names and flags.
      if (gi.getFont().get() == font.get() && gi.getBigFont().get() == bigFont.get() &&
          gi.textSize() == description.textSize() && sameSwitches(gi, description))
      {
        markResourceUsed(id);
        return id;
      }
    }
  }
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
  {
    const OdDbTextStyleTableRecordPtr rec = OdDbTextStyleTableRecord::cast(it->getRecord().get());
    if (rec.isNull())
      continue;
    // Loads fonts for every record visited, so a lookup without a match costs one load per style
    // in the table.
    const OdGiTextStyle gi = recordStyle(rec.get());
    if (isSameFont(gi.getFont().get(), font.get()) && isSameFont(gi.getBigFont().get(), bigFont.get()) &&
        gi.textSize() == description.textSize() && sameSwitches(gi, description))
    {
      markResourceUsed(it->getRecordId());
      return it->getRecordId();
    }
  }
  return OdDbObjectId();
}

namespace
{
// A record outside any table holding what the description gives; its
// TrueType font lives in extended data that only a record in a database
// can carry, so it is kept in `wanted` and set once the record joins the
// table.
OdDbTextStyleTableRecordPtr recordFromDescription(const OdGiTextStyle& description, FontKey& wanted)
{
  if (!OdDbTextStyleTableRecord::desc())
    throw OdError(OdString(L"OdDbOdDbTextStyleTableRecordis not loaded"));
  OdDbTextStyleTableRecordPtr rec = OdDbTextStyleTableRecord::createObject();
  // Read before the branches because each may fall back on the other's name: an SHX font without a
  // file name uses the typeface as its file, and any other font without a typeface uses the file
  // name.
  description.font(wanted.typeface, wanted.bold, wanted.italic, wanted.charset, wanted.pitch);
  if (description.isShxFont())
  {
    OdString file = description.fileName();
    if (file.isEmpty())
      rec->setFileName(wanted.typeface);
    else if (DgnImporter* importer = currentImporter())
    {
      // The drawing loads the font from a file: a resource font needs one
      // written before any text draws with it.
      if (file.getLength() > 4 && !endsWithShx(file))
      {
        // Must get the bare font name: ensureShxFontFile returns early for names that already end
        // in ".shx", so extending the name first would leave the file unwritten.
        importer->resolveShxFont(file);
        file += L".shx";
      }
      rec->setFileName(file);
    }
  }
  else if (wanted.typeface.isEmpty())
    wanted.typeface = description.fileName();
  rec->setBigFontFileName(description.bigFontFileName());
  rec->setIsVertical(description.isVertical());
  rec->setIsUpsideDown(description.isUpsideDown());
  rec->setIsBackwards(description.isBackward());
  rec->setTextSize(description.textSize());
  rec->setXScale(description.xScale());
  return rec;
}

// The record joins the table under the first free "Style_%u".
OdDbObjectId addUnderFreeName(OdDbTextStyleTable* table, OdDbTextStyleTableRecord* rec, const FontKey& wanted)
{
  // The numbers are bounded by the records the table holds: at most that
  // many names can be taken.
  const OdUInt32 limit = OdUInt32(table->recordIds().size()) + 1;
  // With 3 records in the table the limit is 4, so Style_0 to Style_4 are tried: five names, of
  // which at most three are taken.
  for (OdUInt32 n = 0; n <= limit; ++n)
  {
    OdString name;
    name.format(L"Style_%u", n);
    if (table->has(name))
      continue;
    rec->setName(name);
    try
    {
      const OdDbObjectId id = table->add(rec);
      if (!wanted.typeface.isEmpty())
        rec->setFont(wanted.typeface, wanted.bold, wanted.italic, wanted.charset, wanted.pitch);
      return id;
    }
    catch (const OdError& e)
    {
      // A name the table refuses as a duplicate although has() did not report it just moves on to
      // the next number; other errors reach the caller.
      if (e.code() != eDuplicateRecordName)
        throw;
    }
  }
  throw OdError(eDuplicateRecordName);
}

OdDbTextStyleTablePtr textStyleTableForWrite(OdDbDatabase* db)
{
  return OdDbTextStyleTable::cast(db->getTextStyleTableId().openObject(OdDb::kForWrite).get());
}
} // namespace

OdDbObjectId createTextStyle(OdDbDatabase* db, const OdGiTextStyle& description, bool zeroSize)
{
  if (!db)
    return OdDbObjectId();
  FontKey wanted;
  OdDbTextStyleTableRecordPtr rec = recordFromDescription(description, wanted);
  if (zeroSize)
    rec->setTextSize(0.0);
  const OdDbTextStyleTablePtr table = textStyleTableForWrite(db);
  if (table.isNull())
    return OdDbObjectId();
  return addUnderFreeName(table.get(), rec.get(), wanted);
}

OdDbObjectId findOrCreateTextStyle(OdDbDatabase* db, const OdGiTextStyle& description, bool compareSize,
                                   bool zeroSize)
{
  if (!db)
    return OdDbObjectId();
  {
    FontKey wanted;
    // This candidate is only compared, never added. Building it first gives its file name the same
    // ".shx" ending that earlier created records carry, so they can be found again.
    OdDbTextStyleTableRecordPtr rec = recordFromDescription(description, wanted);
    const OdDbTextStyleTablePtr table = textStyleTableForWrite(db);
    if (table.isNull())
      return OdDbObjectId();
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step())
    {
      const OdDbTextStyleTableRecordPtr other = OdDbTextStyleTableRecord::cast(it->getRecord().get());
      if (other.isNull() || !near(other->xScale(), rec->xScale()))
        continue;
      // For a description of size 2.5, a record of size 3.0 is passed over and one of size 0 is
      // accepted only with zeroSize; without compareSize no size is looked at.
      if (compareSize && !near(other->textSize(), rec->textSize()) && !(zeroSize && near(other->textSize(), 0.0)))
        continue;
      // The candidate is in no database and cannot carry its TrueType font yet, so the record's
      // font is held against `wanted` instead.
      if (!(fontOf(other.get()) == wanted) || other->fileName() != rec->fileName())
        continue;
      if (other->isVertical() != rec->isVertical() || other->isUpsideDown() != rec->isUpsideDown() ||
          other->isBackwards() != rec->isBackwards())
        continue;
      markResourceUsed(it->getRecordId());
      return it->getRecordId();
    }
  }
  // Reached after the block above has released its table and candidate, since createTextStyle
  // opens the table for writing itself and builds a fresh record.
  return createTextStyle(db, description, zeroSize);
}
} // namespace TD_DGN_IMPORT
