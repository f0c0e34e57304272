// Which reference attachments show a model of their own file: a model's id
// to the ids of those attachments, so that a change of the model reaches
// them.
#pragma once

#include <map>
#include <set>

#include "database/DgElementId.h"

class OdDgReferenceLinks
{
public:
  // Nothing for a null id.
  void addReferenceLink(const OdDgElementId& model, const OdDgElementId& attachment);
  // The last attachment of a model takes the model's entry with it.
  void removeReferenceLink(const OdDgElementId& model, const OdDgElementId& attachment);
  bool hasReferenceLinks() const { return !m_links.empty(); }
  // The attachments linked to a model; empty when there are none.
  OdDgElementIdSet linksOf(const OdDgElementId& model) const;
  void clear() { m_links.clear(); }

private:
  OdDgElementIdMap<OdDgElementIdSet> m_links;
};
