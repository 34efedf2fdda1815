// Fonts of the window system: made from a description, measured, and drawn
// into a mask. The text is UTF-16; the caller converts it from its code page
// once. Every call needs the windowing application (application_start);
// before it exists no font is made.
#pragma once

#include <cstdint>

namespace platform {

struct Font;

// The kind of face to fall back on when the named one is not installed.
enum class FontFamily : uint8_t { sans, serif, fixed };

struct FontRequest {
  const char16_t* face = nullptr;  // the face's name; may be empty
  int32_t face_length = 0;
  FontFamily family = FontFamily::sans;
  // Height of the character cell (ascent plus descent) in pixels, at least 1.
  int32_t height = 16;
  // Average character width in pixels; 0 keeps the face's own proportions.
  int32_t width = 0;
  // Direction of the text's baseline, in tenths of a degree counter-clockwise.
  int32_t escapement = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
};

// The tallest cell a font is made with; taller requests get this height.
constexpr int32_t kMaxFontHeight = 8192;

// A new font, or null when there is no windowing application.
Font* font_create(const FontRequest& request);
void font_destroy(Font* font);

// The family the window system chose for the font, in UTF-8 (for tests and
// diagnostics); valid until the font is destroyed.
const char* font_family_name(const Font* font);

// Height of the font's character cell in pixels.
int32_t font_cell_height(const Font* font);

// The turn of the font's baseline, tenths of a degree counter-clockwise.
int32_t font_escapement(const Font* font);

// Advance width of n UTF-16 units, unrotated, in pixels.
int32_t font_text_width(const Font* font, const char16_t* text, int32_t n);

// A one-byte mask, rows from the top: width x height bytes, stride apart.
struct Mask {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t stride;
};

// Draws n UTF-16 units into the mask, its cell's top-left corner at (x, y)
// (mask pixels, rows down) and its baseline turned by the font's escapement
// about that corner. Glyph pixels become non-zero, others are left as they
// are; the glyphs are not smoothed, so a pixel is either drawn or not.
void font_draw(const Font* font, const char16_t* text, int32_t n, int32_t x, int32_t y,
               const Mask& mask);

// Calls each(name, context) with the UTF-8 name of every installed font
// family, in the window system's order; nothing without an application.
void font_families(void (*each)(const char* utf8, void* context), void* context);

}  // namespace platform
