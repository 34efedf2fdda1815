// The board's drawing commands (the shapes of board/drawing.h on the
// background layer, text, pictures) and the functions that read the layer.
#include "board/drawing_functions.h"

#include <algorithm>

#include "board/drawing.h"
#include "board/icon_map_functions.h"
#include "board/palette.h"
#include "board/picture_functions.h"
#include "core/memory.h"
#include "engine/exec.h"
#include "engine/params.h"
#include "engine/value_kinds.h"
#include "expressions/domain_entries.h"

using namespace values;
using namespace engine;

namespace board {

// Kept from one command to the next: the pen colour and width last given, and the box width that
// board_text() centres its lines in.
DrawingState g_drawing;

namespace {

using enum ResultKind;

// The colour and pen width parameters, which also become the current pen.
uint8_t pen_colour_param() { return g_drawing.pen_colour = colour_param(); }
// Stores the width as given, even one below 1 with which the shape then draws nothing.
int32_t pen_width_param() { return g_drawing.pen_width = int_param(); }

// Each parameter is read in a statement of its own, in the order of the command's slot table.
// Reading them inside the call to the shape would leave their order to the compiler, since C++
// does not fix the evaluation order of arguments. The other handlers follow the same pattern.
void board_point() {
  const uint8_t colour = pen_colour_param();
  const int32_t w = pen_width_param();
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  // Without a prepared board the canvas is empty, with width and height 0, so every pixel counts
  // as off the canvas. The parameters have been read by then in either case.
  draw_pen_dot(background_canvas(), colour, w, x, y);
}

using PenShape = void (*)(const Canvas&, uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// The line and rectangle commands: colour, pen width, then two corners.
template <PenShape shape>
void pen_shape() {
  // The shape is a template argument, so each instance is a plain function without parameters that
  // can stand in the command table. Both shapes must therefore take colour, width and corners in
  // this same order.
  const uint8_t colour = pen_colour_param();
  const int32_t w = pen_width_param();
  const int32_t x1 = coord_param();
  const int32_t y1 = coord_param();
  const int32_t x2 = coord_param();
  const int32_t y2 = coord_param();
  shape(background_canvas(), colour, w, x1, y1, x2, y2);
}

// Reads no pen width, so the current one stays as an earlier command left it, while the colour
// does become the current pen's.
void board_fill_rectangle() {
  const uint8_t colour = pen_colour_param();
  const int32_t x1 = coord_param();
  const int32_t y1 = coord_param();
  const int32_t x2 = coord_param();
  const int32_t y2 = coord_param();
  draw_filled_rectangle(background_canvas(), colour, x1, y1, x2, y2);
}

void board_fill() {
  const uint8_t colour = pen_colour_param();
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  // The point picks the area: the pixels connected to it that share its palette index get the
  // colour.
  flood_fill(background_canvas(), colour, x, y);
}

void board_circle() {
  const uint8_t colour = pen_colour_param();
  const int32_t w = pen_width_param();
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  // The radius stays in cells, as draw_circle() expects, whereas x and y have already been turned
  // into pixels.
  const double radius = engine::double_param();
  draw_circle(background_canvas(), colour, w, x, y, radius);
}

// A disc is a pen dot as wide as its diameter; a ball is shaded.
void board_disc() {
  const uint8_t colour = pen_colour_param();
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  const int32_t diameter = coord64_param();
  // Leaves before drawing, but after the colour has become the current pen's.
  if (diameter < 1) return;
  // Wider discs are cut to the widest dot: a diameter of 64000 pixels is drawn as 20000. The
  // diameter is not stored as the current pen width.
  draw_pen_dot(background_canvas(), colour, std::min(diameter, kMaxPenWidth), x, y);
}

void board_ball() {
  const uint8_t colour = pen_colour_param();
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  const int32_t diameter = coord64_param();
  // Passed on unchecked, because draw_ball() itself limits the diameter and draws nothing below 1.
  draw_ball(background_canvas(), colour, diameter, x, y);
}

void board_triangle() {
  const uint8_t colour = pen_colour_param();
  int32_t c[6];
  // Fills x and y in turn, so c[0] and c[1] are the first corner, c[2] and c[3] the second, c[4]
  // and c[5] the third.
  for (int32_t& v : c) v = coord_param();
  draw_triangle(background_canvas(), colour, c[0], c[1], c[2], c[3], c[4], c[5]);
}

// board_text: the text is converted from the code page once, for all its
// lines.
void board_text() {
  Text text = engine::Kind<ResultKind::kText>::take();
  // Uses colour_param() and not pen_colour_param(), so writing text leaves the current pen colour
  // alone.
  const uint8_t colour = colour_param();
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  const double angle = engine::double_param();
  const int32_t height = coord_param();
  const double width_factor = engine::double_param();
  TextStyle style;
  // The order of the flags is the order of the logic slots 374 to 379 in kTextParams; moving one
  // here without the other would swap styles.
  for (bool* flag :
       {&style.bold, &style.italic, &style.underline, &style.strikeout, &style.serif, &style.fixed})
    *flag = engine::run_logic() != 0;
  // One unit more than the text's length, so that an empty text still asks for one. The conversion
  // must not write more than that.
  char16_t* wide = core::mem_allocate_array<char16_t>(text_length(text) + 1);
  const int32_t n = text_to_wide(text, wide);
  // The text was taken over above and has to be released once. That can happen before drawing,
  // since draw_text() works on the converted copy.
  text_release(text);
  draw_text(background_canvas(), colour, wide, n, x, y, angle, height, width_factor, style,
            g_drawing.text_box_width);
  core::mem_free(wide);
}

// Applies to every later board_text() until it is set again; at 0 or below the lines are not
// centred.
void board_text_width() { g_drawing.text_box_width = coord_param(); }

void background_disp() {
  Picture picture = engine::Kind<ResultKind::kPicture>::take();
  int32_t v[6];
  for (int32_t& p : v) p = coord_param();
  // The first pair is the place on the board, the second the corner of the block within the
  // picture, the third the block's size.
  draw_picture_block(background_canvas(), picture, v[0], v[1], v[2], v[3], v[4], v[5]);
  // Drawing does not use up the reference taken at the start, so it is given back here.
  ValueTraits<Picture>::release(picture);
}

// ---- Reading the background layer ----------------------------------------

void background_icon(Icon& result) {
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  Icon icon = icon_from_canvas(background_canvas(), x, y);
  // icon_from_canvas() hands its reference to the caller. The result is assigned separately, so
  // the local reference is released afterwards.
  engine::assign_value(result, icon);
  ValueTraits<Icon>::release(icon);
}

void board_picture(Picture& result) {
  int32_t v[4];
  for (int32_t& p : v) p = coord_param();
  // Here the new picture's reference goes straight to picture_replace(), so no release follows as
  // it does for the icon.
  picture_replace(result, picture_from_canvas(background_canvas(), v[0], v[1], v[2], v[3]));
}

long double board_colour() {
  const int32_t x = coord_param();
  const int32_t y = coord_param();
  // A point off the canvas gives 0, and so does any point while the board is not prepared.
  return canvas_colour(background_canvas(), x, y);
}

// A domain's entry with its handler.
constexpr double kWhite = 16777215.0;
// Large enough to reach past any board edge, yet still within 32 bits as pixels: 2,000,000 cells
// times 32 is 64,000,000. The shapes clip the excess.
constexpr double kWhole = 2000000.0;

// The slots stand in the order in which the handler reads them. Identifiers 303 and 304, colour
// and pen width, are shared by several commands.
constexpr engine::Param kPointParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 304, 1.0),
    engine::slot(kNumber, 306, 0.0), engine::slot(kNumber, 307, 0.0)};
constexpr engine::Param kLineParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 304, 1.0),
    engine::slot(kNumber, 309, 0.0),    engine::slot(kNumber, 310, 0.0),
    engine::slot(kNumber, 311, 1.0),    engine::slot(kNumber, 312, 0.0)};
constexpr engine::Param kRectangleParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 304, 1.0),
    engine::slot(kNumber, 314, 0.0),    engine::slot(kNumber, 315, 0.0),
    engine::slot(kNumber, 316, 1.0),    engine::slot(kNumber, 317, 0.0)};
// With both far corners at kWhole, a rectangle given only a colour runs from (0, 0) over the whole
// background.
constexpr engine::Param kFillRectangleParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 319, 0.0),
    engine::slot(kNumber, 320, 0.0), engine::slot(kNumber, 321, kWhole),
    engine::slot(kNumber, 322, kWhole)};
constexpr engine::Param kFillParams[] = {engine::slot(kNumber, 303, kWhite),
                                         engine::slot(kNumber, 324, 0.0),
                                         engine::slot(kNumber, 325, 0.0)};
constexpr engine::Param kCircleParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 304, 1.0),
    engine::slot(kNumber, 327, 1.0), engine::slot(kNumber, 328, 1.0),
    engine::slot(kNumber, 329, 0.0)};
constexpr engine::Param kDiscParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 331, 1.0),
    engine::slot(kNumber, 332, 1.0), engine::slot(kNumber, 333, 0.0)};
constexpr engine::Param kBallParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 342, 1.0),
    engine::slot(kNumber, 343, 1.0), engine::slot(kNumber, 344, 0.0)};
constexpr engine::Param kTriangleParams[] = {
    engine::slot(kNumber, 303, kWhite), engine::slot(kNumber, 335, 0.0),
    engine::slot(kNumber, 336, 0.0),    engine::slot(kNumber, 337, 1.0),
    engine::slot(kNumber, 338, 0.0),    engine::slot(kNumber, 339, 0.0),
    engine::slot(kNumber, 340, 0.0)};
// The text comes first because board_text() takes it before the numbers. A height of 0 is drawn as
// 16 pixels.
constexpr engine::Param kTextParams[] = {engine::slot(ResultKind::kText, 368),
                                         engine::slot(kNumber, 303, kWhite),
                                         engine::slot(kNumber, 369, 0.0),
                                         engine::slot(kNumber, 370, 0.0),
                                         engine::slot(kNumber, 371, 0.0),
                                         engine::slot(kNumber, 372, 0.0),
                                         engine::slot(kNumber, 373, 0.0),
                                         engine::slot(ResultKind::kLogic, 374, 0.0),
                                         engine::slot(ResultKind::kLogic, 375, 0.0),
                                         engine::slot(ResultKind::kLogic, 376, 0.0),
                                         engine::slot(ResultKind::kLogic, 377, 0.0),
                                         engine::slot(ResultKind::kLogic, 378, 0.0),
                                         engine::slot(ResultKind::kLogic, 379, 0.0)};
// The block size of kWhole takes in the rest of the picture from the block's corner on.
constexpr engine::Param kPictureBlockParams[] = {
    engine::slot(ResultKind::kPicture, 388), engine::slot(kNumber, 389, 0.0),
    engine::slot(kNumber, 390, 0.0),         engine::slot(kNumber, 391, 0.0),
    engine::slot(kNumber, 392, 0.0),         engine::slot(kNumber, 393, kWhole),
    engine::slot(kNumber, 394, kWhole)};

// Pairs each handler with its slot table; a handler must read exactly the slots listed for it.
const engine::Translation kCommands[] = {
    engine::params(305, kCommand, board_point, kPointParams),
    engine::params(308, kCommand, pen_shape<draw_line>, kLineParams),
    engine::params(313, kCommand, pen_shape<draw_rectangle>, kRectangleParams),
    engine::params(318, kCommand, board_fill_rectangle, kFillRectangleParams),
    engine::params(323, kCommand, board_fill, kFillParams),
    engine::params(326, kCommand, board_circle, kCircleParams),
    engine::params(330, kCommand, board_disc, kDiscParams),
    engine::params(341, kCommand, board_ball, kBallParams),
    engine::params(334, kCommand, board_triangle, kTriangleParams),
    engine::params(367, kCommand, board_text, kTextParams),
    engine::params(768, kCommand, board_text_width, engine::one_child<kNumber>()),
    engine::params(387, kCommand, background_disp, kPictureBlockParams),
};

constexpr engine::Param kBoardColourParams[] = {
    engine::slot(kNumber, 422, 0.0),  // x
    engine::slot(kNumber, 423, 0.0),  // y
};
// As pixels the size is 64,000,000, above the 99,999 from which picture_from_canvas() uses the
// canvas's own size.
constexpr engine::Param kBoardPictureParams[] = {
    engine::slot(kNumber, 398, 0.0),        // x
    engine::slot(kNumber, 399, 0.0),        // y
    engine::slot(kNumber, 400, 2000000.0),  // width [the board's]
    engine::slot(kNumber, 401, 2000000.0),  // height [the board's]
};
constexpr engine::Param kBackgroundIconParams[] = {
    engine::slot(kNumber, 398, 0.0),  // x
    engine::slot(kNumber, 399, 0.0),  // y
};

// The colour of the background at a point, and an icon and a picture taken
// from the background.
const engine::Translation kFunctions[] = {
    expressions::entry_slots(421, kNumber, kBoardColourParams, engine::any(board_colour)),
    expressions::entry_slots(396, ResultKind::kIcon, kBackgroundIconParams,
                             engine::any(background_icon)),
    expressions::entry_slots(395, ResultKind::kPicture, kBoardPictureParams,
                             engine::any(board_picture)),
};

}  // namespace

// Adds the commands to the engine and the three reading functions to the expression entries, which
// are separate registries.
void register_drawing_translations() {
  engine::add_translations(kCommands);
  expressions::entries_register(kFunctions);
}

}  // namespace board
