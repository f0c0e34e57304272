/*
 * Turns the material table's XML item list into typed fields and back. After new data arrive,
 * dataChanged() lets the base class handle them, then takes the known elements out of the list
 * into the fields and leaves the rest there as the other items. A setter that changes a field
 * rebuilds the whole document at once from the fields plus those other items, so the stored text
 * follows each edit. Level records sit inside material assignments, which share their level list
 * between copies and detach it before a change. The helpers in the unnamed namespace convert
 * single elements, and each written form must stay readable by its matching reader.
 */
#include "extensions/DgXAttributesMaterialTable.h"

#include <cstdio>
#include <cwchar>

#include "xml/DgECNames.h"
#include "OdError.h"

RX_CONS_DEFINE_MEMBERS(OdDgMaterialTableExtXAttribute, OdDgProcessedXmlXAttribute, OdDgMaterialTableExtXAttribute)

OdUInt32 OdDgLevelMaterialAssignmentData::getTrueColor(OdUInt32 index) const
{
  if (index >= m_rgb.size())
    return 0;
  auto it = m_rgb.begin();
  // A std::set has no indexed access, so this walks from the smallest colour; a loop over all
  // indexes costs quadratic time in the number of colours.
  std::advance(it, index);
  return *it;
}

void OdDgLevelMaterialAssignmentData::setTrueColorAssigned(OdUInt32 rgb, bool flag)
{
  if (flag)
    m_rgb.insert(rgb);
  else
    m_rgb.erase(rgb);
}

bool OdDgLevelMaterialAssignmentData::isEmpty() const
{
  if (!m_rgb.empty())
    return false;
  for (OdUInt8 f : m_flags)
    if (f)
      return false;
  return true;
}

void OdDgLevelMaterialAssignmentData::merge(const OdDgLevelMaterialAssignmentData& other)
{
  // A bitwise OR can only add flags. The level name is left alone, so the callers compare names
  // before they merge.
  for (int i = 0; i < 256; ++i)
    m_flags[i] = static_cast<OdUInt8>(m_flags[i] | other.m_flags[i]);
  m_rgb.insert(other.m_rgb.begin(), other.m_rgb.end());
}

// Starts with an allocated empty list, never a null pointer, because the other methods dereference
// m_levels without a test.
OdDgMaterialAssignment::OdDgMaterialAssignment() : m_levels(std::make_shared<std::vector<OdDgLevelMaterialAssignmentData>>())
{
}

// Copy-on-write: while another assignment shares the list, this one first takes its own copy, so
// the change does not show in the other. Every change to the level list has to go through here.
// The returned reference should be used at once: copying the assignment shares the list again, and
// a write through the old reference would then reach both copies.
std::vector<OdDgLevelMaterialAssignmentData>& OdDgMaterialAssignment::levelsForWrite()
{
  if (m_levels.use_count() > 1)
    m_levels = std::make_shared<std::vector<OdDgLevelMaterialAssignmentData>>(*m_levels);
  return *m_levels;
}

OdDgLevelMaterialAssignmentData OdDgMaterialAssignment::getLevelMaterialAssignment(OdUInt32 index) const
{
  return index < m_levels->size() ? (*m_levels)[index] : OdDgLevelMaterialAssignmentData();
}

void OdDgMaterialAssignment::setLevelMaterialAssignment(OdUInt32 index, const OdDgLevelMaterialAssignmentData& data)
{
  // Tested before levelsForWrite(), so a call that changes nothing does not copy a shared list.
  if (index >= m_levels->size())
    return;
  std::vector<OdDgLevelMaterialAssignmentData>& levels = levelsForWrite();
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (i != index && levels[i].getLevelName() == data.getLevelName())
    {
      // Merging comes before erasing, because erasing a lower index would shift the record at i.
      // With records A and B, setting index 1 to data named A adds the data to A and removes B,
      // which leaves one record.
      levels[i].merge(data);
      levels.erase(levels.begin() + index);
      return;
    }
  levels[index] = data;
}

void OdDgMaterialAssignment::addLevelMaterialAssignment(const OdDgLevelMaterialAssignmentData& data)
{
  std::vector<OdDgLevelMaterialAssignmentData>& levels = levelsForWrite();
  for (OdDgLevelMaterialAssignmentData& level : levels)
    if (level.getLevelName() == data.getLevelName())
    {
      level.merge(data);
      return;
    }
  levels.push_back(data);
}

void OdDgMaterialAssignment::deleteLevelMaterialAssignment(OdUInt32 index)
{
  // Whichever of the two calls runs first detaches the list; the other then finds it unshared and
  // returns the same vector, so the iterator belongs to the vector being erased from.
  if (index < m_levels->size())
    levelsForWrite().erase(levelsForWrite().begin() + index);
}

// ---------------------------------------------------------------------------

namespace
{
typedef OdDgProcessedXmlItem Item;
typedef OdDgProcessedXmlItemList List;

// Callers pass 0 to 7, one name for each 32 of the 256 colour indexes: cMsk0 covers 0 to 31, cMsk7
// covers 224 to 255.
OdString maskName(int i)
{
  char buf[16];
  std::snprintf(buf, sizeof buf, "cMsk%d", i);
  return OdString(buf);
}

// "rr,gg,bb" in hexadecimal; false for a text without three numbers (no
// colour is made up for it). Each part is cut to its byte, so a long
// number cannot spill into the next colour.
bool parseRgbText(const OdString& text, OdUInt32& rgb)
{
  unsigned r = 0, g = 0, b = 0;
  if (std::swscanf(text.c_str(), L"%x,%x,%x", &r, &g, &b) != 3)
    return false;
  // Red goes in the low byte: "ff,80,00" gives 0x0080FF. rgbText() must keep the same order.
  rgb = (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
  return true;
}

// A stored handle: files write the handle's low 32 bits signed or
// unsigned, this library the whole handle; a negative number is the
// signed form of the low 32 bits.
OdUInt64 handleOf(const Item& item)
{
  const OdInt64 value = item.getInt64();
  // For example, -2 becomes 0xFFFFFFFE. The cast to unsigned 32 bits keeps the sign from spreading
  // into the upper half of the handle.
  if (value < 0)
    return static_cast<OdUInt32>(static_cast<OdInt32>(value));
  return static_cast<OdUInt64>(value);
}

OdString rgbText(OdUInt32 rgb)
{
  char buf[16];
  // Two digits for each byte, red first, so 0x0080FF becomes "ff,80,00". Bits above the low 24 are
  // not written.
  std::snprintf(buf, sizeof buf, "%02x,%02x,%02x", rgb & 0xFFu, (rgb >> 8) & 0xFFu, (rgb >> 16) & 0xFFu);
  return OdString(buf);
}

void append(List& list, const Item& item)
{
  list.insertAt(item, -1);
}

OdDgLevelMaterialAssignmentData readLevel(const Item& lev)
{
  OdDgLevelMaterialAssignmentData data;
  List children = lev.childList();
  data.setLevelName(odDgDecodeECName(children.getSecondText()));
  for (int i = 0; i < 8; ++i)
  {
    Item mask;
    // An absent mask means that none of its 32 colours is assigned; levelItem() leaves out zero
    // masks for the same reason.
    if (!children.getItem(maskName(i), mask))
      continue;
    // The cast gives the same bits for the signed and the unsigned form: -2147483648 and
    // 2147483648 both become 0x80000000, which is bit 31 alone. In cMsk1 that bit is colour index
    // 63.
    const OdUInt32 bits = static_cast<OdUInt32>(mask.getInt64());
    for (int j = 0; j < 32; ++j)
      if (bits & (1u << j))
        data.setColorFlag(static_cast<OdUInt32>(i * 32 + j), true);
  }
  Item rgb;
  // Each successful call takes the found item out of the list, which is what ends the loop. A text
  // that does not parse is passed over, and the colours after it are still read.
  while (children.setValueByName(OdString("rgb"), rgb, true))
  {
    OdUInt32 value = 0;
    if (parseRgbText(rgb.getText(), value))
      data.setTrueColorAssigned(value, true);
  }
  return data;
}

OdDgMaterialAssignment readAssignment(const Item& assign)
{
  OdDgMaterialAssignment a;
  List children = assign.childList();
  Item value;
  List::addTextItem(value, children, OdString("id"), OdString("0"), false);
  a.setMaterialHandle(handleOf(value));
  List::addTextItem(value, children, OdString("materialName"), OdString(), false);
  a.setMaterialName(odDgDecodeECName(value.getText()));
  Item lev;
  // Adding merges by decoded level name, so two "lev" elements of one name become a single record
  // with the flags and colours of both.
  while (children.setValueByName(OdString("lev"), lev, true))
    a.addLevelData(readLevel(lev));
  return a;
}

Item levelItem(const OdDgLevelMaterialAssignmentData& data)
{
  List lev = List::constructNamed(OdString("lev"));
  // Names are written as the files write them, unescaped; a read takes
  // both forms.
  lev.setSecondText(data.getLevelName());
  for (int i = 0; i < 8; ++i)
  {
    OdUInt32 bits = 0;
    for (int j = 0; j < 32; ++j)
      if (data.getColorFlag(static_cast<OdUInt32>(i * 32 + j)))
        bits |= 1u << j;
    // Masks are written as signed numbers (colour index 31 sets the sign);
    // a read takes the unsigned form too, which this library wrote before.
    if (bits)
      append(lev, Item::constructInt(maskName(i), static_cast<OdInt32>(bits)));
  }
  for (OdUInt32 k = 0; k < data.getRgbCount(); ++k)
    lev.appendComplexItem(OdString("rgb"), rgbText(data.getRgb(k)));
  return Item::constructComplex(lev);
}
} // namespace

OdDgMaterialTableExtXAttribute::OdDgMaterialTableExtXAttribute()
{
  setClassValue(kHandlerId);
  itemList().setName(OdString("MaterialTable"));
  // The class value and the list name are set first; this write then gives a new table a stored
  // document although its fields are still empty.
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::dataChanged()
{
  // The base class goes first, since the fields are taken from the item list it leaves.
  OdDgProcessedXmlXAttribute::dataChanged();
  readMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::readMaterialTableItems()
{
  // OdString::empty() clears the text; isEmpty() is the test. All fields are reset because the
  // lists below are filled by appending, and an element missing from the new data must not leave
  // its old value behind.
  m_name.empty();
  m_description.empty();
  m_palettes.clear();
  m_parameters.clear();
  m_assignments.clear();

  // Only the first item of each name is taken; later ones stay with the
  // other items.
  List list = itemList();
  Item item;
  if (list.setValueByName(OdString("name"), item, true))
    m_name = item.getText();
  if (list.setValueByName(OdString("description"), item, true))
    m_description = item.getText();
  if (list.setValueByName(OdString("rendering_parameters"), item, true))
  {
    // A parameter is an attribute or an element of its own (the form
    // written here, since one element cannot carry two attributes of one
    // name).
    List children = item.childList();
    Item param;
    while (children.setValueByName(OdString("param"), param, true))
      m_parameters.push_back(param.getText());
  }
  if (list.setValueByName(OdString("paletteList"), item, true))
  {
    List children = item.childList();
    Item palette;
    while (children.setValueByName(OdString("palette"), palette, true))
      m_palettes.push_back(palette.getText());
  }
  if (list.setValueByName(OdString("assignments"), item, true))
  {
    List children = item.childList();
    Item assign;
    while (children.setValueByName(OdString("assign"), assign, true))
      m_assignments.push_back(readAssignment(assign));
  }
  // In place: the stored bytes stay as they were read.
  itemList() = list;
}

void OdDgMaterialTableExtXAttribute::writeMaterialTableItems()
{
  // Copied before anything is printed, so that the list can be put back at the end. If the typed
  // items stayed in it, the next write would add them a second time as other items.
  const List others = itemList();
  List doc = List::constructNamed(OdString("MaterialTable"));
  doc.appendComplexItem(OdString("name"), m_name);
  doc.appendComplexItem(OdString("description"), m_description);

  List parameters = List::constructNamed(OdString("rendering_parameters"));
  for (const OdString& p : m_parameters)
    parameters.appendComplexItem(OdString("param"), p);
  append(doc, Item::constructComplex(parameters));

  List palettes = List::constructNamed(OdString("paletteList"));
  for (const OdString& p : m_palettes)
    palettes.appendComplexItem(OdString("palette"), p);
  append(doc, Item::constructComplex(palettes));

  List assignments = List::constructNamed(OdString("assignments"));
  for (const OdDgMaterialAssignment& a : m_assignments)
  {
    List assign = List::constructNamed(OdString("assign"));
    append(assign, Item::constructUInt64(OdString("id"), a.getMaterialHandle()));
    append(assign, Item::constructText(OdString("materialName"), a.getMaterialName()));
    for (OdUInt32 i = 0; i < a.getLevelDataCount(); ++i)
      append(assign, levelItem(a.getLevelMaterialAssignment(i)));
    append(assignments, Item::constructComplex(assign));
  }
  append(doc, Item::constructComplex(assignments));

  // The other items must follow the typed ones: a second "name" kept from a read then still comes
  // after the field's own, and the next read takes the right one.
  for (unsigned i = 0; i < others.size(); ++i)
    append(doc, others.at(i));
  // The fields are what the table holds: a text given later replaces them.
  printItemList(doc);
  itemList() = others;
}

void OdDgMaterialTableExtXAttribute::setName(const OdString& name)
{
  m_name = name;
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::setDescription(const OdString& text)
{
  m_description = text;
  writeMaterialTableItems();
}

OdString OdDgMaterialTableExtXAttribute::getPalette(OdUInt32 index) const
{
  return index < m_palettes.size() ? m_palettes[index] : OdString();
}

void OdDgMaterialTableExtXAttribute::setPalette(OdUInt32 index, const OdString& name)
{
  // The range test precedes the duplicate test, so an index past the end throws even when the name
  // is already listed.
  if (index >= m_palettes.size())
    throw OdError(eInvalidIndex);
  for (std::size_t i = 0; i < m_palettes.size(); ++i)
    if (i != index && m_palettes[i] == name)
      return;
  m_palettes[index] = name;
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::addPalette(const OdString& name)
{
  // Only this method and setPalette() refuse repeats; a list read from a document keeps those it
  // came with.
  for (const OdString& p : m_palettes)
    if (p == name)
      return;
  m_palettes.push_back(name);
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::deletePalette(OdUInt32 index)
{
  if (index >= m_palettes.size())
    return;
  m_palettes.erase(m_palettes.begin() + index);
  writeMaterialTableItems();
}

OdString OdDgMaterialTableExtXAttribute::getRenderingParameter(OdUInt32 index) const
{
  return index < m_parameters.size() ? m_parameters[index] : OdString();
}

void OdDgMaterialTableExtXAttribute::setRenderingParameter(OdUInt32 index, const OdString& value)
{
  if (index >= m_parameters.size())
    return;
  m_parameters[index] = value;
  writeMaterialTableItems();
}

// Parameters may repeat, unlike palettes, so the value is added without a search.
void OdDgMaterialTableExtXAttribute::addRenderingParameter(const OdString& value)
{
  m_parameters.push_back(value);
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::deleteRenderingParameter(OdUInt32 index)
{
  if (index >= m_parameters.size())
    return;
  m_parameters.erase(m_parameters.begin() + index);
  writeMaterialTableItems();
}

OdDgMaterialAssignment OdDgMaterialTableExtXAttribute::getMaterialAssignment(OdUInt32 index) const
{
  // The result is a copy. Changes made to it reach the table only through setMaterialAssignment().
  return index < m_assignments.size() ? m_assignments[index] : OdDgMaterialAssignment();
}

void OdDgMaterialTableExtXAttribute::setMaterialAssignment(OdUInt32 index, const OdDgMaterialAssignment& a)
{
  if (index >= m_assignments.size())
    return;
  m_assignments[index] = a;
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::addMaterialAssignment(const OdDgMaterialAssignment& a)
{
  // Assignments are not merged by handle or name, so one material can have several.
  m_assignments.push_back(a);
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::deleteMaterialAssignment(OdUInt32 index)
{
  if (index >= m_assignments.size())
    return;
  m_assignments.erase(m_assignments.begin() + index);
  writeMaterialTableItems();
}

void OdDgMaterialTableExtXAttribute::appendItems(const std::vector<OdDgProcessedXmlItem>& items)
{
  // The items go into the list first because the write takes the other items from there. They are
  // not sorted into the typed fields, whatever their names, and the document is composed once for
  // the whole batch.
  for (const OdDgProcessedXmlItem& item : items)
    append(itemList(), item);
  writeMaterialTableItems();
}
