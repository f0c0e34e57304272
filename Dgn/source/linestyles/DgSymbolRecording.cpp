#include "linestyles/DgSymbolRecording.h"

#include <algorithm>
#include <vector>

#include "OdError.h"
#include "OdRxClass.h"

RX_DEFINE_BUILTIN_MEMBERS(OdGiDgSymDrawable, OdGiDrawable, nullptr)

// ---------------------------------------------------------------------------
// The symbol drawable.

OdGiDgSymDrawablePtr OdGiDgSymDrawable::createObject()
{
  return OdRxObjectImpl<OdGiDgSymDrawable, OdGiDgSymDrawable>::createObject();
}

OdResult OdGiDgSymDrawable::getGeomExtents(OdGeExtents3d& extents) const
{
  extents = m_extents;
  const OdGePoint3d& lo = m_extents.minPoint();
  const OdGePoint3d& hi = m_extents.maxPoint();
  return (hi.x >= lo.x && hi.y >= lo.y && hi.z >= lo.z) ? eOk : eNotApplicable;
}

OdUInt32 OdGiDgSymDrawable::setAttributes(OdGiDrawableTraits*) const { return 0; }

bool OdGiDgSymDrawable::worldDraw(OdGiWorldDraw*) const { return true; }

// ---------------------------------------------------------------------------
// Recording.

namespace
{
// The sources being recorded on this thread, outermost first. A source is
// known by its database id, else by its address: a symbol element opened
// twice is two objects with one id.
thread_local std::vector<const void*> t_recording;

const void* sourceKey(const OdGiDrawable& source)
{
  if (OdDbStub* id = source.id())
    return id;
  return &source;
}

// Marks a source as being recorded for as long as the recording runs,
// however it ends.
class RecordingMark
{
public:
  explicit RecordingMark(const void* key) : m_key(key) { t_recording.push_back(key); }
  ~RecordingMark()
  {
    auto it = std::find(t_recording.rbegin(), t_recording.rend(), m_key);
    if (it != t_recording.rend())
      t_recording.erase(std::next(it).base());
  }
  RecordingMark(const RecordingMark&) = delete;
  RecordingMark& operator=(const RecordingMark&) = delete;

  static bool isRecording(const void* key)
  {
    return std::find(t_recording.begin(), t_recording.end(), key) != t_recording.end();
  }

private:
  const void* m_key;
};
} // namespace

OdGiDgSymRecorder::OdGiDgSymRecorder() = default;

OdGiDgSymRecorder::~OdGiDgSymRecorder()
{
  // The embranchment holds the vectorizer's output and feeds the
  // accumulator: it goes first.
  m_pBranch.release();
  m_pExtents.release();
}

bool OdGiDgSymRecorder::recordSymbol(OdGiDgSymDrawable& symbol, const OdGiDrawable& source, OdGiContext* context)
{
  const void* key = sourceKey(source);
  if (RecordingMark::isRecording(key))
    return false;

  OdGiDgSymRecorder recorder;
  // Both nodes exist before anything is drawn, or nothing is.
  recorder.m_pExtents = odGiCreateConveyorNode<OdGiExtAccum>();
  recorder.m_pBranch = odGiCreateConveyorNode<OdGiConveyorEmbranchment>();

  recorder.drawContextFlags() |= kOdGiDgDrawingPointSymbol;
  recorder.setDrawContext(context);
  recorder.m_pContainer = &symbol.container();

  recorder.m_pExtents->setDrawContext(&recorder);
  recorder.m_pBranch->input().addSourceNode(recorder.output());
  recorder.m_pBranch->output().setDestGeometry(symbol.container());
  recorder.m_pExtents->input().addSourceNode(recorder.m_pBranch->secondOutput());

  {
    RecordingMark mark(key);
    try
    {
      recorder.draw(&source);
    }
    catch (...)
    {
      // A symbol that cannot be drawn is left out; the strokes that would
      // carry it are still drawn.
      return false;
    }
  }

  OdGeExtents3d extents;
  if (!recorder.m_pExtents->getExtents(extents))
    return false;
  symbol.setExtents(extents);
  return true;
}

void OdGiDgSymRecorder::setColor(OdUInt16 color)
{
  if (m_pContainer)
  {
    m_pContainer->setColor(color);
    m_pContainer->addRecordedTraits(kOdGiDgSymColor);
  }
  OdGiBaseVectorizer::setColor(color);
}

void OdGiDgSymRecorder::setTrueColor(const OdCmEntityColor& color)
{
  if (m_pContainer)
  {
    m_pContainer->setTrueColor(color);
    m_pContainer->addRecordedTraits(kOdGiDgSymColor);
  }
  OdGiBaseVectorizer::setTrueColor(color);
}

void OdGiDgSymRecorder::setFillType(OdGiFillType fillType)
{
  if (m_pContainer)
  {
    m_pContainer->setFillType(fillType);
    m_pContainer->addRecordedTraits(kOdGiDgSymFillType);
  }
  OdGiBaseVectorizer::setFillType(fillType);
}

void OdGiDgSymRecorder::setLineWeight(int lineWeight)
{
  if (m_pContainer)
  {
    m_pContainer->setLineWeight(lineWeight);
    m_pContainer->addRecordedTraits(kOdGiDgSymLineWeight);
  }
  OdGiBaseVectorizer::setLineWeight(lineWeight);
}

void OdGiDgSymRecorder::setDrawFlags(OdUInt32 drawFlags)
{
  if (m_pContainer)
  {
    m_pContainer->setDrawFlags(drawFlags);
    m_pContainer->addRecordedTraits(kOdGiDgSymDrawFlags);
  }
  OdGiBaseVectorizer::setDrawFlags(drawFlags);
}

void OdGiDgSymRecorder::setSelectionGeom(bool selectionGeom)
{
  if (m_pContainer)
  {
    m_pContainer->setSelectionGeom(selectionGeom);
    m_pContainer->addRecordedTraits(kOdGiDgSymSelectionGeom);
  }
  OdGiBaseVectorizer::setSelectionGeom(selectionGeom);
}

void OdGiDgSymRecorder::setSecondaryTrueColor(const OdCmEntityColor& color)
{
  if (m_pContainer)
  {
    m_pContainer->setSecondaryTrueColor(color);
    m_pContainer->addRecordedTraits(kOdGiDgSymSecondaryColor);
  }
  OdGiBaseVectorizer::setSecondaryTrueColor(color);
}

void OdGiDgSymRecorder::onTraitsModified()
{
  OdGiBaseVectorizer::onTraitsModified();
  if (m_pContainer)
    m_pContainer->recordTraitsModified();
}

// ---------------------------------------------------------------------------
// Replay.

namespace
{
// Bits of the draw flags that belong to the symbol's colours: without them
// a filled area would take the symbol's secondary colour.
constexpr OdUInt32 kContourFillFlag = OdGiSubEntityTraits::kDrawContourFill;

// Which recorded traits the replay saves, applies and restores.
struct TraitsInPlay
{
  bool trueColor, fillType, lineWeight, drawFlags, selectionGeom, secondaryColor;

  TraitsInPlay(OdUInt32 recorded, bool useColour, bool useWeight)
    : trueColor((recorded & kOdGiDgSymColor) && useColour), fillType((recorded & kOdGiDgSymFillType) != 0),
      lineWeight((recorded & kOdGiDgSymLineWeight) && useWeight),
      drawFlags((recorded & kOdGiDgSymDrawFlags) != 0),
      selectionGeom((recorded & kOdGiDgSymSelectionGeom) != 0),
      secondaryColor((recorded & kOdGiDgSymSecondaryColor) && useColour)
  {
  }
};

// Gives the drawing context back what the replay may have changed, when
// the replay ends however it ends, and tells the context once when that
// was anything.
class TraitsRestore
{
public:
  TraitsRestore(OdGiConveyorContext& context, const OdGiSubEntityTraitsData& saved, const TraitsInPlay& inPlay,
                OdUInt32 notify)
    : m_context(context), m_saved(saved), m_inPlay(inPlay), m_notify(notify)
  {
  }
  ~TraitsRestore()
  {
    try
    {
      OdGiSubEntityTraits& t = m_context.subEntityTraits();
      if (m_inPlay.trueColor)
        t.setTrueColor(m_saved.trueColor);
      if (m_inPlay.fillType)
        t.setFillType(m_saved.fillType);
      if (m_inPlay.lineWeight)
        t.setLineWeight(m_saved.lineWeight);
      if (m_inPlay.drawFlags)
        t.setDrawFlags(m_saved.drawFlags);
      if (m_inPlay.selectionGeom)
        t.setSelectionGeom(m_saved.selectionGeom);
      if (m_inPlay.secondaryColor)
        t.setSecondaryTrueColor(m_saved.secondaryTrueColor);
      if (m_notify)
        m_context.onTraitsModified();
    }
    catch (...)
    {
      // Nothing may leave a destructor; the traits were set as far as the
      // context took them.
    }
  }
  TraitsRestore(const TraitsRestore&) = delete;
  TraitsRestore& operator=(const TraitsRestore&) = delete;

private:
  OdGiConveyorContext& m_context;
  const OdGiSubEntityTraitsData& m_saved;
  TraitsInPlay m_inPlay;
  OdUInt32 m_notify;
};
} // namespace

OdGiDgSymReader::OdGiDgSymReader(const OdGiDgSymContainer& container, OdGiConveyorGeometry& destination,
                                 OdGiConveyorContext& drawContext, bool useSymbolColour, bool useSymbolWeight)
  : OdGiGeometryPlayerTraits(container, destination, this, &drawContext), m_pContainer(&container),
    m_pDrawContext(&drawContext), m_pDestination(&destination), m_useSymbolColour(useSymbolColour),
    m_useSymbolWeight(useSymbolWeight)
{
}

void OdGiDgSymReader::replaySymbol(const OdGiDgSymDrawable& symbol, OdGiConveyorGeometry* destination,
                                   OdGiConveyorContext* drawContext, bool useSymbolColour, bool useSymbolWeight)
{
  if (!destination)
    return;
  if (!drawContext)
    throw OdError(eInvalidInput);
  OdGiDgSymReader reader(symbol.container(), *destination, *drawContext, useSymbolColour, useSymbolWeight);
  reader.replay();
}

void OdGiDgSymReader::replay()
{
  const OdUInt32 recorded = m_pContainer->recordedTraits();
  const TraitsInPlay inPlay(recorded, m_useSymbolColour, m_useSymbolWeight);
  OdGiSubEntityTraits& t = contextTraits();
  if (inPlay.trueColor)
    m_savedTraits.trueColor = t.trueColor();
  if (inPlay.fillType)
    m_savedTraits.fillType = t.fillType();
  if (inPlay.lineWeight)
    m_savedTraits.lineWeight = t.lineWeight();
  if (inPlay.drawFlags)
    m_savedTraits.drawFlags = t.drawFlags();
  if (inPlay.selectionGeom)
    m_savedTraits.selectionGeom = t.selectionGeom();
  if (inPlay.secondaryColor)
    m_savedTraits.secondaryTrueColor = t.secondaryTrueColor();

  // The traits the context is told of at the end: those the symbol set
  // and the flags let through.
  OdUInt32 notify = recorded;
  if (!m_useSymbolColour)
    notify &= ~OdUInt32(kOdGiDgSymColor | kOdGiDgSymSecondaryColor);
  if (!m_useSymbolWeight)
    notify &= ~OdUInt32(kOdGiDgSymLineWeight);

  TraitsRestore restore(*m_pDrawContext, m_savedTraits, inPlay, notify);
  play();
}

void OdGiDgSymReader::setColor(OdUInt16 color)
{
  if (!m_useSymbolColour)
    return;
  contextTraits().setColor(color);
  m_pDrawContext->onTraitsModified();
}

void OdGiDgSymReader::setTrueColor(const OdCmEntityColor& color)
{
  if (!m_useSymbolColour)
    return;
  contextTraits().setTrueColor(color);
  m_pDrawContext->onTraitsModified();
}

void OdGiDgSymReader::setSecondaryTrueColor(const OdCmEntityColor& color)
{
  if (!m_useSymbolColour)
    return;
  contextTraits().setSecondaryTrueColor(color);
  m_pDrawContext->onTraitsModified();
}

void OdGiDgSymReader::setFillType(OdGiFillType fillType)
{
  // Takes effect with the next notification (a colour, weight or flag
  // change, or the one at the end).
  contextTraits().setFillType(fillType);
}

void OdGiDgSymReader::setLineWeight(int lineWeight)
{
  if (!m_useSymbolWeight)
    return;
  contextTraits().setLineWeight(lineWeight);
  m_pDrawContext->onTraitsModified();
}

void OdGiDgSymReader::setDrawFlags(OdUInt32 drawFlags)
{
  if (!m_useSymbolColour)
    drawFlags &= ~kContourFillFlag;
  contextTraits().setDrawFlags(drawFlags);
  m_pDrawContext->onTraitsModified();
}

void OdGiDgSymReader::setSelectionGeom(bool selectionGeom)
{
  contextTraits().setSelectionGeom(selectionGeom);
  m_pDrawContext->onTraitsModified();
}

OdCmEntityColor OdGiDgSymReader::trueColor() const { return OdCmEntityColor(0, 0, 0); }

OdGiTransparency OdGiDgSymReader::transparency() const { return OdGiTransparency::alpha(0); }
