// Reader of W2D streams, the 2D graphics of DWF files (the sheets of a DWF 6
// package and the whole of an older single-stream DWF), into an import sink.
//
// A stream is a header such as "(W2D V06.00)" and then opcodes: one-byte
// binary opcodes whose points are 16- or 32-bit offsets from the previous
// point, one-letter ASCII opcodes with absolute points, extended ASCII
// opcodes "(Name ...)" and extended binary opcodes "{" size code ... "}".
// Coordinates are logical (integers); the "(Units" transform maps drawing
// units to them, and its inverse brings primitives back to drawing units.
//
// Read: lines (0x0C, 'l', "L"), polylines (0x10, 'p', "P"), polytriangles
// (0x14, 't', "T"), circles (0x12, 'r', "R"), arcs (0x92), ellipses ('e',
// "E"), contours ("(Contour"), fill and visibility switches ('F' 'f' 'V'
// 'v'), colours ('c', 0x03, "C", "(Color") and colour maps, line weights
// (0x17, "(LineWeight"), line patterns, layers (0xAC, "(Layer"), fonts
// (0x06, "(Font"), texts ('x', 0x18, "(DrawText"), the current point ('O'),
// units, plot information, named views, Bezier curves (0x02, 'b', 'B'),
// Gouraud polylines (0x07, 'g', 'G') and polytriangles (0x11, 'q', 'Q'),
// contour sets (0x0B, 'k'), PNG and JPEG images, bitonal, indexed, mapped,
// RGB and RGBA images and compressed sections. Polymarkers (0x8C, 'm', 'M')
// are noted and skipped. Other extended opcodes are noted and skipped; an unknown
// one-byte opcode cannot be skipped (its length is unknown) and is damage.
//
// Damage (a count that does not fit, a stream cut short, an unbalanced
// opcode) throws OdError with the offset; what was drawn before stays drawn.
#ifndef OD_W2D_READER_H
#define OD_W2D_READER_H

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "OdByteReader.h"
#include "OdImportSink.h"

struct OdW2dOptions
{
  bool preserveColorIndices = false; // indexed colours stay indices
  std::size_t maxInflatedBytes = 256u << 20; // cap for compressed sections
};

class OdW2dReader
{
public:
  OdW2dReader(OdImportSink& sink, const OdW2dOptions& options);

  // Reads one stream. Throws OdError on damage.
  void read(const OdUInt8* data, std::size_t size);

  // How many primitives went to the sink.
  std::size_t primitiveCount() const { return m_primitives; }
  // Things noted and skipped (unknown extended opcodes, unsupported image
  // encodings), each once.
  const std::vector<std::string>& messages() const { return m_messages; }
  // The paper of the stream's plot information in millimetres, or 0.
  double paperWidthMm() const { return m_paperWidthMm; }
  double paperHeightMm() const { return m_paperHeightMm; }

private:
  struct Point
  {
    OdInt64 x = 0;
    OdInt64 y = 0;
  };

  void readOpcodes(OdByteReader& in, int depth);
  void readBinaryOpcode(OdByteReader& in, OdUInt8 op);
  void readAsciiOpcode(OdByteReader& in, OdUInt8 op);
  void readExtendedAscii(OdByteReader& in);
  void readExtendedBinary(OdByteReader& in, int depth);
  void readCompressed(OdByteReader& rest, int depth);

  // Points and counts of the binary forms.
  Point readRelative16(OdByteReader& in);
  Point readRelative32(OdByteReader& in);
  std::size_t readCount(OdByteReader& in);
  std::vector<Point> readPoints(OdByteReader& in, std::size_t count, bool wide);
  std::string readString(OdByteReader& in);

  // The ASCII forms.
  static void skipSpaces(OdByteReader& in);
  static OdInt64 readAsciiInt(OdByteReader& in);
  static double readAsciiDouble(OdByteReader& in);
  Point readAsciiPoint(OdByteReader& in);
  static std::string readAsciiToken(OdByteReader& in);

  // Drawing.
  OdGePoint2d toDrawing(const Point& p) const;
  double toDrawingLength(double logical) const;
  OdImportStyle style() const;
  void emitPolyline(const std::vector<Point>& points);
  void emitPolytriangle(const std::vector<Point>& points);
  void emitContours(const std::vector<std::size_t>& counts, const std::vector<Point>& points);
  void emitCircle(const Point& center, double radius);
  void emitBezier(const std::vector<Point>& points);
  void emitGouraud(const std::vector<Point>& points, const std::vector<OdImportColor>& colors, bool triangles);
  void emitRawImage(const Point& min, const Point& max, OdUInt32 columns, OdUInt32 rows, OdUInt16 code,
                    const std::vector<std::array<OdUInt8, 4>>& map, const OdUInt8* data, std::size_t size);
  void emitEllipse(const Point& center, double major, double minor, double start, double end, double tilt);
  void emitText(const Point& position, const std::string& text);
  void emitImage(const Point& min, const Point& max, OdUInt32 columns, OdUInt32 rows, const char* format,
                 const OdUInt8* data, std::size_t size);
  void note(const std::string& message);
  void setLayer(OdInt64 number, const std::string* name);
  void setColorIndex(OdInt64 index);
  void applyExtendedAscii(const std::string& name, OdByteReader& body);

  OdImportSink& m_sink;
  OdW2dOptions m_options;
  Point m_last;
  // Drawing units -> logical: x' = a x + c y + e, y' = b x + d y + f.
  double m_units[6] = {1, 0, 0, 1, 0, 0};
  double m_inverse[6] = {1, 0, 0, 1, 0, 0};
  OdUInt8 m_map[256][4];
  OdImportColor m_color;
  OdInt64 m_colorIndex = -1;
  bool m_fill = false;
  bool m_visible = true;
  double m_lineWeight = 0.0;       // logical units
  double m_paperPerLogical = 0.0;  // millimetres per logical unit, from the plot information
  double m_paperWidthMm = 0.0;
  double m_paperHeightMm = 0.0;
  std::string m_layer;
  std::string m_linePattern;
  std::map<OdInt64, std::string> m_layers;
  std::string m_fontName;
  double m_fontHeight = 0.0;       // logical units
  double m_fontRotation = 0.0;     // radians
  double m_fontWidthScale = 1.0;
  double m_fontOblique = 0.0;
  bool m_fontBold = false;
  bool m_fontItalic = false;
  std::size_t m_primitives = 0;
  std::vector<std::string> m_messages;
};

// The 256 default colours of an indexed colour map, RGBA.
const OdUInt8 (*odW2dDefaultColorMap())[4];

#endif // OD_W2D_READER_H
