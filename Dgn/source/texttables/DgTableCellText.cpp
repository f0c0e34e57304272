// A cell's text node: made from its "TextBlock" document through the cell
// content model, one text a run, then laid out, anchored and measured. The
// node is kept until the document changes, so drawing an unchanged table
// again builds nothing.
#include "texttables/DgTableCellText.h"

#include <algorithm>
#include <cmath>

#include "database/DgDatabase.h"
#include "elements/DgTextNodeRecord.h"
#include "elements/DgTextRecord.h"
#include "elements/DgWriteModeScope.h"
#include "text/DgTextElements.h"
#include "text/DgTextEnvironmentCache.h"
#include "text/DgTextNodeLayout.h"
#include "text/DgTextTransform.h"
#include "texttables/DgTableCellContent.h"
#include "texttables/DgTableElementGrid.h"
#include "OdError.h"

namespace
{
typedef OdDgTableCellContentTextStyleAndOverrides Style;
typedef OdDgTableCellContentRun Run;

constexpr double kTol = 1e-10;
// Documents nest a few levels; anything deeper is no text block.
constexpr int kMaxDepth = 64;

bool isZero(double v)
{
  return std::fabs(v) <= kTol;
}

// Drops every "EndField" that closes no field in its "Runs" list: such an
// item ends nothing, and reading it would lose the paragraph it sits in.
void dropUnmatchedFieldEnds(OdDgProcessedXmlItemList& list, int depth)
{
  if (depth > kMaxDepth)
    return;
  const bool runs = list.getName() == L"Runs";
  int open = 0;
  for (unsigned i = 0; i < list.size();)
  {
    OdDgProcessedXmlItem& item = list.at(i);
    const OdString name = item.getName();
    if (runs && name == L"BeginField")
      ++open;
    else if (runs && name == L"EndField")
    {
      if (open == 0)
      {
        list.removeAt(i);
        continue;
      }
      --open;
    }
    if (item.isComplex())
    {
      OdDgProcessedXmlItemList& children = item.childList();
      // A child list takes its item's name when it has none of its own.
      const OdString own = children.getName();
      if (own.isEmpty())
        children.setName(name);
      dropUnmatchedFieldEnds(children, depth + 1);
      if (own.isEmpty())
        children.setName(own);
    }
    ++i;
  }
}

OdString repeated(wchar_t c, OdUInt32 n)
{
  OdString s;
  for (OdUInt32 i = 0; i < n; ++i)
    s += c;
  return s;
}

bool isEmptyTextRun(const Style& run)
{
  return run.runContent().m_kind == Run::kRunText && run.runContent().m_text.isEmpty();
}

// The white space the paragraphs from `first` on add while they are blank:
// a line feed for a paragraph without runs; for one with runs, the tabs
// before its first run and, while that run is an empty text, a line feed.
// `all` walks on through every empty text run of a paragraph (the leading
// walk), otherwise only the first run is looked at. Answers the first
// paragraph not passed over completely.
// Whether a run gives the node a text of its own: a plain run whose
// text is empty (a last run of spaces trimmed away) gives none.
bool makesText(const Style& run)
{
  const Run& content = run.runContent();
  switch (content.m_kind)
  {
  case Run::kRunText:
    return !content.m_text.isEmpty();
  case Run::kRunEnterDataField:
  case Run::kRunStackedFraction:
  case Run::kRunFieldText:
    return true;
  default:
    return false;
  }
}

unsigned walkBlankParagraphs(const OdArray<OdDgTableCellContentParagraph>& paragraphs, unsigned first, bool all,
                             OdString& ws)
{
  unsigned p = first;
  for (; p < paragraphs.size(); ++p)
  {
    const OdArray<Style>& runs = paragraphs[p].m_runs;
    if (runs.isEmpty())
    {
      ws += L'\n';
      continue;
    }
    bool stopped = false;
    for (unsigned r = 0; r < runs.size(); ++r)
    {
      ws += repeated(L'\t', runs[r].runContent().m_tabsBefore);
      if (!isEmptyTextRun(runs[r]))
      {
        stopped = true;
        break;
      }
      ws += L'\n';
      if (!all)
        break;
    }
    if (stopped || (!all && !isEmptyTextRun(runs[0])))
      break;
  }
  return p;
}

void scaleSizes(OdDgText3d& text, double factor)
{
  text.setCharacterHeight(text.getCharacterHeight() * factor);
  text.setCharacterWidth(text.getCharacterWidth() * factor);
}

OdSmartPtr<OdDgText3d> newText(OdDgTextNode3d& node, const OdString& string)
{
  if (!OdDgText3d::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgText3d> text = OdDgText3d::createObject();
  text->setOpenMode(kDgForWrite);
  text->setDatabase(node.database());
  // With the model's units factor, as every element of the model holds it.
  text->storeModelId(node.getRootModelId(), true);
  text->setText(string);
  return text;
}

// The justification a code is measured for and the part of the measured
// extent its texts move by afterwards; false for a code that is not
// measured.
bool referenceJustification(OdUInt32 j, bool vertical, OdUInt32& reference, double& widthPart, double& heightPart)
{
  widthPart = heightPart = 0.0;
  if (vertical)
  {
    if (j > 24 || j == 15 || j == 17 || j == 18 || j == 19 || j == 21 || j == 22 || j == 23)
      return false;
    if (j <= 14 && j % 3 == 0)
    {
      reference = 0;
      heightPart = 1.0;
    }
    else if (j <= 14 && j % 3 == 1)
    {
      reference = 1;
      heightPart = 0.5;
    }
    else
      reference = 2;
    return true;
  }
  if (j <= 5 || j == 16)
    reference = 2;
  else if (j <= 8 || j == 20)
  {
    reference = 8;
    widthPart = 0.5;
  }
  else if (j <= 14 || j == 24)
  {
    reference = 14;
    widthPart = 1.0;
  }
  else
    return false;
  return true;
}
} // namespace

OdGeVector3d odDgTableCellTextAxis(const OdDgTextNode3d& node, bool vertical)
{
  OdGeVector3d d = odDgRotateByQuaternion(node.getOrientation(), vertical ? OdGeVector3d::kYAxis : OdGeVector3d::kXAxis);
  if (d.length() <= kTol)
    return vertical ? OdGeVector3d::kYAxis : OdGeVector3d::kXAxis;
  return d.normalize();
}

bool odDgTableCellAnchorTextNode(OdDgTextNode3d& node, OdUInt32 justification, bool vertical, double& width,
                                 double& height, double& lastLineDescent)
{
  OdUInt32 reference = 0;
  double widthPart = 0.0, heightPart = 0.0;
  if (!referenceJustification(justification, vertical, reference, widthPart, heightPart))
    return false;
  const std::vector<OdSmartPtr<OdDgTextElement>> texts = node.getTexts();
  std::vector<OdDgTextRecord> records;
  records.reserve(texts.size());
  for (const OdSmartPtr<OdDgTextElement>& t : texts)
    records.push_back(t->textRecord());
  std::vector<OdDgTextRecord*> edit;
  for (OdDgTextRecord& r : records)
    edit.push_back(&r);
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(node.database());
  const OdDgTextEnvironment env = tables ? tables->environment(nullptr) : OdDgTextEnvironment{};
  OdDgTextNodeLayoutResult result;
  const OdDgTextNodeRecord& record = node.textNodeRecord();
  const double wrap = odDgTextNodeWrapWidth(record);
  const OdResult res =
      vertical ? layoutTextsVertical(record, edit, static_cast<int>(reference), wrap, env, result)
               : layoutTexts(record, edit, static_cast<int>(reference), wrap, env, result);
  if (res != eOk)
    throw OdError(res);
  width = result.width;
  height = result.height;
  lastLineDescent = result.lastLineDescent;
  // The node's origin stays; its texts move by the shift along the text
  // axis, so that the origin is their left bottom.
  const OdGeVector3d shift = odDgTableCellTextAxis(node, vertical) * (widthPart * width + heightPart * height);
  for (std::size_t i = 0; i < texts.size(); ++i)
  {
    OdDgTextElement& t = *texts[i];
    OdDgWriteModeScope writing(t);
    t.setOrigin(records[i].getOrigin() + shift);
    if (OdDgText3d* t3 = dynamic_cast<OdDgText3d*>(&t))
      t3->setOrientation(records[i].getOrientation());
  }
  return true;
}

// ---------------------------------------------------------------------------
void OdDgTableCellContentParser::applyIndentations(OdDgElement* element,
                                                   const OdDgTableCellContentTextIndentations& indentations)
{
  if (isZero(indentations.m_firstLineIndent) && isZero(indentations.m_hangingIndent))
    return;
  if (OdDgTextNodeElement* node = dynamic_cast<OdDgTextNodeElement*>(element))
  {
    node->setIndentFirst(indentations.m_firstLineIndent);
    node->setIndentSecond(indentations.m_hangingIndent);
  }
  else if (OdDgTextElement* text = dynamic_cast<OdDgTextElement*>(element))
  {
    text->setIndentFirst(indentations.m_firstLineIndent);
    text->setIndentSecond(indentations.m_hangingIndent);
  }
}

void OdDgTableCellContentParser::fillTextNode(OdSmartPtr<OdDgTextNode3d>& node, double& textHeight,
                                              double& textWidth, double& extraTextHeight, double unitScale)
{
  if (node.isNull() || !node->database())
    return;
  OdDgDatabase* db = node->database();

  // One orientation for the whole text: the document's overrides, else
  // its text style's direction bits.
  const std::shared_ptr<const OdDgTextTables> tables = odDgTextTablesOf(db);
  CDGTextStyle style;
  OdDgTextStyleData data;
  const OdUInt16 direction =
      odDgTableCellTextStyle(db, tables.get(), m_documentStyle.getTextStyleId(), style, data) ? data.textDirection
                                                                                             : OdUInt16(0);
  auto orientation = [&](Style::Property p, OdUInt16 bit) {
    return m_documentStyle.isOverridden(p) ? m_documentStyle.getBool(p) : (direction & bit) != 0;
  };
  const bool vertical = orientation(Style::kIsVertical, OdDgTextStyleData::kVertical);
  const bool backwards = orientation(Style::kIsBackwards, OdDgTextStyleData::kBackwards);
  const bool upsideDown = orientation(Style::kIsUpsideDown, OdDgTextStyleData::kUpsideDown);
  auto orient = [&](Style& s) {
    s.setBool(Style::kIsVertical, vertical);
    s.setBool(Style::kIsBackwards, backwards);
    s.setBool(Style::kIsUpsideDown, upsideDown);
  };
  orient(m_paragraphStyle);
  for (unsigned p = 0; p < m_paragraphs.size(); ++p)
    for (unsigned r = 0; r < m_paragraphs[p].m_runs.size(); ++r)
      orient(m_paragraphs[p].m_runs[r]);

  // The node itself.
  m_paragraphStyle.applyToTextNode(node.get(), unitScale);
  node->setAuxiliaryLength(m_wordWrapDistance);
  node->setOrigin(OdGePoint3d::kOrigin);
  const double annotation = m_annotationScale;
  const bool annotated = !isZero(annotation);
  if (annotated)
  {
    node->setCharacterHeight(node->getCharacterHeight() * annotation);
    node->setCharacterWidth(node->getCharacterWidth() * annotation);
    node->setAuxiliaryLength(m_wordWrapDistance * annotation);
  }

  // Leading blank paragraphs become the node's white space.
  OdString lead;
  const OdDgTableCellContentTextIndentations firstIndent =
      m_paragraphs.isEmpty() ? OdDgTableCellContentTextIndentations() : m_paragraphs[0].m_indentations;
  const unsigned blank = walkBlankParagraphs(m_paragraphs, 0, true, lead);
  if (blank > 0)
    m_paragraphs.removeSubArray(0, blank - 1);
  setWhiteSpaceFromText(node.get(), lead);
  applyIndentations(node.get(), firstIndent);

  for (unsigned p = 0; p < m_paragraphs.size(); ++p)
  {
    const OdDgTableCellContentParagraph& paragraph = m_paragraphs[p];
    const bool lastParagraph = p + 1 == m_paragraphs.size();
    for (unsigned r = 0; r < paragraph.m_runs.size(); ++r)
    {
      const Style& run = paragraph.m_runs[r];
      const Run& content = run.runContent();
      OdSmartPtr<OdDgText3d> text;
      switch (content.m_kind)
      {
      case Run::kRunText:
        if (!content.m_text.isEmpty())
        {
          text = newText(*node, content.m_text);
          run.applyToText(text.get(), unitScale);
        }
        break;
      case Run::kRunEnterDataField:
      {
        text = newText(*node, content.m_enterDataFieldText);
        const int n = std::min(content.m_enterDataFieldText.getLength(), 255);
        text->addEnterDataField(0, static_cast<OdUInt8>(n), static_cast<OdUInt8>(content.m_enterDataFieldJustification));
        run.applyToText(text.get(), unitScale);
        break;
      }
      case Run::kRunStackedFraction:
      {
        OdSmartPtr<OdDgText3d> numerator = newText(*node, content.m_numerator);
        text = newText(*node, content.m_denominator);
        for (OdDgText3d* part : {numerator.get(), text.get()})
        {
          part->setAttributeExtBits5(static_cast<OdUInt8>(content.m_fractionType));
          part->setAttributeExtBits3(static_cast<OdUInt8>(content.m_fractionAlignment));
          part->setAttributeExtBits1(part == numerator.get() ? 1 : 2);
          run.applyToText(part, unitScale);
          scaleSizes(*part, 0.7);
        }
        if (content.m_fractionType == 1)
        {
          numerator->setOverlineFlag(false);
          numerator->setUnderlineFlag(false);
          text->setOverlineFlag(true);
          text->setOverlineOffset(std::fabs(text->getCharacterHeight()) / 6.0);
          text->setUnderlineFlag(false);
        }
        if (annotated)
          scaleSizes(*numerator, annotation);
        node->add(numerator.get());
        break;
      }
      case Run::kRunFieldText:
        text = newText(*node, content.m_fieldText);
        run.applyToText(text.get(), unitScale);
        break;
      default:
        break;
      }
      if (text.isNull())
        continue;

      // Runs after this one that give no text leave their tabs to it; when
      // no run after it gives one, it ends the paragraph and carries the
      // paragraph's break.
      OdUInt32 tabs = content.m_tabsAfter;
      unsigned next = r + 1;
      for (; next < paragraph.m_runs.size() && !makesText(paragraph.m_runs[next]); ++next)
        tabs += paragraph.m_runs[next].runContent().m_tabsAfter;
      const bool lastRun = next == paragraph.m_runs.size();
      OdString ws = repeated(L'\t', tabs);
      if (lastRun && !lastParagraph)
      {
        if (!ws.isEmpty())
          ws += L'\n';
        walkBlankParagraphs(m_paragraphs, p + 1, false, ws);
      }
      if (r == 0)
        applyIndentations(text.get(), paragraph.m_indentations);
      if (!ws.isEmpty() && lastRun && ws.find(L'\t') < 0)
        ws += L'\n';
      setWhiteSpaceFromText(text.get(), ws);
      text->setAttributeExtByte7Flag(ws.isEmpty() && lastRun);
      if (annotated)
        scaleSizes(*text, annotation);
      node->add(text.get());
    }
  }

  double width = 0.0, height = 0.0;
  if (odDgTableCellAnchorTextNode(*node, node->getJustification(), vertical, width, height, extraTextHeight))
  {
    textWidth = width;
    textHeight = height;
  }
  else
    textWidth = textHeight = 0.0;
}

// ---------------------------------------------------------------------------
void OdDgTableCellElementImpl::buildTextNode()
{
  if (!m_textNodeOutOfDate || !m_table)
    return;
  OdDgElement* tableElement = m_table->element();
  OdDgDatabase* db = tableElement ? tableElement->database() : nullptr;
  // Built once the table is in a database: its styles and fonts are
  // needed. Until then the flags stay set.
  if (!db)
    return;
  if (m_textBlock.getName() != L"TextBlock")
  {
    m_textNodeOutOfDate = false;
    m_textBlockOutOfDate = false;
    return;
  }
  // The parser takes what it reads out of the list it is given: it works
  // on a copy, and the cell keeps its document.
  OdDgProcessedXmlItemList copy = OdDgProcessedXmlItemList::constructCopy(m_textBlock);
  dropUnmatchedFieldEnds(copy, 0);
  OdDgTableCellContentParser parser;
  parser.setDefaultColor(m_table->textColorByDefault ? m_table->defaultEdgeColor : m_table->textColor);
  parser.parseTextBlock(copy);

  m_textNode.release();
  if (!OdDgTextNode3d::desc())
    throw OdError(eNotInitializedYet);
  OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
  node->setOpenMode(kDgForWrite);
  node->setDatabase(db);
  node->storeModelId(tableElement->getRootModelId(), true);
  node->setTableCellFlag(true);
  // The node's x axis is the first row of its quaternion's matrix, the
  // table's the first column of its rotation.
  node->setOrientation(OdGeQuaternion(m_table->rotation.transpose()));
  m_textNode = node;
  parser.fillTextNode(m_textNode, m_textHeight, m_textWidth, m_extraTextHeight, m_table->getUnitChangeScale());
  m_textNodeOutOfDate = false;
  m_textBlockOutOfDate = false;
}

void OdDgTableCellElementImpl::getRequiredSize(double& width, double& height) const
{
  width = m_margins[2] + m_textWidth + m_margins[3];
  height = m_margins[0] + m_textHeight + m_margins[1] + 2.0 * m_extraTextHeight;
  if (m_orientation == 1 || m_orientation == 2)
    std::swap(width, height);
}

double OdDgTableCellElementImpl::getMinimumHeight() const
{
  return minimumExtent(false);
}

double OdDgTableCellElementImpl::getMinimumWidth() const
{
  return minimumExtent(true);
}

double OdDgTableCellElementImpl::minimumExtent(bool across) const
{
  double width = 0.0, height = 0.0;
  if (m_table)
    m_table->getMinimumCellSize(width, height);
  // The text is measured on its node: a document loaded or changed since
  // has none yet.
  if (m_textNodeOutOfDate)
    const_cast<OdDgTableCellElementImpl*>(this)->buildTextNode();
  if (m_textNode.isNull())
    return across ? width : height;
  double textWidth = 0.0, textHeight = 0.0;
  getRequiredSize(textWidth, textHeight);
  return across ? std::max(width, textWidth) : std::max(height, textHeight);
}

void OdDgTableCellElementImpl::relayoutText()
{
  if (m_textNode.isNull())
    return;
  const bool vertical = m_textNode->getVerticalFlag();
  double width = 0.0, height = 0.0;
  if (odDgTableCellAnchorTextNode(*m_textNode, m_textNode->getJustification(), vertical, width, height,
                                  m_extraTextHeight))
  {
    m_textWidth = width;
    m_textHeight = height;
  }
  else
    m_textWidth = m_textHeight = 0.0;

  double w = 0.0, h = 0.0;
  getRequiredSize(w, h);
  if (h > m_height)
  {
    if (m_mergeState != 0)
      return;
    m_height = h;
    if (m_table)
      if (OdDgTableRowElementImplPtr row = m_table->getRow(m_row))
        row->setHeight(h);
  }
  if (w > m_width && m_mergeState == 0)
  {
    m_width = w;
    if (m_table)
      if (OdDgTableColumnElementImplPtr column = m_table->getColumn(m_column))
        column->setWidth(w);
  }
}
