// The identifier vocabulary as constant tables with indexes built at compile
// time: a dense array for lookups by identifier, a hash table for lookups by
// name, and per-function ranges into the slot lists.
//
// The numbers are stored in program images and must never change. Where the
// vocabulary names a function's parameters without numbering them, each took
// the free identifiers that follow the function, and parameters that a whole
// family shares took the free identifiers just before the family; the
// documentation of the vocabulary lists where every entry comes from.
#include "engine/identifiers.h"

#include <array>
#include <iterator>

namespace engine {

namespace {

// Short masks for the third column of kEntries, which identifier_supplies tests. A row ORs
// together the kinds its identifier can yield, so the mask decides and the name does not:
// "picture" (44) is kCmd | kIco and supplies an icon but no picture, while "background" (246) is
// kCmd | kPic. A mask of 0 marks an entry that supplies no result itself, such as "group" or a
// parameter slot.
constexpr uint16_t kCmd = kind_bit(ResultKind::kCommand);
constexpr uint16_t kNum = kind_bit(ResultKind::kNumber);
constexpr uint16_t kLog = kind_bit(ResultKind::kLogic);
constexpr uint16_t kTxt = kind_bit(ResultKind::kText);
constexpr uint16_t kIco = kind_bit(ResultKind::kIcon);
constexpr uint16_t kMap = kind_bit(ResultKind::kMap);
constexpr uint16_t kPic = kind_bit(ResultKind::kPicture);
constexpr uint16_t kSpr = kind_bit(ResultKind::kSprite);
constexpr uint16_t kSnd = kind_bit(ResultKind::kSound);
constexpr uint16_t kMus = kind_bit(ResultKind::kMusic);

// clang-format off
constexpr IdentifierInfo kEntries[] = {
    {0, "picture_alt", kIco},
    {1, "group", 0},
    {2, "if", kCmd},
    {3, "if_cond", 0},
    {4, "then", 0},
    {5, "else", 0},
    {6, "while", kCmd},
    {7, "while_cond", 0},
    {8, "while_body", 0},
    {9, "break", kCmd},
    {10, "num_sign", 0},
    {11, "case", kCmd},
    {12, "case_expr", 0},
    {13, "case_on", 0},
    {14, "case_equ", 0},
    {15, "default", 0},
    {16, "num", kNum},
    {17, "0", kNum},
    {18, "1", kNum},
    {19, "2", kNum},
    {20, "3", kNum},
    {21, "4", kNum},
    {22, "5", kNum},
    {23, "6", kNum},
    {24, "7", kNum},
    {25, "8", kNum},
    {26, "9", kNum},
    {27, "num_point", kNum},
    {28, "num_exp", kNum},
    {29, "=", kLog},
    {30, "<>", kLog},
    {31, ">=", kLog},
    {32, "<=", kLog},
    {33, ">", kLog},
    {34, "<", kLog},
    {35, "and", kLog},
    {36, "or", kLog},
    {37, "xor", kLog},
    {38, "not", kLog},
    {39, "+", kNum},
    {40, "-", kNum},
    {41, "*", kNum},
    {42, "/", kNum},
    {43, "real", kCmd | kNum},
    {44, "picture", kCmd | kIco},
    {45, "sound", kCmd | kSnd},
    {46, "music", kCmd | kMus},
    {47, "function", kCmd | kNum | kLog | kTxt | kIco | kMap | kPic | kSpr | kSnd | kMus},
    {48, "map", kCmd | kMap},
    {49, "sprite", kCmd | kSpr},
    {51, "text", kCmd | kTxt},
    {53, "iparam", 0},
    {54, "oparam", 0},
    {56, "list", 0},
    {58, "vor_step", kCmd},
    {59, "vor_left", kCmd},
    {60, "vor_right", kCmd},
    {61, "vor_back", kCmd},
    {63, "logic", kCmd | kLog},
    {64, "text_const", kTxt},
    {65, "true", kLog},
    {66, "false", kLog},
    {68, "vor2_step", kCmd},
    {69, "vor2_left", kCmd},
    {70, "vor2_right", kCmd},
    {71, "vor2_back", kCmd},
    {72, "quick", kCmd | kLog},
    {73, "return", kCmd},
    {74, "vor2_quick", kCmd | kLog},
    {76, "vor_front_icon", kCmd | kIco},
    {77, "vor_dir", kCmd | kNum},
    {78, "vor_posx", kCmd | kNum},
    {79, "vor_posy", kCmd | kNum},
    {80, "vor2_front_icon", kCmd | kIco},
    {81, "vor2_dir", kCmd | kNum},
    {82, "vor2_posx", kCmd | kNum},
    {83, "vor2_posy", kCmd | kNum},
    {89, "mod", kNum},
    {90, "sin", kNum},
    {91, "cos", kNum},
    {92, "tan", kNum},
    {93, "cotan", kNum},
    {94, "arcsin", kNum},
    {95, "arccos", kNum},
    {96, "arctan", kNum},
    {97, "arccotan", kNum},
    {98, "pi", kNum},
    {99, "integer", kNum},
    {100, "frac", kNum},
    {101, "abs", kNum},
    {102, "sqrt", kNum},
    {103, "factorial", kNum},
    {104, "random", kNum},
    {105, "euler", kNum},
    {106, "to_radians", kNum},
    {107, "to_degrees", kNum},
    {108, "log10", kNum},
    {109, "ln", kNum},
    {110, "exp", kNum},
    {111, "power", kNum},
    {113, "angle_0", kNum},
    {114, "angle_45", kNum},
    {115, "angle_90", kNum},
    {116, "angle_135", kNum},
    {117, "angle_180", kNum},
    {118, "angle_225", kNum},
    {119, "angle_270", kNum},
    {120, "angle_315", kNum},
    {122, "wait", kCmd},
    {124, "key_down", kLog},
    {125, "key_vkey", kNum},
    {126, "key_char", kTxt},
    {133, "board_grab", kCmd},
    {134, "vk_f1", kNum},
    {135, "vk_f2", kNum},
    {136, "vk_f3", kNum},
    {137, "vk_f4", kNum},
    {138, "vk_f5", kNum},
    {139, "vk_f6", kNum},
    {140, "vk_f7", kNum},
    {141, "vk_f8", kNum},
    {142, "vk_f9", kNum},
    {143, "vk_f10", kNum},
    {144, "vk_f11", kNum},
    {145, "vk_f12", kNum},
    {146, "vk_a", kNum},
    {147, "vk_b", kNum},
    {148, "vk_c", kNum},
    {149, "vk_d", kNum},
    {150, "vk_e", kNum},
    {151, "vk_f", kNum},
    {152, "vk_g", kNum},
    {153, "vk_h", kNum},
    {154, "vk_i", kNum},
    {155, "vk_j", kNum},
    {156, "vk_k", kNum},
    {157, "vk_l", kNum},
    {158, "vk_m", kNum},
    {159, "vk_n", kNum},
    {160, "vk_o", kNum},
    {161, "vk_p", kNum},
    {162, "vk_q", kNum},
    {163, "vk_r", kNum},
    {164, "vk_s", kNum},
    {165, "vk_t", kNum},
    {166, "vk_u", kNum},
    {167, "vk_v", kNum},
    {168, "vk_w", kNum},
    {169, "vk_x", kNum},
    {170, "vk_y", kNum},
    {171, "vk_z", kNum},
    {172, "vk_num0", kNum},
    {173, "vk_num1", kNum},
    {174, "vk_num2", kNum},
    {175, "vk_num3", kNum},
    {176, "vk_num4", kNum},
    {177, "vk_num5", kNum},
    {178, "vk_num6", kNum},
    {179, "vk_num7", kNum},
    {180, "vk_num8", kNum},
    {181, "vk_num9", kNum},
    {182, "vk_num_dot", kNum},
    {183, "vk_num_plus", kNum},
    {184, "vk_num_minus", kNum},
    {185, "vk_num_mul", kNum},
    {186, "vk_num_div", kNum},
    {187, "vk_num_enter", kNum},
    {188, "vk_numlock", kNum},
    {189, "vk_1", kNum},
    {190, "vk_2", kNum},
    {191, "vk_3", kNum},
    {192, "vk_4", kNum},
    {193, "vk_5", kNum},
    {194, "vk_6", kNum},
    {195, "vk_7", kNum},
    {196, "vk_8", kNum},
    {197, "vk_9", kNum},
    {198, "vk_0", kNum},
    {199, "vk_grave", kNum},
    {200, "vk_minus", kNum},
    {201, "vk_equal", kNum},
    {202, "vk_backslash", kNum},
    {203, "vk_lbracket", kNum},
    {204, "vk_rbracket", kNum},
    {205, "vk_semicolon", kNum},
    {206, "vk_quote", kNum},
    {207, "vk_comma", kNum},
    {208, "vk_period", kNum},
    {209, "vk_slash", kNum},
    {210, "vk_esc", kNum},
    {211, "vk_tab", kNum},
    {212, "vk_capslock", kNum},
    {213, "vk_win", kNum},
    {214, "vk_back", kNum},
    {215, "vk_enter", kNum},
    {216, "vk_menu", kNum},
    {217, "vk_left", kNum},
    {218, "vk_right", kNum},
    {219, "vk_up", kNum},
    {220, "vk_down", kNum},
    {221, "vk_insert", kNum},
    {222, "vk_delete", kNum},
    {223, "vk_home", kNum},
    {224, "vk_end", kNum},
    {225, "vk_pgup", kNum},
    {226, "vk_pgdn", kNum},
    {227, "vk_print", kNum},
    {228, "vk_scrolllock", kNum},
    {229, "vk_pause", kNum},
    {230, "vk_shift", kNum},
    {231, "vk_ctrl", kNum},
    {232, "vk_alt", kNum},
    {233, "vk_space", kNum},
    {235, "mouse_l", kLog},
    {236, "mouse_r", kLog},
    {237, "mouse_x", kNum},
    {238, "mouse_y", kNum},
    {239, "text_eq", kLog},
    {240, "icon_eq", kLog},
    {242, "window_frame", kCmd | kLog},
    {243, "window_caption_bar", kCmd | kLog},
    {244, "command_line", kTxt},
    {245, "return_code", kCmd | kNum},
    {246, "background", kCmd | kPic},
    {247, "repeat", kCmd},
    {248, "repeat_num", 0},
    {249, "icon_none", kIco},
    {250, "sprite_x", kCmd | kNum},
    {251, "sprite_y", kCmd | kNum},
    {252, "sprite_dir", kCmd | kNum},
    {253, "sprite_move", kLog},
    {254, "sprite_vis", kCmd | kLog},
    {255, "list_size", kNum},
    {256, "list_index", kCmd | kNum},
    {257, "list_auto", kCmd | kNum},
    {260, "vor_value1", kCmd | kNum},
    {261, "vor2_value1", kCmd | kNum},
    {262, "vor_value2", kCmd | kNum},
    {263, "vor2_value2", kCmd | kNum},
    {264, "vor_value3", kCmd | kNum},
    {265, "vor2_value3", kCmd | kNum},
    {266, "vor_flag1", kCmd | kLog},
    {267, "vor2_flag1", kCmd | kLog},
    {268, "vor_flag2", kCmd | kLog},
    {269, "vor2_flag2", kCmd | kLog},
    {270, "vor_flag3", kCmd | kLog},
    {271, "vor2_flag3", kCmd | kLog},
    {272, "vor_flag4", kCmd | kLog},
    {273, "vor2_flag4", kCmd | kLog},
    {274, "vor_flag5", kCmd | kLog},
    {275, "vor2_flag5", kCmd | kLog},
    {277, "text_left_part", kTxt},
    {278, "text_left_part_count", 0},
    {279, "text_from_pos", kTxt},
    {280, "text_from_pos_position", 0},
    {281, "text_mid_part", kTxt},
    {282, "text_mid_part_position", 0},
    {283, "text_mid_part_count", 0},
    {284, "text_len", kNum},
    {285, "text_add", kTxt},
    {286, "text_num", kNum},
    {287, "text_format", kTxt},
    {288, "text_gt", kLog},
    {289, "text_lower_case", kTxt},
    {290, "text_upper_case", kTxt},
    {291, "text_pos", kNum},
    {292, "text_source", 0},
    {293, "text_pos_pattern", 0},
    {294, "status_line", kCmd | kTxt},
    {295, "caption", kCmd | kTxt},
    {296, "text_code", kNum},
    {297, "text_char", kTxt},
    {299, "sound_play", kCmd},
    {300, "sound_stop", kCmd},
    {301, "colour_const", kNum},
    {302, "sound_play_sound", 0},
    {303, "board_paint_colour", 0},
    {304, "board_pen_width", 0},
    {305, "board_point", kCmd},
    {306, "board_point_x", 0},
    {307, "board_point_y", 0},
    {308, "board_line", kCmd},
    {309, "board_line_x1", 0},
    {310, "board_line_y1", 0},
    {311, "board_line_x2", 0},
    {312, "board_line_y2", 0},
    {313, "board_rectangle", kCmd},
    {314, "board_rectangle_x1", 0},
    {315, "board_rectangle_y1", 0},
    {316, "board_rectangle_x2", 0},
    {317, "board_rectangle_y2", 0},
    {318, "board_fill_rectangle", kCmd},
    {319, "board_fill_rectangle_x1", 0},
    {320, "board_fill_rectangle_y1", 0},
    {321, "board_fill_rectangle_x2", 0},
    {322, "board_fill_rectangle_y2", 0},
    {323, "board_fill", kCmd},
    {324, "board_fill_x", 0},
    {325, "board_fill_y", 0},
    {326, "board_circle", kCmd},
    {327, "board_circle_x", 0},
    {328, "board_circle_y", 0},
    {329, "board_circle_radius", 0},
    {330, "board_disc", kCmd},
    {331, "board_disc_x", 0},
    {332, "board_disc_y", 0},
    {333, "board_disc_radius", 0},
    {334, "board_triangle", kCmd},
    {335, "board_triangle_x1", 0},
    {336, "board_triangle_y1", 0},
    {337, "board_triangle_x2", 0},
    {338, "board_triangle_y2", 0},
    {339, "board_triangle_x3", 0},
    {340, "board_triangle_y3", 0},
    {341, "board_ball", kCmd},
    {342, "board_ball_x", 0},
    {343, "board_ball_y", 0},
    {344, "board_ball_radius", 0},
    {345, "colour_brightness", kNum},
    {346, "colour_brightness_level", 0},
    {347, "key_vkey_wait", kCmd | kNum},
    {348, "key_char_wait", kCmd | kTxt},
    {349, "zero_alt", kNum},
    {350, "vk_rwin", kNum},
    {351, "vk_rshift", kNum},
    {352, "vk_rctrl", kNum},
    {353, "vk_ralt", kNum},
    {354, "key_numlock", kCmd | kLog},
    {355, "key_capslock", kCmd | kLog},
    {356, "key_scrolllock", kCmd | kLog},
    {357, "key_insert", kCmd | kLog},
    {358, "mouse_l_click", kLog},
    {359, "mouse_r_click", kLog},
    {360, "mouse_l_dclick", kLog},
    {361, "mouse_r_dclick", kLog},
    {362, "mouse_region", kLog},
    {363, "mouse_region_x", 0},
    {364, "mouse_region_y", 0},
    {365, "mouse_region_w", 0},
    {366, "mouse_region_h", 0},
    {367, "board_text", kCmd},
    {368, "board_text_text", 0},
    {369, "board_text_x", 0},
    {370, "board_text_y", 0},
    {371, "board_text_angle", 0},
    {372, "board_text_height", 0},
    {373, "board_text_width_factor", 0},
    {374, "board_text_bold", 0},
    {375, "board_text_italic", 0},
    {376, "board_text_underline", 0},
    {377, "board_text_strikeout", 0},
    {378, "board_text_serif", 0},
    {379, "board_text_fixed", 0},
    {380, "text_lines", kNum},
    {381, "text_line_of", kTxt},
    {382, "text_line_of_line", 0},
    {383, "sound_test", kLog},
    {384, "sound_play_volume", 0},
    {385, "vor_take_pos", kCmd | kIco},
    {386, "vor2_take_pos", kCmd | kIco},
    {387, "background_disp", kCmd},
    {388, "background_disp_picture", 0},
    {389, "background_disp_x", 0},
    {390, "background_disp_y", 0},
    {391, "background_disp_block_x", 0},
    {392, "background_disp_block_y", 0},
    {393, "background_disp_block_width", 0},
    {394, "background_disp_block_height", 0},
    {395, "board_picture", kPic},
    {396, "background_icon", kIco},
    {397, "language", kCmd | kNum},
    {398, "background_block_x", 0},
    {399, "background_block_y", 0},
    {400, "board_picture_width", 0},
    {401, "board_picture_height", 0},
    {402, "comment", 0},
    {403, "sound_play_balance", 0},
    {404, "mouse_cursor", kCmd},
    {405, "mouse_cursor_pic", 0},
    {406, "mouse_cursor_x", 0},
    {407, "mouse_cursor_y", 0},
    {408, "mouse_cursor_w", 0},
    {409, "mouse_cursor_h", 0},
    {410, "music_play", kCmd},
    {411, "music_loop", kCmd},
    {412, "music_stop", kCmd},
    {413, "music_pause", kCmd | kLog},
    {414, "music_test", kLog},
    {415, "music_position", kCmd | kNum},
    {416, "music_length", kNum},
    {417, "colour_rgb", kNum},
    {418, "colour_rgb_red", 0},
    {419, "colour_rgb_green", 0},
    {420, "colour_rgb_blue", 0},
    {421, "board_colour", kNum},
    {422, "board_colour_x", 0},
    {423, "board_colour_y", 0},
    {424, "sqr", kNum},
    {425, "sound_play_loop", 0},
    {426, "sound_play_stop", 0},
    {427, "cd_play", kCmd},
    {428, "cd_stop", kCmd},
    {429, "cd_pause", kCmd | kLog},
    {430, "cd_playing", kLog},
    {431, "cd_length", kNum},
    {432, "cd_tracks", kNum},
    {433, "cd_position", kCmd | kNum},
    {434, "cd_track", kCmd | kNum},
    {435, "cd_track_length", kNum},
    {436, "cd_track_position", kCmd | kNum},
    {439, "file_new", kCmd | kLog},
    {440, "dir_new", kCmd | kLog},
    {441, "file_delete", kCmd | kLog},
    {442, "file_exists", kLog},
    {443, "dir_current", kCmd | kTxt},
    {444, "disk_size", kNum},
    {445, "disk_free", kNum},
    {446, "disk_label", kCmd | kTxt},
    {447, "disk_serial", kNum},
    {448, "file_read", kCmd | kTxt},
    {449, "file_write", kCmd | kTxt},
    {450, "file_copy", kCmd | kLog},
    {451, "file_move", kCmd | kLog},
    {454, "file_readonly", kCmd | kLog},
    {455, "file_hidden", kCmd | kLog},
    {456, "file_system", kCmd | kLog},
    {457, "file_directory", kLog},
    {458, "file_archive", kCmd | kLog},
    {459, "file_temporary", kLog},
    {460, "file_compressed", kLog},
    {461, "file_offline", kLog},
    {462, "file_created", kCmd | kNum},
    {463, "file_accessed", kCmd | kNum},
    {464, "file_modified", kCmd | kNum},
    {466, "file_i8", kCmd | kNum},
    {467, "file_u8", kCmd | kNum},
    {468, "file_i16", kCmd | kNum},
    {469, "file_u16", kCmd | kNum},
    {470, "file_i32", kCmd | kNum},
    {471, "file_u32", kCmd | kNum},
    {472, "file_float", kCmd | kNum},
    {473, "file_double", kCmd | kNum},
    {474, "file_text0", kCmd | kTxt},
    {475, "file_line", kCmd | kTxt},
    {476, "file_text_fixed", kCmd | kTxt},
    {477, "icon_blank", kCmd | kIco},
    {478, "picture_blank", kCmd | kPic},
    {479, "sound_empty", kCmd | kSnd},
    {480, "music_empty", kCmd | kMus},
    {481, "file_read_pos", kCmd | kNum},
    {482, "file_write_pos", kCmd | kNum},
    {484, "clock_datetime", kCmd | kNum},
    {485, "date_to_utc", kNum},
    {486, "date_to_local", kNum},
    {487, "date_make", kNum},
    {488, "date_make_year", 0},
    {489, "date_make_month", 0},
    {490, "date_make_day", 0},
    {491, "date_make_hour", 0},
    {492, "date_make_minute", 0},
    {493, "date_make_second", 0},
    {494, "date_make_msec", 0},
    {495, "date_year", kNum},
    {496, "date_month", kNum},
    {497, "date_day", kNum},
    {498, "date_weekday", kNum},
    {499, "date_hour", kNum},
    {500, "date_minute", kNum},
    {501, "date_second", kNum},
    {502, "date_msec", kNum},
    {503, "date_text_dmy", kTxt},
    {504, "date_text_mdy", kTxt},
    {505, "date_text_ymd", kTxt},
    {506, "date_text_hms", kTxt},
    {507, "date_text_hms12", kTxt},
    {508, "file_size", kCmd | kNum},
    {509, "file_error", kCmd | kLog},
    {510, "file_text_len", kCmd | kNum},
    {511, "disk_type", kNum},
    {512, "text_2digits", kTxt},
    {513, "text_hex", kTxt},
    {514, "file_i24", kCmd | kNum},
    {515, "file_u24", kCmd | kNum},
    {517, "dialog_box", kCmd | kNum},
    {518, "dialog_text", 0},
    {519, "dialog_caption", 0},
    {520, "dialog_icon", 0},
    {521, "dialog_buttons", 0},
    {522, "dialog_default", 0},
    {523, "text_crlf", kTxt},
    {524, "dialog_input", kTxt},
    {525, "dialog_line1", 0},
    {526, "dialog_line2", 0},
    {527, "dialog_line3", 0},
    {528, "dialog_input_text", 0},
    {529, "cd_eject", kCmd | kLog},
    {530, "sound_bits", kNum},
    {531, "sound_rate", kNum},
    {532, "sound_is_stereo", kLog},
    {533, "sound_length", kNum},
    {534, "sound_conv8", kSnd},
    {535, "sound_conv16", kSnd},
    {536, "sound_stereo", kSnd},
    {537, "sound_mono", kSnd},
    {538, "sound_rate11", kSnd},
    {539, "sound_rate22", kSnd},
    {540, "sound_rate44", kSnd},
    {541, "sound_add", kSnd},
    {542, "sound_speed", kSnd},
    {543, "sound_speed_sound", 0},
    {544, "sound_speed_factor", 0},
    {545, "sound_tone", kSnd},
    {546, "sound_tone_freq", 0},
    {547, "sound_tone_time", 0},
    {549, "map_width", kNum},
    {550, "map_height", kNum},
    {551, "map_cell_map", 0},
    {552, "map_cell_x", 0},
    {553, "map_cell_y", 0},
    {554, "map_icon", kIco},
    {555, "map_value1", kNum},
    {556, "map_value2", kNum},
    {557, "map_value3", kNum},
    {558, "map_flag1", kLog},
    {559, "map_flag2", kLog},
    {560, "map_flag3", kLog},
    {561, "map_flag4", kLog},
    {562, "map_flag5", kLog},
    {563, "map_copy", kMap},
    {564, "map_copy_source", 0},
    {565, "map_copy_source_x", 0},
    {566, "map_copy_source_y", 0},
    {567, "map_copy_width", 0},
    {568, "map_copy_height", 0},
    {570, "sprites_shift_x", kCmd},
    {571, "sprites_shift_y", kCmd},
    {572, "sprite_clip_left", kCmd | kNum},
    {573, "sprite_clip_bottom", kCmd | kNum},
    {574, "sprite_clip_right", kCmd | kNum},
    {575, "sprite_clip_top", kCmd | kNum},
    {576, "console", kCmd | kLog},
    {577, "console_out", kCmd},
    {578, "console_in", kTxt},
    {579, "console_err", kCmd},
    {580, "command_par", kTxt},
    {581, "program_file", kTxt},
    {582, "exec", kCmd},
    {583, "exec_wait", kCmd | kNum},
    {585, "joystick_x", kNum},
    {586, "joystick_y", kNum},
    {587, "joystick_z", kNum},
    {588, "joystick_1", kLog},
    {589, "joystick_2", kLog},
    {590, "joystick_3", kLog},
    {591, "joystick_4", kLog},
    {593, "window_id", kCmd | kNum},
    {594, "window_del", kCmd},
    {595, "window_new", kNum},
    {596, "window_x", kCmd | kNum},
    {597, "window_y", kCmd | kNum},
    {598, "window_w", kCmd | kNum},
    {599, "window_h", kCmd | kNum},
    {600, "window_text", kCmd | kTxt},
    {601, "window_visible", kCmd | kLog},
    {602, "window_disabled", kCmd | kLog},
    {603, "button_new", kNum},
    {604, "window_event", kLog},
    {605, "check_box_new", kNum},
    {606, "edit_new", kNum},
    {607, "radio_new", kNum},
    {609, "memo_new", kNum},
    {611, "window_check", kCmd | kLog},
    {612, "window_focus", kCmd | kNum},
    {613, "button_default_new", kNum},
    {614, "button_icon_new", kNum},
    {615, "group_box_new", kNum},
    {616, "list_box_new", kNum},
    {617, "label_new", kNum},
    {618, "combo_list_new", kNum},
    {619, "combo_edit_new", kNum},
    {620, "font_bold", kCmd | kLog},
    {621, "font_fixed", kCmd | kLog},
    {622, "radio_group_new", kNum},
    {624, "window_list_add", kCmd},
    {625, "window_list_clear", kCmd},
    {626, "combo_box_new", kNum},
    {627, "check_box3_new", kNum},
    {628, "window_check3", kCmd | kLog},
    {629, "dialog_new", kNum},
    {630, "window_icon", kCmd | kIco},
    {631, "icon_box_new", kNum},
    {632, "sprite_file", kCmd | kSpr},
    {633, "angle_360", kNum},
    {634, "one_32nd", kNum},
    {635, "minus_one", kNum},
    {636, "sprite_phase", kCmd | kNum},
    {637, "sprite_status", kCmd | kNum},
    {638, "full_screen", kCmd | kLog},
    {639, "key_clear", kCmd},
    {640, "sound_position", kCmd | kNum},
    {641, "sound_pause", kCmd | kLog},
    {642, "file_list", kTxt},
    {643, "map_eq", kLog},
    {644, "picture_eq", kLog},
    {645, "sprite_eq", kLog},
    {646, "sound_eq", kLog},
    {647, "music_eq", kLog},
    {683, "inc", kNum},
    {684, "dec", kNum},
    {685, "label_center_new", kNum},
    {686, "window_esc", kCmd | kNum},
    {687, "picture_width", kNum},
    {688, "picture_height", kNum},
    {689, "picture_mirror_x", kPic},
    {690, "picture_mirror_y", kPic},
    {691, "picture_source", 0},
    {692, "picture_resize", kPic},
    {693, "picture_resize_width", 0},
    {694, "picture_resize_height", 0},
    {695, "picture_resize_smooth", 0},
    {696, "picture_resize_dither", 0},
    {699, "picture_box_new", kNum},
    {700, "window_picture", kCmd | kPic},
    {701, "rich_memo_new", kNum},
    {702, "font_height", kCmd | kNum},
    {703, "font_italic", kCmd | kLog},
    {704, "font_underline", kCmd | kLog},
    {705, "font_strikeout", kCmd | kLog},
    {706, "font_serif", kCmd | kLog},
    {707, "font_width", kCmd | kNum},
    {708, "font_angle", kCmd | kNum},
    {709, "label_right_new", kNum},
    {710, "window_text_color", kCmd | kNum},
    {711, "window_back_color", kCmd | kNum},
    {713, "sound_play_speed", 0},
    {714, "sound_unshare", kSnd},
    {715, "dialog_open", kTxt},
    {716, "dialog_save", kTxt},
    {717, "text_empty", kTxt},
    {718, "text_empty_alt", kTxt},
    {719, "dialog_file_masks", 0},
    {720, "dialog_file_name", 0},
    {721, "dialog_file_names", 0},
    {722, "picture_brightness", kPic},
    {723, "picture_brightness_factor", 0},
    {724, "picture_brightness_dither", 0},
    {725, "picture_rotate", kPic},
    {726, "picture_rotate_angle", 0},
    {727, "picture_rotate_smooth", 0},
    {728, "sound_pcm", kSnd},
    {729, "file_unicode", kCmd | kLog},
    {730, "map_picture", kPic},
    {731, "icon_picture", kPic},
    {732, "picture_rotate_dither", 0},
    {733, "bit_and", kNum},
    {734, "bit_or", kNum},
    {735, "bit_xor", kNum},
    {736, "bit_not", kNum},
    {737, "all_bits", kNum},
    {738, "bit_rol", kNum},
    {739, "bit_ror", kNum},
    {740, "mouse_window", kLog},
    {741, "window_inner_w", kCmd | kNum},
    {742, "window_inner_h", kCmd | kNum},
    {743, "code_page", kCmd | kNum},
    {744, "font_name", kCmd | kTxt},
    {745, "font_list", kTxt},
    {746, "map_new", kMap},
    {747, "map_new_width", 0},
    {748, "map_new_height", 0},
    {749, "window_top", kCmd | kLog},
    {751, "file_alias", kCmd | kTxt},
    {765, "picture_mask", kPic},
    {766, "picture_mask_mask", 0},
    {768, "board_text_width", kCmd},
    {769, "rich_memo_wide_new", kNum},
    {770, "window_resizable", kCmd | kLog},
    {771, "window_close_request", kCmd | kLog},
    {772, "window_maximized", kCmd | kLog},
    {773, "window_minimized", kCmd | kLog},
    {774, "progress_new", kNum},
    {775, "slider_new", kNum},
    {776, "slider_vert_new", kNum},
    {777, "window_pos", kCmd | kNum},
};

// Named parameter slots: each row is the function, then its slots in
// parameter order, closed by kEnd. Rows are ordered by function.
constexpr int16_t kEnd = -1;
// One flat array holds rows of unequal length, so a row is found through kSlotIndex and not by a
// fixed stride. The order inside a row is the parameter order, not the numeric one: dialog_box
// lists 519 before 518. A slot may serve several functions, as 292 does for the text functions and
// 8 for both while and repeat. An identifier may also be a slot in one row and the function of
// another: 13 is a slot of 11 and has the slot 14 itself.
constexpr int16_t kSlotRows[] = {
    // if: if_cond, then, else
    2, 3, 4, 5, kEnd,
    // while: while_cond, while_body
    6, 7, 8, kEnd,
    // case: case_expr, case_on, default
    11, 12, 13, 15, kEnd,
    // case_on: case_equ
    13, 14, kEnd,
    // repeat: repeat_num, while_body
    247, 248, 8, kEnd,
    // text_left_part: text_left_part_count, text_source
    277, 278, 292, kEnd,
    // text_from_pos: text_from_pos_position, text_source
    279, 280, 292, kEnd,
    // text_mid_part: text_mid_part_position, text_mid_part_count, text_source
    281, 282, 283, 292, kEnd,
    // text_pos: text_pos_pattern, text_source
    291, 293, 292, kEnd,
    // sound_play: sound_play_sound, sound_play_volume, sound_play_balance, sound_play_speed,
    //   sound_play_loop, sound_play_stop
    299, 302, 384, 403, 713, 425, 426, kEnd,
    // board_point: board_paint_colour, board_pen_width, board_point_x, board_point_y
    305, 303, 304, 306, 307, kEnd,
    // board_line: board_paint_colour, board_pen_width, board_line_x1, board_line_y1, board_line_x2,
    //   board_line_y2
    308, 303, 304, 309, 310, 311, 312, kEnd,
    // board_rectangle: board_paint_colour, board_pen_width, board_rectangle_x1, board_rectangle_y1,
    //   board_rectangle_x2, board_rectangle_y2
    313, 303, 304, 314, 315, 316, 317, kEnd,
    // board_fill_rectangle: board_paint_colour, board_fill_rectangle_x1, board_fill_rectangle_y1,
    //   board_fill_rectangle_x2, board_fill_rectangle_y2
    318, 303, 319, 320, 321, 322, kEnd,
    // board_fill: board_paint_colour, board_fill_x, board_fill_y
    323, 303, 324, 325, kEnd,
    // board_circle: board_paint_colour, board_pen_width, board_circle_x, board_circle_y,
    //   board_circle_radius
    326, 303, 304, 327, 328, 329, kEnd,
    // board_disc: board_paint_colour, board_disc_x, board_disc_y, board_disc_radius
    330, 303, 331, 332, 333, kEnd,
    // board_triangle: board_paint_colour, board_triangle_x1, board_triangle_y1, board_triangle_x2,
    //   board_triangle_y2, board_triangle_x3, board_triangle_y3
    334, 303, 335, 336, 337, 338, 339, 340, kEnd,
    // board_ball: board_paint_colour, board_ball_x, board_ball_y, board_ball_radius
    341, 303, 342, 343, 344, kEnd,
    // colour_brightness: board_paint_colour, colour_brightness_level
    345, 303, 346, kEnd,
    // mouse_region: mouse_region_x, mouse_region_y, mouse_region_w, mouse_region_h
    362, 363, 364, 365, 366, kEnd,
    // board_text: board_text_text, board_paint_colour, board_text_x, board_text_y,
    //   board_text_angle, board_text_height, board_text_width_factor, board_text_bold,
    //   board_text_italic, board_text_underline, board_text_strikeout, board_text_serif,
    //   board_text_fixed
    367, 368, 303, 369, 370, 371, 372, 373, 374, 375, 376, 377, 378, 379, kEnd,
    // text_line_of: text_line_of_line, text_source
    381, 382, 292, kEnd,
    // background_disp: background_disp_picture, background_disp_x, background_disp_y,
    //   background_disp_block_x, background_disp_block_y, background_disp_block_width,
    //   background_disp_block_height
    387, 388, 389, 390, 391, 392, 393, 394, kEnd,
    // board_picture: background_block_x, background_block_y, board_picture_width,
    //   board_picture_height
    395, 398, 399, 400, 401, kEnd,
    // background_icon: background_block_x, background_block_y
    396, 398, 399, kEnd,
    // mouse_cursor: mouse_cursor_pic, mouse_cursor_x, mouse_cursor_y, mouse_cursor_w,
    //   mouse_cursor_h
    404, 405, 406, 407, 408, 409, kEnd,
    // colour_rgb: colour_rgb_red, colour_rgb_green, colour_rgb_blue
    417, 418, 419, 420, kEnd,
    // board_colour: board_colour_x, board_colour_y
    421, 422, 423, kEnd,
    // date_make: date_make_year, date_make_month, date_make_day, date_make_hour, date_make_minute,
    //   date_make_second, date_make_msec
    487, 488, 489, 490, 491, 492, 493, 494, kEnd,
    // dialog_box: dialog_caption, dialog_text, dialog_icon, dialog_buttons, dialog_default
    517, 519, 518, 520, 521, 522, kEnd,
    // dialog_input: dialog_caption, dialog_line1, dialog_line2, dialog_line3, dialog_input_text
    524, 519, 525, 526, 527, 528, kEnd,
    // sound_speed: sound_speed_sound, sound_speed_factor
    542, 543, 544, kEnd,
    // sound_tone: sound_tone_freq, sound_tone_time
    545, 546, 547, kEnd,
    // map_icon: map_cell_map, map_cell_x, map_cell_y
    554, 551, 552, 553, kEnd,
    // map_value1: map_cell_map, map_cell_x, map_cell_y
    555, 551, 552, 553, kEnd,
    // map_value2: map_cell_map, map_cell_x, map_cell_y
    556, 551, 552, 553, kEnd,
    // map_value3: map_cell_map, map_cell_x, map_cell_y
    557, 551, 552, 553, kEnd,
    // map_flag1: map_cell_map, map_cell_x, map_cell_y
    558, 551, 552, 553, kEnd,
    // map_flag2: map_cell_map, map_cell_x, map_cell_y
    559, 551, 552, 553, kEnd,
    // map_flag3: map_cell_map, map_cell_x, map_cell_y
    560, 551, 552, 553, kEnd,
    // map_flag4: map_cell_map, map_cell_x, map_cell_y
    561, 551, 552, 553, kEnd,
    // map_flag5: map_cell_map, map_cell_x, map_cell_y
    562, 551, 552, 553, kEnd,
    // map_copy: map_cell_map, map_cell_x, map_cell_y, map_copy_source, map_copy_source_x,
    //   map_copy_source_y, map_copy_width, map_copy_height
    563, 551, 552, 553, 564, 565, 566, 567, 568, kEnd,
    // picture_resize: picture_source, picture_resize_width, picture_resize_height,
    //   picture_resize_smooth, picture_resize_dither
    692, 691, 693, 694, 695, 696, kEnd,
    // dialog_open: dialog_caption, dialog_file_names, dialog_file_masks, dialog_file_name
    715, 519, 721, 719, 720, kEnd,
    // dialog_save: dialog_caption, dialog_file_names, dialog_file_masks, dialog_file_name
    716, 519, 721, 719, 720, kEnd,
    // picture_brightness: picture_source, picture_brightness_factor, picture_brightness_dither
    722, 691, 723, 724, kEnd,
    // picture_rotate: picture_source, picture_rotate_angle, picture_rotate_smooth,
    //   picture_rotate_dither
    725, 691, 726, 727, 732, kEnd,
    // map_new: map_new_width, map_new_height
    746, 747, 748, kEnd,
    // picture_mask: picture_source, picture_mask_mask
    765, 691, 766, kEnd,
};

// Second names of identifiers.
struct Alias {
  // Shares one name space with kEntries: a second name that repeats an entry's name or another
  // alias clears NameIndex::unique and stops the build.
  const char* name;
  // Has to be the identifier of an entry in kEntries, because identifier_by_name hands it out just
  // as it stands here.
  int32_t id;
};
// Aliases work in one direction only. Looking up "window_may_close" gives 771, but
// identifier_name(771) gives the entry's own name, "window_close_request". A further name for an
// existing identifier belongs here, since a second row with the same identifier in kEntries would
// break the strict order that entries_well_formed demands.
constexpr Alias kAliases[] = {
    {"window_may_close", 771},
};
// clang-format on

constexpr int32_t kEntryCount = static_cast<int32_t>(std::size(kEntries));

// Walks the table once and compares each row with the one before it. That is enough to prove both
// the order and the absence of duplicates, because strictly rising identifiers cannot repeat.
constexpr bool entries_well_formed() {
  for (int32_t i = 0; i < kEntryCount; ++i) {
    const IdentifierInfo& e = kEntries[i];
    // The upper bound matters because the identifier is used directly as an index into arrays of
    // kIdentifierLimit cells. The null test has to come before name[0], which would otherwise read
    // through a null pointer.
    if (e.id < 0 || e.id >= kIdentifierLimit || e.name == nullptr || e.name[0] == '\0') {
      return false;
    }
    // Gaps are allowed, equality is not: 49 followed by 51 passes, while 51 followed by 51 or by
    // 50 fails. The test i > 0 keeps the first row from looking at the row before the table.
    if (i > 0 && kEntries[i - 1].id >= e.id) return false;
  }
  return true;
}
// make_id_index below relies on this: with every identifier in range and present once, each entry
// writes a cell of its own and no write falls outside the array.
static_assert(entries_well_formed(), "entries must be named and ordered by identifier, each once");

// Position of each identifier's entry, or -1.
constexpr std::array<int16_t, kIdentifierLimit> make_id_index() {
  // Has one cell for every possible identifier, used or not, so a lookup is a single array read
  // with no search. The price is two bytes for each unused identifier below kIdentifierLimit.
  std::array<int16_t, kIdentifierLimit> index{};
  // The braces above leave zeros, and 0 is a real position, that of "picture_alt". Without this
  // fill every unused identifier would appear to be that entry.
  index.fill(-1);
  // Positions drift away from identifiers at the first gap: identifiers 0 to 49 sit at positions 0
  // to 49, 50 is unused and keeps -1, and 51 ("text") sits at position 50. The narrowing to
  // int16_t loses nothing, as the assertion on kNameSlots below keeps the number of entries under
  // 1024.
  for (int32_t i = 0; i < kEntryCount; ++i) index[kEntries[i].id] = static_cast<int16_t>(i);
  return index;
}
// Being constexpr, the index is complete before any code runs, so static tables and constructors
// in other modules may use the lookups without regard to the order of initialisation.
constexpr auto kIdIndex = make_id_index();

// Names are found through an open-addressing hash table over the entries
// and the aliases: a key below kEntryCount is an entry, a larger one an alias.
constexpr int32_t kAliasCount = static_cast<int32_t>(std::size(kAliases));
// It has to remain a power of two because `& (kNameSlots - 1)` stands in for a remainder, both in
// the hash and in the step to the next slot. With 2000 the mask would be 1999, whose bit 4 is
// clear: a probe at slot 15 would step to 16 & 1999 = 0 and circle through slots 0 to 15 for ever
// once they were full.
constexpr int32_t kNameSlots = 2048;  // a power of two; the table stays under half full
// Empty slots are what end the probe loops, in make_name_index and in identifier_by_name, so the
// table must not fill up. Staying under half also keeps the runs of occupied slots short. The same
// bound, fewer than 1024 keys, keeps every key and entry position within int16_t. If the
// vocabulary outgrows it, double kNameSlots.
static_assert(kEntryCount + kAliasCount < kNameSlots / 2);

// Turns a key into its name without storing the name in the hash table, which keeps a slot at two
// bytes. The key must not be negative: callers test a slot for -1 before they ask. The first key
// past the entries, kEntryCount, is kAliases[0], "window_may_close".
constexpr std::string_view key_name(int16_t key) {
  return key < kEntryCount ? kEntries[key].name : kAliases[key - kEntryCount].name;
}

// Splits the key in the same way as key_name, and the two must stay in step. A key is a position
// and not an identifier: key 50 gives identifier 51, and key kEntryCount gives 771, the identifier
// of the first alias.
constexpr int32_t key_id(int16_t key) {
  return key < kEntryCount ? kEntries[key].id : kAliases[key - kEntryCount].id;
}

// FNV-1a, folded to a slot.
constexpr uint32_t name_slot(std::string_view name) {
  // The FNV 32-bit offset basis; the multiplier below is the FNV prime. The type has to be
  // unsigned: the multiplication overflows on purpose and wraps modulo 2^32, whereas a signed
  // overflow would be undefined and would not be accepted in a constant expression.
  uint32_t hash = 2166136261u;
  for (char c : name) {
    // Plain char may be signed, and a byte from 0x80 up would then be sign-extended and alter the
    // upper 24 bits as well. The cast keeps the step to one byte, as FNV-1a defines it, so a name
    // has the same slot on every platform.
    hash ^= static_cast<uint8_t>(c);
    // In FNV-1a the multiplication follows the exclusive or. Swapping the two lines would give the
    // older FNV-1, with other slots; the table and the lookups would still agree, since both come
    // through this function.
    hash *= 16777619u;
  }
  // Keeps the low 11 bits, a slot from 0 to 2047. For the name "0" the one byte 0x30 gives
  // 0x811C9DC5 ^ 0x30 = 0x811C9DF5, the multiplication wraps to 0x350CA8AF, and the low 11 bits
  // are 0x0AF, so its probe starts at slot 175.
  return hash & (kNameSlots - 1);
}

// The table and the verdict on it travel together, because a constexpr function can report a
// duplicate only through its result. The assertion after kNameIndex then turns the verdict into a
// build error.
struct NameIndex {
  std::array<int16_t, kNameSlots> keys{};  // -1 for an empty slot
  // Starts as true and can only be cleared, so one duplicate anywhere is enough to fail the build.
  bool unique = true;                      // no name was inserted twice
};

// Inserts the entries first and the aliases after them, each at the first empty slot from its hash
// onwards. identifier_by_name repeats exactly this walk, so the starting slot, the step and the
// wrap must be the same in both places.
constexpr NameIndex make_name_index() {
  NameIndex index;
  // Key 0 is a valid entry, so zeroed slots would count as occupied. The probe below would then
  // find no empty slot at all and never end.
  index.keys.fill(-1);
  // An int16_t counter is wide enough because the assertion above keeps the sum below 1024; it
  // cannot overflow before the loop ends.
  for (int16_t key = 0; key < kEntryCount + kAliasCount; ++key) {
    const std::string_view name = key_name(key);
    uint32_t slot = name_slot(name);
    // Linear probing: an occupied slot, whether it holds the same name or a different one that
    // collided, sends the key on to the next slot. The loop ends because more than half of the
    // slots are empty.
    while (index.keys[slot] >= 0) {
      // This catches every duplicate. Equal names start at the same slot and nothing is ever
      // removed, so the second one has to pass over the first before it reaches an empty slot. The
      // key is inserted all the same, and the build fails at the assertion.
      if (key_name(index.keys[slot]) == name) index.unique = false;
      // The mask wraps the walk round the end of the table: after slot 2047 comes 2048 & 2047 = 0.
      slot = (slot + 1) & (kNameSlots - 1);
    }
    index.keys[slot] = key;
  }
  return index;
}
// Computed by the compiler, so a program start spends no time on hashing the vocabulary and a
// lookup allocates nothing.
constexpr NameIndex kNameIndex = make_name_index();
// Without this, two entries sharing a name would build, and the later one could never be reached
// by name, since a lookup stops at the first match. Aliases are covered too, as they go through
// the same insertion.
static_assert(kNameIndex.unique, "every name must denote one identifier");

// Where each function's slots start in kSlotRows, and how many it has.
struct SlotRange {
  // Index in kSlotRows of the first slot, which is the cell just after the function's own
  // identifier. In a filled range it is therefore at least 1.
  int16_t first = 0;
  // Number of slots without the closing kEnd. 0 means that the function has no row; an empty row
  // cannot be mistaken for that, because slot_rows_well_formed rejects it.
  int16_t count = 0;
};

// Reads the rows from left to right in one pass and records where each one lies. The first row, 2,
// 3, 4, 5, kEnd, fills cells 0 to 4 and gives function 2 the range {1, 3}; the next begins at cell
// 5 and gives function 6 the range {6, 2}. Identifiers without a row keep the default {0, 0}.
constexpr std::array<SlotRange, kIdentifierLimit> make_slot_index() {
  std::array<SlotRange, kIdentifierLimit> index{};
  constexpr int32_t size = static_cast<int32_t>(std::size(kSlotRows));
  for (int32_t i = 0; i < size;) {
    // At the top of the loop i always stands on the function that opens a row. The increment moves
    // it to the first slot, the value that the range takes as its start.
    const int16_t function = kSlotRows[i++];
    SlotRange range{static_cast<int16_t>(i), 0};
    // The bound is tested first so that a last row without its kEnd does not lead the scan past
    // the array. Such a table still gets an index here, and slot_rows_well_formed is what rejects
    // it.
    while (i < size && kSlotRows[i] != kEnd) {
      ++i;
      ++range.count;
    }
    // Skipping the terminator puts i back on a function. Left out, the next round would take kEnd,
    // that is -1, for a function identifier and use it as an index.
    ++i;  // the closing kEnd
    // A second row for the same function would silently replace the first range, which is why the
    // check below demands strictly rising functions.
    index[function] = range;
  }
  return index;
}
// Indexed by function identifier, as kIdIndex is. It holds positions and not copies, so
// identifier_slots can hand out a pointer straight into kSlotRows.
constexpr auto kSlotIndex = make_slot_index();

// Rows name functions of the table in ascending order, each once, and close
// with kEnd; every slot is an entry of its own that supplies no result.
constexpr bool slot_rows_well_formed() {
  // A small two-state scan: at_function tells whether the next cell has to open a row or belongs
  // to the slots of the current one. It reads kSlotRows directly and does not use kSlotIndex, so
  // it does not depend on the index having been built from sound rows.
  constexpr int32_t size = static_cast<int32_t>(std::size(kSlotRows));
  // Requiring kEnd in the last cell closes the final row, and it is also what makes the look ahead
  // to kSlotRows[i + 1] below stay inside the array.
  if (size == 0 || kSlotRows[size - 1] != kEnd) return false;
  bool at_function = true;
  // Starting at -1 lets identifier 0 open a row, while a stray kEnd in the place of a function
  // fails the comparison, since -1 <= -1.
  int16_t previous_function = -1;
  for (int32_t i = 0; i < size; ++i) {
    const int16_t id = kSlotRows[i];
    if (at_function) {
      // The order of the tests matters. The comparison with previous_function also rejects
      // negative values, so kIdIndex is read only with a valid index. It rejects a kEnd standing
      // here as well, so the last cell never gets as far as reading i + 1. The final test refuses
      // a function with no slots, which would look the same as one without a row.
      if (id <= previous_function || id >= kIdentifierLimit || kIdIndex[id] < 0 ||
          kSlotRows[i + 1] == kEnd) {
        return false;
      }
      previous_function = id;
      at_function = false;
    } else if (id == kEnd) {
      // The row is closed, so the next cell must be a function. Two kEnd cells in a row are
      // therefore an error and not an empty row.
      at_function = true;
    } else if (id < 0 || id >= kIdentifierLimit || kIdIndex[id] < 0 ||
               kEntries[kIdIndex[id]].kinds != 0) {
      // A slot with a non-zero kind mask is refused, because a slot only holds a parameter and
      // yields nothing itself: 3 ("if_cond") is accepted as a slot, 16 ("num") would not be.
      // Functions are not held to this, so 13 ("case_on") may open a row although its mask is 0.
      return false;
    }
  }
  // Reached only with the last row closed, as the final cell was found to be kEnd at the start.
  return true;
}
// Once this holds, a reader may use any slot from identifier_slots with identifier_info and get an
// entry, without testing for nullptr.
static_assert(slot_rows_well_formed(), "slot rows must be closed and name known slot entries");

}  // namespace

// Goes from identifier to position through kIdIndex and from there to the entry. The pointer
// refers to a constant static table, so it stays valid for the whole run and the caller must not
// free it. For example, 51 gives the entry "text", while 50 is unused and gives nullptr.
const IdentifierInfo* identifier_info(int32_t id) {
  // Identifiers may come from a stored program image, so any int32_t has to be accepted here; the
  // range test must come before the array read.
  if (id < 0 || id >= kIdentifierLimit) return nullptr;
  const int16_t entry = kIdIndex[id];
  // -1 marks an identifier inside the range that no entry uses, one of the gaps in the numbering.
  // It gives the same answer as an identifier out of range.
  return entry < 0 ? nullptr : &kEntries[entry];
}

// Gives the entry's own name and never an alias. An unknown identifier gives nullptr, so the
// result has to be tested before it is printed or turned into a string_view.
const char* identifier_name(int32_t id) {
  const IdentifierInfo* info = identifier_info(id);
  return info == nullptr ? nullptr : info->name;
}

// Follows the same walk as make_name_index, from the name's hash slot to the first empty one. As
// no key is ever removed, an empty slot proves that the name is not in the table. An unknown name
// usually ends the loop after few steps, because more than half of the slots are empty.
int32_t identifier_by_name(std::string_view name) {
  for (uint32_t slot = name_slot(name); kNameIndex.keys[slot] >= 0;
       slot = (slot + 1) & (kNameSlots - 1)) {
    // The names have to be compared because different names can share a slot or a run of slots.
    // The comparison covers length and bytes, so it tells upper case from lower case and "vk_f1"
    // from "vk_f11". An alias gives the identifier it stands for.
    if (key_name(kNameIndex.keys[slot]) == name) return key_id(kNameIndex.keys[slot]);
  }
  // Unknown names give -1 and not 0, since 0 is the identifier of "picture_alt". Callers must test
  // for a negative result and not for zero.
  return -1;
}

// Tells whether the vocabulary lets an identifier appear where a result of this kind is wanted. An
// unknown identifier supplies nothing. "real" (43) answers true for a command and for a number and
// false for a text; a slot such as "then" (4) answers false for every kind.
bool identifier_supplies(int32_t id, ResultKind kind) {
  const IdentifierInfo* info = identifier_info(id);
  // The null test has to stand first, as it guards the read of info->kinds.
  return info != nullptr && (info->kinds & kind_bit(kind)) != 0;
}

// A view of the table itself, not a copy, in ascending order of identifier. Aliases are not part
// of it, so a caller that lists the names from here sees each identifier once.
IdentifierTable identifier_table() { return {kEntries, kEntryCount}; }

// Gives the slots in parameter order as a pointer into kSlotRows with a count; the array is
// static, so the caller owns nothing. identifier_slots(6) points at cell 6 and counts 2, the slots
// 7 and 8. An identifier out of range, an unused one and one without named slots all give
// {nullptr, 0}, so a loop over the count needs no special case.
IdentifierSlots identifier_slots(int32_t function_id) {
  if (function_id < 0 || function_id >= kIdentifierLimit) return {nullptr, 0};
  const SlotRange range = kSlotIndex[function_id];
  // Without this test a function with no row would get the address of cell 0, which holds the
  // identifier of the first function and is not a slot.
  if (range.count == 0) return {nullptr, 0};
  // The count leaves out kEnd, so callers go by the count and do not have to know the terminator.
  return {&kSlotRows[range.first], range.count};
}

}  // namespace engine
