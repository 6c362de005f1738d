/*
 * Rasterises glyphs with SDL_ttf on demand, packs their coverage into one texture and lays out
 * text as quads over it. Layout decodes the string, measures it through Get, breaks it into lines,
 * then asks Get for each glyph to draw. Get answers from its cache, or renders, crops, optionally
 * dilates, finds room with Place and uploads. When Place finds no room the cache is emptied and
 * packing starts over, so Glyph pointers and texture coordinates from before are stale. A font
 * that fails to open turns layout off for the rest of the atlas's life.
 */
#include "engine/render/text_atlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng::render_detail {

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf";
constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Keeps FontKey at 801 or less, well inside the bits GlyphKey leaves above bit 38.
constexpr int kMaxPixelSize = 400;
// Has to stay below 64, because GlyphKey gives the outline six bits, 32 to 37.
constexpr int kMaxOutline = 32;

// Doubling the size frees the lowest bit for bold: 14 regular gives 28 and 14 bold gives 29, so no
// two pairs collide.
uint32_t FontKey(int px, bool bold) { return static_cast<uint32_t>(px) * 2u + (bold ? 1u : 0u); }
// The glyph cache key: font key, outline width and code point.
uint64_t GlyphKey(int px, bool bold, int outline, uint32_t cp) {
  // The casts widen before the shifts; shifting a 32-bit value by 32 or more is undefined.
  return (static_cast<uint64_t>(FontKey(px, bold)) << 38) |
         (static_cast<uint64_t>(outline) << 32) | cp;
}

// Grows a coverage bitmap by r pixels: each pixel takes the strongest neighbour within r + 1,
// faded over the last pixel so the rim stays smooth.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& src, int w, int h, int r) {
  // The result gains r pixels on each side, so a 5x7 glyph with r = 2 becomes 9x11 and source
  // pixel (0, 0) lies under output pixel (2, 2).
  const int ow = w + 2 * r, oh = h + 2 * r;
  std::vector<uint8_t> out(static_cast<size_t>(ow) * oh, 0);
  struct Tap {
    int dx, dy;
    float weight;
  };
  std::vector<Tap> disk;
  for (int dy = -r - 1; dy <= r + 1; ++dy) {
    for (int dx = -r - 1; dx <= r + 1; ++dx) {
      const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
      // With r = 1 the centre and its four direct neighbours weigh 1, the diagonals 2 - 1.41 =
      // 0.59, and a pixel at distance 2 drops out.
      const float weight = std::clamp(static_cast<float>(r) + 1.0f - d, 0.0f, 1.0f);
      if (weight > 0.0f) disk.push_back({dx, dy, weight});
    }
  }
  for (int y = 0; y < oh; ++y) {
    for (int x = 0; x < ow; ++x) {
      float best = 0.0f;
      for (const Tap& t : disk) {
        const int sx = x - r + t.dx, sy = y - r + t.dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        best = std::max(best, static_cast<float>(src[static_cast<size_t>(sy) * w + sx]) * t.weight);
        // A byte times a weight of at most 1 cannot exceed 255, so no later tap could win.
        if (best >= 255.0f) break;
      }
      out[static_cast<size_t>(y) * ow + x] = static_cast<uint8_t>(std::lround(best));
    }
  }
  return out;
}

}  // namespace

// Empties out first, so a caller can reuse one buffer. Each continuation byte shifts in six bits:
// E2 82 AC goes 0x2, 0x82, 0x20AC.
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1Fu;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0Fu;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07u;
      extra = 3;
    } else {
      // A byte that cannot start a sequence, such as a stray 0x80, costs one U+FFFD and decoding
      // goes on at the next byte.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + static_cast<size_t>(extra) >= s.size()) {  // cut off at the end
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (b & 0x3Fu);
    }
    if (!ok) {
      // Skips the lead byte alone, since the byte that broke the sequence may start a valid one:
      // E2 41 42 gives U+FFFD, 'A', 'B'.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
}

// Needs a current GL context. gl is kept by reference and used again in the destructor, so it must
// outlive the atlas.
GlyphAtlas::GlyphAtlas(const gl::Api& gl) : gl_(gl) {
  gl_.GenTextures(1, &texture_);
  gl_.BindTexture(GL_TEXTURE_2D, texture_);
  // Parameters first, so the driver stores one level (no guessed mip chain).
  // Sampled as white with the coverage in alpha, so text and sprites share one shader.
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Allocated without data, then cleared in bands of rows so no full-size zero buffer is held.
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  constexpr int kBandRows = 64;
  // One band of 2048 x 64 bytes is uploaded 32 times; the min below keeps the last band inside the
  // texture if kSize stops being a multiple of 64.
  std::vector<uint8_t> zeros(static_cast<size_t>(kSize) * kBandRows, 0);
  for (int y = 0; y < kSize; y += kBandRows) {
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, y, kSize, std::min(kBandRows, kSize - y), GL_RED,
                      GL_UNSIGNED_BYTE, zeros.data());
  }
  // Puts back GL's default, so uploads elsewhere do not inherit the tight row packing.
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Fonts are closed before TTF_Quit, which shuts down the library they belong to. The GL context
// must still be current for the texture to be deleted.
GlyphAtlas::~GlyphAtlas() {
  for (auto& [key, font] : fonts_) {
    if (font) TTF_CloseFont(font);
  }
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
  if (texture_) gl_.DeleteTextures(1, &texture_);
}

// The setting wins; the settings file ships it empty, which means the default font.
void GlyphAtlas::ChooseFont() {
  if (fontChosen_) return;
  // Set before the work, so the setting is read once and sizes opened later come from the same
  // file as earlier ones.
  fontChosen_ = true;
  fontPath_ = Settings::GetString("render.font", "");
  if (!fontPath_.empty()) return;
  fontPath_ = kDefaultFont;
  // Opening the file is only a probe for the default; a path from the setting is first tried by
  // TTF_OpenFont in Font.
  if (SDL_RWops* f = SDL_RWFromFile(fontPath_.c_str(), "rb")) {
    SDL_RWclose(f);
    return;
  }
  Log::Warn(std::string("render: the UI font '") + kDefaultFont +
            "' is missing (install fonts-league-spartan); using DejaVu Sans");
  fontPath_ = kFallbackFont;
}

// Opens each size and style once. fonts_ keeps ownership, so callers must not close what they get.
TTF_Font* GlyphAtlas::Font(int px, bool bold) {
  if (fontFailed_) return nullptr;
  ChooseFont();
  px = std::clamp(px, 1, kMaxPixelSize);
  const uint32_t key = FontKey(px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  if (!ttfStarted_) {
    if (TTF_Init() != 0) {
      Log::Error(std::string("render: cannot start SDL_ttf (") + TTF_GetError() + "); no text");
      fontFailed_ = true;
      return nullptr;
    }
    ttfStarted_ = true;
  }
  TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), px);
  if (!font) {
    Log::Error("render: cannot open the font '" + fontPath_ + "' (" + TTF_GetError() +
               "); set render.font to a .ttf file; no text is drawn");
    // The failure is sticky: later calls return at the top, which gives one log line instead of
    // one per glyph.
    fontFailed_ = true;
    return nullptr;
  }
  // The style belongs to the handle, which is why bold has its own key and its own open font.
  if (bold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  fonts_.emplace(key, font);
  return font;
}

bool GlyphAtlas::Metrics(int px, bool bold, FontMetrics& out) {
  TTF_Font* font = Font(px, bold);
  if (!font) return false;
  out.height = TTF_FontHeight(font);
  out.lineSkip = TTF_FontLineSkip(font);
  out.ascent = TTF_FontAscent(font);
  return true;
}

// Forgets the packing and each cached glyph, so pointers returned by Get dangle afterwards.
// Holders of texture coordinates can compare generation() to notice.
void GlyphAtlas::Clear() {
  glyphs_.clear();
  penX_ = 1;
  penY_ = 1;
  rowH_ = 0;
  ++resets_;
  ++generation_;
  Log::Info("render: the glyph atlas is full; starting it again");
}

// Fills rows from left to right, leaving one pixel between glyphs. After a 10x12 and a 8x15 glyph
// the pen is at x = 21, and the next row starts at y = 17. False means no room, and x and y are
// then unset.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  if (w + 2 > kSize || h + 2 > kSize) return false;
  if (penX_ + w + 1 > kSize) {
    penX_ = 1;
    penY_ += rowH_ + 1;
    rowH_ = 0;
  }
  if (penY_ + h + 1 > kSize) return false;
  x = penX_;
  y = penY_;
  penX_ += w + 1;
  rowH_ = std::max(rowH_, h);
  return true;
}

const Glyph* GlyphAtlas::Get(int px, bool bold, uint32_t cp, int outline) {
  // Clamped before the key is built, so sizes 400 and 500 share one entry instead of rasterising
  // twice.
  px = std::clamp(px, 1, kMaxPixelSize);
  outline = std::clamp(outline, 0, kMaxOutline);
  const uint64_t key = GlyphKey(px, bold, outline, cp);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  TTF_Font* font = Font(px, bold);
  if (!font) return nullptr;
  // '?' is exempt from the test, which ends the recursion below even when the font lacks it too.
  if (cp != '?' && (cp > 0x10FFFF || !TTF_GlyphIsProvided32(font, cp))) {
    const Glyph* fallback = Get(px, bold, '?', outline);
    if (!fallback) return nullptr;
    // The copy shares the atlas area of '?', so a missing code point costs no upload and is found
    // directly next time.
    return &glyphs_.emplace(key, *fallback).first->second;
  }

  // Stays blank (w == 0) if rendering fails or inks nothing. It is cached all the same, so a space
  // keeps its advance and is rendered once.
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance);
  g.advance = advance;
  SDL_Surface* raw = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
  // This format puts alpha in the top byte of each 32-bit pixel, which alphaAt relies on.
  SDL_Surface* surf = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
  if (raw) SDL_FreeSurface(raw);
  if (surf) {
    // Crop to the inked pixels; the surface's left edge sits at pen + min(0, minx).
    int x0 = surf->w, x1 = -1, y0 = surf->h, y1 = -1;
    auto alphaAt = [surf](int x, int y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surf->pixels) +
                                                          static_cast<ptrdiff_t>(y) * surf->pitch);
      return static_cast<uint8_t>(row[x] >> 24);
    };
    for (int y = 0; y < surf->h; ++y) {
      for (int x = 0; x < surf->w; ++x) {
        if (alphaAt(x, y)) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
          y0 = std::min(y0, y);
          y1 = std::max(y1, y);
        }
      }
    }
    // The box starts inverted, x1 = -1 against x0 = width, so this fails when no pixel had alpha.
    if (x1 >= x0 && y1 >= y0) {
      int w = x1 - x0 + 1, h = y1 - y0 + 1;
      std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = alphaAt(x0 + x, y0 + y);
      }
      if (outline > 0) {
        alpha = Dilate(alpha, w, h, outline);
        w += 2 * outline;
        h += 2 * outline;
      }
      int ax = 0, ay = 0;
      if (!Place(w, h, ax, ay)) {
        Clear();
        if (!Place(w, h, ax, ay)) {
          SDL_FreeSurface(surf);
          return nullptr;  // larger than the whole atlas
        }
      }
      gl_.BindTexture(GL_TEXTURE_2D, texture_);
      // Rows are w bytes with no padding; at the default alignment of 4 a 5-pixel row would be
      // read as 8 bytes.
      gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl_.TexSubImage2D(GL_TEXTURE_2D, 0, ax, ay, w, h, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
      gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
      ++uploads_;
      g.x = ax;
      g.y = ay;
      g.w = w;
      g.h = h;
      // With minx = -2 and x0 = 0 the fill glyph sits at -2, and with a 3-pixel outline at -5.
      g.offX = std::min(0, minx) + x0 - outline;
      g.offY = y0 - outline;
    }
    SDL_FreeSurface(surf);
  }
  return &glyphs_.emplace(key, g).first->second;
}

// On failure out is left empty. Empty text still makes one line, so it has a height but no glyphs.
bool GlyphAtlas::Layout(std::string_view utf8, const LayoutRequest& req, TextBlock& out) {
  out.glyphs.clear();
  out.width = 0.0f;
  out.height = 0.0f;
  FontMetrics m;
  if (!Metrics(req.pixelSize, req.bold, m)) return false;
  std::vector<uint32_t> cps;
  DecodeUtf8(utf8, cps);

  // Measures with the fill glyphs even for an outline request, so both versions break at the same
  // places. A tab is four spaces wide, wherever it falls.
  auto advanceOf = [&](uint32_t cp) -> float {
    if (cp == '\n' || cp == '\r') return 0.0f;
    const Glyph* g = Get(req.pixelSize, req.bold, cp == '\t' ? ' ' : cp);
    return g ? static_cast<float>(g->advance) * (cp == '\t' ? 4.0f : 1.0f) : 0.0f;
  };

  // Break into lines: [begin, end) ranges of code points, trailing spaces dropped.
  struct Line {
    size_t begin = 0, end = 0;
    float width = 0.0f;
  };
  std::vector<Line> lines;
  size_t start = 0;
  while (start <= cps.size()) {
    size_t i = start;
    float width = 0.0f;
    size_t lastBreak = SIZE_MAX;  // index of the last space on this line
    float widthAtBreak = 0.0f;
    bool broke = false;
    for (; i < cps.size() && cps[i] != '\n'; ++i) {
      const float a = advanceOf(cps[i]);
      // With 10-pixel advances and wrapWidth 40, "aa bb" overflows at the second b (50 > 40.5), so
      // the line ends before the space at width 20. A word with no space before it on its line is
      // left whole and may overrun.
      if (req.wrapWidth > 0.0f && cps[i] != ' ' && width + a > req.wrapWidth + 0.5f &&
          lastBreak != SIZE_MAX) {
        lines.push_back({start, lastBreak, widthAtBreak});
        start = lastBreak + 1;
        while (start < cps.size() && cps[start] == ' ') ++start;
        broke = true;
        break;
      }
      if (cps[i] == ' ') {
        lastBreak = i;
        widthAtBreak = width;
      }
      width += a;
    }
    if (broke) continue;
    size_t end = i;
    float w = width;
    while (end > start && (cps[end - 1] == ' ' || cps[end - 1] == '\r')) {
      w -= advanceOf(cps[end - 1]);
      --end;
    }
    lines.push_back({start, end, w});
    if (i >= cps.size()) break;
    start = i + 1;  // past the newline
  }

  const float lineH = static_cast<float>(m.lineSkip) * std::max(0.0f, req.lineSpacing);
  size_t keep = lines.size();
  if (req.maxHeight > 0.0f) {
    // Lines that do not fit entirely are dropped; the first line always shows.
    keep = 1;
    // With lineSkip 20, height 18 and maxHeight 60, a third line ends at 58 and stays, while a
    // fourth would end at 78.
    while (keep < lines.size() &&
           static_cast<float>(keep) * lineH + static_cast<float>(m.height) <= req.maxHeight + 0.5f) {
      ++keep;
    }
  }
  lines.resize(keep);

  for (const Line& l : lines) out.width = std::max(out.width, l.width);
  out.height = lines.empty() ? 0.0f
                             : static_cast<float>(lines.size() - 1) * lineH + static_cast<float>(m.height);
  const float box = req.boxWidth > 0.0f ? req.boxWidth : out.width;
  const float inv = 1.0f / static_cast<float>(kSize);
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float pen = 0.0f;
    // Rounded down to a whole pixel: a 50-pixel line in a box of 101 starts at 25, not 25.5.
    if (req.align == HAlign::Center) pen = std::floor((box - l.width) * 0.5f);
    if (req.align == HAlign::Right) pen = box - l.width;
    const float top = std::round(static_cast<float>(li) * lineH);
    for (size_t k = l.begin; k < l.end; ++k) {
      const uint32_t cp = cps[k];
      if (cp == '\r') continue;
      const Glyph* g = Get(req.pixelSize, req.bold, cp == '\t' ? ' ' : cp, req.outline);
      if (!g) continue;
      // Blank glyphs add no quad but still move the pen below.
      if (g->w > 0) {
        PlacedGlyph p;
        p.x0 = pen + static_cast<float>(g->offX);
        p.y0 = top + static_cast<float>(g->offY);
        p.x1 = p.x0 + static_cast<float>(g->w);
        p.y1 = p.y0 + static_cast<float>(g->h);
        p.u0 = static_cast<float>(g->x) * inv;
        p.v0 = static_cast<float>(g->y) * inv;
        p.u1 = static_cast<float>(g->x + g->w) * inv;
        p.v1 = static_cast<float>(g->y + g->h) * inv;
        out.glyphs.push_back(p);
      }
      pen += advanceOf(cp);
    }
  }
  return true;
}

}  // namespace eng::render_detail
