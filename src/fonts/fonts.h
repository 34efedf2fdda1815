// The font service: fonts made from a program's attributes (style flags,
// height, width factor, angle), shared through a cache with reference
// counts. Text on the board, the status bar and controls all take their
// fonts here.
//
// The cache starts with four stock entries that are never replaced (no
// attribute, fixed, bold, bold and fixed, all of height 0) followed by room
// for 60 program fonts. A new font takes the next entry that no one holds,
// releasing the font it held; when every entry is held the cache grows
// instead, so a font in use is never destroyed.
#pragma once

#include <cstdint>

#include "platform/font_engine.h"
#include "values/text.h"

namespace fonts {

// The style flags a program gives a font.
struct FontStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool serif = false;
  bool fixed = false;
};

struct FontAttributes : FontStyle {
  int32_t height = 0;         // pixels; 0 is the default of 16 (its sign is ignored)
  double width_factor = 0.0;  // of the face's width for the height; 0 the face's own
  double angle = 0.0;         // radians, counter-clockwise
};

struct FontService {
  struct Entry {
    FontAttributes attributes;
    int32_t charset;
    values::Text face;  // the user face name when the entry was made
    platform::Font* font;
    int32_t refs;
  };
  Entry* entries = nullptr;
  int32_t count = 0;  // entries in use, stock ones included
  int32_t capacity = 0;
  int32_t next = 0;                  // where the search for a free entry starts
  values::Text user_face = nullptr;  // set by font_name; the face of serif fixed fonts
  values::Text families = nullptr;   // font_list's text, once made
};

extern FontService g_fonts;

constexpr int32_t kStockFonts = 4;
constexpr int32_t kFontCacheSize = 64;

// Makes the cache's entries; the run loop calls it at its start. The stock
// fonts are made with the first font wanted (font_get, font_family_list),
// which starts the windowing application: a run that draws no text and
// shows no control never starts it for its fonts.
void font_cache_create();

// Destroys every font and empties the cache (the end of the run).
void font_cache_release();

// A font for the attributes, with one reference counted for the caller;
// null when the window system makes none. The character set is the current
// one (set by the language and the code page), or the default set when it
// is the system's own.
platform::Font* font_get(const FontAttributes& attributes);

// Drops one reference (never below 0); the font stays in the cache until its
// entry is reused.
void font_release(platform::Font* font);

// The face and width ratio the attributes ask for, and the font request
// built from them: the face chosen by serif and fixed ("Arial", "Times New
// Roman", "Courier New", or the user face for both), the average character
// width from the width factor, the escapement from the angle.
platform::FontRequest font_request(const FontAttributes& attributes, char16_t (&face)[32]);

// The user face name: trimmed at both ends, kept unless it is empty.
void font_set_user_face(values::Text name);

// The names of all installed font families, each followed by CR LF, in the
// current code page; made on the first call, the same text afterwards.
values::Text font_family_list();

// Registers font_name and font_list, and the cache's start and end with the
// run loop.
void register_font_translations();

}  // namespace fonts
