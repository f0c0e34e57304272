// Note dimensions as multileaders: the leader through the note's points,
// the note's text (from its cell or its own drawing) as the content, its
// terminator as the arrow, and a shared style per landing length and text
// height.
#include "dimensions/DgnNoteDimensionImport.h"
#include "dimensions/DgnDimensionImport.h"
#include "dimensions/DgnScratchBlock.h"

#include <cmath>
#include <cwchar>
#include <vector>

#include "OdDbBlockTableRecord.h"
#include "OdDbDatabase.h"
#include "OdDbDictionary.h"
#include "OdDbEntities.h"
#include "OdError.h"
#include "OdGePlane.h"
#include "cells/DgCellHeaderElements.h"
#include "context/DgnImportContext.h"
#include "database/DgDatabase.h"
#include "dimensions/DgDimension.h"
#include "dimensions/DgDimensionExportPE.h"
#include "elements/DgElement.h"
#include "importer/DgnImporter.h"
#include "linkages/DgDependencyKinds.h"
#include "registry/DgnCreatedObjects.h"
#include "symbology/DgnElementSymbology.h"
#include "text/DgTextElements.h"

namespace TD_DGN_IMPORT
{
namespace
{
// An absolute tolerance, not scaled to the drawing. Landing lengths, text heights and y
// differences count as equal within it, so it decides whether two notes share a style and whether
// a last leg counts as horizontal.
constexpr double kZero = 1e-10;
constexpr OdUInt16 kDependencyLinkage = 22224; // 0x56D0
constexpr OdUInt16 kNoteLinkage = 22062;       // 0x562E
constexpr OdInt32 kCellHeaderType = 2;
constexpr OdInt32 kTextElementType = 17;
const wchar_t kStylePrefix[] = L"CustomMLeaderStyle";

bool isZeroValue(double v) { return std::fabs(v) <= kZero; }

// The text-node importer that imports a node as one text for the time of a
// note's text import; the one "ExplodeTextNodes" selects comes back after.
class WholeTextNodeScope
{
public:
  explicit WholeTextNodeScope(DgnImporter* importer) : m_importer(importer)
  {
    // Remembers whether this scope did the switch, so that the destructor leaves the importer
    // alone when nothing was changed here.
    m_switched = importer && importer->setTextNodeImportPE();
  }
  ~WholeTextNodeScope()
  {
    if (m_switched)
      m_importer->setTextNodeExplodePE();
  }
  // A copy would switch the importer back a second time, possibly while another scope still relies
  // on whole text nodes.
  WholeTextNodeScope(const WholeTextNodeScope&) = delete;
  WholeTextNodeScope& operator=(const WholeTextNodeScope&) = delete;

private:
  DgnImporter* m_importer;
  bool m_switched = false;
};

void convertInto(OdDgElement* element, OdDbBlockTableRecord* block)
{
  // queryX hands over a reference already counted, so the pointer attaches to it instead of adding
  // one. An element without an import extension is skipped silently and leaves the block as it
  // was.
  OdRxObjectPtr protocol(element->queryX(OdDgnImportPE::desc()), kOdRxAttach);
  if (OdDgnImportPE* importer = static_cast<OdDgnImportPE*>(protocol.get()))
    importer->convertElement(element, block);
}

// The first multi-line text of the block; a single-line text met before it
// is made into one there (and stands until a multi-line one is found).
OdDbObjectId firstTextOf(OdDbBlockTableRecord* block)
{
  OdDbObjectId found;
  // The ids are gathered before any text is opened because convertTextToMText appends to this same
  // block. Walking the live iterator would mix reading with growing the block, and the new texts
  // could be visited too.
  std::vector<OdDbObjectId> ids;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ids.push_back(it->objectId());
  for (const OdDbObjectId& id : ids)
  {
    OdDbObjectPtr object = id.openObject();
    if (OdDbMText::cast(object.get()))
      return id;
    // Only the first single-line text is converted, since found is set from then on. Attributes
    // derive from OdDbText and would pass the first cast, hence the second test.
    if (found.isNull())
      if (const OdDbText* text = dynamic_cast<const OdDbText*>(object.get()))
        if (!dynamic_cast<const OdDbAttribute*>(text))
          found = convertTextToMText(text, block);
  }
  return found;
}

// The scratch block's text: the block goes with its entities, the text
// stays readable as an erased object of the drawing (never written out).
bool takeText(DgnScratchBlock& scratch, OdDbObjectId& text)
{
  text = firstTextOf(scratch.block());
  return !text.isNull();
}

// Where the text's attachment point lies from its top left corner, along
// its direction and up.
void attachmentOffset(OdDbMText::AttachmentPoint a, double w, double h, double& along, double& up)
{
  // Attachments 1 to 9 run row by row from top left to bottom right, so the remainder by 3 is the
  // column and the quotient the row. For bottom right (9), w = 10 and h = 4, the index is 8, along
  // is 10 and up is -4.
  const int index = int(a) - 1;
  along = (index % 3) * w / 2.0;
  up = -(index / 3) * h / 2.0;
}

// A new attachment with the text staying where it is drawn.
void setAttachmentKeepingPlace(OdDbMText* text, OdDbMText::AttachmentPoint attachment)
{
  // The extents and the old attachment must be read before setAttachment. A bottom left text at
  // (0, 0) with height 4 has fromUp = -4 and toUp = 0, so going to top left moves the location to
  // (0, 4) and the drawn text stays put.
  const double w = text->actualWidth(), h = text->actualHeight();
  double fromAlong = 0, fromUp = 0, toAlong = 0, toUp = 0;
  attachmentOffset(text->attachment(), w, h, fromAlong, fromUp);
  attachmentOffset(attachment, w, h, toAlong, toUp);
  OdGeVector3d x = text->direction();
  x = x.isZeroLength() ? OdGeVector3d::kXAxis : x.normal();
  // The up direction is taken from the text's own normal and direction, so the shift also holds
  // for rotated text and text off the XY plane. The axis fallbacks keep a zero vector from being
  // normalized.
  OdGeVector3d y = text->normal().crossProduct(x);
  y = y.isZeroLength() ? OdGeVector3d::kYAxis : y.normal();
  const OdGePoint3d location = text->location() + x * (toAlong - fromAlong) + y * (toUp - fromUp);
  text->setAttachment(attachment);
  text->setLocation(location);
}

// The working units per UOR of the model that holds the note; the active
// model's without one; 1 without either.
double unitFactorOf(const OdDgElement* note)
{
  OdDgDatabase* database = note->database();
  // Climbs the owner chain, as the note may sit inside other elements rather than directly in the
  // model. The climb ends at the first model, at a null owner or at an owner that does not open;
  // the last two lead on to the active model.
  for (OdDgElementId id = note->ownerId(); !id.isNull();)
  {
    OdDgElementPtr owner = id.openObject();
    if (owner.isNull())
      break;
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(owner.get()))
      return model->convertUORsToWorkingUnits(1.0);
    id = owner->ownerId();
  }
  if (database)
  {
    OdDgElementPtr active = database->getActiveModelId().openObject();
    if (const OdDgModel* model = dynamic_cast<const OdDgModel*>(active.get()))
      return model->convertUORsToWorkingUnits(1.0);
  }
  return 1.0;
}

// The piece keeps its level and takes the note's other properties.
void takeNoteProperties(OdDgGraphicsElement* piece, const OdDgDimension* note)
{
  piece->setColorIndex(note->getColorIndex(), true);
  piece->setLineWeight(note->getLineWeight(), true);
  piece->setLineStyleEntryId(note->getLineStyleEntryId(), true);
  piece->setElementClass(note->getElementClass(), true);
  piece->setGroupValue(note->getGroupValue(), true);
  piece->setInvisibleFlag(note->getInvisibleFlag(), true);
}

OdGePoint3d onPlane(const OdGePlane& plane, const OdGePoint3d& p) { return plane.closestPointTo(p); }

// The note's settings the conversion reads.
struct NoteSettings
{
  // These defaults stand as a whole when the dimension is not a note tool: a straight leader, free
  // text rotation, no frame and middle attachments on both sides. gapFactor means something only
  // while hasGapFactor is true.
  OdUInt32 terminator = 1;
  bool spline = false;
  OdUInt32 rotation = 2;
  double gapFactor = 0.0;
  bool hasGapFactor = false;
  OdUInt32 frame = 0;
  OdUInt32 left = 2;
  OdUInt32 right = 2;
};

NoteSettings noteSettingsOf(const OdDgDimension* dimension)
{
  NoteSettings s;
  const OdDgDimToolNote* note = dynamic_cast<const OdDgDimToolNote*>(dimension);
  if (!note)
    return s;
  s.terminator = note->getNoteTerminator();
  s.spline = note->getNoteCurvedLeaderFlag();
  s.rotation = note->getNoteElbowMode();
  s.hasGapFactor = note->getNoteTextGap(s.gapFactor);
  // The frame kinds 0 to 3 are the placement codes the note word keeps.
  const OdUInt32 frame = note->getNoteTextPlacement();
  // Any larger code is treated as no frame. Later steps depend on this range: 0 and 1 lengthen a
  // trimmed landing, 0 alone allows the shortening to the gap, and 2 and 3 turn the text frame on.
  s.frame = frame <= 3 ? frame : 0;
  s.left = note->getNoteFirstAttachment();
  s.right = note->getNoteSecondAttachment();
  return s;
}
} // namespace

bool isMultiLineNoteText(const OdString& contents)
{
  OdString upper = contents;
  upper.makeUpper();
  if (upper.find(L"\\P") < 0)
    return false;
  // Dropping the last two characters keeps a paragraph break at the very end from counting as a
  // second line: "AB\P" becomes "AB" and is single, while "AB\PCD" becomes "AB\P" and is
  // multi-line.
  upper = upper.left(upper.getLength() - 2);
  return upper.find(L"\\P") >= 0;
}

// Returns how many leading points still belong to the leader and removes at most one horizontal
// leg. With (0,0), (5,5), (8,5), text width 1 and frame 0 the result is 2 and the landing is 3 + 2
// = 5. doglegLength is written only when found becomes true, so the caller's value survives
// otherwise.
std::size_t trimNoteLanding(const std::vector<OdGePoint3d>& points, double textWidth, OdUInt32 frameType,
                            double& doglegLength, bool& found)
{
  found = false;
  std::size_t k = points.size();
  if (k < 2)
    return k;
  OdGePoint3d last = points[k - 1];
  // Stopping at two points guarantees that a leader line remains, even if every leg is horizontal.
  while (k > 2)
  {
    const OdGePoint3d& p = points[k - 2];
    // Repeated end points are peeled off first. Otherwise the zero-length leg between them would
    // pass the horizontal test and be taken as a landing of length 0.
    if (p.isEqualTo(last))
    {
      --k;
      continue;
    }
    if (isZeroValue(p.y - last.y))
    {
      doglegLength = std::fabs(last.x - p.x);
      if (frameType == 0 || frameType == 1)
        doglegLength += 2.0 * textWidth;
      --k;
      found = true;
    }
    break;
  }
  return k;
}

// Codes 1, 3 and 7 depend on the line count, because the first and last line of a single-line text
// are the same and the plain middle or whole-text kind fits there. Code 2 and any unlisted code
// give the middle.
OdDbMLeaderStyle::TextAttachmentType convertNoteAttachment(OdUInt32 code, bool multiLine)
{
  switch (code)
  {
  case 0: return OdDbMLeaderStyle::kAttachmentTopOfTop;
  case 1: return multiLine ? OdDbMLeaderStyle::kAttachmentMiddleOfTop : OdDbMLeaderStyle::kAttachmentMiddle;
  case 3: return multiLine ? OdDbMLeaderStyle::kAttachmentMiddleOfBottom : OdDbMLeaderStyle::kAttachmentMiddle;
  case 4: return OdDbMLeaderStyle::kAttachmentBottomLine;
  case 7: return multiLine ? OdDbMLeaderStyle::kAttachmentBottomOfBottom : OdDbMLeaderStyle::kAttachmentAllLine;
  default: return OdDbMLeaderStyle::kAttachmentMiddle;
  }
}

// Finds or makes a style by content type, landing length and, for text content, text height. The
// landing gap is not compared: it only seeds a new style, so callers that need a certain gap must
// set it on the leader itself. With create false a miss gives a null id.
OdDbObjectId getCustomMLeaderStyle(OdDbDatabase* database, OdDbMLeaderStyle::ContentType contentType, bool create,
                                   double doglegLength, double textHeight, double landingGap)
{
  if (!database)
    throw OdError(eNullObjectPointer);
  OdDbDictionaryPtr styles = database->getMLeaderStyleDictionaryId(true).safeOpenObject(OdDb::kForWrite);
  const std::size_t prefixLength = std::wcslen(kStylePrefix);
  // One pass both looks for a match and gathers the highest number in use. With styles numbered 0
  // and 4 the next is 5; gaps are not refilled. The value is complete only when the loop runs out
  // without a match, which is the only case that uses it.
  long next = 0;
  for (OdDbDictionaryIteratorPtr it = styles->newIterator(); !it->done(); it->next())
  {
    const OdString name = it->name();
    if (name.getLength() >= int(prefixLength) && name.left(int(prefixLength)) == kStylePrefix)
    {
      // An unreadable number counts as 0.
      const long number = std::wcstol(name.c_str() + prefixLength, nullptr, 10);
      if (number + 1 > next)
        next = number + 1;
    }
    // Every style in the dictionary is a candidate, not just those with the prefix, so a fitting
    // style that the drawing already had is reused.
    OdDbMLeaderStylePtr style = OdDbMLeaderStyle::cast(it->objectId().openObject().get());
    if (style.isNull() || style->contentType() != contentType ||
        std::fabs(style->doglegLength() - doglegLength) > kZero)
      continue;
    if (contentType == OdDbMLeaderStyle::kMTextContent && std::fabs(style->textHeight() - textHeight) > kZero)
      continue;
    return it->objectId();
  }
  if (!create)
    return OdDbObjectId();
  OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
  style->setDatabaseDefaults(database);
  style->setContentType(contentType);
  style->setDoglegLength(doglegLength);
  if (contentType == OdDbMLeaderStyle::kMTextContent)
  {
    style->setTextHeight(textHeight);
    style->setLandingGap(landingGap);
  }
  OdString name;
  name.format(L"%ls%ld", kStylePrefix, next);
  style->setName(name);
  return styles->setAt(name, style);
}

// Works in two stages: the note's dependency linkages name a candidate cell, then that cell must
// itself carry the note linkage. Without the second test, a cell the note merely depends on would
// be taken for its text.
OdDgElementId findNoteCell(const OdDgDimension* note)
{
  if (!note || !note->database())
    return OdDgElementId();
  OdDgDatabase* database = note->database();
  OdDgElementId candidate;
  for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : note->getLinkageObjects())
  {
    if (linkage.isNull() || linkage->getPrimaryId() != kDependencyLinkage)
      continue;
    OdUInt64 handle = 0;
    bool named = false;
    // The three linkage kinds store their target differently, but each is asked for its first
    // entry only. An empty list or a null association point leaves named false, so handle 0 is
    // never looked up by mistake.
    if (auto ids = OdDgDepLinkageElementIdImpl::cast(linkage.get()))
    {
      if (ids->getCount() > 0)
      {
        handle = ids->getItemAt(0);
        named = true;
      }
    }
    else if (auto points = OdDgDepLinkageAssocPointImpl::cast(linkage.get()))
    {
      if (points->getCount() > 0 && !points->getItemAt(0).isNull())
      {
        handle = points->getItemAt(0)->getElementId();
        named = true;
      }
    }
    else if (auto indexed = OdDgDepLinkageAssocPointIImpl::cast(linkage.get()))
    {
      if (indexed->getCount() > 0 && !indexed->getItemAt(0).association.isNull())
      {
        handle = indexed->getItemAt(0).association->getElementId();
        named = true;
      }
    }
    if (!named)
      continue;
    const OdDgElementId id = database->getElementId(handle);
    OdDgElementPtr element = id.openObject();
    // The loop does not stop at a hit, so when several linkages name cell headers the last one is
    // used. Handles that resolve to nothing, or to another element type, leave the earlier
    // candidate in place.
    if (!element.isNull() && element->getElementType() == kCellHeaderType)
      candidate = id;
  }
  if (candidate.isNull())
    return candidate;
  OdDgElementPtr cell = candidate.openObject();
  if (!OdDgCellHeader2d::cast(cell.get()) && !OdDgCellHeader3d::cast(cell.get()))
    return OdDgElementId();
  for (const OdSmartPtr<OdDgAttributeLinkage>& linkage : cell->getLinkageObjects())
    if (!linkage.isNull() && linkage->getPrimaryId() == kNoteLinkage)
      return candidate;
  return OdDgElementId();
}

// Converts the cell's text nodes into a temporary block and takes the text from there. False means
// no text was found or a precondition failed. On success the id refers to an erased object,
// because the scratch block goes when this function returns, so it must be opened with erased
// objects allowed.
bool importNoteCellText(const OdDgElementId& cellId, OdDbBlockTableRecord* owner, OdDbObjectId& text)
{
  DgnImporter* importer = currentImporter();
  if (!importer || cellId.isNull() || !owner)
    return false;
  WholeTextNodeScope textNodes(importer);
  DgnScratchBlock scratch(owner->database());
  if (!scratch.block())
    return false;
  OdDgElementPtr cell = cellId.openObject();
  const OdDgCellHeaderElement* header = dynamic_cast<const OdDgCellHeaderElement*>(cell.get());
  if (!header || (!OdDgCellHeader2d::cast(cell.get()) && !OdDgCellHeader3d::cast(cell.get())))
    return false;
  for (OdSmartPtr<OdDgElementIterator> it = header->createIterator(); !it->done(); it->step())
  {
    OdDgElementPtr child = it->item().openObject();
    // Other children of the cell, such as lines or shapes, are not converted, so they never reach
    // the scratch block.
    if (!child.isNull() && (OdDgTextNode2d::cast(child.get()) || OdDgTextNode3d::cast(child.get())))
      convertInto(child.get(), scratch.block());
  }
  return takeText(scratch, text);
}

// Used for a note without a cell: the note is exploded and only its text pieces are kept. A null
// id means it draws no text or none could be converted. As with importNoteCellText, a returned id
// belongs to an erased object.
OdDbObjectId importNoteText(OdDgDimension* note, OdDbBlockTableRecord* owner)
{
  DgnImporter* importer = currentImporter();
  if (!importer || !note || !owner)
    return OdDbObjectId();
  WholeTextNodeScope textNodes(importer);
  OdDgObjectArray pieces;
  note->subExplode(pieces);
  std::vector<OdSmartPtr<OdDgGraphicsElement>> texts;
  for (const OdRxObjectPtr& piece : pieces)
    if (OdDgTextNode3d::cast(piece.get()) || OdDgTextNode2d::cast(piece.get()) || OdDgText3d::cast(piece.get()) ||
        OdDgText2d::cast(piece.get()))
      texts.push_back(OdDgGraphicsElement::cast(piece.get()));
  if (texts.empty())
    return OdDbObjectId();

  OdDgElementPtr converted;
  if (texts.size() == 1)
  {
    takeNoteProperties(texts.front().get(), note);
    converted = texts.front();
  }
  else
  {
    // Several texts become the lines of one node placed where the first
    // text is.
    OdSmartPtr<OdDgTextNode3d> node = OdDgTextNode3d::createObject();
    node->setDatabaseDefaults(note->database(), true);
    // Cleared only after a piece has been added, so a skipped piece does not use up the chance to
    // set the node's origin and orientation.
    bool first = true;
    for (const OdSmartPtr<OdDgGraphicsElement>& piece : texts)
    {
      if (piece->getElementType() != kTextElementType)
        continue;
      if (OdDgText3d* text3d = OdDgText3d::cast(piece.get()).get())
      {
        if (first)
        {
          node->setOrigin(text3d->getOrigin());
          node->setOrientation(text3d->getOrientation());
        }
      }
      else if (OdDgText2d* text2d = OdDgText2d::cast(piece.get()).get())
      {
        if (first)
        {
          const OdGePoint3d origin = text2d->getOrigin();
          node->setOrigin(OdGePoint3d(origin.x, origin.y, 0.0));
          // A 2D text has a plain angle, while the node needs a quaternion, which holds the half
          // angle about Z. A rotation of 90 degrees becomes (0.7071, 0, 0, 0.7071).
          const double half = text2d->getRotation() / 2.0;
          node->setOrientation(OdGeQuaternion(std::cos(half), 0.0, 0.0, std::sin(half)));
        }
      }
      takeNoteProperties(piece.get(), note);
      node->add(piece.get());
      first = false;
    }
    converted = node;
  }
  DgnScratchBlock scratch(owner->database());
  if (!scratch.block())
    return OdDbObjectId();
  convertInto(converted.get(), scratch.block());
  OdDbObjectId text;
  takeText(scratch, text);
  return text;
}

// The new text is appended to the block and the single-line one stays there as well. A null
// argument throws rather than giving a null id.
OdDbObjectId convertTextToMText(const OdDbText* text, OdDbBlockTableRecord* block)
{
  if (!text || !block)
    throw OdError(eNullObjectPointer);
  OdDbMTextPtr mtext = OdDbMText::createObject();
  mtext->setPropertiesFrom(text);
  // position() is the left end of the single-line text, so a left and bottom attachment lets it
  // serve as the location unchanged. The note import moves the attachment to the top left later.
  mtext->setAttachment(OdDbMText::kBottomLeft);
  mtext->setTextHeight(text->height());
  mtext->setTextStyle(text->textStyle());
  mtext->setContents(text->textString());
  mtext->setLocation(text->position());
  // The rotation is measured in the plane given by the normal, so the normal is set first.
  mtext->setNormal(text->normal());
  mtext->setRotation(text->rotation());
  return block->appendOdDbEntity(mtext);
}

void OdDgnNoteDimensionImportPE::convertElement(OdDgElement* element, OdDbBlockTableRecord* owner)
{
  OdDgDimension* note = dynamic_cast<OdDgDimension*>(element);
  if (!note || !owner || !owner->database())
    throw OdError(eNotThatKindOfClass);
  OdDbDatabase* database = owner->database();
  // 1. Points, the export extension, the status.
  const OdUInt32 n = note->getPointsCount();
  OdRxObjectPtr exportPE(note->queryX(OdDgDimensionExportPE::desc()), kOdRxAttach);
  if (exportPE.isNull())
    throw OdError(eNotThatKindOfClass);
  // A suppressed note, or one with fewer than two points, creates nothing and registers nothing.
  // This is a normal outcome, unlike the throws above for a wrong element or owner.
  if (n < 2 || note->dimensionRecord().fixedPart().suppressed != 0)
    return;
  // 2.-3. The cell and the settings.
  const OdDgElementId cellId = findNoteCell(note);
  OdDgDimTextAttributes attributes;
  note->getDimTextAttributes(attributes);
  OdDgDimGeometrySettings geometry;
  note->getDimGeometry(geometry);
  const double gap = geometry.getTextMargin();
  const NoteSettings settings = noteSettingsOf(note);
  const OdUInt32 terminator = settings.terminator == 5 ? 1 : settings.terminator;
  const double textWidth = attributes.getWidth();

  // 4. The text mode.
  int mode = 2;
  // Mode 0 is horizontal text, 1 the second fixed direction and 2 free text. Modes 0 and 1 both
  // start with a landing of twice the text width, 3.0 for a width of 1.5; mode 2 starts with none
  // and may still gain one in steps 7 and 11.
  if (settings.rotation == 0 || note->isTextHorizontal())
    mode = 0;
  else if (settings.rotation == 1)
    mode = 1;
  double dogleg = mode == 2 ? 0.0 : 2.0 * textWidth;
  OdDbMLeaderStyle::TextAngleType angleType =
      mode == 2 ? OdDbMLeaderStyle::kAlwaysRightReadingAngle : OdDbMLeaderStyle::kHorizontalAngle;

  // 5. The plane and the points.
  OdDgDimRotation rotation;
  rotation.setFromDimension(*note);
  const OdGeVector3d normal = rotation.rotateVector(OdGeVector3d::kZAxis);
  // The plane passes through the world origin, and each leader point and the text location are
  // projected onto it along its normal, so leader and text lie in one plane. A zero normal falls
  // back to the XY plane.
  const OdGePlane plane(OdGePoint3d::kOrigin, normal.isZeroLength() ? OdGeVector3d::kZAxis : normal);
  std::vector<OdGePoint3d> points;
  for (OdUInt32 i = 0; i < n; ++i)
    points.push_back(note->getPoint(i).getPoint());
  const OdGePoint3d first = onPlane(plane, points.front());
  // Not constant, unlike first: step 11 moves it back to the start of the landing when the last
  // leg is trimmed.
  OdGePoint3d last = onPlane(plane, points.back());

  // 6. The content.
  OdDbObjectId textId;
  if (!cellId.isNull())
  {
    // A note with a cell takes its text from that cell alone. If the cell yields none, the leader
    // goes without content, and the cell still counts as consumed.
    importNoteCellText(cellId, owner, textId);
    addConsumedElement(cellId);
  }
  else
    textId = importNoteText(note, owner);
  OdDbMTextPtr text;
  if (!textId.isNull())
    text = OdDbMText::cast(textId.openObject(OdDb::kForWrite, true).get());

  // 7. A free text that reads along an axis hangs on a landing after all.
  auto horizontalAgain = [&] {
    dogleg = 2.0 * textWidth;
    angleType = OdDbMLeaderStyle::kHorizontalAngle;
  };
  if (!text.isNull() && mode == 2)
  {
    // Opposite directions count as parallel too, so text running along -X is also put in mode 0.
    // The mode matters beyond the landing: only mode 0 can be shortened in step 8.
    const OdGeVector3d direction = text->direction();
    if (direction.isParallelTo(OdGeVector3d::kXAxis))
    {
      mode = 0;
      horizontalAgain();
    }
    else if (direction.isParallelTo(OdGeVector3d::kYAxis))
    {
      mode = 1;
      horizontalAgain();
    }
  }

  // 8. A single line shortens the landing to the gap.
  if (mode == 0 && geometry.getUseMinLeader() && !text.isNull() && !settings.spline && settings.frame == 0 &&
      dogleg > gap && gap > 0)
  {
    // For a landing of 3.0 and a gap of 1.0 the landing becomes 1.0. Any paragraph break prevents
    // this, even one at the very end, which isMultiLineNoteText would ignore.
    const OdString contents = text->contents();
    if (!contents.isEmpty() && contents.find(L"\\P") < 0)
    {
      dogleg = gap;
      }
  }

  // 9. The multileader, built whole before it goes into the owner.
  OdDbMLeaderPtr leader = OdDbMLeader::createObject();
  leader->setDatabaseDefaults(database);
  leader->setPlane(plane);
  const double rawHeight = attributes.getHeight();
  // A text height of 0 in the file counts as 1 for the gap's factor.
  double factor = gap / (isZeroValue(rawHeight) ? 1.0 : rawHeight);
  if (settings.hasGapFactor)
    factor = settings.gapFactor;
  // Without a factor of its own the note gets its text margin back: height 2 and gap 1 give 0.5
  // and then 1. A stored factor of 0.75 gives 1.5 instead. A height of 0 gives a gap of 0 whatever
  // the factor.
  const double landingGap = std::fabs(rawHeight * factor);

  // 10. Content and style.
  bool multiLine = false;
  OdGePoint3d location;
  if (!text.isNull())
  {
    // Wrapping is turned off before the attachment changes, because setAttachmentKeepingPlace
    // measures the text's actual extents and these depend on the width.
    text->setWidth(0.0);
    setAttachmentKeepingPlace(text.get(), OdDbMText::kTopLeft);
    multiLine = isMultiLineNoteText(text->contents());
    location = onPlane(plane, text->location());
    const double height = text->textHeight();
    // The style is asked for with a gap of 0 and the real gap is set on the leader below, so notes
    // that differ only in their gap share one style. The landing length used here is the one
    // before step 11, which adjusts the leader alone.
    const OdDbObjectId style =
        getCustomMLeaderStyle(database, OdDbMLeaderStyle::kMTextContent, true, dogleg, height, 0.0);
    leader->setMLeaderStyle(style);
    leader->setContentType(OdDbMLeaderStyle::kMTextContent);
    leader->setTextAngleType(angleType);
    leader->setTextHeight(height);
    leader->setLandingGap(landingGap);
  }
  else
  {
    const OdDbObjectId style = getCustomMLeaderStyle(database, OdDbMLeaderStyle::kNoneContent, true, 0.0, 0.0, 0.0);
    leader->setMLeaderStyle(style);
    leader->setContentType(OdDbMLeaderStyle::kNoneContent);
    leader->setLandingGap(0.0);
    // Keeps the later steps consistent for a leader without content, since a landing length from
    // the text mode would otherwise be set on its line.
    dogleg = 0.0;
  }

  // 11. A last leg along the landing becomes the landing.
  std::vector<OdGePoint3d> projected;
  for (const OdGePoint3d& p : points)
    projected.push_back(onPlane(plane, p));
  std::size_t k = n;
  // Only a text still without a landing is examined: one left in mode 2, or one whose text width
  // is zero. With three points or more there is a leg to spare.
  if (!text.isNull() && n > 2 && isZeroValue(dogleg))
  {
    bool found = false;
    k = trimNoteLanding(projected, textWidth, settings.frame, dogleg, found);
    // Taken again from the projected points, because the trimmed leg's start is now where the
    // leader line ends and the landing begins.
    last = projected[k - 1];
    if (found)
      angleType = OdDbMLeaderStyle::kHorizontalAngle;
  }

  // 12.-13. The leader line.
  int line = -1;
  if (!text.isNull() && angleType == OdDbMLeaderStyle::kHorizontalAngle)
  {
    leader->setTextAngleType(angleType);
    leader->setMText(text);
    // The line is begun at its landing end and the remaining points are pushed in front, from k -
    // 2 down to 0. For k = 3, point 1 goes in and then point 0, which ends up first and carries
    // the arrow.
    leader->addLeaderLine(last, line);
    if (std::fabs(leader->doglegLength(line) - dogleg) > kZero)
      leader->setDoglegLength(line, dogleg);
    // The end vertex is checked after the landing length is set and put back if it no longer lies
    // at the landing's start.
    if (!leader->lastVertex(line).isEqualTo(last))
      leader->setLastVertex(line, last);
    // The leader runs from point 0 (the arrow) to the landing's start.
    for (std::size_t j = k - 1; j-- > 0;)
      leader->addFirstVertex(line, onPlane(plane, points[j]));
  }
  else
  {
    // Free text and leaders without content are built forward from the arrow. The landing length
    // is 0 on each path that leads here.
    leader->addLeaderLine(first, line);
    if (std::fabs(leader->doglegLength(line) - dogleg) > kZero)
      leader->setDoglegLength(line, dogleg);
    for (std::size_t j = 1; j < k; ++j)
      leader->addLastVertex(line, onPlane(plane, points[j]));
    if (!text.isNull())
    {
      // The text goes in after the vertices, with landing and dogleg switched off, and its
      // location is then compared with the place the note draws it and restored if it differs.
      leader->setMText(text);
      leader->setEnableLanding(false);
      leader->setEnableDogleg(false);
      if (!leader->textLocation().isEqualTo(location))
        leader->setTextLocation(location);
    }
  }

  // 14. Frame.
  if (settings.frame > 1)
    leader->setEnableFrameText(true);

  // 15. Arrow.
  OdUInt32 arrowKind = note->getArrowheadType();
  if (arrowKind == 3)
    arrowKind = 1;
  double size = std::max(geometry.getTerminatorWidth(), geometry.getTerminatorHeight());
  const OdDbObjectId arrow =
      getTerminatorArrowBlock(terminator, arrowKind, note, database, size, unitFactorOf(note));
  leader->setArrowSymbolId(arrow);
  leader->setArrowSize(std::fabs(size));

  // 16. Attachments.
  if (!text.isNull())
  {
    OdUInt32 left = settings.left, right = settings.right;
    // The placement the note draws its text at: the info linkage's mode 2
    // or 3 when it keeps one, else the flag word's lock.
    const OdUInt32 placement = note->getExtendedMode();
    // Applies only to text drawn by the note itself. A middle code 2 becomes 7, so a single line
    // gets kAttachmentAllLine instead of kAttachmentMiddle, and several lines get
    // kAttachmentBottomOfBottom. Other codes stay as they are.
    if (cellId.isNull() && placement == 1)
    {
      if (left == 2)
        left = 7;
      if (right == 2)
        right = 7;
    }
    leader->setTextAttachmentType(convertNoteAttachment(left, multiLine), OdDbMLeaderStyle::kLeftLeader);
    leader->setTextAttachmentType(convertNoteAttachment(right, multiLine), OdDbMLeaderStyle::kRightLeader);
    // Leaders from above and below take only the centre kinds in the
    // drawing (and its files); the side codes name horizontal ones, so
    // those two keep the style's.
  }

  // 17. Curved leaders.
  if (settings.spline)
    leader->setLeaderLineType(OdDbMLeaderStyle::kSplineLeader);

  // Complete: into the owner, with the note's symbology.
  owner->appendOdDbEntity(leader);
  // Comes after the append and after the style, so the note's symbology is applied to a leader
  // that already belongs to the drawing.
  applyElementSymbology(note, leader);

  // 18. A text note without a dogleg goes through one read and write open
  // more, which brings a database's layout of it up to date (this one's
  // is kept current by every setter already).
  if (!text.isNull() && (settings.spline || std::fabs(dogleg) <= kZero))
  {
    leader->downgradeOpen();
    leader->upgradeOpen();
  }

  // 19. What the note became.
  OdDgnImportPathData record;
  // The leader has an object id only once it has been appended to the owner, so the record cannot
  // be filled earlier.
  record.objectIds.push_back(leader->objectId());
  registerCreatedObjects(note->elementId(), record);
}

OdDgnImportPE* noteDimensionImporter()
{
  // Built on the first call and alive until the program ends; callers share this one object and
  // must not delete it.
  static OdDgnNoteDimensionImportPE s_importer;
  return &s_importer;
}
} // namespace TD_DGN_IMPORT
