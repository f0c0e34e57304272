/*
 * Keeps a set of attachment ids per model, so a link added twice counts once and a single removal
 * undoes it.
 */
#include "database/DgReferenceLinks.h"

void OdDgReferenceLinks::addReferenceLink(const OdDgElementId& model, const OdDgElementId& attachment)
{
  if (model.isNull() || attachment.isNull())
    return;
  m_links[model].insert(attachment);
}

void OdDgReferenceLinks::removeReferenceLink(const OdDgElementId& model, const OdDgElementId& attachment)
{
  if (model.isNull() || attachment.isNull())
    return;
  const auto it = m_links.find(model);
  if (it == m_links.end())
    return;
  it->second.erase(attachment);
  // hasReferenceLinks looks only at whether the map is empty, so no empty set may stay behind.
  if (it->second.empty())
    m_links.erase(it);
}

OdDgElementIdSet OdDgReferenceLinks::linksOf(const OdDgElementId& model) const
{
  const auto it = m_links.find(model);
  return it == m_links.end() ? OdDgElementIdSet() : it->second;
}
