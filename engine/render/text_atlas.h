// Internal to engine/render: the glyph atlas (SDL2_ttf rasterises, one GL texture holds the
// glyphs) and text layout from cached glyphs. A glyph is rasterised and uploaded once per
// (pixel size, style, outline, code point); strings are laid out from the cache, so a label that
// changes every frame uploads nothing once its characters have been seen.
// - The font is the setting "render.font" when set, else League Spartan Black; when that file is
//   missing, DejaVu Sans (one log line).
// - An outline glyph (outline > 0) is the fill glyph's coverage grown by `outline` pixels with a
//   soft edge; it has the fill glyph's advance and sits `outline` pixels further up and left, so
//   a block laid out with and without an outline lines up glyph for glyph.
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_api.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::render_detail {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // atlas pixels; w == 0 for blank glyphs (space)
  int offX = 0;                    // bitmap left edge relative to the pen
  int offY = 0;                    // bitmap top edge below the line top
  int advance = 0;
};

struct FontMetrics {
  int height = 0;    // line box
  int lineSkip = 0;  // baseline to baseline
  int ascent = 0;
};

// One glyph placed in a laid-out block: pixel coordinates, x right and y DOWN from the block top.
struct PlacedGlyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;
  float width = 0.0f;   // widest line
  float height = 0.0f;  // all lines kept
};

enum class HAlign { Left, Center, Right };

struct LayoutRequest {
  int pixelSize = 14;
  bool bold = false;
  float lineSpacing = 1.0f;
  float wrapWidth = 0.0f;      // > 0: break lines at spaces to stay inside
  float maxHeight = 0.0f;      // > 0: drop lines that do not fit entirely
  HAlign align = HAlign::Left; // inside `boxWidth` (or the block's own width when 0)
  float boxWidth = 0.0f;
  int outline = 0;             // > 0: the outline glyphs of this many pixels instead
};

class GlyphAtlas {
 public:
  static constexpr int kSize = 2048;

  explicit GlyphAtlas(const gl::Api& gl);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  GLuint texture() const { return texture_; }
  // False once the font cannot be opened (logged once); no text is drawn then.
  bool usable() const { return !fontFailed_; }

  bool Metrics(int pixelSize, bool bold, FontMetrics& out);
  // The glyph, rasterised and uploaded on first use. Code points the font lacks come back as
  // '?'. Null when the font is unusable or the glyph cannot fit the atlas at all.
  const Glyph* Get(int pixelSize, bool bold, uint32_t codepoint, int outline = 0);

  // Lays out UTF-8 text (newlines break lines).
  bool Layout(std::string_view utf8, const LayoutRequest& request, TextBlock& out);

  int64_t uploads() const { return uploads_; }
  int resets() const { return resets_; }
  uint64_t generation() const { return generation_; }  // changes when the atlas is cleared
  size_t cachedGlyphs() const { return glyphs_.size(); }

 private:
  TTF_Font* Font(int pixelSize, bool bold);
  void ChooseFont();
  bool Place(int w, int h, int& x, int& y);
  void Clear();

  const gl::Api& gl_;
  GLuint texture_ = 0;
  bool fontFailed_ = false;
  bool fontChosen_ = false;
  bool ttfStarted_ = false;
  std::string fontPath_;
  std::unordered_map<uint32_t, TTF_Font*> fonts_;   // key: pixelSize * 2 + bold
  std::unordered_map<uint64_t, Glyph> glyphs_;      // key: font key << 32 | codepoint
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  int64_t uploads_ = 0;
  int resets_ = 0;
  uint64_t generation_ = 1;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

}  // namespace eng::render_detail
