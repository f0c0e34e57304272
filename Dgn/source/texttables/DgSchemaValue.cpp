#include "texttables/DgSchemaValue.h"

#include <string>

// A variable of a schema value is kept as its stored bytes, not as an
// expression variable object: a record then reads the same whether or not
// the variable classes are registered yet (no record fails for want of
// them), and the bytes go back exactly as they came. The parametric cells
// make the variable objects from the bytes where they evaluate them.
OdString OdDgSchemaVariable::getName() const
{
  std::wstring name;
  for (OdUInt32 i = 0; i + 1 < m_data.size(); i += 2)
  {
    const OdUInt16 unit = static_cast<OdUInt16>(m_data[i] | (m_data[i + 1] << 8));
    if (unit == 0)
      break;
    name.push_back(static_cast<wchar_t>(unit));
  }
  return OdString(name);
}

OdDgSchemaVariable OdDgSchemaVariableList::getAt(OdUInt32 index) const
{
  return index < m_variables.size() ? m_variables[index] : OdDgSchemaVariable();
}

void OdDgSchemaVariableList::setAt(OdUInt32 index, const OdDgSchemaVariable& variable)
{
  if (index < m_variables.size())
    m_variables[index] = variable;
}

void OdDgSchemaVariableList::removeAt(OdUInt32 index)
{
  if (index < m_variables.size())
    m_variables.removeAt(index);
}

bool OdDgSchemaVariableList::find(const OdString& name, OdDgSchemaVariable& out) const
{
  for (OdUInt32 i = 0; i < m_variables.size(); ++i)
    if (m_variables[i].getName() == name)
    {
      out = m_variables[i];
      return true;
    }
  return false;
}

void OdDgSchemaVariableList::put(const OdDgSchemaVariable& variable)
{
  const OdString name = variable.getName();
  for (OdUInt32 i = 0; i < m_variables.size(); ++i)
    if (m_variables[i].getName() == name)
    {
      m_variables[i] = variable;
      return;
    }
  m_variables.push_back(variable);
}
