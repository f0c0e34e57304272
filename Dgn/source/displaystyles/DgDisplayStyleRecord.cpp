/*
 * Keeps a display style's settings in step with an XML document stored among the record's
 * X-attributes, and turns them into view settings and a visual style for drawing. Reading moves
 * the known keys into m_fields and leaves what it does not know in m_preserved; writing merges the
 * two into one document again. Getters go through fields(), which parses only when the record's
 * X-attribute bytes differ from those last seen. Setters load the fields, change them and call
 * storeDocument(), which builds a new X-attribute set around the fresh document.
 */
#include "displaystyles/DgDisplayStyleRecord.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cwctype>

#include "extensions/DgExtensionClasses.h"
#include "geometry/DgColorTableElement.h"
#include "models/DgViewRecord.h"
#include "record/DgXAttributes.h"
#include "OdError.h"

namespace
{
typedef OdDgDisplayStyleFields F;

// The "Flags" members in the order written: the key, the second spelling
// files also use (or null), the default a document implies when the key
// is absent, and the value of a new record.
struct FlagRow
{
  const wchar_t* key;
  const wchar_t* otherKey;
  bool documentDefault;
  // The two defaults differ for HLineTransparency and HiddenEdgeLineStyle: false in a new record,
  // true for an absent key. A new record therefore has to write these keys out as "false", or they
  // would come back as true.
  bool newDefault;
};
// Row i describes flags[i] and flagKeys[i], so the order here is tied to the Flag values and not
// only to the order in the document. A row left out still compiles: the last row would then be
// zeroed and have a null key.
const FlagRow kFlagRows[F::kFlagCount] = {
  {L"LegacyDrawOrder", nullptr, false, false},
  {L"IgnoreGeometryMaps", nullptr, false, false},
  {L"IgnoreImageMaps", nullptr, false, false},
  {L"DisplayShadows", nullptr, false, false},
  {L"SmoothIgnoreLights", nullptr, false, false},
  {L"HLineTransparency", nullptr, true, false},
  {L"HLineMaterial", L"HLineMaterialColors", false, false},
  {L"DisplayGroundPlane", nullptr, false, false},
  {L"FillColor", nullptr, false, false},
  {L"Transparency", nullptr, false, false},
  {L"LineStyle", nullptr, false, false},
  {L"LineWeight", nullptr, false, false},
  {L"Material", nullptr, false, false},
  {L"BackgroundColor", nullptr, false, false},
  {L"InvisibleToCamera", nullptr, false, false},
  {L"UseDisplayHandler", nullptr, false, false},
  {L"DisplayVisibleEdges", nullptr, false, false},
  {L"DisplayHiddenEdges", nullptr, false, false},
  {L"VisibleEdgeColor", nullptr, false, false},
  {L"VisibleEdgeStyle", nullptr, true, true},
  {L"VisibleEdgeWeight", nullptr, true, true},
  {L"HiddenEdgeLineStyle", nullptr, true, false},
  {L"HiddenEdgeWeight", nullptr, false, false},
  {L"ApplyEdgeStyleToLine", L"ApplyEdgeStyleToLines", false, false},
  {L"HideInPicker", nullptr, false, false},
};

// The "Overrides" members in the order written.
enum OverrideKind
{
  kInt,
  kReal,
  // Read as an unsigned 32-bit word and written as a signed one, apart from kInt because the
  // member is a 64-bit id and has no slot in intOverride.
  kMaterialId
};
struct OverrideRow
{
  const wchar_t* key;
  OverrideKind kind;
  // The text an absent key is read as. Where omittedAtDefault is set, it is also the text the
  // written value is compared with.
  const wchar_t* documentDefault;
  // Written only when it differs from the default.
  bool omittedAtDefault;
};
// The row numbers are used elsewhere: intOverride lists its slots in this order, and realOverride
// and the reader test for rows 8 and 9. A row inserted or moved here needs the same change there.
const OverrideRow kOverrideRows[] = {
  {L"DisplayMode", kInt, L"0", false},
  {L"VisibleEdgeColor", kInt, L"0", false},
  {L"VisibleEdgeWeight", kInt, L"0", false},
  {L"BackgroundColor", kInt, L"0", false},
  {L"FillColor", kInt, L"0", false},
  {L"LineStyle", kInt, L"0", false},
  {L"LineWeight", kInt, L"0", false},
  {L"HiddenEdgeLineStyle", kInt, L"0", true},
  {L"Transparency", kReal, L"0.0", false},
  {L"HLineTransparencyThreshold", kReal, L"0.3", false},
  {L"Material", kMaterialId, L"0", false},
  {L"DisplayHandler", kInt, L"0", false},
};
constexpr std::size_t kOverrideCount = sizeof(kOverrideRows) / sizeof(kOverrideRows[0]);

// The member behind a kInt row. Rows 8 to 10 (the two reals and the material) give null, so the
// row's kind has to be tested before the result is dereferenced.
OdInt32* intOverride(F& f, std::size_t row)
{
  OdInt32* const slots[kOverrideCount] = {&f.displayMode, &f.visibleEdgeColor, &f.visibleEdgeWeight,
                                          &f.backgroundColor, &f.fillColor, &f.lineStyle, &f.lineWeight,
                                          &f.hiddenEdgeLineStyle, nullptr, nullptr, nullptr, &f.displayHandler};
  return slots[row];
}
// The counterpart for kReal rows: row 8 is the transparency, row 9 the threshold, and other rows
// give null.
double* realOverride(F& f, std::size_t row)
{
  return row == 8 ? &f.transparency : row == 9 ? &f.hLineTransparencyThreshold : nullptr;
}

const OdString kTrue(L"true");
const OdString kFalse(L"false");

// Letter case does not matter, so "True" and "TRUE" both count. Other texts are false, "1" and a
// "true" with blanks around it included.
bool readBool(const OdDgProcessedXmlItem& item)
{
  std::wstring t(item.getText().c_str());
  std::transform(t.begin(), t.end(), t.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
  return t == L"TRUE";
}

// The low 32 bits of the leading signed decimal number.
OdUInt32 readWord(const OdDgProcessedXmlItem& item)
{
  // Going through the unsigned type makes the cut to 32 bits well defined for negative numbers: -1
  // becomes 0xFFFFFFFF. Callers that cast the result to OdInt32 get -1 back, and "4294967295" ends
  // as the same value.
  return static_cast<OdUInt32>(static_cast<OdUInt64>(item.getInt64()));
}

// A real of a document: a text that gives no finite number takes the
// key's default, so that a style never carries a value drawing cannot use.
double readReal(const OdDgProcessedXmlItem& item, double fallback)
{
  const double v = item.getDouble();
  return std::isfinite(v) ? v : fallback;
}

// Values are kept as given; drawing takes them within [0, 1].
double clampUnit(double v)
{
  return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}

OdDgProcessedXmlItem real(const wchar_t* key, double v)
{
  return OdDgProcessedXmlItem::constructDouble(OdString(key), 6, v);
}

// Takes the item out of the list, or makes one from the fallback text when the key is absent. What
// remains in the list after the known keys were taken is what the record preserves.
OdDgProcessedXmlItem takeItem(OdDgProcessedXmlItemList& list, const wchar_t* key, const wchar_t* fallback)
{
  OdDgProcessedXmlItem item;
  OdDgProcessedXmlItemList::addTextItem(item, list, OdString(key), OdString(fallback), true);
  return item;
}

// The position of the first element (complex item) of that name; -1 for
// none. Reading and writing take the same one: a plain attribute of that
// name in front of it is a kept item, and the element's flags are read
// rather than overwritten by the next write.
int elementAt(const OdDgProcessedXmlItemList& list, const wchar_t* name)
{
  const OdString n(name);
  for (unsigned i = 0; i < list.size(); ++i)
    if (list.at(i).getName() == n && list.at(i).isComplex())
      return static_cast<int>(i);
  return -1;
}

// After its known members were taken out, an element that still holds
// something stays (in place) with only that; an empty one goes, unless a
// second element of its name follows: then it stays empty, so that the
// writer fills it where it was instead of overwriting the second one (the
// document would come back with its elements in another order and the
// second element's content lost).
void keepRest(OdDgProcessedXmlItemList& list, int at, OdDgProcessedXmlItemList& rest)
{
  const OdString name = list.at(static_cast<unsigned>(at)).getName();
  bool twinFollows = false;
  // With "Flags" elements at positions 2 and 5, the first one stays at 2 even when emptied. The
  // next write then finds position 2 through elementAt and leaves the one at 5 alone.
  for (unsigned i = static_cast<unsigned>(at) + 1; i < list.size() && !twinFollows; ++i)
    twinFollows = list.at(i).isComplex() && list.at(i).getName() == name;
  if (rest.size() > 0 || rest.hasSecondText() || twinFollows)
  {
    OdDgProcessedXmlItem kept;
    kept.setComplex(rest);
    list.setAt(static_cast<unsigned>(at), kept);
  }
  else
    list.removeAt(static_cast<unsigned>(at));
}

// The members into the element of that name, in place, or a new one
// appended.
void putElement(OdDgProcessedXmlItemList& list, const wchar_t* name, const OdDgProcessedXmlItemList& members)
{
  // No name is set on the item here; it has to come with the member list, which is why a new list
  // is made with constructNamed.
  OdDgProcessedXmlItem item;
  item.setComplex(members);
  const int at = elementAt(list, name);
  if (at >= 0)
    list.setAt(static_cast<unsigned>(at), item);
  else
    list.insertAt(item, -1);
}

// The table packs red into the lowest byte, then green, then blue: 0x000080FF gives red 255, green
// 128, blue 0.
OdCmEntityColor trueColorOf(const OdDgDatabase* db, OdInt32 index)
{
  const OdUInt32 rgb = OdDgColorTable::lookupRGB(db, static_cast<OdUInt32>(index));
  return OdCmEntityColor(static_cast<OdUInt8>(rgb & 0xFF), static_cast<OdUInt8>((rgb >> 8) & 0xFF),
                         static_cast<OdUInt8>((rgb >> 16) & 0xFF));
}

// The printed document with every character above U+00FF in its values
// and texts written as a character reference ("&#x4E2D;"), as the files
// keep them; names of elements and attributes stay as they are, since a
// reference is no part of a name. A character past U+FFFF keeps all its
// digits rather than losing its high bits.
OdString withCharacterReferences(const OdString& xml)
{
  // A small scan over the printed text: outside a tag, inside a tag, or inside a quoted value of a
  // tag. The state is updated before the character is judged.
  std::wstring out;
  bool inTag = false, inValue = false;
  wchar_t quote = 0;
  for (const OdChar* p = xml.c_str(); *p; ++p)
  {
    const OdChar c = *p;
    if (inValue)
    {
      if (c == quote)
        inValue = false;
    }
    else if (inTag)
    {
      // The opening quote is remembered because a value in double quotes may hold an apostrophe
      // and the reverse. Inside a value a '>' does not end the tag either.
      if (c == L'"' || c == L'\'')
      {
        inValue = true;
        quote = static_cast<wchar_t>(c);
      }
      else if (c == L'>')
        inTag = false;
    }
    else if (c == L'<')
      inTag = true;
    // Inside a tag but outside a value stand the names, which are copied as they are. Characters
    // up to U+00FF are copied everywhere.
    const bool escaped = static_cast<OdUInt32>(c) > 0xFF && (inValue || !inTag);
    if (!escaped)
    {
      out.push_back(static_cast<wchar_t>(c));
      continue;
    }
    // Room for the longest case: three characters of prefix, eight hex digits, the semicolon and
    // the closing zero make 13. Short codes are padded to four digits, so U+0101 becomes
    // "&#x0101;".
    char buf[16];
    std::snprintf(buf, sizeof buf, "&#x%04X;", static_cast<unsigned>(c));
    for (const char* b = buf; *b; ++b)
      out.push_back(static_cast<wchar_t>(*b));
  }
  return OdString(out.c_str());
}

bool isWide(const OdString& text)
{
  for (const OdChar* p = text.c_str(); *p; ++p)
    if (static_cast<OdUInt32>(*p) > 0xFF)
      return true;
  return false;
}

// Whether a value or a text of the list holds a character above U+00FF.
bool hasWideText(const OdDgProcessedXmlItemList& list)
{
  // Names are not looked at, since withCharacterReferences leaves them alone: a document whose
  // only wide characters are in names takes the plain way of writing.
  if (isWide(list.getSecondText()))
    return true;
  for (unsigned i = 0; i < list.size(); ++i)
  {
    const OdDgProcessedXmlItem& item = list.at(i);
    if (item.isComplex() ? hasWideText(item.childList()) : isWide(item.getText()))
      return true;
  }
  return false;
}

// Maps a hidden edge's line style number to a pattern of the visual style. Style 3 gives pattern
// 6; numbers outside 0 to 7, such as -1 or 8, take pattern 3.
OdGiEdgeStyle::LinePattern obscuredPatternFor(OdInt32 style)
{
  static const int kPatterns[8] = {3, 3, 2, 6, 10, 4, 10, 10};
  return static_cast<OdGiEdgeStyle::LinePattern>(style >= 0 && style < 8 ? kPatterns[style] : 3);
}
} // namespace

// flagKeys starts with the main spelling; a document read later may replace it with the other one,
// which the next write then uses.
OdDgDisplayStyleFields::OdDgDisplayStyleFields()
{
  for (int i = 0; i < kFlagCount; ++i)
  {
    flags[i] = kFlagRows[i].newDefault;
    flagKeys[i] = OdString(kFlagRows[i].key);
  }
}

OdDgDisplayStyleTableRecord::OdDgDisplayStyleTableRecord()
{
  initNewRecord(107, 3, false);
  // This list becomes the root element of the document on the first write, so it needs its name
  // even while it has no items.
  m_preserved.setName(OdString(L"DisplayStyle"));
}

// ---------------------------------------------------------------------------
// The document

void OdDgDisplayStyleTableRecord::readFromXAttribute(const OdDgProcessedXmlXAttribute& document, OdUInt32 id)
{
  // A working copy: the known keys are taken out of it one by one, and the caller's document keeps
  // its own list.
  OdDgProcessedXmlItemList list = document.itemList();
  F& f = m_fields;
  const OdDgProcessedXmlItem name = takeItem(list, L"Name", L"");
  const OdString nameText = name.getText();
  // Names are decoded only when they hold a "\U+" sequence; others are taken as they stand.
  f.name = nameText.find(L"\\U+") >= 0 ? name.getDecodedText() : nameText;
  f.environmentTypeDisplayed = static_cast<OdInt32>(readWord(takeItem(list, L"EnvironmentTypeDisplayed", L"0")));
  f.environmentName = takeItem(list, L"EnvironmentName", L"").getText();
  const wchar_t* parts[3] = {L"GroundPlaneColor.R", L"GroundPlaneColor.G", L"GroundPlaneColor.B"};
  // The defaults are needed twice: as text for an absent key and as numbers for a key whose text
  // gives no finite number.
  const double partDefaults[3] = {0.6, 0.74, 0.56};
  const wchar_t* partTexts[3] = {L"0.600000", L"0.740000", L"0.560000"};
  for (int i = 0; i < 3; ++i)
    f.groundPlaneColor[i] = readReal(takeItem(list, parts[i], partTexts[i]), partDefaults[i]);
  f.groundPlaneHeight = readReal(takeItem(list, L"GroundPlaneHeight", L"0.000000"), 0.0);
  f.groundPlaneTransparency = readReal(takeItem(list, L"GroundPlaneTransparency", L"0.000000"), 0.0);
  f.showGroundFromBelow = readBool(takeItem(list, L"ShowGroundFromBelow", L"false"));
  const OdString usages = takeItem(list, L"Usages", L"0").getText();
  // A test for the digits, not a parse: "0-1" turns both on, "1" only the second. An absent key
  // counts as "0" and turns on the first alone.
  f.usage0 = usages.find(L'0') >= 0;
  f.usage1 = usages.find(L'1') >= 0;

  // Without a "Flags" element the flags and their spellings keep the values the fields already
  // have; the per-key defaults apply only inside an existing element. The same goes for
  // "Overrides" below.
  const int flagsAt = elementAt(list, L"Flags");
  if (flagsAt >= 0)
  {
    OdDgProcessedXmlItemList members = list.at(static_cast<unsigned>(flagsAt)).getChildren();
    for (int i = 0; i < F::kFlagCount; ++i)
    {
      const FlagRow& row = kFlagRows[i];
      const wchar_t* key = row.key;
      // The second spelling is used only when the main one is absent. If a document has both, the
      // main one is read and the other stays among the preserved members.
      if (row.otherKey && !members.hasItem(OdString(key)) && members.hasItem(OdString(row.otherKey)))
        key = row.otherKey;
      // Remembered so that the write puts the flag back under the spelling the document used,
      // instead of adding a second key beside it.
      f.flagKeys[i] = OdString(key);
      f.flags[i] = readBool(takeItem(members, key, row.documentDefault ? L"true" : L"false"));
    }
    keepRest(list, flagsAt, members);
  }
  // Looked up only now, because keepRest may have removed the "Flags" element and moved the later
  // items down by one.
  const int overridesAt = elementAt(list, L"Overrides");
  if (overridesAt >= 0)
  {
    OdDgProcessedXmlItemList members = list.at(static_cast<unsigned>(overridesAt)).getChildren();
    for (std::size_t i = 0; i < kOverrideCount; ++i)
    {
      const OverrideRow& row = kOverrideRows[i];
      const OdDgProcessedXmlItem item = takeItem(members, row.key, row.documentDefault);
      if (row.kind == kInt)
        *intOverride(f, i) = static_cast<OdInt32>(readWord(item));
      else if (row.kind == kMaterialId)
        f.material = readWord(item);
      else
        *realOverride(f, i) = readReal(item, i == 9 ? 0.3 : 0.0);
    }
    keepRest(list, overridesAt, members);
  }
  // The index is not a key of the document: it is the id of the X-attribute that holds it, and
  // writeToXAttribute sets that id from the index again.
  f.index = static_cast<OdInt32>(id);
  m_preserved = list;
}

void OdDgDisplayStyleTableRecord::writeToXAttribute(OdDgProcessedXmlXAttribute& document) const
{
  const F& f = fields();
  // Starts from the unknown items, so content this class does not understand survives a read and a
  // write.
  OdDgProcessedXmlItemList list = preserved();
  list.setItem(OdDgProcessedXmlItem::constructText(OdString(L"Name"), f.name));
  list.setItemUnlessDefault(OdDgProcessedXmlItem::constructText(OdString(L"EnvironmentName"), f.environmentName),
                            OdString());
  list.setItem(OdDgProcessedXmlItem::constructInt(OdString(L"EnvironmentTypeDisplayed"), f.environmentTypeDisplayed));
  list.setItem(real(L"GroundPlaneColor.R", f.groundPlaneColor[0]));
  list.setItem(real(L"GroundPlaneColor.G", f.groundPlaneColor[1]));
  list.setItem(real(L"GroundPlaneColor.B", f.groundPlaneColor[2]));
  list.setItem(real(L"GroundPlaneHeight", f.groundPlaneHeight));
  list.setItem(real(L"GroundPlaneTransparency", f.groundPlaneTransparency));
  list.setItemUnlessDefault(
    OdDgProcessedXmlItem::constructTyped(OdString(L"ShowGroundFromBelow"), f.showGroundFromBelow, kTrue, kFalse), kFalse);
  // The texts made here match the digit tests of the reader: both usages give "0-1", the second
  // alone "1". With neither, an empty text is still written, because leaving the key out would
  // read back as the first usage being on.
  OdString usages;
  if (f.usage0)
    usages += L"0";
  if (f.usage1)
    usages += usages.isEmpty() ? L"1" : L"-1";
  list.setItem(OdDgProcessedXmlItem::constructText(OdString(L"Usages"), usages));

  const int flagsAt = elementAt(list, L"Flags");
  // Begins with the unknown members kept from the last read, or with an empty named list when
  // there are none.
  OdDgProcessedXmlItemList flagMembers =
    flagsAt >= 0 ? list.at(static_cast<unsigned>(flagsAt)).getChildren() : OdDgProcessedXmlItemList::constructNamed(OdString(L"Flags"));
  // Each flag is compared with what an absent key would mean, not with a new record's value.
  // VisibleEdgeStyle left at true is thus omitted, while false is written.
  for (int i = 0; i < F::kFlagCount; ++i)
    flagMembers.setItemUnlessDefault(OdDgProcessedXmlItem::constructTyped(f.flagKeys[i], f.flags[i], kTrue, kFalse),
                                     kFlagRows[i].documentDefault ? kTrue : kFalse);
  // Done even when all flags are at their defaults and the list is empty. The element has to be
  // there, because a reader applies the per-key defaults only when it finds one.
  putElement(list, L"Flags", flagMembers);

  const int overridesAt = elementAt(list, L"Overrides");
  OdDgProcessedXmlItemList overrideMembers = overridesAt >= 0
                                               ? list.at(static_cast<unsigned>(overridesAt)).getChildren()
                                               : OdDgProcessedXmlItemList::constructNamed(OdString(L"Overrides"));
  // intOverride and realOverride hand out writable pointers, so they get a copy; the record's own
  // fields stay untouched in this const method.
  F copy = f;
  for (std::size_t i = 0; i < kOverrideCount; ++i)
  {
    const OverrideRow& row = kOverrideRows[i];
    OdDgProcessedXmlItem item;
    if (row.kind == kInt)
      item = OdDgProcessedXmlItem::constructInt(OdString(row.key), *intOverride(copy, i));
    else if (row.kind == kMaterialId)
      item = OdDgProcessedXmlItem::constructInt(OdString(row.key), static_cast<OdInt32>(static_cast<OdUInt32>(f.material)));
    else
      item = real(row.key, *realOverride(copy, i));
    if (row.omittedAtDefault)
      overrideMembers.setItemUnlessDefault(item, OdString(row.documentDefault));
    else
      overrideMembers.setItem(item);
  }
  putElement(list, L"Overrides", overrideMembers);

  if (hasWideText(list))
  {
    // The text with character references is what is stored; the list goes
    // in place, as setItemList would have it written instead.
    OdString xml;
    writeItemListToXml(xml, list, CP_UTF_8);
    document.setXmlString(withCharacterReferences(xml));
    document.itemList() = list;
  }
  else
    document.setItemList(list);
  // Needed on both branches: the list and the text carry no index, so this id is the only place it
  // is stored.
  document.setXAttributeId(static_cast<OdUInt32>(f.index));
}

OdDgXAttributeEntry OdDgDisplayStyleTableRecord::documentEntry() const
{
  return documentEntry(OdDgDisplayStyleExtXAttribute::desc());
}

OdDgXAttributeEntry OdDgDisplayStyleTableRecord::documentEntry(OdRxClass* kind) const
{
  // The descriptor is null until the class is registered; without it no document object can be
  // made.
  if (!kind)
    throw OdError(eNotInitializedYet);
  // Only a display-style document is read back as one: another processed
  // XML kind made in its place would be stored under the wrong handler.
  const OdRxObjectPtr made = kind->create();
  OdSmartPtr<OdDgDisplayStyleExtXAttribute> doc = OdDgDisplayStyleExtXAttribute::cast(made.get());
  if (doc.isNull())
    throw OdError_NotThatKindOfClass(made.isNull() ? nullptr : made->isA(), OdDgDisplayStyleExtXAttribute::desc());
  writeToXAttribute(*doc);
  OdDgXAttributeEntry e;
  e.handlerId = kDocumentHandler;
  // Read after writeToXAttribute, which is what gives the document its id.
  e.xAttributeId = doc->getXAttributeId();
  e.data.assign(doc->getData().begin(), doc->getData().end());
  return e;
}

// Builds the document from m_fields and m_preserved and puts it into the record. A caller has to
// run fields() before it changes either of them: building the document calls fields() again, and
// if the stored bytes had not been taken in by then, that call would read the old document over
// the change.
void OdDgDisplayStyleTableRecord::storeDocument()
{
  const OdDgXAttributeEntry doc = documentEntry();
  OdDgRawXAttributeSet set;
  const OdDgByteArray& bytes = xAttributeSet();
  // An unreadable set raises before anything is replaced, since rebuilding from it would drop the
  // other X-attributes. An empty one is no error: it is a record that has none yet.
  if (!bytes.empty() && !set.parse(bytes.data(), bytes.size()))
    throw OdError(eInvalidInput, OdString("The display style's X-attributes cannot be read"));
  if (bytes.empty())
    set.setOwnerHandle(elementId().getHandle());
  // Every document the record held goes; the fresh one follows the
  // record's other X-attributes, with the flags the first old one carried.
  // The table's store takes the document first whatever its place here,
  // so a table stores alike however often its records were written.
  const std::vector<OdDgXAttributeEntry> all = set.entries();
  // A copy that is then emptied, rather than a new set, so that the owner handle and whatever else
  // the set holds besides its entries are carried over.
  OdDgRawXAttributeSet out = set;
  while (!out.entries().empty())
    out.removeAt(0);
  OdDgXAttributeEntry fresh = doc;
  bool flagsTaken = false;
  for (const OdDgXAttributeEntry& e : all)
  {
    // X-attributes of other handlers are passed on unchanged and in their order. If the record had
    // no document before, the fresh one keeps the flags of its own entry.
    if (e.handlerId != kDocumentHandler)
      out.append(e);
    else if (!flagsTaken)
    {
      fresh.flags = e.flags;
      flagsTaken = true;
    }
  }
  out.append(fresh);
  // Written through the table's checks or the record's own: the element's
  // set is replaced whole, once built.
  setXAttributeSet(out.toBytes());
  // The preserved list stays what the record does not know: every write
  // puts the known keys after it in the same order, so the document keeps
  // its shape from one write to the next.
  m_documentSeen = xAttributeSet();
  // With the stored bytes remembered as seen, the next fields() call finds no difference and
  // returns the members as they are, without parsing what was just written.
  m_documentKnown = true;
}

// A getter costs a comparison of the whole byte array, but no parsing while it is unchanged. That
// comparison is also how changes made to the X-attributes from elsewhere are noticed. The
// reference leads to the live member, so later changes show through it.
const OdDgDisplayStyleFields& OdDgDisplayStyleTableRecord::fields() const
{
  const OdDgByteArray& now = xAttributeSet();
  if (m_documentKnown && now == m_documentSeen)
    return m_fields;
  // Noted before the search, so that a set without a document is not searched again on each call
  // until its bytes change.
  m_documentSeen = now;
  m_documentKnown = true;
  const std::vector<OdDgXAttributeEntry> docs = getXAttributes(kDocumentHandler);
  OdRxClass* cls = OdDgDisplayStyleExtXAttribute::desc();
  // With no document, or before the document class is registered, the fields stay as they are; for
  // a new record these are the constructor's defaults.
  if (docs.empty() || !cls)
    return m_fields;
  OdSmartPtr<OdDgProcessedXmlXAttribute> doc = OdDgProcessedXmlXAttribute::cast(cls->create().get());
  if (doc.isNull())
    throw OdError(eNotThatKindOfClass);
  doc->setXAttributeId(docs.front().xAttributeId);
  doc->setData(std::vector<OdUInt8>(docs.front().data.begin(), docs.front().data.end()));
  // The first document counts when there are several; the next storeDocument() leaves just one.
  // The cast is there because loading on demand happens inside const getters.
  const_cast<OdDgDisplayStyleTableRecord*>(this)->readFromXAttribute(*doc, docs.front().xAttributeId);
  return m_fields;
}

const OdDgProcessedXmlItemList& OdDgDisplayStyleTableRecord::preserved() const
{
  // Called for its effect: it may replace m_preserved, so the list must not be used before it.
  fields();
  return m_preserved;
}

void OdDgDisplayStyleTableRecord::copyRecordFrom(const OdDgElement& other)
{
  OdDgElement::copyRecordFrom(other);
  // The settings are read again from the document taken over.
  m_documentKnown = false;
  // Needed besides the new read: a document without "Flags" or "Overrides" leaves those fields
  // alone, and the values of the record's former content would otherwise stay.
  m_fields = OdDgDisplayStyleFields();
  m_preserved = OdDgProcessedXmlItemList::constructNamed(OdString(L"DisplayStyle"));
}

// The common path of the setters. The write check comes first, so a record not open for writing is
// left unchanged; then the stored document is loaded, fn edits the fields and the result is
// stored. The document is rebuilt on each call, even when the value is the same.
template <class Fn> void OdDgDisplayStyleTableRecord::change(Fn fn)
{
  assertWriteEnabled(true, true);
  fields();
  fn(m_fields);
  storeDocument();
}

void OdDgDisplayStyleTableRecord::setIndex(OdInt32 index)
{
  // Must precede the assignment: a load takes the index from the stored document's id and would
  // undo it.
  fields();
  m_fields.index = index;
  storeDocument();
}

// ---------------------------------------------------------------------------
// Getters and setters

bool OdDgDisplayStyleTableRecord::flag(OdDgDisplayStyleFields::Flag which) const { return fields().flags[which]; }
// The flag number is used directly as an array index, so it has to lie below kFlagCount.
void OdDgDisplayStyleTableRecord::setFlag(OdDgDisplayStyleFields::Flag which, bool on)
{
  change([&](F& f) { f.flags[which] = on; });
}

OdInt32 OdDgDisplayStyleTableRecord::getIndex() const { return fields().index; }
OdString OdDgDisplayStyleTableRecord::getName() const { return fields().name; }
void OdDgDisplayStyleTableRecord::setName(const OdString& name)
{
  change([&](F& f) { f.name = name; });
}
OdInt32 OdDgDisplayStyleTableRecord::getEnvironmentTypeDisplayed() const { return fields().environmentTypeDisplayed; }
void OdDgDisplayStyleTableRecord::setEnvironmentTypeDisplayed(OdInt32 type)
{
  change([&](F& f) { f.environmentTypeDisplayed = type; });
}
OdString OdDgDisplayStyleTableRecord::getEnvironmentName() const { return fields().environmentName; }
void OdDgDisplayStyleTableRecord::setEnvironmentName(const OdString& name)
{
  change([&](F& f) { f.environmentName = name; });
}
void OdDgDisplayStyleTableRecord::getGroundPlaneColor(double& red, double& green, double& blue) const
{
  const F& f = fields();
  red = f.groundPlaneColor[0];
  green = f.groundPlaneColor[1];
  blue = f.groundPlaneColor[2];
}
void OdDgDisplayStyleTableRecord::setGroundPlaneColor(double red, double green, double blue)
{
  // One component that is not finite rejects the whole colour, so no mix of old and new parts
  // arises. The write check is still made, so a record not open for writing answers as it would
  // for good values.
  if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue))
  {
    assertWriteEnabled(true, true);
    return;
  }
  change([&](F& f) {
    f.groundPlaneColor[0] = red;
    f.groundPlaneColor[1] = green;
    f.groundPlaneColor[2] = blue;
  });
}
double OdDgDisplayStyleTableRecord::getGroundPlaneHeight() const { return fields().groundPlaneHeight; }
void OdDgDisplayStyleTableRecord::setGroundPlaneHeight(double height)
{
  // A height that is not finite is ignored, but the write check of change() is made all the same.
  if (std::isfinite(height))
    change([&](F& f) { f.groundPlaneHeight = height; });
  else
    assertWriteEnabled(true, true);
}
double OdDgDisplayStyleTableRecord::getGroundPlaneTransparency() const { return fields().groundPlaneTransparency; }
void OdDgDisplayStyleTableRecord::setGroundPlaneTransparency(double transparency)
{
  if (std::isfinite(transparency))
    change([&](F& f) { f.groundPlaneTransparency = transparency; });
  else
    assertWriteEnabled(true, true);
}
bool OdDgDisplayStyleTableRecord::getShowGroundFromBelowFlag() const { return fields().showGroundFromBelow; }
void OdDgDisplayStyleTableRecord::setShowGroundFromBelowFlag(bool on)
{
  change([&](F& f) { f.showGroundFromBelow = on; });
}
bool OdDgDisplayStyleTableRecord::getUsage0Flag() const { return fields().usage0; }
void OdDgDisplayStyleTableRecord::setUsage0Flag(bool on)
{
  change([&](F& f) { f.usage0 = on; });
}
bool OdDgDisplayStyleTableRecord::getUsage1Flag() const { return fields().usage1; }
void OdDgDisplayStyleTableRecord::setUsage1Flag(bool on)
{
  change([&](F& f) { f.usage1 = on; });
}

// An override setter raises its switch before it stores the value.
#define DG_DISPLAY_STYLE_OVERRIDE(Getter, Setter, Type, Member, Switch)                            \
  Type OdDgDisplayStyleTableRecord::Getter() const { return fields().Member; }                    \
  void OdDgDisplayStyleTableRecord::Setter(Type value)                                            \
  {                                                                                               \
    change([&](F& f) {                                                                            \
      if (Switch >= 0)                                                                            \
        f.flags[Switch] = true;                                                                   \
      f.Member = value;                                                                           \
    });                                                                                           \
  }
// A switch of -1 means that the value has no flag: the display mode and the display handler are in
// force without one. The other getters return the stored value even while its flag is off, so a
// caller has to ask for the flag too. Setting 0 raises the flag like other values do.
DG_DISPLAY_STYLE_OVERRIDE(getDisplayMode, setDisplayMode, OdInt32, displayMode, -1)
DG_DISPLAY_STYLE_OVERRIDE(getVisibleEdgeColor, setVisibleEdgeColor, OdInt32, visibleEdgeColor, F::kVisibleEdgeColor)
DG_DISPLAY_STYLE_OVERRIDE(getVisibleEdgeWeight, setVisibleEdgeWeight, OdInt32, visibleEdgeWeight, F::kVisibleEdgeWeight)
DG_DISPLAY_STYLE_OVERRIDE(getBackgroundColor, setBackgroundColor, OdInt32, backgroundColor, F::kBackgroundColor)
DG_DISPLAY_STYLE_OVERRIDE(getFillColor, setFillColor, OdInt32, fillColor, F::kFillColor)
DG_DISPLAY_STYLE_OVERRIDE(getLineStyle, setLineStyle, OdInt32, lineStyle, F::kLineStyle)
DG_DISPLAY_STYLE_OVERRIDE(getHiddenEdgeLineStyle, setHiddenEdgeLineStyle, OdInt32, hiddenEdgeLineStyle,
                          F::kHiddenEdgeLineStyle)
DG_DISPLAY_STYLE_OVERRIDE(getLineWeight, setLineWeight, OdInt32, lineWeight, F::kLineWeight)
DG_DISPLAY_STYLE_OVERRIDE(getMaterial, setMaterial, OdUInt64, material, F::kMaterial)
DG_DISPLAY_STYLE_OVERRIDE(getDisplayHandler, setDisplayHandler, OdInt32, displayHandler, -1)
#undef DG_DISPLAY_STYLE_OVERRIDE

double OdDgDisplayStyleTableRecord::getTransparency() const { return fields().transparency; }
// Written out instead of using the macro because of the finite test: a rejected value must not
// raise the flag either.
void OdDgDisplayStyleTableRecord::setTransparency(double transparency)
{
  if (!std::isfinite(transparency))
  {
    assertWriteEnabled(true, true);
    return;
  }
  change([&](F& f) {
    f.flags[F::kTransparency] = true;
    f.transparency = transparency;
  });
}

// 0 gives 255 and 1 gives 0. The clamp keeps the product within a byte: a stored 1.5 gives 0
// rather than a negative number.
OdUInt8 OdDgDisplayStyleTableRecord::getTransparencyAlpha() const
{
  // 0.25 gives 0.75 x 255 = 191.25, kept as 191: drawing truncates.
  return static_cast<OdUInt8>(static_cast<int>((1.0 - clampUnit(fields().transparency)) * 255.0));
}

double OdDgDisplayStyleTableRecord::getHLineTransparencyThreshold() const { return fields().hLineTransparencyThreshold; }
void OdDgDisplayStyleTableRecord::setHLineTransparencyThreshold(double threshold)
{
  if (!std::isfinite(threshold))
  {
    assertWriteEnabled(true, true);
    return;
  }
  change([&](F& f) {
    f.flags[F::kHLineTransparency] = true;
    f.hLineTransparencyThreshold = threshold;
  });
}

// ---------------------------------------------------------------------------
// Preserved items

OdUInt32 OdDgDisplayStyleTableRecord::getXmlItemCount() const { return preserved().size(); }

// Positions count the top-level items left over from the read. Unknown members inside "Flags" or
// "Overrides" do not count one by one; they are within the single item kept for their element.
OdDgProcessedXmlItem OdDgDisplayStyleTableRecord::getXmlItem(OdUInt32 index) const
{
  return preserved().at(index);
}

bool OdDgDisplayStyleTableRecord::setXmlItem(OdUInt32 index, const OdDgProcessedXmlItem& item)
{
  assertWriteEnabled(true, true);
  // The load may change the number of preserved items, so it has to come before the range test. An
  // index out of range returns false and stores nothing.
  fields();
  if (index >= m_preserved.size())
    return false;
  m_preserved.setAt(index, item);
  storeDocument();
  return true;
}

void OdDgDisplayStyleTableRecord::addXmlItem(const OdDgProcessedXmlItem& item)
{
  assertWriteEnabled(true, true);
  fields();
  m_preserved.insertAt(item, -1);
  storeDocument();
}

bool OdDgDisplayStyleTableRecord::removeXmlItem(OdUInt32 index)
{
  assertWriteEnabled(true, true);
  fields();
  if (index >= m_preserved.size())
    return false;
  // Later items move down by one, so a caller that removes several should go from the highest
  // index to the lowest.
  m_preserved.removeAt(index);
  storeDocument();
  return true;
}

// ---------------------------------------------------------------------------
// Views and drawing

void OdDgDisplayStyleTableRecord::applyToView(CDGView* view) const
{
  if (!view)
    return;
  const F& f = fields();
  view->setFlag2Bit(13, f.flags[F::kDisplayVisibleEdges]);
  view->setFlag2Bit(14, f.flags[F::kDisplayHiddenEdges]);
  view->setFlag2Bit(3, f.flags[F::kDisplayShadows]);
  // Turned round: the style says what to ignore, while the view's bit is on when image maps are
  // not ignored.
  view->setFlag2Bit(4, !f.flags[F::kIgnoreImageMaps]);
  view->setFlag2Bit(17, f.flags[F::kBackgroundColor]);
  // Without the flag the view keeps the background colour it has.
  if (f.flags[F::kBackgroundColor])
    view->setBackgroundColor(OdDgColorTable::lookupRGB(database(), static_cast<OdUInt32>(f.backgroundColor)));
  // Only modes 3, 4 and 6 are passed on. The others, 5 for example, set the view's render mode to
  // 0.
  const bool rendered = f.displayMode == 3 || f.displayMode == 4 || f.displayMode == 6;
  view->setRenderMode(rendered ? static_cast<OdUInt32>(f.displayMode) : 0u);
}

void OdDgDisplayStyleTableRecord::buildVisualStyle(OdGiVisualStyle& style) const
{
  const F& f = fields();
  const OdDgDatabase* db = database();
  // Comes first, because the settings below are laid over the state it sets up.
  style.configureForType(OdGiVisualStyle::kCustom);
  OdGiDisplayStyle& display = style.displayStyle();
  OdGiFaceStyle& face = style.faceStyle();
  OdGiEdgeStyle& edge = style.edgeStyle();
  display.setBrightness(0.0);
  display.setShadowType(f.flags[F::kDisplayShadows] ? OdGiDisplayStyle::kShadowsFull : OdGiDisplayStyle::kShadowsNone);
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kBackgrounds, f.flags[F::kBackgroundColor]);
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kMaterials, f.displayMode == 6);
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kLights, !f.flags[F::kSmoothIgnoreLights]);
  display.setDisplaySettingsFlag(OdGiDisplayStyle::kTextures, !f.flags[F::kIgnoreImageMaps]);
  // Used only where the FillColor flag is on; it goes together with the kMono colour mode, which
  // makes faces take this colour instead of their own.
  const auto monoFill = [&] { face.setMonoColor(trueColorOf(db, f.fillColor), true); };
  // Modes without a case of their own keep the face and edge models of the custom configuration;
  // the transparency and edge settings after the switch apply to them too.
  switch (f.displayMode)
  {
  case 0:
    // Faces are not drawn in this mode, only edges and isolines. It is also the one case that sets
    // the draw order trait from the style.
    face.setLightingModel(OdGiFaceStyle::kInvisible);
    face.setFaceColorMode(OdGiFaceStyle::kNoColorMode);
    face.setLightingQuality(OdGiFaceStyle::kNoLighting);
    edge.setEdgeModel(OdGiEdgeStyle::kIsolines);
    style.setTrait(OdGiVisualStyle::kUseDrawOrder, f.flags[F::kLegacyDrawOrder]);
    break;
  case 3:
    face.setLightingModel(OdGiFaceStyle::kConstant);
    // Faces are filled with the background colour, so they cover what lies behind them without
    // showing a colour of their own.
    face.setFaceColorMode(OdGiFaceStyle::kBackgroundColor);
    face.setLightingQuality(OdGiFaceStyle::kNoLighting);
    edge.setEdgeModel(OdGiEdgeStyle::kIsolines);
    break;
  case 4:
    face.setLightingModel(OdGiFaceStyle::kConstant);
    face.setLightingQuality(OdGiFaceStyle::kNoLighting);
    if (f.flags[F::kFillColor])
    {
      face.setFaceColorMode(OdGiFaceStyle::kMono);
      monoFill();
    }
    else
      face.setFaceColorMode(OdGiFaceStyle::kObjectColor);
    edge.setEdgeModel(OdGiEdgeStyle::kIsolines);
    break;
  case 6:
    face.setLightingModel(OdGiFaceStyle::kPhong);
    if (f.flags[F::kFillColor])
    {
      face.setFaceColorMode(OdGiFaceStyle::kMono);
      monoFill();
    }
    else
      face.setFaceColorMode(OdGiFaceStyle::kNoColorMode);
    // Replaces the Phong model set above by constant shading, so faces are drawn evenly when the
    // style ignores lights.
    if (f.flags[F::kSmoothIgnoreLights])
    {
      face.setLightingModel(OdGiFaceStyle::kConstant);
      face.setLightingQuality(OdGiFaceStyle::kNoLighting);
    }
    else
      face.setLightingQuality(OdGiFaceStyle::kPerVertexLighting);
    // Only in this mode does DisplayVisibleEdges decide whether edges appear; the other three
    // modes use isolines regardless of the flag.
    edge.setEdgeModel(f.flags[F::kDisplayVisibleEdges] ? OdGiEdgeStyle::kIsolines : OdGiEdgeStyle::kNoEdges);
    break;
  default:
    break;
  }
  if (f.flags[F::kTransparency])
  {
    face.setFaceModifierFlag(OdGiFaceStyle::kOpacity, true);
    // Opacity is the complement of transparency: 0.25 gives 0.75. The clamp keeps a stored value
    // outside 0 to 1 from leaving that range.
    face.setOpacityLevel(1.0 - clampUnit(f.transparency), true);
  }
  // The edge's own colour wins, then the fill colour. With neither flag the colour modifier is
  // turned off, so the style imposes no edge colour. The width below follows the same order with
  // the line weight as second choice.
  if (f.flags[F::kVisibleEdgeColor])
    edge.setEdgeColor(trueColorOf(db, f.visibleEdgeColor), true);
  else if (f.flags[F::kFillColor])
    edge.setEdgeColor(trueColorOf(db, f.fillColor), true);
  else
    edge.setEdgeModifierFlag(OdGiEdgeStyle::kColor, false);
  // The weight number goes as it is: the traits' owner converts it.
  if (f.flags[F::kVisibleEdgeWeight])
    edge.setEdgeWidth(f.visibleEdgeWeight, true);
  else if (f.flags[F::kLineWeight])
    edge.setEdgeWidth(f.lineWeight, true);
  else
    edge.setEdgeModifierFlag(OdGiEdgeStyle::kWidth, false);
  if (f.flags[F::kHiddenEdgeLineStyle])
    edge.setObscuredLinePattern(obscuredPatternFor(f.hiddenEdgeLineStyle));
  // Set in all modes, whatever the pattern: the line style alone does not make hidden edges show.
  edge.setEdgeStyleFlag(OdGiEdgeStyle::kObscured, f.flags[F::kDisplayHiddenEdges]);
}

OdUInt32 OdDgDisplayStyleTableRecord::subSetAttributes(OdGiSubEntityTraits* traits) const
{
  const OdUInt32 result = OdDgElement::subSetAttributes(traits);
  // Traits that are not those of a visual style, null included, get only what the base class sets.
  OdGiVisualStyleTraits* styled = dynamic_cast<OdGiVisualStyleTraits*>(traits);
  if (!styled)
    return result;
  // Built anew on each call, so the member serves as storage and not as a cache that could fall
  // behind the fields.
  buildVisualStyle(m_visualStyle);
  styled->setVisualStyle(m_visualStyle);
  return result;
}
