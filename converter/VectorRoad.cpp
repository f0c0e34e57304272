// The vector road: the output device of the format code, the settings it
// takes from the converter and the drawing, the layer switches, and the
// vectorizer device the walk draws through.
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "CommonRoutines.h"
#include "DRAWEXTENTS.h"
#include "DRAWPDF.h"
#include "DRAWSIMPLESVG.h"
#include "DRAWSVG.h"
#include "DbBlockWalk.h"
#include "DgnBorders.h"
#include "DrawingConverter.h"
#include "DriverGlobals.h"
#include "DriverState.h"
#include "ExGsSimpleDevice.h"
#include "OdDbBlockTableRecord.h"
#include "OdDbEntities.h"
#include "OdDbSymbolTable.h"
#include "OdDbSymbolTableRecord.h"
#include "OdError.h"
#include "OutputFiles.h"
#include "OutputGuard.h"
#include "PlotStyleSheets.h"
#include "HostServices.h"
#include "TRANS_BASE2.h"
#include "ViewDrawState.h"

namespace
{
// Linear search that ignores case, so a list entry "walls" matches a layer named "WALLS". The
// whole name must match; an empty list matches nothing.
bool inList(const std::vector<std::string>& list, const std::string& name)
{
  for (const std::string& item : list)
    if (equalsIgnoreCase(item, name))
      return true;
  return false;
}

// A field of the layer list: quoted when it holds a separator, a quote or a
// line break, with quotes doubled.
std::string csvField(const std::string& text)
{
  // Text without special characters is returned unquoted. Otherwise the field is wrapped in
  // quotes: a,"b" becomes "a,""b""", so a layer name can never add a column or a row to the list.
  if (text.find_first_of(",\"\r\n") == std::string::npos)
    return text;
  std::string out = "\"";
  for (char c : text)
  {
    if (c == '"')
      out += '"';
    out += c;
  }
  return out + "\"";
}

std::string hexHandle(const OdDbObjectId& id)
{
  // A 64-bit handle takes at most 16 hex digits, so 24 characters hold it with its terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(OdUInt64(id.handle())));
  return text;
}

// Off and frozen both count as hidden. A layer that cannot be opened, or is not a layer record,
// counts as visible, so one bad reference does not stop the entity list.
bool layerHidden(const OdDbObjectId& layerId)
{
  try
  {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(layerId.openObject().get());
    return !layer.isNull() && (layer->isOff() || layer->isFrozen());
  }
  catch (const OdError&)
  {
    return false;
  }
}

// Signed area of a closed outline of vertices with bulges (shoelace plus
// the circular segments).
double polylineArea(const std::vector<OdGePoint2d>& points, const std::vector<double>& bulges)
{
  const size_t n = points.size();
  if (n < 2)
    return 0.0;
  double area = 0.0;
  for (size_t i = 0; i < n; ++i)
  {
    const OdGePoint2d& a = points[i];
    const OdGePoint2d& b = points[(i + 1) % n];
    // Each edge adds twice its signed area, and the arc term below is doubled in the same way; the
    // single division by two at the end serves both.
    area += a.x * b.y - b.x * a.y;
    const double bulge = i < bulges.size() ? bulges[i] : 0.0;
    if (bulge != 0.0)
    {
      const double chord = std::hypot(b.x - a.x, b.y - a.y);
      if (chord > 0.0)
      {
        // The bulge is the tangent of a quarter of the arc's angle. Two points 2 apart, both with
        // bulge 1, give theta = pi and radius 1, so each edge adds pi; the edges themselves add 0,
        // and half of 2 pi is pi, the area of the unit circle.
        const double theta = 4.0 * std::atan(bulge);
        const double radius = chord / (2.0 * std::sin(theta / 2.0));
        // Segment area, signed with the bulge: counter-clockwise arcs add.
        area += radius * radius * (theta - std::sin(theta));
      }
    }
  }
  return std::fabs(area / 2.0);
}

// The entities of a block definition, or of a space (walk null), and of
// the definitions their references place, through the shared block walk.
void WriteEntityRecords(std::ostream& out, OdDbObjectIterator* it, double scale, DbBlockWalk* walk)
{
  for (; !it->done(); it->step())
  {
    // A walk that refuses the visit ends this whole block, not just the current entity. Model
    // space passes null and has no such limit at its own level.
    if (walk && !walk->visit())
      return;
    OdDbEntityPtr entity;
    try
    {
      entity = it->entity();
    }
    catch (const OdError&)
    {
      continue;
    }
    if (entity.isNull())
      continue;
    // A reference gets no row of its own; its definition is walked in its place. If the block
    // cannot be opened, only this reference is lost and the loop goes on.
    if (OdDbBlockReference* ref = OdDbBlockReference::cast(entity).get())
    {
      try
      {
        OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(ref->blockTableRecord().openObject().get());
        if (block.isNull())
          continue;
        DbBlockWalk inner(block->objectId());
        // This test and visit() are the only brakes on the recursion in this function, so keep
        // both when changing the walk.
        if (!inner.entered())
          continue;
        const OdGeScale3d s = ref->scaleFactors();
        OdDbObjectIteratorPtr entities = block->newIterator();
        // Areas grow with the product of the x and y scales, and nested references multiply up: a
        // block placed at 2 by 3 inside one placed at 2 by 2 passes down 6 * 4 = 24.
        WriteEntityRecords(out, entities.get(), s.sx * scale * s.sy, &inner);
      }
      catch (const OdError&)
      {
      }
      continue;
    }
    std::vector<OdGePoint2d> points;
    std::vector<double> bulges;
    if (OdDbPolyline* p = OdDbPolyline::cast(entity).get())
    {
      // Points and bulges are filled in step, because polylineArea pairs them by index: bulge i
      // shapes the edge from point i to the next one.
      for (unsigned i = 0; i < p->numVerts(); ++i)
      {
        OdGePoint2d v;
        p->getPointAt(i, v);
        points.push_back(v);
        bulges.push_back(p->getBulgeAt(i));
      }
    }
    else if (OdDb2dPolyline* p = OdDb2dPolyline::cast(entity).get())
    {
      const OdDbObjectIdArray ids = p->vertexIds();
      for (unsigned i = 0; i < ids.length(); ++i)
      {
        OdDb2dVertexPtr v = OdDb2dVertex::cast(ids[i].openObject().get());
        // Skipping before either push keeps the two lists aligned when a vertex cannot be read as
        // a 2D vertex.
        if (v.isNull())
          continue;
        points.emplace_back(v->position().x, v->position().y);
        bulges.push_back(v->bulge());
      }
    }
    else
      continue;
    std::ostringstream area;
    area << std::fixed << std::setprecision(2) << polylineArea(points, bulges) * scale;
    // A row holds the entity's handle, its layer's handle, the area with two decimals, a constant
    // 1 and the layer's visibility. An area of 12.3456 at scale 2 is written as 24.69. Layers are
    // named by handle so that the row matches the handle in the L rows.
    out << "P," << hexHandle(entity->objectId()) << "," << hexHandle(entity->layerId()) << "," << area.str()
        << ",1," << (layerHidden(entity->layerId()) ? "hidden" : "visible") << "\n";
  }
}
} // namespace

// A configured name wins and is used as it stands. Otherwise the name follows the output:
// "plan.svg" gives "plan.csv". The search is case-sensitive, so "plan.SVG" is left unchanged by
// the loop and becomes "plan.SVG.csv", which keeps the list from taking the output's own name.
std::string CDrawingConverter::LayerListFileName(const OdString& output) const
{
  if (!m_csvFileName.isEmpty())
    return odStringToUtf8(m_csvFileName);
  std::string file = odStringToUtf8(output);
  for (size_t at; (at = file.find(".svg")) != std::string::npos;)
    file.replace(at, 4, ".csv");
  if (file == odStringToUtf8(output))
    file += ".csv";
  return file;
}

void CDrawingConverter::WriteLayerListFile(OdDbDatabase* pDb, const std::string& file)
{
  if (pDb == nullptr)
    return;
  // The list is built in memory and the file opened only afterwards. An SDK error part way is
  // logged, and the rows gathered up to then are still written.
  std::ostringstream out;
  try
  {
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(pDb->getLayerTableId().openObject().get());
    if (!layers.isNull())
    {
      for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
      {
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecordId().openObject().get());
        // The converter's own helper layer holds nothing the viewer shows.
        if (layer.isNull() || layer->getName().iCompare(OdString(L"brwExtraLayerDoNotConvert")) == 0)
          continue;
        // Layer rows come before the entity rows that refer to them by handle. The name is the one
        // free text in the list and so the only field that goes through csvField.
        out << "L," << hexHandle(layer->objectId()) << "," << csvField(odStringToUtf8(layer->getName())) << ",0,1,"
            << (layer->isOff() || layer->isFrozen() ? "hidden" : "visible") << "\n";
      }
    }
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(pDb->getModelSpaceId().openObject().get());
    if (!model.isNull())
    {
      OdDbObjectIteratorPtr it = model->newIterator();
      WriteEntityRecords(out, it.get(), 1.0, nullptr);
    }
  }
  catch (const OdError& e)
  {
    logMessageString("Layer list incomplete", odStringToUtf8(e.description()));
  }
  // The input file is treated like a file that cannot be opened: the failure is logged and the
  // conversion goes on without a list.
  FILE* f = refusesInputFile(file) ? nullptr : std::fopen(file.c_str(), "wb");
  if (f == nullptr)
  {
    logMessageString("Unable to write the layer list", file);
    return;
  }
  const std::string text = out.str();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The lists have a fixed precedence: a filled m_layersOn decides every layer, else a filled
// m_layersOff only switches its own layers off, and the m_partOn and m_partOff lists count only
// when both of those are empty. With all four empty the drawing is not opened for writing.
void CDrawingConverter::ApplyLayerLists(OdDbDatabase* pDb)
{
  if (pDb == nullptr || (m_layersOn.empty() && m_layersOff.empty() && m_partOn.empty() && m_partOff.empty()))
    return;
  OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(pDb->getLayerTableId().openObject().get());
  if (layers.isNull())
    return;
  for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
  {
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecordId().openObject(OdDb::kForWrite).get());
    if (layer.isNull())
      continue;
    const std::string name = odStringToUtf8(layer->getName());
    if (!m_layersOn.empty())
    {
      // Only the listed layers are shown: they are switched on and every
      // other layer off.
      layer->setIsOff(!inList(m_layersOn, name));
    }
    else if (!m_layersOff.empty())
    {
      if (inList(m_layersOff, name))
        layer->setIsOff(true);
    }
    else
    {
      if (inList(m_partOn, name))
        layer->setIsOff(false);
      // Tested after m_partOn, so a layer named in both lists ends up off.
      if (inList(m_partOff, name))
        layer->setIsOff(true);
    }
  }
}

// Switches the named layers in the open drawing and mirrors the choice in m_layerStates. Names are
// compared without regard to case. The result is 0 even when a name is not found, which is only
// traced.
int CDrawingConverter::switchLayers(const std::vector<OdString>& names, bool on)
{
  traceMessage(on ? "Set Layers On" : "Set Layers Off");
  if (drawingDb.isNull())
    return 0;
  OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(drawingDb->getLayerTableId().openObject().get());
  for (const OdString& name : names)
  {
    bool matched = false;
    // A drawing without a readable layer table has no layer to switch.
    OdDbSymbolTableIteratorPtr it = layers.isNull() ? OdDbSymbolTableIteratorPtr() : layers->newIterator();
    for (; !it.isNull() && !it->done(); it->step())
    {
      OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecordId().openObject(OdDb::kForWrite).get());
      if (!layer.isNull() && layer->getName().iCompare(name) == 0)
      {
        layer->setIsOff(!on);
        matched = true;
      }
    }
    if (!matched)
      traceOdString("Unable to find Layer", name);
    // The remembered state is updated even when the drawing has no such layer, because the two are
    // matched separately.
    for (auto& state : m_layerStates)
      if (state.first.iCompare(name) == 0)
        state.second = on;
  }
  return 0;
}

int CDrawingConverter::switchAllLayers(bool on)
{
  traceMessage(on ? "Set All Layers On" : "Set All Layers Off");
  if (!drawingDb.isNull())
  {
    OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(drawingDb->getLayerTableId().openObject().get());
    OdDbSymbolTableIteratorPtr it = layers.isNull() ? OdDbSymbolTableIteratorPtr() : layers->newIterator();
    for (; !it.isNull() && !it->done(); it->step())
    {
      OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(it->getRecordId().openObject(OdDb::kForWrite).get());
      if (!layer.isNull())
        layer->setIsOff(!on);
    }
  }
  for (auto& state : m_layerStates)
    state.second = on;
  return 0;
}

// Answers from m_layerStates alone, without opening the drawing's layer table.
int CDrawingConverter::IsLayerKnown(const OdString& name) const
{
  for (const auto& state : m_layerStates)
    if (state.first.iCompare(name) == 0)
      return 1;
  return 0;
}

// Runs the whole road: picks the device, passes it the settings, switches layers, then draws
// between BeginOutput and EndOutput. A drawing must already be loaded, since db is used straight
// away. The order matters in places: settings that decide file names come before the guard, and
// global state is filled before Convert reads it. Returns 0 or a negative code.
int CDrawingConverter::ConvertToVector(int code)
{
  traceMessage("Convert to Vector");
  switch (code)
  {
  case 1016:
  case 1017:
  {
    auto svg = std::make_unique<DRAWSVG>();
    svg->SetUnifiedOutput(m_unified);
    m_device = std::move(svg);
    break;
  }
  case 1018:
    m_device = std::make_unique<DRAWSIMPLESVG>();
    break;
  case 1019:
    m_device = std::make_unique<DRAWEXTENTS>();
    break;
  case 1007:
    m_device = std::make_unique<DRAWPDF>();
    break;
  default:
    logMessageInt("Unsupported Output Format", code);
    return kUnsupportedOutputFormat;
  }
  TRANS_BASE2& device = *m_device;
  OdDbDatabase* db = drawingDb.get();
  device.SetMeasurement(int(db->getMEASUREMENT()));
  device.SetUnitFormat(db->getLUNITS());
  device.SetUnitPrecision(db->getLUPREC());
  device.SetInsertionUnits(db->getINSUNITS());
  // A DGN drawing is drawn with the widths of its pen table, keyed by the
  // lineweights its weights became, and its palette knows the table.
  if (inputIsDgn)
  {
    device.LoadPenWidths(penWidthTable);
    // Modes 1 to 4 are passed on as they are; anything else becomes 0, so a mode of 7 selects
    // table 0.
    device.SetPenTable(m_pdkMode >= 1 && m_pdkMode <= 4 ? m_pdkMode : 0);
  }
  if (!m_fontPath.isEmpty())
    device.SetFontFolder(m_fontPath);
  traceMessage("Set Output Format Pointer");
  // The global pointer does not own the device; it is valid only as long as m_device holds this
  // object.
  currentOutputDevice = &device;

  // A copy, because GetDefaultExtension may change the name; m_outputFile keeps what was asked
  // for.
  OdString output = m_outputFile;
  traceOdString("Fix Output Name", output);
  device.GetDefaultExtension(output);
  logMessageString("Output File Name", odStringToUtf8(output));
  // The device's own name for the output (its extension put in) is checked
  // before anything of the road is opened.
  if (refusesInputFile(odStringToUtf8(output)))
    return kSameInputAndOutputName;
  device.SetInputFileName(m_inputFile);
  device.SetOutputFileName(output);
  device.SetDefaultFont(m_defaultFont);
  device.SetItalicFont(m_defaultItalicFont);
  device.SetMargin(m_margin);
  imageBrightness = m_brightness;
  device.SetImageBrightness(m_brightness);
  if (m_toolTips)
    device.SetDoTooltips();
  if (m_strokeText)
    device.SetStrokeText();
  device.SetPaperOrientation(m_orientation);
  device.SetJsonParameters(m_json);
  device.SetPointOutput(m_ptc);
  if (drawingDatabase)
    device.LoadTextStyles(*drawingDatabase);
  if (m_handleLayersAll)
    device.SetAllHandleLayers();
  device.SetExportBlockAttributes(m_allAttributes);
  // The output settings the parameters carry, which the device's writers read:
  // the random id prefix, one file per layer, the text shown as empty and the
  // smallest text drawn.
  if (m_postfix)
    device.SetUniqueIds();
  if (m_repository)
    device.SetRepository();
  if (m_jsUnicode)
    device.SetScriptUnicode();
  if (m_csv)
    device.SetCsvLayerList();
  device.SetLayerFiles(m_breakByLayer);
  if (!m_blankAttributes.isEmpty())
    device.SetHiddenText(m_blankAttributes);
  device.SetMinTextHeight(m_minFontSize);
  // An explicit tolerance wins for every format. Without one, only code 1007 is given 0.01, and
  // the other devices keep their own default.
  if (m_toleranceSet)
    device.SetTolerance(m_tolerance);
  else if (code == 1007)
    device.SetTolerance(0.01);
  if (m_handleBased)
    device.SetHandleBased();
  // The guard watches the names the device writes, which are not always the
  // name it was given (escaped file names, unless each layer has a file);
  // it is set once the settings that decide them are in, before anything
  // is written.
  const OutputGuard guard(device.FileNameOnDisk(output), m_logFile);

  // Written before the layer switches below, so the list shows each layer's visibility as the
  // drawing holds it and not as this run draws it.
  if ((code == 1016 || code == 1017) && m_csv)
  {
    const std::string list = LayerListFileName(output);
    device.SetLayerListFile(list);
    WriteLayerListFile(db, list);
  }

  try
  {
    if (allLayersOn && (code == 1016 || code == 1017))
    {
      OdDbSymbolTablePtr layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject().get());
      for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !layers.isNull() && !it->done(); it->step())
      {
        OdDbLayerTableRecordPtr layer =
            OdDbLayerTableRecord::cast(it->getRecordId().openObject(OdDb::kForWrite).get());
        if (layer.isNull())
          continue;
        const std::string name = odStringToUtf8(layer->getName());
        if (layer->isOff())
        {
          // The name is recorded before the flag is cleared, since afterwards the layer can no
          // longer be told from one that was on.
          device.AddOffLayer(name);
          layer->setIsOff(false);
        }
        else if (layer->isFrozen())
        {
          device.AddFrozenLayer(name);
          layer->setIsFrozen(false);
        }
      }
    }
    // Runs after all layers were switched on, so the run's own lists have the last word: a layer
    // in m_layersOff is off again here.
    ApplyLayerLists(db);
  }
  catch (const OdError& e)
  {
    // Not fatal: drawing goes on with whatever layers were switched before the error.
    logMessageString("Layer switches incomplete", odStringToUtf8(e.description()));
  }

  // The input's format picks the device's palette (DWF) and how the SVG
  // metadata names the current page (PDF).
  device.SetPaletteMode(m_inputFormat);
  if (!m_blocks)
    device.SetGroupBlocks(false);
  if (m_monochrome)
    device.SetColorMode(1);
  else if (m_greyscale)
    device.SetColorMode(2);
  if (!m_rLayers.isEmpty())
    device.SetRoomLayers(m_rLayers);
  // The list is process-wide, so names from an earlier run must be dropped even when this run
  // ignores no blocks. It has to be filled before it is copied into the draw state below.
  ignoredBlockNames.clear();
  if (!m_ignoreBlocks.isEmpty())
    split(ignoredBlockNames, odStringToUtf8(m_ignoreBlocks), ";");
  if (!m_layersOffText.isEmpty())
    device.SetLayersOffList(m_layersOffText);
  if (!m_layersOnText.isEmpty())
    device.SetLayersOnList(m_layersOnText);
  if (!m_partOffText.isEmpty())
    device.SetPartialOffList(m_partOffText);
  if (!m_partOnText.isEmpty())
    device.SetPartialOnList(m_partOnText);
  if (!m_blockName.isEmpty())
    device.SetSpecialBlockName(m_blockName);
  if (!m_attributeName.isEmpty())
    device.SetLabelTag(m_attributeName);
  if (!m_tLayers.isEmpty())
    device.SetTextLayers(m_tLayers);
  if (!m_handleLayers.isEmpty())
    device.SetHandleLayers(m_handleLayers);
  if (!m_regex.empty())
    device.SetNamePattern(m_regex);
  device.SetLayerStrokeFactor(m_layerStrokeFactor);
  // Input format 1000 draws with a fifth of the asked width scale: 2.0 becomes 0.4.
  device.SetLineWidthScale(m_inputFormat == 1000 ? m_lineWidthScale * 0.2 : m_lineWidthScale);
  if (m_lineTypeScale > 0.0)
    device.SetDashScale(m_lineTypeScale);
  device.SetThumbnailFraction(m_thumbnailThreshold);
  device.SetMinLineWidth(m_minLineWidth);
  device.SetExportAreas(m_listArea || !m_rLayers.isEmpty());
  const int units = db->getINSUNITS();
  // Units that are not listed, such as 0, fall back on the drawing's measurement system: "mm" for
  // metric, else "in".
  const char* word = units == 1 ? "in" : units == 2 ? "ft" : units == 3 ? "mi" : units == 4 ? "mm" : units == 5 ? "cm"
                   : units == 6 ? "m" : units == 10 ? "yd" : db->getMEASUREMENT() == OdDb::kMetric ? "mm" : "in";
  device.SetUnitsText(word);

  traceMessage("Create Context Object");
  giContext = OdGiContextForDbDatabase::createObject();
  gsDevice = ExGsSimpleDevice::createDevice(1);
  viewDrawState().dwfInput = inputIsDwf;
  viewDrawState().imageBrightness = imageBrightness;
  viewDrawState().excludedBlockNames = ignoredBlockNames;
  traceMessage("Set Database");
  giContext->setDatabase(db);
  // Fonts and shapes are looked for in the drawing's folder and the font
  // folders only.
  std::vector<std::string> fontFolders;
  split(fontFolders, odStringToUtf8(m_fontPath), ";");
  for (const std::string& folder : fontFolders)
    if (!folder.empty())
      giContext->addSupportFolder(utf8ToOdString(folder));

  applyPlotStyleSheet(db, hostServices(), m_ctbFileName);
  loadPlotStyleTable(giContext.get(), db, hostServices(), m_ctbFileName);

  if (device.BeginOutput() != 0)
  {
    // Nothing was drawn, so Convert and EndOutput are skipped, and files the device had already
    // started are removed.
    gsDevice.release();
    giContext.release();
    guard.removeWritten();
    return kBeginOutputFailed;
  }
  // The exceptions caught below become a result code, so that EndOutput and the releases still run
  // after a failed walk.
  int result = 0;
  try
  {
    result = Convert();
  }
  catch (const OdError& e)
  {
    logMessageString("Error converting the drawing", odStringToUtf8(e.description()));
    result = kWalkFailed;
  }
  catch (const std::exception& e)
  {
    logMessageString("Error converting the drawing", e.what());
    result = kWalkFailed;
  }
  result = refuseCutExpansion(result);
  // Called after a failed walk too, and before the guard is asked, so that what the device writes
  // on closing is counted. Success is judged by the files present, not by this return value.
  const int ended = device.EndOutput();
  (void)ended;
  // Treat db as gone from here on. The layout helper goes before the device it was set up on, and
  // the drawing context last.
  ReleaseDatabase();
  layoutHelper.release();
  gsDevice.release();
  giContext.release();
  // A file of the road refused for being the input fails the whole road.
  if (result >= 0 && inputFileRefused())
    result = kSameInputAndOutputName;
  // Checked only while the result is still good, so an earlier failure keeps its own code.
  if (result >= 0 && !guard.anyWritten())
  {
    logMessage("No output was written");
    result = kOutputFailed;
  }
  // Any failure, including those found after the drawing was finished, removes the road's files,
  // so no partial output is left behind.
  if (result < 0)
    guard.removeWritten();
  // Positive results of the walk are folded into 0; callers see only success or a negative code.
  return result < 0 ? result : 0;
}
