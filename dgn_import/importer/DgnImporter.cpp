#include "importer/DgnImporter.h"

#include "importer/DgnProperties.h"

namespace TD_DGN_IMPORT
{
DgnImporter::DgnImporter()
  : m_properties(DgnProperties::create())
{
}

DgnImporter::~DgnImporter() = default;

OdRxDictionaryPtr DgnImporter::properties() const
{
  return OdRxDictionaryPtr(m_properties.get());
}

void DgnImporter::registerElement(const OdDgElementId& element, const DgnElementImportRecord& record)
{
  m_elements[element] = record;
}

bool DgnImporter::findElementRecord(const OdDgElementId& element, DgnElementImportRecord& record) const
{
  auto it = m_elements.find(element);
  if (it == m_elements.end())
    return false;
  record = it->second;
  return true;
}

OdDbObjectId DgnImporter::findElementObject(const OdDgElementId& element) const
{
  auto it = m_elements.find(element);
  if (it == m_elements.end() || !it->second.wholeElement || it->second.objectIds.empty())
    return OdDbObjectId();
  return it->second.objectIds.last();
}

bool DgnImporter::erasesUnusedResources() const
{
  return m_properties->getBool("EraseUnusedResources");
}

void DgnImporter::registerResource(const OdDbObjectId& id)
{
  if (!id.isNull() && erasesUnusedResources())
    m_resources.emplace(id, false);
}

void DgnImporter::markResourceUsed(const OdDbObjectId& id)
{
  if (id.isNull() || !erasesUnusedResources())
    return;
  auto it = m_resources.find(id);
  if (it != m_resources.end())
    it->second = true;
}

OdDbObjectIdArray DgnImporter::unusedResources() const
{
  OdDbObjectIdArray unused;
  for (const auto& entry : m_resources)
    if (!entry.second)
      unused.push_back(entry.first);
  return unused;
}
} // namespace TD_DGN_IMPORT
