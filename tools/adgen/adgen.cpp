// adgen: draws the ad media of made-up mobile games and writes them with their descriptors.
//
//   adgen <assets folder>          write assets/adnetwork/<id>/ (the ad network's creatives) and
//                                  assets/Ads/<folder>/ + AdsGP.json + AdsGP_CN.json (the game
//                                  maker's own cross-promotion media and catalogues)
//   adgen --check <assets folder>  exit 1 if a file there is missing or differs from what adgen
//                                  draws now
//
// Every picture is drawn with signed distances (smooth edges), then stored as an 8-bit palette
// PNG (the PNG chunks here, the deflate stream from stb_image_write) so the committed bytes stay
// small. The output depends only on this file: same program, same bytes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------------------------------------
// Drawing.

struct Col {
  // Channels run from 0 to 1 and stay unrounded until EncodePng, so many soft layers can be
  // stacked without adding up rounding steps.
  float r = 0, g = 0, b = 0;
};

// Takes 0xRRGGBB: 0xff8000 gives r = 1, g = 128 / 255 (about 0.502) and b = 0. Bits above the low
// 24 are ignored.
Col Hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f};
}
// Gives a at t = 0 and b at t = 1. t is not clamped here, so callers keep it in that range.
Col Mix(Col a, Col b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// An opaque picture that starts out black. Each shape is painted over what is already there, so
// the order of drawing is the order of depth. The origin is the top-left corner and y grows
// downward; px holds the rows one after another.
struct Canvas {
  int w = 0, h = 0;
  std::vector<Col> px;
  Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}

  void Blend(int x, int y, Col c, float a) {
    // Pixels off the canvas are dropped here, which lets drawings hang over the edges or slide out
    // of view without checks of their own.
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f) return;
    Col& p = px[static_cast<size_t>(y) * w + x];
    p = Mix(p, c, std::min(a, 1.0f));
  }
  // Fills where sdf(x, y) < 0 inside the box, with a one-pixel soft edge.
  void Shape(float x0, float y0, float x1, float y1, Col c, float alpha,
             const std::function<float(float, float)>& sdf) {
    // The box gets a margin for the soft edge and is then cut to the canvas; a shape wholly
    // outside leaves an empty range. The box must enclose the shape, since sdf is not asked about
    // points beyond it.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(w - 1, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(h - 1, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y) {
      for (int x = ix0; x <= ix1; ++x) {
        const float d = sdf(x + 0.5f, y + 0.5f);
        // d is taken at the pixel's centre: -0.5 or less means full cover, 0 on the outline means
        // half, 0.5 or more means none. This assumes that sdf grows by one per pixel; a slower one
        // gives a wider edge.
        const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
        if (cover > 0.0f) Blend(x, y, c, cover * alpha);
      }
    }
  }
  void Circle(float cx, float cy, float r, Col c, float alpha = 1.0f) {
    // Animated radii can reach zero. Without this, a pixel centre closer than half a pixel to the
    // point would still get a faint dot.
    if (r <= 0.0f) return;
    Shape(cx - r, cy - r, cx + r, cy + r, c, alpha,
          [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; });
  }
  // The band is centred on r: r = 10 with thick = 4 paints from 8 to 12.
  void Ring(float cx, float cy, float r, float thick, Col c, float alpha = 1.0f) {
    Shape(cx - r - thick, cy - r - thick, cx + r + thick, cy + r + thick, c, alpha,
          [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - thick / 2; });
  }
  void Ellipse(float cx, float cy, float rx, float ry, Col c, float alpha = 1.0f) {
    // This is the distance to a unit circle scaled by the shorter radius, exact when rx equals ry.
    // On an ellipse twice as wide as high, the soft edge at the two far ends is about two pixels
    // wide instead of one. Both radii are divisors and must be above zero.
    const float m = std::min(rx, ry);
    Shape(cx - rx, cy - ry, cx + rx, cy + ry, c, alpha, [=](float x, float y) {
      const float dx = (x - cx) / rx, dy = (y - cy) / ry;
      return (std::sqrt(dx * dx + dy * dy) - 1.0f) * m;
    });
  }
  void RoundRect(float x0, float y0, float x1, float y1, float rad, Col c, float alpha = 1.0f) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // A radius above half the shorter side is cut to that half, which gives a pill.
    rad = std::min({rad, hx, hy});
    Shape(x0, y0, x1, y1, c, alpha, [=](float x, float y) {
      // Symmetry folds the plane into one quarter. qx and qy tell how far the point lies past the
      // inner rectangle that remains once the radius is taken off each side. Past a corner both
      // count, along a side one does, and inside the larger one is the nearest side. For a 20 by
      // 10 box with rad 2, the centre has qx = -8 and qy = -3, so the result is -3 - 2 = -5, half
      // the height.
      const float qx = std::fabs(x - cx) - hx + rad, qy = std::fabs(y - cy) - hy + rad;
      const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
      return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - rad;
    });
  }
  void Rect(float x0, float y0, float x1, float y1, Col c, float alpha = 1.0f) {
    RoundRect(x0, y0, x1, y1, 0.0f, c, alpha);
  }
  // A convex polygon (points in either winding).
  void Poly(const std::vector<std::array<float, 2>>& p, Col c, float alpha = 1.0f) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float area = 0.0f;
    for (size_t i = 0; i < p.size(); ++i) {
      x0 = std::min(x0, p[i][0]); x1 = std::max(x1, p[i][0]);
      y0 = std::min(y0, p[i][1]); y1 = std::max(y1, p[i][1]);
      const auto& q = p[(i + 1) % p.size()];
      area += p[i][0] * q[1] - q[0] * p[i][1];
    }
    // The shoelace sum is twice the signed area, and its sign tells the winding. Multiplying by it
    // makes the edge distances below negative inside for both windings.
    const float sign = area > 0 ? 1.0f : -1.0f;
    Shape(x0, y0, x1, y1, c, alpha, [&](float x, float y) {
      // A point is inside a convex shape when it is on the inner side of each edge, so the largest
      // edge distance decides: the centre of a 10 by 10 square is at -5. This does not hold for
      // concave outlines, which have to be put together from convex pieces, as Star does.
      float d = -1e9f;
      for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float len = std::hypot(ex, ey);
        // A repeated point makes an edge without a direction, and its length would be a zero
        // divisor.
        if (len <= 0.0f) continue;
        // Outward distance from edge a->b.
        d = std::max(d, sign * ((x - a[0]) * ey - (y - a[1]) * ex) / len);
      }
      return d;
    });
  }
  void Line(float ax, float ay, float bx, float by, float thick, Col c, float alpha = 1.0f) {
    Shape(std::min(ax, bx) - thick, std::min(ay, by) - thick, std::max(ax, bx) + thick,
          std::max(ay, by) + thick, c, alpha, [=](float x, float y) {
            const float ex = bx - ax, ey = by - ay;
            const float l2 = ex * ex + ey * ey;
            // t is the place on the segment nearest to the pixel. Holding it to 0..1 rounds both
            // ends with a radius of thick / 2, and a segment of no length becomes a dot.
            const float t = l2 > 0 ? std::clamp(((x - ax) * ex + (y - ay) * ey) / l2, 0.0f, 1.0f) : 0;
            return std::hypot(x - ax - ex * t, y - ay - ey * t) - thick / 2;
          });
  }
  void Gradient(Col top, Col bottom) {
    for (int y = 0; y < h; ++y) {
      // Overwrites the whole canvas, so scenes call this before any other drawing. It needs at
      // least two rows because h - 1 is the divisor.
      const Col c = Mix(top, bottom, static_cast<float>(y) / (h - 1));
      for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = c;
    }
  }
  void Star(float cx, float cy, float r, Col c, float alpha = 1.0f) {
    // Five kites around the centre make a five-pointed star.
    for (int i = 0; i < 5; ++i) {
      // The first tip points straight up, since y grows downward, and the others follow 72 degrees
      // apart. The notches lie 36 degrees to each side at 0.42 of the radius, and neighbouring
      // kites share them.
      const float a = -kPi / 2 + i * 2 * kPi / 5;
      const float l = a - kPi / 5, rr = a + kPi / 5;
      Poly({{cx, cy},
            {cx + 0.42f * r * std::cos(l), cy + 0.42f * r * std::sin(l)},
            {cx + r * std::cos(a), cy + r * std::sin(a)},
            {cx + 0.42f * r * std::cos(rr), cy + 0.42f * r * std::sin(rr)}},
           c, alpha);
    }
  }
};

// A 5x7 block font for the few words drawn into the pictures.
const std::map<char, std::array<const char*, 7>>& Font() {
  // Rows run from top to bottom and '#' marks a filled cell. Capitals, digits, plus, exclamation
  // mark, apostrophe and space are present; Text leaves a gap for other characters, lower-case
  // letters included.
  static const std::map<char, std::array<const char*, 7>> font = {
      {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
      {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
      {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
      {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
      {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
      {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
      {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "}},
      {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
      {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
      {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
      {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
      {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
      {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
      {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
      {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
      {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
      {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
      {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
      {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
      {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
      {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
      {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
      {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
      {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
      {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
      {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
      {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
      {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
      {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
      {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
      {'4', {"#   #", "#   #", "#   #", "#####", "    #", "    #", "    #"}},
      {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
      {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
      {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
      {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
      {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
      {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
      {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
      {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
      {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
  };
  return font;
}

// A character takes five cells plus one of spacing, and the last spacing is taken off: "+300" at 4
// pixels a cell is 4 * 24 - 4 = 92 pixels wide.
float TextWidth(const std::string& s, float cell) { return s.size() * 6 * cell - cell; }

// Block text centred on (cx, cy), each font pixel a rounded square of `cell` pixels, with a
// dark shadow under it so it reads on any picture.
void Text(Canvas& c, const std::string& s, float cx, float cy, float cell, Col col,
          bool shadow = true) {
  const float x0 = cx - TextWidth(s, cell) / 2, y0 = cy - 3.5f * cell;
  // The shadow of the whole string is laid down before any ink, so a letter's shadow cannot darken
  // its neighbour. Without a shadow the loop starts at the second pass.
  for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
    const float off = pass == 0 ? cell * 0.45f : 0.0f;
    const Col ink = pass == 0 ? Hex(0x1a1030) : col;
    for (size_t i = 0; i < s.size(); ++i) {
      auto it = Font().find(s[i]);
      if (it == Font().end()) continue;
      for (int row = 0; row < 7; ++row) {
        for (int k = 0; k < 5; ++k) {
          if (it->second[row][k] != '#') continue;
          const float x = x0 + (i * 6 + k) * cell + off, y = y0 + row * cell + off;
          // Each block is 1.1 cells wide, so neighbours overlap and a stroke reads as one piece in
          // spite of the rounded corners.
          c.RoundRect(x - 0.05f * cell, y - 0.05f * cell, x + 1.05f * cell, y + 1.05f * cell,
                      cell * 0.3f, ink);
        }
      }
    }
  }
}

// Scatters neighbouring inputs by shifts and wrapping multiplications. It keeps no state, so an
// item gets the same value in each frame and each run; colours and positions hold still between
// frames, and --check can compare bytes.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16; x *= 0x7feb352dU; x ^= x >> 15; x *= 0x846ca68bU; x ^= x >> 16;
  return x;
}
// Returns a value in [0, 1): 24 bits fit a float exactly, and they are divided by 2^24. Scenes
// pass the item's index as a and a different b for each property, such as 5, 6 and 7 for a star's
// speed, y and x; sharing a b would tie two properties together.
float Rand01(uint32_t a, uint32_t b = 0) { return (Hash(a * 9781U + b * 6271U + 17U) & 0xffffff) / 16777216.0f; }
// Eases from 0 to 1 with no slope at either end: 0.25 gives 0.15625 and 0.5 gives 0.5. The clamp
// lets scenes write (t - start) / duration and get 0 before the start and 1 after the end.
float Smooth(float t) { t = std::clamp(t, 0.0f, 1.0f); return t * t * (3 - 2 * t); }
// 0..1..0 over [a, b].
float Bump(float t, float a, float b) {
  // Also covers a == b, where the division below would be by zero. Bump(t, 0.35, 0.75) peaks with
  // 1 at t = 0.55.
  if (t <= a || t >= b) return 0.0f;
  return std::sin((t - a) / (b - a) * kPi);
}

// ---------------------------------------------------------------------------------------------
// The games. Each draws one frame of its loop at phase t in [0, 1) into a 270x480 canvas, and
// its icon art into a square.

constexpr int kW = 270, kH = 480;

// The darker disc shows as a rim because the coloured one over it is smaller and shifted up and
// left. Offsets scale with r, so the look holds at any size.
void Bubble(Canvas& c, float x, float y, float r, Col col, float alpha = 1.0f) {
  c.Circle(x, y, r, Mix(col, Hex(0x000000), 0.25f), alpha);
  c.Circle(x - r * 0.08f, y - r * 0.08f, r * 0.88f, col, alpha);
  c.Circle(x - r * 0.35f, y - r * 0.35f, r * 0.28f, Hex(0xffffff), 0.7f * alpha);
}

// Index 0 is the colour of the shot and of the three bubbles that pop; the rest of the grid picks
// among all five by hash.
const Col kBubbleCols[5] = {Hex(0xff4d6d), Hex(0xffd23f), Hex(0x3ddc97), Hex(0x4cc9f0),
                            Hex(0xc77dff)};

void BubblePop(Canvas& c, float t) {
  c.Gradient(Hex(0x5b8cff), Hex(0xb45cff));
  for (int i = 0; i < 14; ++i) {  // soft background dots drifting up
    // Adding kH keeps the argument of fmod positive while the dot climbs: a start of 100 at t =
    // 0.5 gives 100 - 240 + 480 = 340. Over one loop a dot climbs exactly one canvas height and is
    // back where it began.
    const float y = std::fmod(Rand01(i, 1) * kH - t * kH + kH, static_cast<float>(kH));
    c.Circle(Rand01(i, 2) * kW, y, 6 + Rand01(i, 3) * 10, Hex(0xffffff), 0.12f);
  }
  // Score bar.
  c.RoundRect(20, 54, 250, 94, 18, Hex(0x2b1055), 0.85f);
  c.Star(44, 74, 14, Hex(0xffd23f));
  // Holds 12450 until t = 0.38 and reaches 12750 at about 0.58, since Smooth clamps on both sides.
  const int score = 12450 + static_cast<int>(Smooth((t - 0.38f) / 0.2f) * 300);
  Text(c, std::to_string(score), 150, 74, 3.2f, Hex(0xffffff), false);
  // The bubble grid; three of one colour pop and come back.
  const float r = 14.0f;
  // Row and column of each bubble in the cluster. The shot flies until t = 0.36, the cluster
  // swells and fades until 0.50, stays away until 0.78 and has grown back by 0.96, in time for the
  // next loop.
  const int target[3][2] = {{4, 3}, {4, 4}, {5, 3}};
  const float pop = Smooth((t - 0.36f) / 0.14f);
  const float back = Smooth((t - 0.78f) / 0.18f);
  for (int row = 0; row < 7; ++row) {
    // Odd rows hold one bubble fewer and sit half a pitch to the right, in the gaps of the even
    // rows. The pitch of 28 is twice r, and 25 between rows is close to the 24.2 of tight
    // hexagonal packing.
    for (int col = 0; col < (row % 2 ? 8 : 9); ++col) {
      const float x = 23 + col * 28 + (row % 2 ? 14 : 0), y = 116 + row * 25;
      bool isTarget = false;
      for (const auto& tg : target) isTarget |= tg[0] == row && tg[1] == col;
      Col colr = kBubbleCols[Hash(row * 13 + col) % 5];
      if (isTarget) {
        colr = kBubbleCols[0];
        if (t > 0.36f && t < 0.78f) {
          const float s = 1.0f + 0.5f * pop;
          // Once pop reaches 1 the alpha is 0 and Blend drops the pixels, so the empty stretch
          // before the return needs no case of its own.
          Bubble(c, x, y, r * s, colr, 1.0f - pop);
        } else if (t >= 0.78f) {
          Bubble(c, x, y, r * back, colr, back);
        } else {
          Bubble(c, x, y, r, colr);
        }
        continue;
      }
      const float wob = 1.0f + 0.04f * std::sin(2 * kPi * (t * 2 + row * 0.1f + col * 0.07f));
      Bubble(c, x, y, r * wob, colr);
    }
  }
  // Sparkles and points where the cluster popped.
  if (t > 0.36f && t < 0.7f) {
    const float k = (t - 0.36f) / 0.34f;
    for (int i = 0; i < 10; ++i) {
      const float a = i * 2 * kPi / 10;
      c.Star(114 + std::cos(a) * 60 * k, 232 + std::sin(a) * 60 * k, 7 * (1 - k) + 2,
             Hex(0xfff3b0), 1 - k);
    }
    Text(c, "+300", 114, 222 - 50 * k, 4.0f, Hex(0xffe94d));
  }
  // The shooter at the bottom aims, fires a red bubble up to the cluster.
  const float aim = t < 0.36f ? -0.35f : -0.35f + 0.7f * std::sin(kPi * (t - 0.36f) / 0.64f);
  const float sx = 135, sy = 340;
  c.Circle(sx, sy + 18, 46, Hex(0x2b1055), 0.6f);
  c.Line(sx, sy, sx + std::sin(aim) * 52, sy - std::cos(aim) * 52, 20, Hex(0xffffff));
  c.Line(sx, sy, sx + std::sin(aim) * 50, sy - std::cos(aim) * 50, 14, Hex(0xff8fab));
  c.Circle(sx, sy, 26, Hex(0xffffff));
  if (t < 0.36f) {
    const float k = Smooth(t / 0.36f);
    // Moves from the shooter at (135, 340) to (116, 228). The sine term bends the path up to 40
    // pixels to the left in mid-flight and is zero at both ends.
    const float bx = sx + (116 - sx) * k + std::sin(k * kPi) * -40, by = sy + (228 - sy) * k;
    Bubble(c, bx, by, r, kBubbleCols[0]);
    Bubble(c, sx, sy, r * 0.8f * k, kBubbleCols[2]);
  } else {
    Bubble(c, sx, sy, r * 0.9f, kBubbleCols[0]);
  }
  // Next-bubble tray.
  for (int i = 0; i < 3; ++i) Bubble(c, 40 + i * 26, 372, 9, kBubbleCols[(i + 2) % 5]);
}

// Like the other icon functions, this fills a square of side s with its top-left corner at (x, y).
// Sizes are fractions of s, so the same kind of art serves the 128 pixels of Icon and the 170 of
// EndCard.
void BubblePopIcon(Canvas& c, float x, float y, float s) {
  c.RoundRect(x, y, x + s, y + s, s * 0.22f, Hex(0x7a5cff));
  c.Circle(x + s * 0.5f, y + s * 0.58f, s * 0.42f, Hex(0x9d7bff));
  Bubble(c, x + s * 0.38f, y + s * 0.42f, s * 0.2f, kBubbleCols[0]);
  Bubble(c, x + s * 0.64f, y + s * 0.45f, s * 0.16f, kBubbleCols[1]);
  Bubble(c, x + s * 0.5f, y + s * 0.7f, s * 0.18f, kBubbleCols[3]);
}

// (x, y) is the middle of the line where roof and walls meet. The wall starts 0.02 of s above it,
// so that no background shows between the two soft edges.
void Barn(Canvas& c, float x, float y, float s) {
  c.Poly({{x - 0.6f * s, y}, {x, y - 0.55f * s}, {x + 0.6f * s, y}}, Hex(0x8c2f39));
  c.Rect(x - 0.5f * s, y - 0.02f * s, x + 0.5f * s, y + 0.7f * s, Hex(0xe63946));
  c.Rect(x - 0.2f * s, y + 0.25f * s, x + 0.2f * s, y + 0.7f * s, Hex(0xffffff));
  c.Rect(x - 0.16f * s, y + 0.29f * s, x + 0.16f * s, y + 0.7f * s, Hex(0xb5202e));
  c.Line(x - 0.16f * s, y + 0.29f * s, x + 0.16f * s, y + 0.7f * s, 0.05f * s, Hex(0xffffff));
  c.Line(x + 0.16f * s, y + 0.29f * s, x - 0.16f * s, y + 0.7f * s, 0.05f * s, Hex(0xffffff));
}

void TinyFarm(Canvas& c, float t) {
  c.Gradient(Hex(0x6ec6ff), Hex(0xd6f3ff));
  // Sun with turning rays.
  for (int i = 0; i < 10; ++i) {
    // The ten rays are alike and 36 degrees apart, so a turn of 36 degrees per loop puts each one
    // in its neighbour's place and the loop closes without a full turn.
    const float a = i * 2 * kPi / 10 + t * 2 * kPi / 10;
    c.Line(220 + std::cos(a) * 34, 100 + std::sin(a) * 34, 220 + std::cos(a) * 50,
           100 + std::sin(a) * 50, 6, Hex(0xffd166));
  }
  c.Circle(220, 100, 28, Hex(0xffc300));
  // Clouds drift across once per loop.
  for (int i = 0; i < 2; ++i) {
    const float x = std::fmod(40 + i * 150 + t * 330, 330.0f) - 30, y = 50 + i * 40;
    c.Circle(x, y, 16, Hex(0xffffff)); c.Circle(x + 18, y - 8, 20, Hex(0xffffff));
    c.Circle(x + 38, y, 15, Hex(0xffffff));
  }
  // Hills and fields.
  c.Circle(40, 330, 150, Hex(0x7ed957));
  c.Circle(250, 320, 130, Hex(0x5cc94a));
  c.Rect(0, 250, kW, kH, Hex(0x66cc4f));
  Barn(c, 200, 196, 70);
  // Fence.
  for (int i = 0; i < 10; ++i) c.Rect(8 + i * 28, 236, 14 + i * 28, 262, Hex(0xfff1d6));
  c.Rect(0, 242, kW, 248, Hex(0xfff1d6));
  // Three rows of soil with crops that grow and are picked.
  const Col cropCols[3] = {Hex(0xff8c1a), Hex(0xff3b3b), Hex(0xffe14d)};
  for (int row = 0; row < 3; ++row) {
    const float y = 306 + row * 44;
    c.RoundRect(18, y - 16, 252, y + 16, 14, Hex(0x9c6b3c));
    for (int k = 0; k < 6; ++k) {
      const float x = 40 + k * 38;
      // The 18 plants run one cycle, each 0.083 behind the next. A crop grows until phase 0.6,
      // stands ripe until 0.85 and then gives way to a rising "+5" until the phase wraps.
      const float phase = std::fmod(t + (row * 6 + k) * 0.083f, 1.0f);
      const float grow = Smooth(phase / 0.6f);
      c.Line(x, y, x, y - 6 - 10 * grow, 4, Hex(0x2e9e44));
      if (phase < 0.85f) {
        c.Circle(x, y - 10 - 10 * grow, 3 + 8 * grow, cropCols[row]);
        c.Circle(x - 3 * grow, y - 13 - 10 * grow, 2.5f * grow, Hex(0xffffff), 0.6f);
      } else {
        const float k2 = (phase - 0.85f) / 0.15f;
        Text(c, "+5", x, y - 30 - 20 * k2, 2.2f, Hex(0xffe94d));
      }
    }
  }
  // The tractor crosses the bottom once per loop.
  const float tx = -70 + t * 410, ty = 272;
  c.RoundRect(tx - 30, ty - 30, tx + 14, ty + 2, 6, Hex(0x2a9d8f));
  c.RoundRect(tx - 10, ty - 52, tx + 12, ty - 28, 4, Hex(0xa8dadc));
  c.Rect(tx + 14, ty - 18, tx + 34, ty + 2, Hex(0x2a9d8f));
  c.Circle(tx - 16, ty + 4, 15, Hex(0x333333)); c.Circle(tx - 16, ty + 4, 6, Hex(0xffd166));
  c.Circle(tx + 26, ty + 8, 10, Hex(0x333333)); c.Circle(tx + 26, ty + 8, 4, Hex(0xffd166));
  // Coin bar.
  c.RoundRect(14, 54, 130, 88, 16, Hex(0x1d3557), 0.8f);
  c.Circle(34, 71, 12, Hex(0xffc300)); c.Circle(34, 71, 7, Hex(0xffe066));
  // The cast comes first, then the integer division drops the remainder, so the count moves in
  // fives: t = 0.5 gives 30 and t = 0.55 gives about 33, and both show 850.
  Text(c, std::to_string(820 + static_cast<int>(t * 60) / 5 * 5), 86, 71, 2.6f, Hex(0xffffff), false);
}

void TinyFarmIcon(Canvas& c, float x, float y, float s) {
  c.RoundRect(x, y, x + s, y + s, s * 0.22f, Hex(0x6ec6ff));
  c.Circle(x + s * 0.78f, y + s * 0.22f, s * 0.12f, Hex(0xffc300));
  c.Circle(x + s * 0.5f, y + s * 1.25f, s * 0.72f, Hex(0x66cc4f));
  Barn(c, x + s * 0.5f, y + s * 0.45f, s * 0.42f);
}

// The flames are drawn first so that the hull covers their bases. flame runs from 0 to 1 and moves
// the outer tip from 0.6 to 0.95 of s below the centre, the inner one from 0.55 to 0.75.
void Ship(Canvas& c, float x, float y, float s, float flame) {
  c.Poly({{x - 0.18f * s, y + 0.45f * s}, {x, y + (0.6f + 0.35f * flame) * s},
          {x + 0.18f * s, y + 0.45f * s}}, Hex(0xffb703));
  c.Poly({{x - 0.1f * s, y + 0.45f * s}, {x, y + (0.55f + 0.2f * flame) * s},
          {x + 0.1f * s, y + 0.45f * s}}, Hex(0xfff3b0));
  c.Poly({{x, y - 0.6f * s}, {x + 0.45f * s, y + 0.45f * s}, {x - 0.45f * s, y + 0.45f * s}},
         Hex(0x00f5d4));
  c.Poly({{x, y - 0.6f * s}, {x + 0.2f * s, y + 0.3f * s}, {x - 0.2f * s, y + 0.3f * s}},
         Hex(0xf1f1f1));
  c.Ellipse(x, y - 0.05f * s, 0.09f * s, 0.16f * s, Hex(0x3a0ca3));
}

void NovaDash(Canvas& c, float t) {
  c.Gradient(Hex(0x0b0033), Hex(0x3a0ca3));
  for (int i = 0; i < 40; ++i) {  // stars stream down, a whole number of screens per loop
    // Gives 1, 2 or 3, as Rand01 stays below 1. Faster stars are also longer, thicker and
    // brighter, which makes them look nearer.
    const int speed = 1 + static_cast<int>(Rand01(i, 5) * 3);
    const float y = std::fmod(Rand01(i, 6) * kH + t * kH * speed, static_cast<float>(kH));
    const float x = Rand01(i, 7) * kW;
    c.Line(x, y, x, y - 3 - 4 * speed, 1.2f + 0.4f * speed, Hex(0xffffff), 0.35f + 0.2f * speed);
  }
  // A neon track in perspective with scrolling markers.
  const float hy = 150;
  c.Poly({{120, hy}, {150, hy}, {270, kH}, {0, kH}}, Hex(0x240046), 0.8f);
  c.Line(120, hy, 0, kH, 4, Hex(0xff4dff));
  c.Line(150, hy, 270, kH, 4, Hex(0xff4dff));
  for (int i = 0; i < 6; ++i) {
    const float k = std::fmod(i / 6.0f + t * 2, 1.0f);
    // Squaring makes things creep near the horizon and rush toward the viewer: k = 0.5 gives p =
    // 0.25 and y = 150 + 330 * 0.25 = 232.5. The asteroids and the boost ring below follow the
    // same curve, which keeps them on one ground plane.
    const float p = k * k;
    const float y = hy + (kH - hy) * p;
    c.Line(135, y, 135, y + 4 + 30 * p, 1.5f + 5 * p, Hex(0x4cc9f0), 0.4f + 0.6f * p);
  }
  // Asteroids coming down the lanes.
  for (int i = 0; i < 3; ++i) {
    const float k = std::fmod(t + i / 3.0f, 1.0f);
    const float p = k * k;
    const float lane = (i - 1) * 0.7f;
    // Lanes spread with p as the track does: the outer ones are 10.5 pixels from the middle at the
    // horizon and 94.5 at the bottom.
    const float x = 135 + lane * (15 + 120 * p), y = hy + (kH - hy) * p;
    const float r = 4 + 26 * p;
    c.Circle(x, y, r, Hex(0x8d99ae));
    c.Circle(x - r * 0.3f, y - r * 0.2f, r * 0.25f, Hex(0x5c677d));
    c.Circle(x + r * 0.35f, y + r * 0.3f, r * 0.18f, Hex(0x5c677d));
  }
  // The ship weaves between them.
  const float sx = 135 + 70 * std::sin(2 * kPi * t), sy = 330;
  c.Circle(sx, sy, 46, Hex(0x00f5d4), 0.15f);
  Ship(c, sx, sy, 60, 0.5f + 0.5f * std::sin(2 * kPi * t * 12));
  // Speed readout and a boost ring.
  c.RoundRect(14, 54, 256, 92, 16, Hex(0x10002b), 0.8f);
  Text(c, "SPEED " + std::to_string(900 + static_cast<int>(80 * std::sin(2 * kPi * t))), 135, 73,
       3.0f, Hex(0x00f5d4), false);
  const float rk = std::fmod(t * 2, 1.0f);
  c.Ring(135, hy + (kH - hy) * rk * rk, 10 + 70 * rk * rk, 3 + 4 * rk, Hex(0xffd60a), 1 - rk * 0.5f);
}

void NovaDashIcon(Canvas& c, float x, float y, float s) {
  c.RoundRect(x, y, x + s, y + s, s * 0.22f, Hex(0x240046));
  for (int i = 0; i < 12; ++i) {
    c.Circle(x + Rand01(i, 9) * s, y + Rand01(i, 10) * s, s * 0.012f + 0.5f, Hex(0xffffff), 0.8f);
  }
  c.Circle(x + s * 0.5f, y + s * 0.5f, s * 0.36f, Hex(0x00f5d4), 0.15f);
  Ship(c, x + s * 0.5f, y + s * 0.45f, s * 0.55f, 0.8f);
}

// The maker's own games for cross-promotion.

void Jelly(Canvas& c, float x, float y, float r, Col col, float squash) {
  // squash trades height for width: 0.08 makes this ellipse 1.08 r wide and 0.92 r high, and a
  // negative value makes it taller. It must stay below 0.9, or the body's vertical radius is no
  // longer positive.
  c.Ellipse(x, y + r * 0.1f, r * (1 + squash), r * (1 - squash), Mix(col, Hex(0x000000), 0.2f));
  c.Ellipse(x, y, r * (0.92f + squash), r * (0.9f - squash), col);
  c.Circle(x - r * 0.3f, y - r * 0.1f, r * 0.14f, Hex(0x222222));
  c.Circle(x + r * 0.3f, y - r * 0.1f, r * 0.14f, Hex(0x222222));
  c.Ellipse(x - r * 0.4f, y - r * 0.5f, r * 0.25f, r * 0.14f, Hex(0xffffff), 0.6f);
}

const Col kJellyCols[4] = {Hex(0xff5d8f), Hex(0x6bd425), Hex(0x3a86ff), Hex(0xffbe0b)};

void JellyJumble(Canvas& c, float t) {
  c.Gradient(Hex(0xffc6ff), Hex(0xbdb2ff));
  c.RoundRect(12, 120, 258, 420, 24, Hex(0xffffff), 0.45f);
  // A rise times a later fall: 0 until t = 0.1, 1 from 0.35 to 0.75, back to 0 at 0.95. The two
  // jellies trade places across one 47-pixel column and return before the loop ends.
  const float swap = Smooth((t - 0.1f) / 0.25f) * (1 - Smooth((t - 0.75f) / 0.2f));
  for (int row = 0; row < 6; ++row) {
    for (int col = 0; col < 5; ++col) {
      float x = 42 + col * 47, y = 148 + row * 48;
      Col jc = kJellyCols[Hash(row * 7 + col * 3) % 4];
      if (row == 3 && col == 1) x += 47 * swap;
      if (row == 3 && col == 2) x -= 47 * swap;
      const float sq = 0.08f * std::sin(2 * kPi * (t * 3 + row * 0.2f + col * 0.13f));
      Jelly(c, x, y, 19, jc, sq);
    }
  }
  c.RoundRect(20, 58, 250, 108, 22, Hex(0x7b2cbf));
  Text(c, "JELLY JUMBLE", 135, 83, 2.9f, Hex(0xffffff));
  const float k = Bump(t, 0.35f, 0.75f);
  // Shown while the pair is in its swapped place; the word grows from 0.7 of its size and is
  // largest at t = 0.55.
  if (k > 0) Text(c, "SWEET!", 135, 310 - 16 * k, 5.0f * (0.7f + 0.3f * k), Hex(0xffe94d));
}

void JellyJumbleIcon(Canvas& c, float x, float y, float s) {
  c.RoundRect(x, y, x + s, y + s, s * 0.22f, Hex(0xc77dff));
  Jelly(c, x + s * 0.5f, y + s * 0.55f, s * 0.32f, kJellyCols[0], 0.05f);
}

void Castle(Canvas& c, float x, float y, float s, Col col) {
  // (x, y) is the middle of the base, so the castle stands on y.
  c.Rect(x - 0.5f * s, y - 0.6f * s, x + 0.5f * s, y, col);
  for (int i = 0; i < 3; ++i) {
    // Three battlements, 0.2 of s wide with equal gaps. They reach down to 0.58 of s, past the
    // wall's top at 0.6, so no gap opens between them.
    c.Rect(x - 0.5f * s + i * 0.4f * s, y - 0.75f * s, x - 0.3f * s + i * 0.4f * s, y - 0.58f * s, col);
  }
  c.RoundRect(x - 0.15f * s, y - 0.3f * s, x + 0.15f * s, y, 0.15f * s, Hex(0x3d2c1e));
  c.Line(x, y - 0.75f * s, x, y - 1.05f * s, 0.04f * s, Hex(0x555555));
  c.Poly({{x, y - 1.05f * s}, {x + 0.28f * s, y - 0.96f * s}, {x, y - 0.87f * s}}, Hex(0xffd60a));
}

void CastleCannons(Canvas& c, float t) {
  c.Gradient(Hex(0xffb347), Hex(0xffe29a));
  c.Circle(135, 520, 280, Hex(0x80b918));
  Castle(c, 55, 300, 80, Hex(0xadb5bd));
  Castle(c, 215, 290, 80, Hex(0x9d8189));
  // A cannonball arcs from left to right and bursts.
  const float k = std::clamp(t / 0.55f, 0.0f, 1.0f);
  if (t < 0.55f) {
    // Half a sine wave lifts the ball from y = 230 to 60 at the middle of the flight, while x goes
    // evenly from 80 to 200.
    const float x = 80 + 120 * k, y = 230 - 170 * std::sin(kPi * k);
    c.Circle(x, y, 9, Hex(0x222222));
    for (int i = 1; i < 5; ++i) {
      // Each puff sits where the ball was 0.03 of the flight earlier than the one before. The
      // lower limit keeps puffs at the starting point instead of running behind it.
      const float kk = std::max(0.0f, k - i * 0.03f);
      c.Circle(80 + 120 * kk, 230 - 170 * std::sin(kPi * kk), 5 - i, Hex(0xffffff), 0.5f);
    }
  } else {
    const float b = (t - 0.55f) / 0.45f;
    for (int i = 0; i < 9; ++i) {
      const float a = i * 2 * kPi / 9;
      c.Circle(205 + std::cos(a) * 45 * b, 230 + std::sin(a) * 45 * b, 10 * (1 - b) + 1,
               i % 2 ? Hex(0xff6d00) : Hex(0xffd60a), 1 - b);
    }
    c.Circle(205, 230, 28 * (1 - b), Hex(0xfff3b0), 1 - b);
  }
  c.RoundRect(20, 58, 250, 108, 22, Hex(0x6a040f));
  Text(c, "CASTLE CANNONS", 135, 83, 2.5f, Hex(0xffffff));
  if (t >= 0.55f) Text(c, "BOOM!", 135, 150, 5.0f * (0.8f + 0.2f * Bump(t, 0.55f, 1.0f)), Hex(0xffffff));
}

void CastleCannonsIcon(Canvas& c, float x, float y, float s) {
  c.RoundRect(x, y, x + s, y + s, s * 0.22f, Hex(0xffb347));
  c.Circle(x + s * 0.5f, y + s * 1.3f, s * 0.6f, Hex(0x80b918));
  Castle(c, x + s * 0.5f, y + s * 0.82f, s * 0.55f, Hex(0xadb5bd));
}

void Koi(Canvas& c, float x, float y, float angle, float s, Col col) {
  const float ca = std::cos(angle), sa = std::sin(angle);
  // Maps fish coordinates to the canvas: u runs along the body toward the head, v across it,
  // turned by angle around (x, y). A part that bypasses it would not turn with the fish.
  auto at = [&](float u, float v) { return std::array<float, 2>{x + u * ca - v * sa, y + u * sa + v * ca}; };
  c.Poly({at(-0.5f * s, 0), at(-0.95f * s, -0.3f * s), at(-0.95f * s, 0.3f * s)}, col);
  for (int i = 0; i < 5; ++i) {
    const auto p = at((0.4f - i * 0.2f) * s, 0);
    // Overlapping discs taper from 0.26 of s at the head to 0.12 near the tail.
    c.Circle(p[0], p[1], (0.26f - i * 0.035f) * s, col);
  }
  const auto spot = at(0.1f * s, 0.05f * s);
  c.Circle(spot[0], spot[1], 0.12f * s, Hex(0xffffff));
}

void KoiGarden(Canvas& c, float t) {
  c.Gradient(Hex(0x48cae4), Hex(0x0077b6));
  for (int i = 0; i < 5; ++i) {
    const float x = Rand01(i, 11) * kW, y = 120 + Rand01(i, 12) * 300;
    c.Circle(x, y, 22 + Rand01(i, 13) * 10, Hex(0x52b788));
    // Shapes can paint but not erase, so the notch in the leaf is a wedge in the gradient's top
    // colour.
    c.Poly({{x, y}, {x + 30, y - 8}, {x + 30, y + 8}}, Hex(0x48cae4));
  }
  c.Circle(200, 170, 8, Hex(0xff8fab));
  for (int i = 0; i < 3; ++i) {  // koi swim in circles
    // One circuit per loop, with the three fish a third of a turn apart. Adding a quarter turn to
    // a gives the direction of travel on a circle, a close fit on this 80 by 110 ellipse.
    const float a = 2 * kPi * (t + i / 3.0f);
    const float x = 135 + std::cos(a) * 80, y = 280 + std::sin(a) * 110;
    Koi(c, x, y, a + kPi / 2, 34, i == 1 ? Hex(0xffd60a) : Hex(0xff6b35));
  }
  for (int i = 0; i < 3; ++i) {  // ripples
    const float k = std::fmod(t * 2 + i / 3.0f, 1.0f);
    c.Ring(70 + i * 60, 420 - i * 150, 6 + 30 * k, 2, Hex(0xffffff), 0.6f * (1 - k));
  }
  c.RoundRect(20, 58, 250, 108, 22, Hex(0x03045e));
  Text(c, "KOI GARDEN", 135, 83, 3.0f, Hex(0xffffff));
}

void KoiGardenIcon(Canvas& c, float x, float y, float s) {
  c.RoundRect(x, y, x + s, y + s, s * 0.22f, Hex(0x0096c7));
  c.Circle(x + s * 0.3f, y + s * 0.72f, s * 0.16f, Hex(0x52b788));
  Koi(c, x + s * 0.55f, y + s * 0.45f, -0.6f, s * 0.38f, Hex(0xff6b35));
}

// (x, y) is the middle of the body and the head is on the right. step runs from -1 to 1 and swings
// the two feet in opposite directions by up to 0.2 of s.
void Dino(Canvas& c, float x, float y, float s, float step) {
  const Col g = Hex(0x55a630), d = Hex(0x2b9348);
  c.Poly({{x - 0.5f * s, y - 0.1f * s}, {x - 1.1f * s, y + 0.05f * s}, {x - 0.45f * s, y + 0.2f * s}}, d);
  c.Ellipse(x, y, 0.55f * s, 0.38f * s, g);
  c.RoundRect(x + 0.25f * s, y - 0.85f * s, x + 0.75f * s, y - 0.45f * s, 0.15f * s, g);
  c.Line(x + 0.3f * s, y - 0.5f * s, x + 0.35f * s, y - 0.1f * s, 0.28f * s, g);
  c.Circle(x + 0.58f * s, y - 0.72f * s, 0.06f * s, Hex(0xffffff));
  c.Circle(x + 0.6f * s, y - 0.72f * s, 0.03f * s, Hex(0x111111));
  c.Line(x - 0.15f * s, y + 0.2f * s, x - 0.15f * s + 0.2f * s * step, y + 0.65f * s, 0.18f * s, d);
  c.Line(x + 0.15f * s, y + 0.2f * s, x + 0.15f * s - 0.2f * s * step, y + 0.65f * s, 0.18f * s, g);
}

void Gorgostomp(Canvas& c, float t) {
  c.Gradient(Hex(0xffd6a5), Hex(0xfdffb6));
  c.Circle(135, 600, 330, Hex(0xcaffbf));
  c.Poly({{110, 200}, {160, 200}, {270, kH}, {0, kH}}, Hex(0xe0c097));
  for (int i = 0; i < 5; ++i) {
    const float k = std::fmod(i / 5.0f + t * 2, 1.0f), p = k * k;
    // Dashes grow as they come closer: 8 by 10 pixels at p = 0, 12 by 30 at p = 1.
    c.Rect(131 - 2 * p, 200 + 280 * p, 139 + 2 * p, 210 + 300 * p, Hex(0xffffff), 0.7f);
  }
  Dino(c, 135 + 40 * std::sin(2 * kPi * t), 300, 60, std::sin(2 * kPi * t * 4));
  c.RoundRect(20, 58, 250, 108, 22, Hex(0x2b9348));
  Text(c, "GORGOSTOMP", 135, 83, 3.0f, Hex(0xffffff));
}

void GorgostompIcon(Canvas& c, float x, float y, float s) {
  c.RoundRect(x, y, x + s, y + s, s * 0.22f, Hex(0xffd6a5));
  Dino(c, x + s * 0.45f, y + s * 0.55f, s * 0.33f, 0.5f);
}

// What Everything needs to make one game's files. id becomes part of the paths, so two games in
// one list must not share it. scene and icon get all their input as arguments, so any frame can be
// drawn alone.
struct Game {
  const char* id;       // folder name
  // Goes into the JSON without escaping, so it must hold no quotes or backslashes. For an end card
  // it also needs characters that Font has once upper-cased.
  const char* title;
  const char* package;  // the made-up store id
  double rating;
  std::function<void(Canvas&, float)> scene;
  std::function<void(Canvas&, float, float, float)> icon;
  // 0xRRGGBB colours for the top and bottom of the end card's gradient.
  uint32_t endTop, endBottom;
};

// The network's advertisers: games of other (made-up) studios.
std::vector<Game> NetworkGames() {
  return {
      {"bubblepop", "Bubble Pop Bonanza", "com.fizzlewick.bubblebonanza", 4.6, BubblePop,
       BubblePopIcon, 0x5b8cff, 0xb45cff},
      {"tinyacres", "Tiny Acres", "com.sproutling.tinyacres", 4.4, TinyFarm, TinyFarmIcon,
       0x6ec6ff, 0x66cc4f},
      {"novadash", "Nova Dash", "com.quasarhop.novadash", 4.7, NovaDash, NovaDashIcon, 0x0b0033,
       0x3a0ca3},
  };
}

// The maker's own games for its cross-promotion (the last one is the game itself).
std::vector<Game> OwnGames() {
  // Order matters: Everything pairs entry i with weights[i] and weightsCn[i], so a new game needs
  // a number at the same place in both arrays.
  return {
      {"jellyjumble", "Jelly Jumble", "com.morvik.jellyjumble", 4.5, JellyJumble,
       JellyJumbleIcon, 0xffc6ff, 0xbdb2ff},
      {"castlecannons", "Castle Cannons", "com.morvik.castlecannons", 4.3, CastleCannons,
       CastleCannonsIcon, 0xffb347, 0xffe29a},
      {"koigarden", "Koi Garden", "com.morvik.koigarden", 4.6, KoiGarden, KoiGardenIcon,
       0x48cae4, 0x0077b6},
      {"gorgostomp", "Gorgostomp", "com.morvik.gorgostomp", 4.8, Gorgostomp, GorgostompIcon,
       0xffd6a5, 0xfdffb6},
  };
}

// The end card: the icon art large, the name, and a pulsing PLAY NOW button.
void EndCard(Canvas& c, const Game& g, float t) {
  c.Gradient(Hex(g.endTop), Hex(g.endBottom));
  for (int i = 0; i < 8; ++i) {
    // Eight rays stand 45 degrees apart, and a loop turns them by 45 degrees, so the last frame
    // leads back into the first.
    const float a = i * 2 * kPi / 8 + t * 2 * kPi / 8;
    c.Poly({{135, 170}, {135 + std::cos(a - 0.15f) * 300, 170 + std::sin(a - 0.15f) * 300},
            {135 + std::cos(a + 0.15f) * 300, 170 + std::sin(a + 0.15f) * 300}},
           Hex(0xffffff), 0.12f);
  }
  c.RoundRect(53, 92, 223, 262, 40, Hex(0x000000), 0.2f);
  // The icon art drawn on its own and laid in through its rounded square, so nothing of it
  // spills over the card.
  const int size = 170, ox = 50, oy = 85;
  Canvas icon(size, size);
  g.icon(icon, 0, 0, static_cast<float>(size));
  const float rad = size * 0.22f, half = size / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The same distance as in RoundRect, here for a square centred on the icon. It becomes the
      // alpha of Blend, so the card shows through at the corners.
      const float qx = std::fabs(x + 0.5f - half) - half + rad, qy = std::fabs(y + 0.5f - half) - half + rad;
      const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                      std::min(std::max(qx, qy), 0.0f) - rad;
      c.Blend(ox + x, oy + y, icon.px[static_cast<size_t>(y) * size + x], std::clamp(0.5f - d, 0.0f, 1.0f));
    }
  }
  std::string name = g.title;
  // Font has no lower-case letters; without this they would come out as gaps.
  std::transform(name.begin(), name.end(), name.begin(), [](char ch) { return std::toupper(ch); });
  // Long names get smaller cells so that they stay within 232 pixels: the 14 characters of "CASTLE
  // CANNONS" give 232 / 84 = 2.76, while the 10 of "KOI GARDEN" would give 3.87 and are held to
  // 3.6.
  Text(c, name, 135, 300, std::min(3.6f, 232.0f / (6.0f * name.size())), Hex(0xffffff));
  for (int i = 0; i < 5; ++i) c.Star(87 + i * 24, 340, 10, Hex(0xffd60a));
  // One sine cycle per loop. The button and its label share the factor, so they swell together
  // between 0.94 and 1.06.
  const float pulse = 1.0f + 0.06f * std::sin(2 * kPi * t);
  const float bw = 90 * pulse, bh = 28 * pulse;
  // The darker copy 5 pixels lower shows as the button's lower edge.
  c.RoundRect(135 - bw, 400 - bh + 5, 135 + bw, 400 + bh + 5, bh, Hex(0x1b7a35));
  c.RoundRect(135 - bw, 400 - bh, 135 + bw, 400 + bh, bh, Hex(0x38d16a));
  Text(c, "PLAY NOW", 135, 400, 3.2f * pulse, Hex(0xffffff));
}

// ---------------------------------------------------------------------------------------------
// Palette PNG.

uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xffffffffU) {
  // Computes the CRC-32 that PNG uses, a byte at a time from a table filled on the first call. It
  // returns the running value without the final inversion, so a result can be passed back in to
  // continue, and the caller inverts at the end, as Chunk does.
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320U ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 255] ^ (crc >> 8);
  return crc;
}

// Appends length, type, data and checksum, with both numbers in big-endian order. The length
// counts the data alone, but the checksum covers the type too, which is why the two are joined
// first. type must have four characters.
void Chunk(std::string& out, const char* type, const std::string& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((n >> s) & 255));
  std::string body = std::string(type, 4) + data;
  out += body;
  const uint32_t crc = Crc(reinterpret_cast<const uint8_t*>(body.data()), body.size()) ^ 0xffffffffU;
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((crc >> s) & 255));
}

// Quantises to at most 256 colours (the most common 5-bit cells first) and encodes.
std::string EncodePng(const Canvas& c) {
  // Colours become whole bytes first; the counting and averaging below is integer arithmetic on
  // them.
  std::vector<uint8_t> rgb(c.px.size() * 3);
  for (size_t i = 0; i < c.px.size(); ++i) {
    rgb[i * 3 + 0] = static_cast<uint8_t>(std::lround(std::clamp(c.px[i].r, 0.0f, 1.0f) * 255));
    rgb[i * 3 + 1] = static_cast<uint8_t>(std::lround(std::clamp(c.px[i].g, 0.0f, 1.0f) * 255));
    rgb[i * 3 + 2] = static_cast<uint8_t>(std::lround(std::clamp(c.px[i].b, 0.0f, 1.0f) * 255));
  }
  auto cell = [&](size_t i) {
    // Keeps the top five bits of each channel as a number below 32768: (255, 128, 0) gives 31 <<
    // 10 | 16 << 5 | 0 = 32256. Colours that share a cell end up with the same palette entry.
    return (rgb[i * 3] >> 3) << 10 | (rgb[i * 3 + 1] >> 3) << 5 | (rgb[i * 3 + 2] >> 3);
  };
  std::vector<uint32_t> count(32768, 0);
  // Summing the full byte values lets a palette entry be the average of its pixels, closer to them
  // than the cell's lower bound would be.
  std::vector<std::array<uint64_t, 3>> sum(32768, {0, 0, 0});
  for (size_t i = 0; i < c.px.size(); ++i) {
    const int k = cell(i);
    ++count[k];
    for (int ch = 0; ch < 3; ++ch) sum[k][ch] += rgb[i * 3 + ch];
  }
  std::vector<int> cells;
  for (int k = 0; k < 32768; ++k) {
    if (count[k]) cells.push_back(k);
  }
  // The stable sort leaves equally common cells in rising order, so which of them make the palette
  // does not depend on how the library sorts.
  std::stable_sort(cells.begin(), cells.end(), [&](int a, int b) { return count[a] > count[b]; });
  const size_t used = std::min<size_t>(cells.size(), 256);
  std::vector<std::array<int, 3>> palette(used);
  std::vector<int> index(32768, -1);
  for (size_t p = 0; p < used; ++p) {
    const int k = cells[p];
    for (int ch = 0; ch < 3; ++ch) palette[p][ch] = static_cast<int>(sum[k][ch] / count[k]);
    index[k] = static_cast<int>(p);
  }
  // Cells beyond the first 256 borrow the palette entry nearest to their own average by squared
  // distance; on a tie the earlier entry wins. A picture with 256 cells or fewer skips this loop.
  for (size_t q = used; q < cells.size(); ++q) {
    const int k = cells[q];
    int best = 0, bestD = 1 << 30;
    for (size_t p = 0; p < used; ++p) {
      int d = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const int v = static_cast<int>(sum[k][ch] / count[k]) - palette[p][ch];
        d += v * v;
      }
      if (d < bestD) { bestD = d; best = static_cast<int>(p); }
    }
    index[k] = best;
  }
  std::vector<uint8_t> raw;
  raw.reserve(c.px.size() + c.h);
  for (int y = 0; y < c.h; ++y) {
    // Each row starts with filter type 0, meaning the bytes after it are plain palette indices. A
    // 270x480 frame takes 271 * 480 = 130080 bytes before compression.
    raw.push_back(0);
    for (int x = 0; x < c.w; ++x) raw.push_back(static_cast<uint8_t>(index[cell(static_cast<size_t>(y) * c.w + x)]));
  }
  int zlen = 0;
  // The result is a malloc'ed buffer that is ours to release; it is freed once IDAT holds a copy.
  unsigned char* z = stbi_zlib_compress(raw.data(), static_cast<int>(raw.size()), &zlen, 9);
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (uint32_t v : {static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h)}) {
    for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<char>((v >> s) & 255));
  }
  // The explicit length is needed because the zero bytes would otherwise end the string early.
  // With the eight bytes of width and height this makes the 13 that IHDR must have.
  ihdr += std::string("\x08\x03\x00\x00\x00", 5);
  Chunk(out, "IHDR", ihdr);
  std::string plte;
  for (const auto& p : palette) {
    for (int ch = 0; ch < 3; ++ch) plte.push_back(static_cast<char>(p[ch]));
  }
  // PNG requires the palette ahead of the image data, so these calls cannot be swapped.
  Chunk(out, "PLTE", plte);
  Chunk(out, "IDAT", std::string(reinterpret_cast<char*>(z), zlen));
  std::free(z);
  Chunk(out, "IEND", "");
  return out;
}

// ---------------------------------------------------------------------------------------------
// The files.

using Files = std::map<std::string, std::string>;  // path under the assets folder -> bytes

// %g drops trailing zeros and keeps up to six significant digits: 3.0 becomes 3 and 4.6 stays 4.6.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void AddClip(Files& files, const std::string& folder, int frames, int fps,
             const std::function<void(Canvas&, float)>& draw) {
  // Collects the quoted frame names in play order for clip.json. frames and fps must be above
  // zero; 30 frames at 10 per second give a length of 3.
  std::string list;
  for (int f = 0; f < frames; ++f) {
    Canvas c(kW, kH);
    // Dividing by frames rather than frames - 1 leaves out t = 1, which would show the loop's
    // start twice: 30 frames end at 29 / 30.
    draw(c, static_cast<float>(f) / frames);
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.png", f);
    files[folder + "/" + name] = EncodePng(c);
    list += std::string(f ? ", " : "") + "\"" + name + "\"";
  }
  files[folder + "/clip.json"] = "{\"length\": " + Num(static_cast<double>(frames) / fps) +
                                 ", \"frameRate\": " + std::to_string(fps) +
                                 ", \"width\": " + std::to_string(kW) + ", \"height\": " +
                                 std::to_string(kH) + ", \"frames\": [" + list + "]}\n";
}

std::string Icon(const Game& g) {
  Canvas c(128, 128);
  // A clear corner would need alpha; the icon sits on white cards, so the corners are white.
  for (auto& p : c.px) p = Hex(0xffffff);
  g.icon(c, 0, 0, 128);
  return EncodePng(c);
}

std::string StoreLink(const Game& g) {
  return std::string("https://play.google.com/store/apps/details?id=") + g.package;
}

// Builds the whole output in memory and touches no disk. Write and Check both start from this
// result, so they agree on what belongs there; the price is that --check draws each picture again.
Files Everything() {
  Files files;
  for (const Game& g : NetworkGames()) {
    const std::string dir = std::string("adnetwork/") + g.id;
    AddClip(files, dir + "/video", 30, 10, g.scene);
    files[dir + "/icon.png"] = Icon(g);
    // "video" and "icon" name the clip's folder and the picture without its .png, both added just
    // above.
    files[dir + "/creative.json"] =
        std::string("{\n  \"id\": \"") + g.id + "\",\n  \"title\": \"" + g.title +
        "\",\n  \"storeLink\": \"" + StoreLink(g) + "\",\n  \"rating\": " + Num(g.rating) +
        ",\n  \"video\": \"video\",\n  \"icon\": \"icon\"\n}\n";
  }
  // Both arrays run parallel to OwnGames.
  const int weights[] = {5, 3, 2, 1};
  const int weightsCn[] = {3, 4, 3, 1};
  std::string gp = "{\"ads\": [\n", cn = "{\"ads\": [\n";
  const std::vector<Game> own = OwnGames();
  for (size_t i = 0; i < own.size(); ++i) {
    const Game& g = own[i];
    const std::string dir = std::string("Ads/") + g.id;
    AddClip(files, dir + "/video", 30, 10, g.scene);
    // Fits EndCard to the signature AddClip expects. Holding g by reference is fine because
    // AddClip calls the lambda before it returns and does not keep it.
    AddClip(files, dir + "/endcard", 10, 10, [&g](Canvas& c, float t) { EndCard(c, g, t); });
    files[dir + "/icon.png"] = Icon(g);
    // Both catalogues get their text from here and differ in clipWeight for a shared game, so a
    // new field reaches both.
    auto entry = [&](int weight) {
      return std::string("  {\"name\": \"") + g.title + "\", \"bundleId\": \"" + g.package +
             "\", \"folder_name\": \"" + g.id + "\", \"storelink\": \"" + StoreLink(g) +
             "\", \"icon_name\": \"icon\", \"videoname\": \"video\", \"endcardname\": "
             "\"endcard\", \"clipWeight\": " + std::to_string(weight) + "}";
    };
    gp += (i ? ",\n" : "") + entry(weights[i]);
    // The game itself is only in the main catalogue (which must skip it).
    if (std::string(g.package) != "com.morvik.gorgostomp") {
      // The comma depends on i, not on what was added before. The skipped game must therefore not
      // come first in OwnGames, or the list would open with a comma.
      cn += (i ? ",\n" : "") + entry(weightsCn[i]);
    }
  }
  files["Ads/AdsGP.json"] = gp + "\n]}\n";
  files["Ads/AdsGP_CN.json"] = cn + "\n]}\n";
  return files;
}

bool ReadFile(const fs::path& p, std::string& out) {
  // Binary mode keeps the bytes as stored, so Check compares them exactly. If the file cannot be
  // opened, out stays as it was; an empty file gives an empty string and true.
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// The folders adgen owns under the assets folder; anything else there is left alone.
std::vector<std::string> OwnedFolders() {
  // Must name the same folders that Everything fills, because Write deletes them whole and Check
  // reports strays in them. The two catalogues lie directly under Ads, outside these folders, and
  // are replaced by name.
  std::vector<std::string> out;
  for (const Game& g : NetworkGames()) out.push_back(std::string("adnetwork/") + g.id);
  for (const Game& g : OwnGames()) out.push_back(std::string("Ads/") + g.id);
  return out;
}

int Write(const fs::path& assets) {
  // Drawing finishes before anything is deleted. The folders are then cleared so that frames of an
  // earlier, longer clip do not stay behind.
  const Files files = Everything();
  std::error_code ec;
  for (const std::string& folder : OwnedFolders()) fs::remove_all(assets / folder, ec);
  size_t bytes = 0;
  for (const auto& [path, data] : files) {
    const fs::path p = assets / path;
    // ec needs no look here: if the folder cannot be made, opening the file in it fails and the
    // test below stops the run.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Stops at the first such file, with the old folders already cleared and the earlier files in
    // place.
    if (!out) {
      std::fprintf(stderr, "adgen: cannot write %s\n", p.c_str());
      return 1;
    }
    bytes += data.size();
  }
  std::printf("adgen: wrote %zu files (%zu bytes) under %s\n", files.size(), bytes,
              assets.c_str());
  return 0;
}

int Check(const fs::path& assets) {
  // Compares both ways, expected files against the disk and then the disk against expected files.
  // A mismatch is counted and the search goes on, so one run lists them together.
  const Files files = Everything();
  int stale = 0;
  for (const auto& [path, data] : files) {
    std::string have;
    if (!ReadFile(assets / path, have)) {
      std::fprintf(stderr, "adgen: %s is missing\n", (assets / path).c_str());
      ++stale;
    } else if (have != data) {
      std::fprintf(stderr, "adgen: %s differs from what adgen draws\n", (assets / path).c_str());
      ++stale;
    }
  }
  // Files left over in adgen's folders (a frame of an older, longer clip).
  std::error_code ec;
  for (const std::string& folder : OwnedFolders()) {
    // A missing folder sets ec and ends the loop at once; its files were already reported above.
    // Passing ec to the iterator makes it report errors there instead of throwing.
    for (fs::recursive_directory_iterator it(assets / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      // The keys of files are relative to assets and use forward slashes, so the path is brought
      // into that form before the lookup.
      const std::string rel = fs::relative(it->path(), assets, ec).generic_string();
      if (!files.count(rel)) {
        std::fprintf(stderr, "adgen: %s is not made by adgen\n", it->path().c_str());
        ++stale;
      }
    }
  }
  if (stale > 0) {
    std::fprintf(stderr, "adgen: %d file(s) out of date; run the `adcreatives` target and commit\n",
                 stale);
    return 1;
  }
  std::printf("adgen: all %zu files under %s match\n", files.size(), assets.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
  // A lone argument with a leading dash is not taken as a folder, so --check without one prints
  // the usage instead of writing. The exit code is 0 on success, 1 for a failed write or stale
  // files and 2 for wrong arguments.
  if (argc == 2 && argv[1][0] != '-') return Write(argv[1]);
  std::fprintf(stderr,
               "usage: adgen <assets folder>          write the ad creatives and catalogues\n"
               "       adgen --check <assets folder>  exit 1 if a file there is missing or stale\n");
  return 2;
}
