// gallery_sheet: tiles PNG screenshots into one contact sheet, each scaled to a fixed cell width
// and labelled by nothing but its place (the gallery's index.md names them).
// Usage: gallery_sheet OUT.png COLUMNS CELL_WIDTH IN.png...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
};

// On failure this returns false and leaves out untouched; on success out holds tightly packed RGBA
// rows, whatever channels the file had.
bool Scaled(const char* path, int width, Image& out) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path, &w, &h, &n, 4);
  if (!data) {
    std::fprintf(stderr, "gallery_sheet: cannot read %s (%s)\n", path, stbi_failure_reason());
    return false;
  }
  out.w = width;
  // Keeps the aspect ratio, rounded down: 1920x1080 at width 320 gives 1080 * 320 / 1920 = 180.
  // The floor of 1 keeps a very wide, flat image from ending up with no rows.
  out.h = std::max(1, h * width / w);
  out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
  stbir_resize_uint8(data, w, h, 0, out.rgba.data(), out.w, out.h, 0, 4);
  stbi_image_free(data);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: gallery_sheet OUT.png COLUMNS CELL_WIDTH IN.png...\n");
    return 2;
  }
  // atoi gives 0 for text that is not a number, so the minimum also keeps the divisions by columns
  // below valid.
  const int columns = std::max(1, std::atoi(argv[2]));
  const int cell = std::max(16, std::atoi(argv[3]));
  constexpr int kGap = 8;
  std::vector<Image> images;
  for (int i = 4; i < argc; ++i) {
    Image img;
    // An unreadable input takes no cell, so the images after it move up one place.
    if (Scaled(argv[i], cell, img)) images.push_back(std::move(img));
  }
  if (images.empty()) return 1;
  // Rounds up so a part-filled last row counts: 7 images in 3 columns give (7 + 2) / 3 = 3.
  const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
  std::vector<int> rowHeight(rows, 0);
  for (size_t i = 0; i < images.size(); ++i) {
    int& rh = rowHeight[i / columns];
    rh = std::max(rh, images[i].h);
  }
  const int width = kGap + columns * (cell + kGap);
  int height = kGap;
  for (int rh : rowHeight) height += rh + kGap;
  std::vector<unsigned char> sheet(static_cast<size_t>(width) * height * 4);
  for (size_t p = 0; p < sheet.size(); p += 4) {  // a dark neutral background
    sheet[p] = 34, sheet[p + 1] = 36, sheet[p + 2] = 44, sheet[p + 3] = 255;
  }
  int y = kGap;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const size_t i = static_cast<size_t>(r * columns + c);
      if (i >= images.size()) break;
      const Image& img = images[i];
      const int x = kGap + c * (cell + kGap);
      for (int row = 0; row < img.h; ++row) {
        // Copies one pixel row, alpha included, without blending; a shorter image leaves
        // background below it.
        std::copy_n(&img.rgba[static_cast<size_t>(row) * img.w * 4], img.w * 4,
                    &sheet[(static_cast<size_t>(y + row) * width + x) * 4]);
      }
    }
    // Steps by the same amounts that were summed into height, so the last row ends one gap above
    // the bottom edge.
    y += rowHeight[r] + kGap;
  }
  if (!stbi_write_png(argv[1], width, height, 4, sheet.data(), width * 4)) {
    std::fprintf(stderr, "gallery_sheet: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
