/*
 * Looks up and edits a list of variables by index or by name. Index access checks the bounds
 * first, while name access scans from the front, so the first match wins.
 */
#include "texttables/DgSchemaValue.h"

OdDgExpressionVariablePtr OdDgSchemaVariableList::getAt(OdUInt32 index) const
{
  return index < m_variables.size() ? m_variables[index] : OdDgExpressionVariablePtr();
}

void OdDgSchemaVariableList::setAt(OdUInt32 index, const OdDgExpressionVariablePtr& variable)
{
  if (index < m_variables.size())
    m_variables.setAt(index, variable);
}

void OdDgSchemaVariableList::removeAt(OdUInt32 index)
{
  if (index < m_variables.size())
    m_variables.removeAt(index);
}

OdDgExpressionVariablePtr OdDgSchemaVariableList::find(const OdString& name) const
{
  for (OdUInt32 i = 0; i < m_variables.size(); ++i)
    if (!m_variables[i].isNull() && m_variables[i]->getName() == name)
      return m_variables[i];
  return OdDgExpressionVariablePtr();
}

void OdDgSchemaVariableList::put(const OdDgExpressionVariablePtr& variable)
{
  const OdString name = variable.isNull() ? OdString() : variable->getName();
  // Null entries are stepped over and never match. A replacement keeps the old entry's index, and
  // later entries of the same name stay as they are.
  for (OdUInt32 i = 0; i < m_variables.size(); ++i)
    if (!m_variables[i].isNull() && m_variables[i]->getName() == name)
    {
      m_variables.setAt(i, variable);
      return;
    }
  m_variables.push_back(variable);
}
