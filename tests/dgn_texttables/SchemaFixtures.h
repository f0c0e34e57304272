// Prototype layouts and byte helpers shared by the schema tests.
#pragma once

#include <string>
#include <vector>

#include "texttables/DgPrototypeSchema.h"
#include "texttables/DgTablePrototype.h"
#include "OdBinaryData.h"
#include "OdError.h"

namespace schematest
{
inline OdBinaryData bytes(const std::vector<OdUInt8>& v)
{
  OdBinaryData out;
  for (OdUInt8 b : v)
    out.push_back(b);
  return out;
}

inline std::vector<OdUInt8> vec(const OdBinaryData& d)
{
  return std::vector<OdUInt8>(d.getPtr(), d.getPtr() + d.size());
}

inline OdUInt32 u32At(const OdBinaryData& d, OdUInt32 at)
{
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<OdUInt32>(d[at + 3]) << 24);
}

// A schema whose item 0 is the null-flags item, then the given items.
inline OdDgPrototypeSchema schemaOf(OdUInt16 id, const wchar_t* name,
                                    const std::vector<std::pair<const wchar_t*, OdInt32>>& items,
                                    OdInt32 flagsType = 100)
{
  OdDgPrototypeSchema s(id, name);
  s.addNewItem(OdString(), flagsType);
  for (const auto& i : items)
    s.addNewItem(i.first, i.second);
  return s;
}

// The table prototype's standard "CellData" and "TableData" layouts.
inline OdDgPrototypeSchema standardCellData(OdUInt16 id)
{
  return schemaOf(id, L"CellData",
                  {{L"RowIndex", 5}, {L"ColIndex", 5}, {L"FillKey", 5}, {L"Align", 5}, {L"Orient", 5},
                   {L"MarginTop", 4}, {L"MarginBottom", 4}, {L"MarginLeft", 4}, {L"MarginRight", 4},
                   {L"TextBlock", 9}});
}

inline OdDgPrototypeSchema standardTableData(OdUInt16 id, bool withTextSymbKey)
{
  const std::vector<std::pair<const wchar_t*, OdInt32>> items = {
    {L"AnnScale", 4}, {L"RowCount", 5}, {L"ColumnCount", 5}, {L"TextStyleId", 5}, {L"Origin", 8},
    {L"RotationXColumn", 8}, {L"RotationYColumn", 8}, {L"RotationZColumn", 8}, {L"TitleRowCount", 5},
    {L"HeaderRowCount", 5}, {L"FooterRowCount", 5}, {L"HeaderColumnCount", 5}, {L"FooterColumnCount", 5},
    {L"BreakType", 5}, {L"BreakPosition", 5}, {L"BreakLength", 4}, {L"BreakGap", 4}, {L"RepeatHeaders", 2},
    {L"RepeatFooters", 2}, {L"DefaultColumnWidth", 4}, {L"DefaultRowHeight", 4}, {L"DefaultMarginTop", 4},
    {L"DefaultMarginBottom", 4}, {L"DefaultMarginLeft", 4}, {L"DefaultMarginRight", 4},
    {L"DefaultCellAlignment", 5}, {L"OddFillSymbKey", 5}, {L"EvenFillSymbKey", 5}, {L"TitleRowTextStyle", 5},
    {L"HeaderRowTextStyle", 5}, {L"FooterRowTextStyle", 5}, {L"HeaderColTextStyle", 5},
    {L"FooterColTextStyle", 5}, {L"BackupTextHeight", 4}, {L"DataSourceProviderId", 5},
    {L"BodyTextHeight", 4}, {L"TitleRowTextHeight", 4}, {L"HeaderRowTextHeight", 4},
    {L"FooterRowTextHeight", 4}, {L"HeaderColTextHeight", 4}, {L"FooterColTextHeight", 4}};
  OdDgPrototypeSchema s = schemaOf(id, L"TableData", items, 101);
  if (withTextSymbKey)
    s.addNewItem(L"TextSymbKey", 5);
  return s;
}

inline OdDgTablePrototypeData prototypeWith(OdUInt16 prototypeId, const std::vector<OdDgPrototypeSchema>& schemas)
{
  OdDgTablePrototypeData p;
  p.setPrototypeId(prototypeId);
  p.setName(L"TextTableElementPrivateSchema");
  p.setHeaderWord1(2);
  p.setHeaderWord2(7);
  for (const OdDgPrototypeSchema& s : schemas)
    p.setSchema(s);
  return p;
}
// A prototype element holding exactly `data` (each schema's items in the
// order given), as one read from its records does; what the schemas read
// and lay out by. A null pointer gives no prototype.
inline OdDgPrototypeElementPtr prototypeElementOf(const OdDgTablePrototypeData& data)
{
  OdDgPrototypeElementPtr e = OdDgPrototypeElement::createObject();
  e->record().setData(data);
  return e;
}
inline OdDgPrototypeElementPtr prototypeElementOf(const OdDgTablePrototypeData* data)
{
  return data ? prototypeElementOf(*data) : OdDgPrototypeElementPtr();
}

// Whether `run` raised the stream's end-of-file error (and nothing else).
template <class Run>
bool raisesEndOfFile(Run run)
{
  try
  {
    run();
  }
  catch (const OdError& e)
  {
    return e.code() == eEndOfFile;
  }
  return false;
}
} // namespace schematest
