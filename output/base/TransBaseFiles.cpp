// File names of the conversion, the layer name lists, paper sizes, stroke fonts
// and the compression of a finished SVG file.
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <zlib.h>

#include "CommonRoutines.h"
#include "OutputFiles.h"
#include "TRANS_BASE2.h"

bool TRANS_BASE2::gzipFile(const OdString& source, const OdString& target)
{
  const std::string sourceName = odStringToUtf8(source);
  const std::string targetName = odStringToUtf8(target);
  if (sourceName.empty() || targetName.empty() || sourceName == targetName || refusesInputFile(targetName))
    return false;
  FILE* in = std::fopen(sourceName.c_str(), "rb");
  if (in == nullptr)
    return false;
  // The compressed data goes to a private file beside the target and replaces
  // it only once complete: a failure never leaves a half-written file behind.
  ReplacementFile part(targetName);
  const int descriptor = part.isOpen() ? ::dup(part.descriptor()) : -1;
  gzFile out = descriptor >= 0 ? gzdopen(descriptor, "wb") : nullptr;
  if (out == nullptr) {
    if (descriptor >= 0)
      ::close(descriptor);
    std::fclose(in);
    return false;
  }
  long bytesRead = 0;
  bool ok = true;
  char buffer[128];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0)
      break;
    bytesRead += static_cast<long>(n);
    if (gzwrite(out, buffer, static_cast<unsigned>(n)) != static_cast<int>(n)) {
      ok = false;
      break;
    }
  }
  if (std::ferror(in))
    ok = false;
  std::fclose(in);
  if (gzclose(out) != Z_OK)
    ok = false;
  if (!ok || !part.commit())
    return false;
  const long written = FileSize(targetName);
  // An empty source compresses by nothing rather than by a division by zero.
  const double factor = bytesRead > 0 ? (1.0 - static_cast<double>(written) / static_cast<double>(bytesRead)) * 100.0 : 0.0;
  std::printf("Read %ld bytes, Wrote %ld bytes, Compression factor %4.2f%%\n", bytesRead, written, factor);
  std::fflush(stdout);
  return true;
}

long TRANS_BASE2::FileSize(const std::string& name)
{
  FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr)
    return 0;
  long size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0)
    size = std::ftell(f);
  std::fclose(f);
  return size < 0 ? 0 : size;
}

void TRANS_BASE2::SetInputFileName(const OdString& name)
{
  try {
    inputFileName = name;
  } catch (...) {
    logMessage("Error setting Input File Name");
  }
}

void TRANS_BASE2::SetOutputFileName(const OdString& name)
{
  try {
    outputFileName = name;
    if (outputBaseName.isEmpty()) {
      const int dot = ExtensionDot(name);
      outputBaseName = dot >= 0 ? name.left(dot) : name;
    }
  } catch (...) {
    logMessage("Error setting Output File Name");
  }
}

namespace {

void AppendPieces(std::vector<std::string>& list, const OdString& text)
{
  splitToList(list, odStringToUtf8(text), ";");
}

// The visibility lists decide what is hidden: an empty piece (from an empty list or a
// stray ";") would make an "only these" list non-empty and hide every layer.
void AppendLayerNames(std::vector<std::string>& list, const OdString& text)
{
  std::vector<std::string> pieces;
  AppendPieces(pieces, text);
  for (std::string& piece : pieces)
    if (!piece.empty())
      list.push_back(std::move(piece));
}

} // namespace

void TRANS_BASE2::SetRoomLayers(const OdString& list)
{
  AppendPieces(roomLayers, list);
}

void TRANS_BASE2::SetTextLayers(const OdString& list)
{
  AppendPieces(textLayers, list);
}

// "Layers on": only these, all others off. "Layers off": all but these.
// "Part on" and "part off" change single layers and leave the others as the
// drawing has them.
void TRANS_BASE2::SetLayersOnList(const OdString& list)
{
  AppendLayerNames(onlyLayers, list);
}

void TRANS_BASE2::SetLayersOffList(const OdString& list)
{
  AppendLayerNames(skipLayers, list);
}

void TRANS_BASE2::SetPartialOnList(const OdString& list)
{
  AppendLayerNames(visibleLayers, list);
}

void TRANS_BASE2::SetPartialOffList(const OdString& list)
{
  AppendLayerNames(hiddenLayers, list);
}

bool TRANS_BASE2::PaperSizeFromCode(int code, int formatCode, int orientation, double& width, double& height)
{
  struct Paper
  {
    double shortSide;
    double longSide;
    bool millimetres;
  };
  static const Paper kPapers[18] = {
    {8.5, 11, false},  {11, 17, false},   {17, 22, false},   {22, 34, false},   {34, 44, false},  {841, 1189, true},
    {594, 841, true},  {420, 594, true},  {297, 420, true},  {210, 297, true},  {148, 210, true}, {9, 12, false},
    {12, 18, false},   {18, 24, false},   {24, 36, false},   {36, 48, false},   {30, 36, false},  {8.5, 14, false}};
  if (code < 1 || code > 18)
    return false;
  const Paper& p = kPapers[code - 1];
  double shortSide = p.shortSide;
  double longSide = p.longSide;
  if (formatCode == 1007) {
    const double factor = p.millimetres ? 72.0 / 25.4 : 72.0;
    shortSide *= factor;
    longSide *= factor;
  }
  if (orientation == 1) {
    width = longSide;
    height = shortSide;
  } else {
    width = shortSide;
    height = longSide;
  }
  return true;
}

bool TRANS_BASE2::GetPaperSize(double& width, double& height) const
{
  int orientation = paperOrientation;
  if (orientation == -1) {
    // The view's drawing extents, which the walk hands over before the view
    // is sized; before any, what has been drawn.
    double minX = allExtents.minX, minY = allExtents.minY, maxX = allExtents.maxX, maxY = allExtents.maxY;
    GetDrawingExtents(minX, minY, maxX, maxY);
    orientation = std::fabs(maxY - minY) > std::fabs(maxX - minX) ? 0 : 1;
  }
  // Under the DIN standard the American size codes name the DIN sheet of
  // their rank.
  return PaperSizeFromCode(SheetOfStandard(paperSizeCode, paperMode), GetFormatCode(), orientation, width, height);
}

bool TRANS_BASE2::IsStrokeFont(const OdString& fontFile) const
{
  OdString name = fontFile;
  name.trim();
  // Asked for every text: a bare font name is not searched for a folder.
  if (name.find(L'\\') >= 0 || name.find(L'/') >= 0)
  {
    const int separator = lastSeparatorPosition(name);
    if (separator >= 0)
      name = name.mid(separator + 1);
  }
  if (name.isEmpty())
    return false;
  for (const OdString& entry : strokeFonts) {
    if (entry.iCompare(name) == 0)
      return true;
  }
  return false;
}

std::string TRANS_BASE2::OutputFolder() const
{
  const std::string name = odStringToUtf8(outputFileName.isEmpty() ? outputBaseName : outputFileName);
  const size_t separator = name.find_last_of('/');
  return separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
}
