// Raster images embedded as Base64 PNG data, each with a clip path when it
// has a clip boundary and no rotation.
#include <cmath>
#include <fstream>
#include <iostream>

#include "CommonRoutines.h"
#include "DRAWSVG.h"
#include "OdByteReader.h"

namespace
{
const double kFullTurn = 6.283185;
const double kRadiansToDegrees = 57.29578;

// Only PNG files are embedded: the data address declares PNG, and a path that
// names some other file must not carry that file's bytes into the output.
bool IsPngFile(const std::string& path)
{
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  unsigned char head[8] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  OdByteReader reader(head, static_cast<std::size_t>(in.gcount()));
  if (!reader.canRead(sizeof kSignature))
    return false;
  for (unsigned char expected : kSignature)
  {
    if (reader.readU8() != expected)
      return false;
  }
  return true;
}

bool SameImage(const DrawImage& a, const DrawImage& b)
{
  return equalsIgnoreCase(a.file, b.file) && a.corner1.x == b.corner1.x && a.corner1.y == b.corner1.y &&
         a.scale == b.scale && a.width == b.width && a.height == b.height;
}
} // namespace

int DRAWSVG::OutputImages(std::vector<DrawImage>& images)
{
  if (outputStream == nullptr)
    return 0;
  WriterScope out(writer);
  const double x0 = OriginX();
  const double y0 = OriginY();
  for (size_t i = 0; i < images.size(); ++i)
  {
    DrawImage& image = images[i];
    if (!odFileExists(utf8ToOdString(image.file)))
      continue;
    bool duplicate = false;
    for (size_t k = 0; k < i && !duplicate; ++k)
      duplicate = SameImage(images[k], image);
    if (duplicate)
      continue;
    if (!IsPngFile(image.file))
    {
      logMessageString("Image is not a PNG file, not embedded", image.file);
      // A file written for this run is still removed at its end.
      if (image.flag)
        AddTemporaryFile(image.file);
      continue;
    }

    double rotation = image.rotation;
    if (rotation < 0.0)
      rotation += kFullTurn;
    rotation *= kRadiansToDegrees;

    traceMessage("Check Boundary Size");
    const bool clipped = image.clip.size() > 1 && image.rotation == 0.0;
    if (clipped)
    {
      ++svgClipPathCounter;
      const DrawPoint& c1 = image.clip[0];
      out << "<clipPath id=\"Clip_" << svgClipPathCounter << "\">" << '\n';
      out << "   <path d=\"M" << p2x(c1.x - x0);
      out << "," << p2y(y0 - c1.y);
      if (image.clip.size() == 2)
      {
        const double w = std::fabs(image.clip[1].x - c1.x);
        const double h = std::fabs(image.clip[1].y - c1.y);
        out << "h" << w << "v" << h << "h" << -w << "v" << -h;
      }
      else
      {
        for (size_t k = 1; k < image.clip.size(); ++k)
        {
          out << "L" << p2x(image.clip[k].x - x0);
          out << "," << p2y(y0 - image.clip[k].y);
        }
        out << "L" << p2x(c1.x - x0);
        out << "," << p2y(y0 - c1.y);
      }
      out << "\" />" << '\n';
      out << "</clipPath>" << '\n';
    }

    traceMessage("Get Image Dimensions");
    const double h = std::fabs(image.corner2.y - image.corner1.y);
    const double X = image.corner1.x - x0;
    const double Y = y0 - image.corner1.y - h;
    out << "<image x=\"" << p2x(X);
    out << "\" y=\"" << p2y(Y);
    out << "\" width=\"" << p2x(std::fabs(image.corner2.x - image.corner1.x));
    out << "\" height=\"" << p2y(h) << "\"";
    if (image.rotation != 0.0)
    {
      out << " transform=\"rotate(" << -rotation << " " << p2x(X);
      out << " " << p2y(Y + h) << ")\"";
    }
    out << " xlink:href=\"";
    traceMessage("Process Embed Image");
    out << "data:image/png;base64,";
    // The encoder writes to the stream itself: what is buffered goes first.
    out.Writer().Flush();
    setBase64Output(*outputStream);
    traceString("base64_encode", image.file);
    base64EncodeFile(image.file.c_str());
    // The encoder keeps its target; the page buffer of a unified file does not
    // outlive this call, so the encoder is left pointing at a stream that
    // discards everything.
    static std::ostream discard(nullptr);
    setBase64Output(discard);
    out << "\" " << '\n';
    if (image.flag)
      AddTemporaryFile(image.file);
    if (!clipped)
      out << "/>" << '\n';
    else
      out << "clip-path=\"url(#Clip_" << svgClipPathCounter << ")\" />";
  }
  return 0;
}
