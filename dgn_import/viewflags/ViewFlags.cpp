/*
 * Keeps the view switches and import modes of the running import, both held in the current import
 * context. A switch set is filled from a view, a reference attachment or two raw flag words,
 * pushed onto the context's stack, and read back as a copy through getCurrent. Import modes are
 * fetched from the importer on first use and then served from the context's cache. With no current
 * context, pushes and pops do nothing and readers get built-in values.
 */
#include "viewflags/OdDgnImportViewFlags.h"

#include "OdError.h"
#include "OdVariant.h"
#include "context/DgnImportContext.h"
#include "importer/DgnImporter.h"
#include "models/DgViewClasses.h"
#include "references/DgReferenceRecord.h"

namespace
{
// `n` must be 0 to 31, as a wider shift of a 32-bit word is undefined. For word 0x1000, n = 12
// gives true and n = 11 false.
bool bit(OdUInt32 word, int n) { return ((word >> n) & 1u) != 0; }

// Bit 24 of an attachment's first flag word: its own per-view display flags
// apply instead of the host view's.
constexpr int kUseViewFlagsBit = 24;
constexpr OdInt32 kElementTypeReference = 100;
} // namespace

void OdDgnImportViewFlags::setFromView(const OdDgView* view)
{
  if (!view)
    return;
  // Texts and custom line styles are negated because their flags mean "hidden"; the tags getter
  // already reports the clear state, so it is taken as is.
  m_showText = !view->getViewFlag1();
  m_showTags = view->getViewFlagB12Clear();
  m_showTextNodes = view->getViewFlag5();
  m_showPatterns = view->getViewFlag4();
  m_showCustomLineStyles = !view->getViewFlagB8();
  m_showLineWeights = view->getViewFlag3();
  m_showFill = view->getViewFlag16();
  m_showConstructions = view->getViewFlag12();
  m_showDimensions = view->getViewFlag13();
  m_showTransparency = view->getViewFlagB6();
  m_levelSymbology = view->getViewFlag10();
}

// Must stay in step with setFromView: same flag numbers, same polarity. With word1 = 0x12 (bits 1
// and 4) and word2 = 0, texts are hidden, patterns shown, and tags and custom line styles shown
// because their bits are clear.
void OdDgnImportViewFlags::setFromWords(OdUInt32 word1, OdUInt32 word2)
{
  m_showText = !bit(word1, 1);
  m_showTags = !bit(word2, 12);
  m_showTextNodes = bit(word1, 5);
  m_showPatterns = bit(word1, 4);
  m_showCustomLineStyles = !bit(word2, 8);
  m_showLineWeights = bit(word1, 3);
  m_showFill = bit(word1, 16);
  m_showConstructions = bit(word1, 12);
  m_showDimensions = bit(word1, 13);
  m_showTransparency = bit(word2, 6);
  m_levelSymbology = bit(word1, 10);
}

void OdDgnImportViewFlags::setFromReference(const OdDgElement* attachment, OdUInt32 viewIndex,
                                                      const OdDgnImportViewFlags& fallback)
{
  // The null test must come first, since the type is read through the pointer. The index is
  // unsigned, so one upper bound is enough to keep getViewEntry within views 0 to 7.
  if (attachment && viewIndex <= 7 && attachment->getElementType() == kElementTypeReference)
  {
    const OdDgReferenceAttachment reference(*attachment);
    if (reference.isValid() && reference.getFlag1Bit(kUseViewFlagsBit))
    {
      const OdDgReferenceFields::ViewEntry words = reference.getViewEntry(viewIndex);
      setFromWords(words.flags1, words.flags2);
      return;
    }
  }
  *this = fallback;
}

bool OdDgnImportViewFlags::operator==(const OdDgnImportViewFlags& other) const
{
// Expands to one comparison per entry of the switch list, so a switch added there is compared
// without a change here.
#define DG_VIEW_SWITCH(member, Name, byDefault)                                 \
  if (m_##member != other.m_##member)                                           \
    return false;
#include "viewflags/DgnImportViewSwitches.def"
#undef DG_VIEW_SWITCH
  return true;
}

void OdDgnImportViewFlags::pushCurrent() const
{
  if (TD_DGN_IMPORT::DgnImportContext* c = TD_DGN_IMPORT::currentImportContext())
    c->viewFlagsStack.push_back(*this);
}

void OdDgnImportViewFlags::popCurrent()
{
  TD_DGN_IMPORT::DgnImportContext* c = TD_DGN_IMPORT::currentImportContext();
  // A pop on an empty stack is ignored, but one pop too many on a filled stack drops an outer set,
  // so pushes and pops must pair up.
  if (c && !c->viewFlagsStack.empty())
    c->viewFlagsStack.removeLast();
}

void OdDgnImportViewFlags::clearStack()
{
  if (TD_DGN_IMPORT::DgnImportContext* c = TD_DGN_IMPORT::currentImportContext())
    c->viewFlagsStack.clear();
}

OdDgnImportViewFlags OdDgnImportViewFlags::getCurrent()
{
  OdDgnImportViewFlags current;
  const TD_DGN_IMPORT::DgnImportContext* c = TD_DGN_IMPORT::currentImportContext();
  if (c && !c->viewFlagsStack.empty())
    current = c->viewFlagsStack.last();
  return current;
}

OdString OdDgnImportViewFlags::currentSignature()
{
  const OdDgnImportViewFlags f = getCurrent();
  // The order fixes each digit's place in the key: texts and patterns alone give "101000". Sets
  // differing only in, say, line weights share a signature although operator== tells them apart.
  const bool switches[] = {f.m_showText, f.m_showTags, f.m_showPatterns, f.m_showDimensions, f.m_showFill,
                           f.m_levelSymbology};
  OdString signature;
  for (bool on : switches)
    signature += on ? L'1' : L'0';
  return signature;
}

namespace TD_DGN_IMPORT
{
namespace
{
// The properties in the order they are read, with their cache slots.
struct ModeProperty
{
  const char* name;
  DgnImportModeSlot slot;
};
// A slot without a row here would keep its earlier cached value after a read.
const ModeProperty kModeProperties[] = {
  {"3dShapeImportMode", k3dShapeImportMode},
  {"2dShapeImportMode", k2dShapeImportMode},
  {"3dEllipseImportMode", k3dEllipseImportMode},
  {"2dEllipseImportMode", k2dEllipseImportMode},
  {"3dClosedBSplineCurveImportMode", k3dClosedBSplineCurveImportMode},
  {"2dClosedBSplineCurveImportMode", k2dClosedBSplineCurveImportMode},
  {"3dObjectImportMode", k3dObjectImportMode},
};

// What the importers see with no import running; the 3D object mode differs
// from its property's default.
OdUInt8 neutralMode(DgnImportModeSlot slot)
{
  switch (slot)
  {
  case k3dShapeImportMode:
  case k3dClosedBSplineCurveImportMode:
  case k3dObjectImportMode: return 1;
  default: return 0;
  }
}

OdUInt8 importMode(DgnImportModeSlot slot)
{
  DgnImportContext* c = currentImportContext();
  if (!c)
    return neutralMode(slot);
  // Without an importer the read returns early and the flag stays false, so the context's existing
  // value is returned and the next call tries again.
  if (!c->importModesRead)
    readImportModes();
  return c->importModes[slot];
}
} // namespace

// Does not test importModesRead, so a direct call reads the properties again and refreshes the
// cache.
void readImportModes()
{
  DgnImportContext* c = currentImportContext();
  if (!c || !c->importer)
    return;
  OdRxDictionaryPtr properties = c->importer->properties();
  // All seven are read before any is kept, so a bad value leaves the cache
  // as it was and unread.
  std::array<OdUInt8, kImportModeCount> modes = c->importModes;
  for (const ModeProperty& p : kModeProperties)
  {
    OdRxVariantPtr value = OdRxVariant::cast(properties->getAt(OdString(p.name)));
    if (value.isNull())
      throw OdError_InvalidVariantType();
    // The signed 8-bit value is stored as unsigned: -1 becomes 255.
    modes[p.slot] = static_cast<OdUInt8>(value->getInt8());
  }
  c->importModes = modes;
  c->importModesRead = true;
}

// Whichever getter runs first triggers the read of all seven properties, so it can throw because
// of a property other than its own.
OdUInt8 get3dShapeImportMode() { return importMode(k3dShapeImportMode); }
OdUInt8 get2dShapeImportMode() { return importMode(k2dShapeImportMode); }
OdUInt8 get3dEllipseImportMode() { return importMode(k3dEllipseImportMode); }
OdUInt8 get2dEllipseImportMode() { return importMode(k2dEllipseImportMode); }
OdUInt8 get3dClosedBSplineCurveImportMode() { return importMode(k3dClosedBSplineCurveImportMode); }
OdUInt8 get2dClosedBSplineCurveImportMode() { return importMode(k2dClosedBSplineCurveImportMode); }
OdUInt8 get3dObjectImportMode() { return importMode(k3dObjectImportMode); }
} // namespace TD_DGN_IMPORT
