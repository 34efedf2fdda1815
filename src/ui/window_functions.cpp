#include "ui/window_functions.h"

#include "expressions/domain_entries.h"

using namespace engine;
using namespace expressions;

namespace ui {

void register_window_translations() {
  // The selection, creation (the new window number) and the properties of the selected item:
  // window_id, window_new, window_x, window_y, window_w, window_h, button_new, check_box_new,
  // edit_new, radio_new, memo_new, window_focus, button_default_new, button_icon_new,
  // group_box_new, list_box_new, label_new, combo_list_new, combo_edit_new, radio_group_new,
  // combo_box_new, check_box3_new, dialog_new, icon_box_new, label_center_new, window_esc,
  // picture_box_new, rich_memo_new, font_height, font_width, font_angle, label_right_new,
  // window_text_color, window_back_color, window_inner_w, window_inner_h, rich_memo_wide_new,
  // progress_new, slider_new, slider_vert_new, window_pos.
  entries_register(
      pending_leaves<ResultKind::kNumber, 593, 595, 596, 597, 598, 599, 603, 605, 606, 607, 609,
                     612, 613, 614, 615, 616, 617, 618, 619, 622, 626, 627, 629, 631, 685, 686, 699,
                     701, 702, 707, 708, 709, 710, 711, 741, 742, 769, 774, 775, 776, 777>());
  // Flags of the selected item and of the current window: window_frame,
  // window_caption_bar, window_visible, window_disabled, window_event, window_check, font_bold,
  // font_fixed, window_check3, font_italic, font_underline, font_strikeout, font_serif,
  // window_top, window_resizable, window_close_request, window_maximized, window_minimized.
  entries_register(pending_leaves<ResultKind::kLogic, 242, 243, 601, 602, 604, 611, 620, 621, 628,
                                  703, 704, 705, 706, 749, 770, 771, 772, 773>());
  // The text of the selected item: window_text.
  entries_register(pending_leaves<ResultKind::kText, 600>());
  // The icon of the current window: window_icon.
  entries_register(pending_leaves<ResultKind::kIcon, 630>());
  // A picture of the current window: window_picture.
  entries_register(pending_leaves<ResultKind::kPicture, 700>());
}

}  // namespace ui
