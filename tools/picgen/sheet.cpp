/*
 * Lays out a contact sheet in two passes. The first places each entry in a cell, left to right,
 * and wraps to a new row when needed; this fixes every cell's position and the sheet's height. The
 * second pass fills the background, then draws each picture over a checkerboard, scaled by its
 * cell's zoom, with its caption below. The result is written with `WritePng`.
 */
#include "sheet.h"

#include <algorithm>

#include "png.h"
#include "text.h"

namespace picgen {
namespace {

constexpr int kSheetWidth = 1800;  // wider than the largest picture
constexpr int kGap = 10;
constexpr int kCaptionHeight = 18;

struct Cell {
  int x, y, zoom;
};

}  // namespace

bool WriteContactSheet(const std::string& path, const std::vector<SheetEntry>& entries, int zoom) {
  std::vector<Cell> cells;
  int x = kGap, y = kGap, row_h = 0;
  std::vector<Mask> captions;
  for (const SheetEntry& e : entries) {
    captions.push_back(RenderText(e.caption, 13));
    // The table backgrounds are big enough as they are.
    const int z = e.picture.width > 400 ? 1 : zoom;
    // A cell is as wide as the larger of the zoomed picture and its caption, so long captions push
    // the next cell right.
    const int w = std::max(e.picture.width * z, captions.back().width);
    const int h = e.picture.height * z + kCaptionHeight;
    // A new row starts when an entry begins a new kind, unless the current row is still empty, or
    // when the cell would pass the right edge. For example, x = 1700 and w = 100 give 1810 > 1800,
    // so the entry wraps.
    if ((e.row_start && x > kGap) || x + w + kGap > kSheetWidth) {
      x = kGap;
      y += row_h + kGap;
      row_h = 0;
    }
    cells.push_back({x, y, z});
    x += w + kGap;
    row_h = std::max(row_h, h);
  }
  // The height is known only after the last row, so the canvas is created once the first pass is
  // done.
  const int height = y + row_h + kGap;

  Canvas sheet(kSheetWidth, height);
  FillRect(sheet, 0, 0, kSheetWidth, height, Solid(Hex(0x2E3033)));
  for (size_t i = 0; i < entries.size(); ++i) {
    const Canvas& pic = entries[i].picture;
    const Cell& cell = cells[i];
    const int w = pic.width * cell.zoom, h = pic.height * cell.zoom;
    // Checkerboard behind the picture: 8-pixel squares.
    for (int yy = 0; yy < h; ++yy) {
      for (int xx = 0; xx < w; ++xx) {
        // Squares alternate every 8 pixels: xx 0–7 with yy 0–7 is dark, and xx 8–15 on the same
        // rows is light.
        const bool dark = ((xx / 8) + (yy / 8)) % 2 == 0;
        sheet.Blend(cell.x + xx, cell.y + yy, dark ? Hex(0x8A8A8A) : Hex(0xB4B4B4), 1);
      }
    }
    Draw(sheet, Resized(pic, w, h), cell.x, cell.y);
    // The caption sits 3 pixels below the picture, inside the 18-pixel caption band reserved in
    // `h`.
    DrawMask(sheet, captions[i], cell.x, cell.y + h + 3, Solid(Hex(0xF0F0F0)));
  }
  return WritePng(path, sheet);
}

}  // namespace picgen
