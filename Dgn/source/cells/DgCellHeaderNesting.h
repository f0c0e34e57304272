// How deep cell operations that walk nested cells may go on one thread. A
// file whose cells name each other as members would otherwise send
// drawing, measuring, copying and converting round without end; past the
// limit a nested cell counts as empty.
#pragma once

class OdDgCellNesting
{
public:
  static constexpr int kMaxDepth = 64;
  OdDgCellNesting() { ++depth(); }
  ~OdDgCellNesting() { --depth(); }
  OdDgCellNesting(const OdDgCellNesting&) = delete;
  OdDgCellNesting& operator=(const OdDgCellNesting&) = delete;
  bool ok() const { return depth() <= kMaxDepth; }

private:
  static int& depth()
  {
    static thread_local int d = 0;
    return d;
  }
};
