// Names of elements in program texts; the disassembler prints them too.
#include "engine/element_names.h"

#include <cstdlib>
#include <cstring>

namespace tobik {

namespace {

struct ElementName {
  int32_t id;
  const char* name;
};

// Sorted by id. Every element can also be written as eN.
const ElementName kElementNames[] = {
    {1, "group"},
    {2, "if"},
    {3, "if_cond"},
    {4, "then"},
    {5, "else"},
    {6, "while"},
    {7, "while_cond"},
    {8, "while_body"},
    {9, "break"},
    {11, "case"},
    {12, "case_expr"},
    {13, "case_on"},
    {14, "case_equ"},
    {15, "default"},
    {16, "num"},
    {29, "="},
    {30, "<>"},
    {31, ">="},
    {32, "<="},
    {33, ">"},
    {34, "<"},
    {35, "and"},
    {36, "or"},
    {37, "xor"},
    {38, "not"},
    {39, "+"},
    {40, "-"},
    {41, "*"},
    {42, "/"},
    {43, "real"},
    {44, "picture"},
    {47, "function"},
    {48, "map"},
    {49, "sprite"},
    {53, "iparam"},
    {54, "oparam"},
    {73, "return"},
    {89, "mod"},
    {90, "sin"},
    {91, "cos"},
    {111, "pow"},
    {122, "wait"},
    {239, "text_equal"},
    {244, "command_line"},
    {245, "return_code"},
    {246, "background"},
    {247, "repeat"},
    {248, "repeat_count"},
    {255, "list_size"},
    {256, "list_index"},
    {257, "list_step"},
    {277, "left"},
    {279, "right"},
    {281, "mid"},
    {284, "length"},
    {285, "concat"},
    {286, "to_number"},
    {287, "to_text"},
    {288, "text_after"},
    {289, "lower"},
    {290, "upper"},
    {291, "find"},
    {296, "char_code"},
    {297, "char"},
    {380, "line_count"},
    {381, "line"},
    {397, "language"},
    {448, "input_file"},
    {449, "output_file"},
    {509, "file_error"},
    {523, "crlf"},
    {576, "console"},
    {577, "print"},
    {578, "read_line"},
    {579, "print_error"},
    {580, "arg"},
    {717, "empty_text"},
    {743, "codepage"},
    {789, "d3d_view"},
    {790, "d3d_view_x"},
    {791, "d3d_view_y"},
    {792, "d3d_view_w"},
    {793, "d3d_view_h"},
    {797, "d3d_solid"},
    {798, "d3d_lighting"},
    {799, "d3d_smooth"},
    {800, "d3d_invert"},
    {802, "d3d_wall"},
    {803, "d3d_cube"},
    {804, "d3d_sphere"},
    {805, "d3d_cylinder"},
    {806, "d3d_cone"},
    {807, "d3d_clone"},
    {808, "d3d_mesh_text"},
    {809, "d3d_mesh_file"},
    {810, "d3d_object_id"},
    {811, "d3d_delete"},
    {812, "d3d_visible"},
    {813, "d3d_link"},
    {826, "d3d_color"},
    {827, "d3d_emissive"},
    {828, "d3d_power"},
    {829, "d3d_specular"},
    {830, "d3d_texture"},
    {831, "d3d_textmap"},
    {832, "d3d_textmap_type"},
    {833, "d3d_textmap_ox"},
    {834, "d3d_textmap_oy"},
    {835, "d3d_textmap_oz"},
    {836, "d3d_textmap_rx"},
    {837, "d3d_textmap_ry"},
    {838, "d3d_textmap_rz"},
    {839, "d3d_transparent"},
    {840, "d3d_alpharef"},
    {841, "d3d_textmap_method"},
    {842, "d3d_textmap_ou"},
    {843, "d3d_textmap_ov"},
    {844, "d3d_textmap_su"},
    {845, "d3d_textmap_sv"},
    {847, "d3d_light"},
    {848, "d3d_light_color"},
    {849, "d3d_light_type"},
    {850, "d3d_light_inner"},
    {851, "d3d_light_outer"},
    {852, "d3d_light_range"},
    {858, "d3d_back_color"},
    {859, "d3d_back_picture"},
    {860, "d3d_fog_color"},
    {861, "d3d_fog_mode"},
    {865, "d3d_view_front"},
    {866, "d3d_view_back"},
    {867, "d3d_upper"},
    {868, "d3d_lower"},
    {872, "d3d_minfilter"},
    {873, "d3d_billboard"},
    {874, "d3d_terrain"},
    {875, "d3d_level"},
    {876, "d3d_level_x"},
    {877, "d3d_level_y"},
    {878, "d3d_empty"},
    {879, "d3d_splits"},
    {880, "d3d_order"},
    {881, "d3d_device"},
    {882, "d3d_rotary"},
    {883, "d3d_terrain_map"},
    {884, "d3d_ambient"},
    {886, "d3d_length"},
    {887, "d3d_angle"},
    {891, "d3d_reduction"},
    {892, "d3d_time"},
    {893, "d3d_ambient_light"},
    {894, "d3d_magfilter"},
    {895, "d3d_mipmap"},
    {902, "d3d_culling"},
    {904, "d3d_normalize"},
    {905, "d3d_circle"},
    {906, "d3d_triangle"},
    {907, "d3d_torus"},
    {908, "d3d_cross"},
    {909, "d3d_hemisphere"},
    {910, "d3d_driver"},
    {911, "d3d_frametime"},
    {912, "d3d_fps"},
    {913, "d3d_free_memory"},
};

}  // namespace

const char* ElementNameOf(int32_t id) {
  for (const ElementName& e : kElementNames)
    if (e.id == id) return e.name;
  return nullptr;
}

bool ElementIdOf(std::string_view name, int32_t& id) {
  for (const ElementName& e : kElementNames)
    if (name == e.name) {
      id = e.id;
      return true;
    }
  // eN with N any 32-bit signed value.
  bool negative = name.size() >= 3 && name[1] == '-';
  size_t first = negative ? 2 : 1;
  if (name.size() > first && name[0] == 'e' && name.size() <= first + 10) {
    int64_t v = 0;
    for (size_t i = first; i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
      v = v * 10 + (name[i] - '0');
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    id = int32_t(v);
    return true;
  }
  return false;
}

std::string ElementClassName(int32_t id) {
  const char* n = ElementNameOf(id);
  return n ? std::string(n) : "e" + std::to_string(id);
}

}  // namespace tobik
