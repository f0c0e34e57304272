/*
 * Gives the default behaviour of the two text extensions, picks the mirror mode for an element,
 * and registers the classes. Registration initialises both classes before attaching the font table
 * instance, and records an undo step after each action.
 */
#include "text/DgTextExtensions.h"

#include "database/DgDatabase.h"
#include "elements/DgElement.h"
#include "rsc/DgFontTable.h"
#include "OdRxObjectImpl.h"
#include "rsc/RscFont.h"
#include "text/DgTextTableClasses.h"

RX_NO_CONS_DEFINE_MEMBERS(OdDgTextMirrorControlPE, OdRxObject)
RX_NO_CONS_DEFINE_MEMBERS(OdDgFontTablePE, OdRxObject)

bool OdDgTextMirrorControlPE::allowTextMirroring(const OdDgElement*) const { return false; }

OdUInt8 OdDgTextMirrorControlPE::getMirrorMode(const OdDgElement* element) const
{
  // Goes through the virtual call, so a subclass that overrides only allowTextMirroring changes
  // the mode as well.
  return allowTextMirroring(element) ? 1 : 0;
}

bool OdDgFontTablePE::saveRscFontAsShx(const OdDgFontTable* table, const OdString& fontName,
                                       const OdString& path) const
{
  if (!table)
    return false;
  try
  {
    const OdDgFontTableRecordPtr entry = table->getFontByName(fontName);
    if (entry.isNull() || entry->getType() != CDGFont::kFontTypeRsc)
      return false;
    const OdRscFontPtr font = odDgFindRscFont(entry->getName());
    return !font.isNull() && font->saveAsShx(path);
  }
  catch (const OdError&)
  {
    // An OdError from the look-up or the writing becomes a plain false for the caller.
    return false;
  }
}

void OdDgFontTablePE::onFontNotFound(OdUInt32) const {}

OdUInt8 odDgTextMirrorMode(const OdDgElement& element)
{
  if (const OdDgDatabase* db = element.database())
    if (db->isExploding())
      return 1;
  if (!OdDgTextMirrorControlPE::desc())
    return 0;
  // queryX hands over a counted reference; kOdRxAttach adopts it without adding another, which
  // would leak the extension.
  OdRxObjectPtr x(element.queryX(OdDgTextMirrorControlPE::desc()), kOdRxAttach);
  if (x.isNull() || !x->isKindOf(OdDgTextMirrorControlPE::desc()))
    return 0;
  return static_cast<const OdDgTextMirrorControlPE*>(x.get())->getMirrorMode(&element);
}

void odDgRegisterTextExtensions(std::vector<std::function<void()>>& undo)
{
  OdDgTextMirrorControlPE::rxInit();
  undo.push_back([] { OdDgTextMirrorControlPE::rxUninit(); });
  OdDgFontTablePE::rxInit();
  undo.push_back([] { OdDgFontTablePE::rxUninit(); });
  // One instance for the process: it outlives every attachment.
  static OdStaticRxObject<OdDgFontTablePE> s_fontTable;
  OdDgFontTable::desc()->addX(OdDgFontTablePE::desc(), &s_fontTable);
  // Pushed last, so in reverse order it runs first, while both class descriptors still exist.
  undo.push_back([] {
    if (OdDgFontTable::desc() && OdDgFontTablePE::desc())
      OdDgFontTable::desc()->delX(OdDgFontTablePE::desc());
  });
}
