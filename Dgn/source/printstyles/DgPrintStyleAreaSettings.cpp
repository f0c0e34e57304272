#include "printstyles/DgPrintStyleAreaSettings.h"

namespace
{
bool isFitBySwitches(OdInt32 mode)
{
  return mode == OdDgPrintAreaSettings::kFitMaster || mode == OdDgPrintAreaSettings::kFitWithReferences;
}
} // namespace

void OdDgPrintAreaSettings::setSearchMasterModel(bool on)
{
  m_searchMasterModel = on;
  if (isFitBySwitches(m_mode) && !m_searchMasterModel && !m_searchReferences)
    m_mode = kNone;
}

void OdDgPrintAreaSettings::setSearchReferences(bool on)
{
  m_searchReferences = on;
  if (isFitBySwitches(m_mode))
    m_mode = m_searchReferences ? kFitWithReferences : m_searchMasterModel ? kFitMaster : kNone;
}

OdString OdDgPrintAreaSettings::modeText() const
{
  switch (m_mode)
  {
  case kShape:
    return OdString(L"Shape");
  case kAllShapes:
    return OdString(L"AllShapes");
  case kCell:
    return OdString(L"Cell");
  case kAllCells:
    return OdString(L"AllCells");
  case kFitMaster:
  case kFitWithReferences:
  case kFitTypes:
    return OdString(L"Fit");
  default:
    return OdString();
  }
}

bool OdDgPrintAreaSettings::setModeFromText(const OdString& text)
{
  static const struct
  {
    const wchar_t* text;
    OdInt32 mode;
  } kModes[] = {{L"None", kNone}, {L"Shape", kShape}, {L"AllShapes", kAllShapes}, {L"Cell", kCell},
                {L"AllCells", kAllCells}};
  for (const auto& m : kModes)
    if (text == OdString(m.text))
    {
      m_mode = m.mode;
      return true;
    }
  if (text != OdString(L"Fit"))
    return false;
  m_mode = !m_types.isEmpty() ? kFitTypes : m_searchReferences ? kFitWithReferences : kFitMaster;
  setSearchMasterModel(m_searchMasterModel);
  setSearchReferences(m_searchReferences);
  return true;
}
