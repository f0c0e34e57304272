// The child tables of a mesh element: matrix headers (type 101) naming a
// table by its code, each with integer-data (102) or double-data (103)
// children holding the values in order. Readers take the records' bytes
// through the checked byte reader and check every count against the bytes
// that hold it; writers reuse the data elements a table has, create or
// erase only the difference, and fill each element up to its capacity.
#pragma once

#include "geometry/DgMeshRecords.h"

namespace OdDgMeshTables
{
// Values one data element takes when written.
constexpr std::size_t kIntegerCapacity = 32518;
constexpr std::size_t kTripleCapacity = 16257;  // 16259 rounded down to a multiple of 3
constexpr std::size_t kPairCapacity = 16258;    // 16259 rounded down to an even number

// The five words of a matrix header as a mesh uses them.
struct HeaderWords
{
  OdInt32 valuesPerItem = 0;
  OdInt32 itemsPerRow = 0;
  OdInt32 tableType = 0;
  OdInt32 word4 = 0;
  OdInt32 word5 = 0;
};

// The words of the first header of the table type; false when there is none
// (or, with `indexTable`, none whose word 5 is 0).
bool findHeader(const OdDgElement& mesh, int tableType, bool indexTable, HeaderWords& words);

// Points (table 2) or normals (table 4, `normals`): rows of items-per-row
// items, a row running on across data elements; a partly filled last row is
// dropped. False without the table. OdError(eInvalidInput) for a header
// other than 3 values per item or 0 items per row, or a data element of
// other type or subtype bits; eInvalidIndex for a value word past the values.
bool readPointRows(const OdDgElement& mesh, OdDgMeshPointRows& rows, bool normals = false);
// The normals table (4) read as rows of vectors, as readPointRows reads it.
bool readNormalsTable(const OdDgElement& mesh, std::vector<std::vector<OdGeVector3d>>& rows);
// Loops closed at each 0 and after every items-per-row values (above 1);
// empty loops dropped. Only headers with word 5 = 0 count.
bool readIndexLoops(const OdDgElement& mesh, int tableType, OdDgMeshLoops& loops);
bool readPerFaceIndices(const OdDgElement& mesh, int tableType, std::vector<OdInt32>& values);
// eInvalidInput unless 1 value per item and items per row not 0.
bool readIntegerTable(const OdDgElement& mesh, int tableType, std::vector<OdInt32>& values);
// eInvalidInput unless 3 values per item and items per row not 0.
bool readDoubleColorsTable(const OdDgElement& mesh, int tableType, std::vector<OdDgMeshRgb>& colors);
// eInvalidInput unless 2 values per item and items per row not 0.
bool readParametersTable(const OdDgElement& mesh, int tableType, std::vector<OdGePoint2d>& parameters);

// Writers do nothing for an empty source and for a mesh outside a database
// (which cannot hold new children). writePointRows throws eInvalidIndex for
// a row shorter than the first.
void writePointRows(OdDgElement& mesh, const OdDgMeshPointRows& rows, OdInt32 word5);
void writeNormalsTable(OdDgElement& mesh, const std::vector<OdGeVector3d>& normals, OdInt32 word5);
void writeIndexLoops(OdDgElement& mesh, const OdDgMeshLoops& loops, int tableType);
void writeIntegerTable(OdDgElement& mesh, const std::vector<OdInt32>& values, int tableType, OdInt32 word5);
void writeDoubleColorsTable(OdDgElement& mesh, const std::vector<OdDgMeshRgb>& colors, int tableType, OdInt32 word5);
void writeParametersTable(OdDgElement& mesh, const std::vector<OdGePoint2d>& parameters, int tableType,
                          OdInt32 word5);

// The values of the points tables' double data moved by `xform` (every
// complete triple) or multiplied by `factor`, in place.
void transformPointsTable(OdDgElement& mesh, const OdGeMatrix3d& xform);
void scalePointsTable(OdDgElement& mesh, double factor);

// The word 5 of the first points table (0 without one).
OdInt32 pointsTableWord5(const OdDgElement& mesh);
} // namespace OdDgMeshTables
