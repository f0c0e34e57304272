#include "ecschemas/DgECSchemaElement.h"

namespace
{
std::vector<OdDgECSchemaReference> g_standardSchemas;

} // namespace

OdDgECSchema::OdDgECSchema() : OdDgSchemaBearing(*this, OdDgSchemaElementKind::kECSchema)
{
  initNewRecord(39, 235, false);
  // The properties word of a schema element: bits 6 and 10 set, 7 and 8
  // clear.
  for (const int bit : {6, 10})
    m_disp.setPropertyBit(bit, true);
  for (const int bit : {7, 8})
    m_disp.setPropertyBit(bit, false);
  syncHeaderBytes();
  initSchemaRecord(kOdDgSchemaRecordWord2);
  m_recordFlags = OdDgRecordFlags::kNewRecord;
}

void odDgRegisterStandardECSchemas()
{
  static const wchar_t* const kRows[][3] = {
    {L"EditorCustomAttributes", L"01.03", L"beca"},
    {L"Bentley_Common_Classes", L"01.01", L"bcc"},
    {L"Bentley_Standard_Classes", L"01.01", L"bsm"},
    {L"Bentley_Standard_CustomAttributes", L"01.13", L"bsca"},
    {L"ECv3ConversionAttributes", L"01.00", L"V2ToV3"},
    {L"iip_mdb_customAttributes", L"01.00", L"iipmdbca"},
    {L"rdl_customAttributes", L"01.00", L"rdlca"},
    {L"SIUnitSystemDefaults", L"01.00", L"si_default"},
    {L"Unit_Attributes", L"01.00", L"unitAttr"},
    {L"USCustomaryUnitSystemDefaults", L"01.00", L"us_default"},
    {L"DgnCustomAttributes", L"01.00", L"dgnAttr"},
  };
  g_standardSchemas.clear();
  for (const auto& row : kRows)
    g_standardSchemas.push_back(OdDgECSchemaReference(row[0], row[1], row[2]));
}

void odDgUnregisterStandardECSchemas() { g_standardSchemas.clear(); }

const std::vector<OdDgECSchemaReference>& odDgStandardECSchemas() { return g_standardSchemas; }

const OdDgECSchemaReference* odDgFindStandardECSchema(const OdString& name)
{
  for (const OdDgECSchemaReference& s : g_standardSchemas)
    if (s.getSchemaName() == name)
      return &s;
  return nullptr;
}
