// A cell's stored "CellData" instance, and its part in cloning: what its
// edges and text name is reported to the clone and mapped afterwards.
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "storage/DgIdMapping.h"
#include "text/DgTextElements.h"
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElementGrid.h"
#include "texttables/DgTableSchemas.h"
#include "OdError.h"

namespace
{
constexpr double kTol = 1e-10;

bool nearZero(double v)
{
  return std::fabs(v) <= kTol;
}

// A text or text node reports the fonts, line styles and text style its
// record and property block name; colours are mapped, never collected.
void collectTextReferences(OdDgTextReferenceKind kind, OdUInt32 value, OdDgDatabase* db, OdDgFiler* filer)
{
  switch (kind)
  {
  case OdDgTextReferenceKind::kFont: OdDgDatabase::collectFontForClone(value, db, filer); break;
  case OdDgTextReferenceKind::kLineStyle: OdDgDatabase::collectLineStyleForClone(value, db, filer); break;
  case OdDgTextReferenceKind::kTextStyle: OdDgDatabase::collectTextStyleForClone(value, db, filer); break;
  case OdDgTextReferenceKind::kColor: break;
  }
}

void collectNodeReferences(const OdDgTextNode3d& node, OdDgDatabase* db, OdDgFiler* filer)
{
  const auto report = [&](OdDgTextReferenceKind kind, OdUInt32 value) {
    collectTextReferences(kind, value, db, filer);
  };
  node.textNodeRecord().collectReferences(report);
  for (const OdSmartPtr<OdDgTextElement>& text : node.getTexts())
    if (!text.isNull())
      text->textRecord().collectReferences(report);
}
} // namespace

OdDgProcessedXmlItemList OdDgTableCellElementImpl::storedTextBlock() const
{
  // A block still current is the text, whether or not its node has been
  // built yet; one made out of date by a node that is gone says nothing.
  if (!m_textBlockOutOfDate)
    return OdDgProcessedXmlItemList::constructCopy(m_textBlock);
  OdDgProcessedXmlItemList block;
  if (m_textNode.isNull())
    return block;
  OdDgTableCellContentParser parser;
  parser.initFromTextNode(m_textNode.get(), 1.0, m_table ? m_table->annotationScale : 1.0);
  parser.writeTextBlock(block);
  return block;
}

void OdDgTableCellElementImpl::loadFromSchema(const OdDgCellTableElementSchema* schema,
                                              const std::map<OdInt32, OdUInt32>& fillColors)
{
  if (!schema || !m_table)
    return;
  m_alignment = static_cast<OdUInt32>(schema->getAlign());
  m_orientation = static_cast<OdUInt32>(schema->getOrient());
  const bool absent[4] = {schema->getMarginTopUsesDefault(), schema->getMarginBottomUsesDefault(),
                          schema->getMarginLeftUsesDefault(), schema->getMarginRightUsesDefault()};
  const double values[4] = {schema->getMarginTop(), schema->getMarginBottom(), schema->getMarginLeft(),
                            schema->getMarginRight()};
  for (int i = 0; i < 4; ++i)
    if (!absent[i])
      m_margins[i] = values[i];
  if (nearZero(m_margins[0]) && nearZero(m_margins[1]) && nearZero(m_margins[2]) && nearZero(m_margins[3]))
    m_marginMode = 0;
  else if (absent[0] && absent[1] && absent[2] && absent[3])
    m_marginMode = 2;
  else if (absent[0] && absent[1])
    m_marginMode = 1;
  else
    m_marginMode = 3;

  m_hasFill = schema->getHasFill();
  if (m_hasFill)
  {
    const auto found = fillColors.find(schema->getFillKey());
    if (found == fillColors.end())
      m_hasFill = false;
    else
      m_fillColor = found->second;
  }

  m_hasText = schema->getHasTextBlock();
  const OdDgProcessedXmlItemList block = OdDgProcessedXmlItemList::constructCopy(schema->getTextBlock());
  if (block.size() != 0)
  {
    m_textBlock = block;
    m_textNodeOutOfDate = true;
  }
  else
    m_textNode.release();
  m_textBlockOutOfDate = false;
  m_modified = false;
}

bool OdDgTableCellElementImpl::saveToSchema(OdSmartPtr<OdDgCellTableElementSchema>& schema,
                                            const std::map<OdUInt32, OdInt32>& fillKeys,
                                            const OdDgPrototypeElementPtr& prototype)
{
  OdRxClass* cls = OdDgCellTableElementSchema::desc();
  if (!cls)
    throw OdError(eNotInitializedYet);
  OdInt32 fillKey = 0;
  if (m_hasFill)
  {
    const auto found = fillKeys.find(m_fillColor);
    if (found == fillKeys.end())
      throw OdError(eInvalidInput);
    fillKey = found->second;
  }
  OdSmartPtr<OdDgCellTableElementSchema> made = OdDgCellTableElementSchema::cast(cls->create().get());
  if (made.isNull())
    throw OdError(eNotInitializedYet);

  made->setColIndex(static_cast<OdInt32>(m_column));
  made->setRowIndex(static_cast<OdInt32>(m_row));
  const double defaults[4] = {m_table ? m_table->defaultMarginTop : m_margins[0],
                              m_table ? m_table->defaultMarginBottom : m_margins[1],
                              m_table ? m_table->defaultMarginLeft : m_margins[2],
                              m_table ? m_table->defaultMarginRight : m_margins[3]};
  bool atDefault[4];
  bool ownMargin = false;
  for (int i = 0; i < 4; ++i)
  {
    atDefault[i] = std::fabs(m_margins[i] - defaults[i]) <= kTol;
    ownMargin = ownMargin || !atDefault[i];
  }
  // The value goes in first: a margin marked absent keeps what it holds.
  made->setMarginTop(false, m_margins[0]);
  made->setMarginBottom(false, m_margins[1]);
  made->setMarginLeft(false, m_margins[2]);
  made->setMarginRight(false, m_margins[3]);
  made->setMarginTop(atDefault[0], m_margins[0]);
  made->setMarginBottom(atDefault[1], m_margins[1]);
  made->setMarginLeft(atDefault[2], m_margins[2]);
  made->setMarginRight(atDefault[3], m_margins[3]);

  bool store = ownMargin;
  made->setFillKey(fillKey);
  if (m_hasFill)
    store = true;
  made->setHasFill(m_hasFill);
  made->setAlign(static_cast<OdInt32>(m_alignment));
  made->setOrient(static_cast<OdInt32>(m_orientation));

  // The text: made again from a changed node, else brought in line with
  // the cell's orientation and justification.
  OdDgProcessedXmlItemList block;
  if (m_textBlockOutOfDate && !m_textNode.isNull())
  {
    block = storedTextBlock();
    store = true;
  }
  else
  {
    block = OdDgProcessedXmlItemList::constructCopy(m_textBlock);
    updateTextBlockFormat(block);
    store = store || m_alignment != 0 || m_orientation != 0;
  }
  made->setTextBlock(block);
  made->setHasTextBlock(m_hasText);
  if (prototype)
    made->applyPrototype(prototype);

  // Everything is built: only now do the cell and the caller change.
  m_textBlock = block;
  m_textBlockOutOfDate = false;
  schema = made;
  return m_hasText || !m_textNode.isNull() || store;
}

void OdDgTableCellElementImpl::collectReferences(OdDgFiler* filer)
{
  OdDgElement* tableElement = m_table ? m_table->element() : nullptr;
  OdDgDatabase* db = tableElement ? tableElement->database() : nullptr;
  if (!db)
    return;
  if (m_textNodeOutOfDate)
    buildTextNode();
  for (const OdDgTableCellSymbology& edge : m_edges)
    if (!edge.isLineStyleByDefault())
      OdDgDatabase::collectLineStyleForClone(static_cast<OdUInt32>(edge.getLineStyleEntryId()), db, filer);
  if (!m_textNode.isNull())
    collectNodeReferences(*m_textNode, db, filer);
}

void OdDgTableCellElementImpl::translateReferences(OdDgIdMapping& mapping)
{
  // A node edited since its document was made is the text: the document
  // is taken from it first, so that mapping the document and building the
  // node again from it keeps the edits.
  if (m_textBlockOutOfDate && !m_textNode.isNull())
  {
    m_textBlock = storedTextBlock();
    m_textBlockOutOfDate = false;
  }
  for (OdDgTableCellSymbology& edge : m_edges)
  {
    const bool colorByDefault = edge.isColorByDefault();
    if (!edge.isLineStyleByDefault())
      edge.setLineStyleEntryId(static_cast<OdInt32>(
          OdDgDatabase::remapLineStyleEntryId(static_cast<OdUInt32>(edge.getLineStyleEntryId()), &mapping)));
    if (!colorByDefault)
      edge.setColorIndex(OdDgDatabase::remapColorIndex(edge.getColorIndex(), &mapping));
  }
  if (m_hasFill)
    m_fillColor = OdDgDatabase::remapColorIndex(m_fillColor, &mapping);
  if (m_textStyleId != 0)
    m_textStyleId = OdDgDatabase::remapTextStyleEntryId(m_textStyleId, &mapping);
  translateTextBlockStyleIds(mapping);
  if (!m_textNode.isNull())
  {
    m_textNodeOutOfDate = true;
    m_textNode.release();
    buildTextNode();
  }
  // The block is the text now: marked out of date with no node to make it
  // again from, it would be dropped by the next write.
  m_textBlockOutOfDate = !m_textNode.isNull();
  m_modified = true;
}
