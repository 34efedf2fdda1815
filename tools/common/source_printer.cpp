/*
 * Turns a SourceProgram held in memory back into source text, choosing a readable form where one
 * exists and falling back to hex bytes, bit patterns or bracketed ids where it does not. A Printer
 * appends to one output string in a fixed order: header settings, then the data pools, then the
 * item trees. Trees are walked with an explicit stack, and an item's line is built by one helper
 * that may also take in the item's simple children. That helper and the walkers share a single
 * test for this, so that they agree on which children still need lines of their own.
 */
#include "common/source_printer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "board/image_codec.h"
#include "common/text_encoding.h"
#include "engine/identifiers.h"

using namespace engine;

namespace tools {
namespace {

constexpr size_t kHexPerLine = 32;
// With nine or more children, even plain numbers go on lines of their own.
constexpr size_t kMaxInlineChildren = 8;

// The casts to unsigned char matter: isalpha and isalnum are undefined for negative char values,
// which bytes above 127 can be.
bool is_word(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// The text of a num literal when it reads back as one number token.
bool literal_text(const SourceItem& item, std::string& text) {
  // The disabled mark, overrides and note of the num itself are not tested here. simple_literal
  // rejects them for inline use, while print_line still writes them around the number.
  if (item.id != id::kNum || item.name || !item.ref.empty() || item.children.empty() ||
      !std::holds_alternative<std::monostate>(item.value))
    return false;
  // The caller may use text only after a true result; a later false can leave part of a number in
  // it.
  text.clear();
  for (const SourceItem& d : item.children) {
    char c = literal_char(d.id);
    // A child that carries more than its character cannot be folded into the number, as the extra
    // part would have no place in it.
    if (!c || d.disabled || !d.children.empty() || d.name || !d.ref.empty() ||
        !d.overrides.empty() || !std::holds_alternative<std::monostate>(d.value))
      return false;
    text += c;
  }
  // The lexer reads a number from a digit, or a sign or point before one, and
  // a sign only after the exponent letter.
  size_t i = text[0] == '-' ? 1 : 0;
  // "-.5" passes: i is 1, and the point there is followed by a digit. A lone "-" fails because i
  // equals the size, and a lone "." fails for want of a digit.
  bool starts = i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                    (text[i] == '.' && i + 1 < text.size() &&
                                     std::isdigit(static_cast<unsigned char>(text[i + 1]))));
  if (!starts) return false;
  // "1E-5" passes because its sign follows E. "5-3" fails at k = 1, where the sign follows 5, so
  // those items are printed one by one. The leading sign is skipped by starting at i + 1.
  for (size_t k = i + 1; k < text.size(); ++k)
    if (text[k] == '-' && text[k - 1] != 'E') return false;
  return true;
}

bool text_literal(const SourceItem& item) {
  return item.id == id::kTextConst && item.name && item.ref.empty() && item.children.empty() &&
         std::holds_alternative<std::monostate>(item.value);
}

// A disabled mark, overrides or a note need a line of the item's own, so such a literal is never
// put on its parent's line.
bool simple_literal(const SourceItem& item, bool texts_allowed) {
  std::string text;
  if (item.disabled || !item.overrides.empty() || !item.note.empty()) return false;
  return literal_text(item, text) || (texts_allowed && text_literal(item));
}

// A name is used only if looking it up gives the same id back and it cannot be mistaken for
// another kind of token. So "-" and a lone "." may stand as heads, but names beginning like "-5",
// "+." or ".x" may not. Otherwise the id itself is written, as in "[42]".
std::string head_name(int32_t function_id) {
  const char* name = identifier_name(function_id);
  if (name && *name && identifier_by_name(name) == function_id &&
      !std::isdigit(static_cast<unsigned char>(name[0])) && name[0] != '[' && name[0] != '"' &&
      name[0] != '!' && std::strpbrk(name, " #{}\"") == nullptr && !(name[0] == '.' && name[1]) &&
      !((name[0] == '-' || name[0] == '+') &&
        (std::isdigit(static_cast<unsigned char>(name[1])) || name[1] == '.')))
    return name;
  return "[" + std::to_string(function_id) + "]";
}

// Writes 32 bytes, or 64 digits, to a line: 40 bytes give one full line and one of 8 bytes. Empty
// input writes nothing.
void hex_lines(std::string& out, const Bytes& bytes, int indent) {
  static const char* kDigits = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); i += kHexPerLine) {
    out.append(indent, ' ');
    for (size_t k = i; k < bytes.size() && k < i + kHexPerLine; ++k) {
      out += kDigits[bytes[k] >> 4];
      out += kDigits[bytes[k] & 15];
    }
    out += '\n';
  }
}

class Printer {
 public:
  // Keeps a reference, so the program must outlive the Printer.
  explicit Printer(const SourceProgram& p) : p_(p) {}

  std::string run() {
    header();
    data_blocks();
    items();
    // Moves the buffer out, which makes a Printer good for one run.
    return std::move(out_);
  }

 private:
  void line(int indent, const std::string& text) {
    out_.append(indent, ' ');
    out_ += text;
    out_ += '\n';
  }

  // Settings equal to their default are left out, so an ordinary program gets a short header. The
  // languages line is the exception: it is written even when the list is empty.
  void header() {
    if (p_.scrambled) line(0, "magic REL");
    if (p_.editor_version != core::kEditorVersion)
      line(0, "editor " + std::to_string(p_.editor_version));
    if (p_.reserved != 0) line(0, "reserved " + std::to_string(p_.reserved));
    if (p_.entry_count != core::kSectionCount) line(0, "entries " + std::to_string(p_.entry_count));
    std::string langs = "languages";
    for (size_t b = 0; b < p_.languages.size(); ++b) {
      const LanguageBlock& l = p_.languages[b];
      const char* code = language_code(l.id);
      langs += ' ';
      langs += code ? code : std::to_string(l.id);
      // The code page is added after a colon only when it differs from the usual one for that
      // language.
      if (l.code_page != language_code_page(l.id)) langs += ":" + std::to_string(l.code_page);
    }
    line(0, langs);
    if (p_.chain_roots) line(0, "chain_roots");
    if (p_.builtin_ref) line(0, "builtin_ref " + std::to_string(*p_.builtin_ref));
    for (int s = 0; s < core::kSectionCount; ++s) {
      const char* name = core::kSectionNames[s];
      if (p_.extras[s]) {
        std::string t = std::string("extra ") + name;
        for (uint32_t w : *p_.extras[s]) t += " " + std::to_string(w);
        line(0, t);
      }
      if (!p_.names[s].empty())
        line(0, std::string("section_name ") + name + " " + quote_text(p_.names[s], 1252));
      if (p_.raw[s]) {
        line(0, std::string("raw ") + name + " count=" + std::to_string(p_.raw[s]->count));
        hex_lines(out_, p_.raw[s]->data, 2);
      }
      if (!p_.slack[s].empty()) {
        line(0, std::string("slack ") + name);
        hex_lines(out_, p_.slack[s], 2);
      }
    }
    if (!p_.gap.empty()) {
      line(0, "gap");
      hex_lines(out_, p_.gap, 2);
    }
    if (!p_.trailing.empty()) {
      line(0, "trailing");
      hex_lines(out_, p_.trailing, 2);
    }
  }

  std::string label(const std::string& l) { return l.empty() ? "" : l + ": "; }

  // An icon, picture or sprite frame: fill or rows of palette indices when
  // encoding them gives the record back, else the codec bytes.
  void pixels(int indent, std::string prefix, const Bytes& record, int32_t width, int32_t height) {
    Bytes bottom_first;
    // Both sides are widened before multiplying, so the product is not cut to 32 bits. The tests
    // for positive sizes come first below, so a count made from a negative side is never used. For
    // a 32 by 32 image the count is 1024, and the size limit lets it through from 31 record bytes
    // on: 31 * 32 + 32 = 1024.
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A stream cannot yield more than 22 pixels per 6 bits; larger sizes are
    // not worth decoding.
    bool plain = width > 0 && height > 0 && count <= record.size() * 32 + 32 &&
                 board::image_codec_decode_exactly(record, width, count, bottom_first) &&
                 board::image_codec_encode(bottom_first, width) == record;
    // This also catches a record that decodes but would be encoded to different bytes; written as
    // pixels, it would not come back the same.
    if (!plain) {
      line(indent, prefix + "data");
      hex_lines(out_, record, indent + 2);
      return;
    }
    if (std::all_of(bottom_first.begin(), bottom_first.end(),
                    [&](uint8_t v) { return v == bottom_first[0]; })) {
      line(indent, prefix + "fill " + std::to_string(bottom_first[0]));
      return;
    }
    line(indent, prefix + "pixels");
    // Rows are stored bottom first but written top first, so the last stored row comes out first.
    // Each row starts a new line, and one wider than 32 pixels runs on to further lines.
    for (int32_t y = height - 1; y >= 0; --y)
      hex_lines(out_,
                Bytes(bottom_first.begin() + static_cast<size_t>(y) * width,
                      bottom_first.begin() + static_cast<size_t>(y + 1) * width),
                indent + 2);
  }

  // The second number is dropped when zero: {5, 0} gives "5" and {5, 2} gives "5:2".
  static std::string cell(const std::array<int32_t, 2>& c) {
    return std::to_string(c[0]) + (c[1] ? ":" + std::to_string(c[1]) : "");
  }

  void data_blocks() {
    if (!p_.reals.empty() || !p_.texts.empty() || !p_.bools.empty() || !p_.icons.empty() ||
        !p_.pictures.empty() || !p_.maps.empty() || !p_.sprites.empty() || !p_.sounds.empty() ||
        !p_.music.empty())
      out_ += '\n';
    if (!p_.reals.empty()) {
      line(0, "reals");
      for (uint64_t r : p_.reals) line(2, format_real(r));
    }
    if (!p_.texts.empty()) {
      line(0, "texts");
      for (const TextValue& t : p_.texts) line(2, format_text(p_, t));
    }
    if (!p_.bools.empty()) {
      line(0, "logics");
      // Bytes other than 0 and 1 are kept as numbers, so that a stored 7 does not turn into true.
      for (uint8_t b : p_.bools) line(2, b == 0 ? "false" : b == 1 ? "true" : std::to_string(b));
    }
    if (!p_.icons.empty()) {
      line(0, "icons");
      // Icons have a fixed size of 32 by 32, so no size is written; pictures put theirs before the
      // pixel form.
      for (const auto& e : p_.icons) pixels(2, label(e.label), e.record, 32, 32);
    }
    if (!p_.pictures.empty()) {
      line(0, "pictures");
      for (const auto& e : p_.pictures)
        pixels(2,
               label(e.label) + std::to_string(e.record.width) + " " +
                   std::to_string(e.record.height) + " ",
               e.record.data, e.record.width, e.record.height);
    }
    if (!p_.maps.empty()) {
      line(0, "maps");
      for (const auto& e : p_.maps) {
        const MapRecord& m = e.record;
        std::string head =
            label(e.label) + std::to_string(m.width) + " " + std::to_string(m.height);
        // all_of is true for an empty range and then never calls the lambda, so cells[0] is not
        // touched. Such a map gets its size alone, without a fill.
        bool uniform = std::all_of(m.cells.begin(), m.cells.end(),
                                   [&](const auto& c) { return c == m.cells[0]; });
        if (uniform) {
          line(2, head + (m.cells.empty() ? "" : " fill " + cell(m.cells[0])));
          continue;
        }
        line(2, head);
        // As with pixels, the last stored row is written first. With width 4, the cell at x = 1, y
        // = 2 is number 2 * 4 + 1 = 9.
        for (int32_t y = m.height - 1; y >= 0; --y) {
          std::string row;
          for (int32_t x = 0; x < m.width; ++x)
            row += (x ? " " : "") + cell(m.cells[static_cast<size_t>(y) * m.width + x]);
          line(4, row);
        }
      }
    }
    if (!p_.sprites.empty()) {
      line(0, "sprites");
      for (const auto& e : p_.sprites) {
        const SpriteRecord& s = e.record;
        line(2, label(e.label) + "phases=" + std::to_string(s.phases) +
                    " directions=" + std::to_string(s.directions) +
                    " rest=" + std::to_string(s.rest) + " width=" + std::to_string(s.width) +
                    " height=" + std::to_string(s.height) + " delay=" + std::to_string(s.delay) +
                    " level=" + std::to_string(s.level) + " steps=" + format_real(s.steps_bits));
        // Frames take their size from the sprite's line, and each picks its own form: fill, pixels
        // or data.
        for (const Bytes& frame : s.pictures) pixels(4, "frame ", frame, s.width, s.height);
      }
    }
    if (!p_.sounds.empty()) {
      line(0, "sounds");
      for (const auto& e : p_.sounds) {
        const SoundRecord& s = e.record;
        // A sound that names a file is written as that name alone; its format fields and bytes are
        // left out. Music below follows the same rule.
        if (!e.file.empty()) {
          line(2, label(e.label) + "file " + quote_text(e.file, 65001));
          continue;
        }
        line(2, label(e.label) + "rate=" + std::to_string(s.rate) +
                    " tag=" + std::to_string(s.tag) + " channels=" + std::to_string(s.channels) +
                    " bits=" + std::to_string(s.bits));
        hex_lines(out_, s.data, 4);
      }
    }
    if (!p_.music.empty()) {
      line(0, "music");
      for (const auto& e : p_.music) {
        if (!e.file.empty()) {
          line(2, label(e.label) + "file " + quote_text(e.file, 65001));
          continue;
        }
        line(2, label(e.label) + "data");
        hex_lines(out_, e.record, 4);
      }
    }
  }

  // Function blocks when every definition is followed by its own body, in
  // the same order in LOCAL and PROGRAM.
  bool paired() const {
    const auto& defs = p_.sections[1];
    // Equal sizes let items() index both sections with the same i. Two empty sections also count
    // as paired, and its loop then writes nothing.
    if (defs.size() != p_.sections[2].size()) return false;
    for (size_t i = 0; i < defs.size(); ++i)
      if (defs[i].id != id::kFunction || defs[i].body != static_cast<int32_t>(i)) return false;
    return true;
  }

  void items() {
    if (!p_.sections[0].empty()) {
      out_ += '\n';
      line(0, "global");
      for (const SourceItem& item : p_.sections[0]) print_item(item, core::kSectionGlobal, 2);
    }
    if (paired()) {
      for (size_t i = 0; i < p_.sections[1].size(); ++i) {
        out_ += '\n';
        const SourceItem& def = p_.sections[1][i];
        out_ += item_line(def, core::kSectionLocal, def.disabled ? "!function" : "function");
        for (const SourceItem& child : def.children) print_item(child, core::kSectionLocal, 2);
        const SourceItem& body = p_.sections[2][i];
        // item_line adds no indent, so it is put in front here. The children go two columns
        // deeper, unless they already stand on the body's line.
        out_ += "  " + item_line(body, core::kSectionProgram, body.disabled ? "!body" : "body");
        print_children(body, core::kSectionProgram, 4);
      }
      return;
    }
    // Without pairing, definitions and bodies are written as two separate lists, and an empty one
    // gets no heading.
    for (int slot : {1, 2}) {
      if (p_.sections[slot].empty()) continue;
      out_ += '\n';
      line(0, slot == 1 ? "local" : "program");
      for (const SourceItem& item : p_.sections[slot]) print_item(item, kItemSections[slot], 2);
    }
  }

  // Tells whether all children fit on the item's own line; it is all or none. item_line uses it to
  // add them, and print_item and print_children use it to skip them, so the answer must be the
  // same for the same item and section. Otherwise children would be lost or written twice.
  bool inline_children(const SourceItem& item, int section) const {
    if (item.children.empty() || item.children.size() > kMaxInlineChildren) return false;
    // Texts may stand inline only where the item's own name goes into braces (see own_names in
    // item_line). Elsewhere a text after the head would be in the place of the name.
    bool texts = section == core::kSectionProgram && !named_head(item.id);
    for (size_t i = 0; i < item.children.size(); ++i) {
      const SourceItem& c = item.children[i];
      if (!simple_literal(c, texts)) return false;
      // A text that starts with a language prefix would join the text before.
      if (i > 0 && text_literal(c) && !c.name->per_block.empty() && c.name->per_block[0].empty() &&
          text_literal(item.children[i - 1]))
        return false;
    }
    return true;
  }

  // A name is written bare when only its first block has text and that text is a word. An empty
  // name fails is_word and comes out as a pair of quotes.
  std::string name_text(const TextValue& name) const {
    bool only_first = !name.per_block.empty();
    for (size_t b = 1; b < name.per_block.size(); ++b)
      if (!name.per_block[b].empty()) only_first = false;
    if (only_first && is_word(name.per_block[0])) return name.per_block[0];
    return format_text(p_, name);
  }

  // One item's line, from its head to its note, with a newline.
  std::string item_line(const SourceItem& item, int section, const std::string& head) {
    std::string t = head;
    std::string literal;
    // Decides what may follow the head directly: the item's name when true, a one-word ref when
    // false. Whatever does not get that place goes into the braces under a key.
    bool own_names = section != core::kSectionProgram || named_head(item.id);
    std::string braces;
    // Braces are collected apart from the line because they are written after the inline children
    // and the value, though some of their parts are known earlier.
    auto brace = [&](const std::string& kv) { braces += (braces.empty() ? "" : " ") + kv; };
    if (item.name) {
      if (own_names)
        t += " " + name_text(*item.name);
      else
        brace("name=" + format_text(p_, *item.name));
    }
    if (!item.ref.empty()) {
      if (!own_names && is_word(item.ref))
        t += " " + item.ref;
      else
        brace("ref=" +
              quote_text(item.ref, p_.languages.empty() ? 1252 : p_.languages[0].code_page));
    }
    // inline_children has already made sure that a child which is not a number is a text with a
    // name, so c.name can be read here.
    if (inline_children(item, section))
      for (const SourceItem& c : item.children)
        t += " " + (literal_text(c, literal) ? literal : format_text(p_, *c.name));
    if (!std::holds_alternative<std::monostate>(item.value)) t += " = " + value_text(item.value);
    const Overrides& o = item.overrides;
    if (o.flags) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%X", *o.flags);
      brace(std::string("flags=") + hex);
    }
    // Overrides are written as plain numbers, such as ref=3:4, which sets them apart from the
    // quoted ref above.
    if (o.ref) brace("ref=" + std::to_string((*o.ref)[0]) + ":" + std::to_string((*o.ref)[1]));
    if (o.data) brace("data=" + std::to_string((*o.data)[0]) + ":" + std::to_string((*o.data)[1]));
    if (o.icon) brace("icon=" + std::to_string(*o.icon));
    if (o.name) brace("name=" + std::to_string(*o.name));
    if (!braces.empty()) t += " {" + braces + "}";
    if (!item.note.empty()) t += "  # " + item.note;
    return t + "\n";
  }

  // The caller must rule out an empty value first, as item_line does: the last std::get throws if
  // the variant holds none of the four kinds.
  std::string value_text(const Value& v) const {
    if (const auto* r = std::get_if<RealValue>(&v)) return format_real(r->bits);
    if (const auto* l = std::get_if<LogicValue>(&v))
      return l->byte == 0 ? "false" : l->byte == 1 ? "true" : std::to_string(l->byte);
    if (const auto* t = std::get_if<TextValue>(&v)) return format_text(p_, *t);
    const PoolRef& r = std::get<PoolRef>(v);
    // An entry without a label is named by its index, as in "@3".
    return "@" + (r.label.empty() ? std::to_string(r.index) : r.label);
  }

  // An item and its subtree in pre-order, with a stack of its own instead of
  // recursion: the frames of the line writing are big, and trees nest up to
  // kMaxNesting levels.
  void print_item(const SourceItem& root, int section, int indent) {
    std::vector<std::pair<const SourceItem*, int>> pending = {{&root, indent}};
    while (!pending.empty()) {
      // The pair is copied out before the pop; a reference to it would dangle.
      auto [item, at] = pending.back();
      pending.pop_back();
      if (!print_line(*item, section, at) || inline_children(*item, section)) continue;
      // Children are pushed in reverse so that the first is popped first. With children A and B, A
      // and its whole subtree are written before B.
      for (auto c = item->children.rbegin(); c != item->children.rend(); ++c)
        pending.push_back({&*c, at + 2});
    }
  }

  // The line of one item; false when the item is a literal written whole on
  // it, children included.
  bool print_line(const SourceItem& item, int section, int indent) {
    std::string literal;
    out_.append(indent, ' ');
    std::string mark = item.disabled ? "!" : "";
    if (literal_text(item, literal)) {
      // The copy without children keeps item_line from writing the digits a second time, while
      // overrides and note are still added. A disabled num made of 1 and 2 comes out as "!12".
      SourceItem shell = item;
      shell.children.clear();
      out_ += item_line(shell, section, mark + literal);
      return false;
    }
    if (text_literal(item)) {
      // The text now stands as the head, so the name is removed from the copy to keep it from
      // being repeated in the braces.
      SourceItem shell = item;
      shell.name.reset();
      out_ += item_line(shell, section, mark + format_text(p_, *item.name));
      return false;
    }
    out_ += item_line(item, section, mark + head_name(item.id));
    return true;
  }

  // For an item whose own line is already written, such as a function body.
  void print_children(const SourceItem& item, int section, int indent) {
    if (inline_children(item, section)) return;
    for (const SourceItem& child : item.children) print_item(child, section, indent);
  }

  const SourceProgram& p_;
  std::string out_;
};

}  // namespace

std::string print_source(const SourceProgram& program) { return Printer(program).run(); }

std::string format_real(uint64_t bits) {
  double d;
  // Copying the bytes reads the bit pattern as a double without breaking the aliasing rules.
  std::memcpy(&d, &bits, sizeof d);
  char buf[64];
  // Infinities and NaNs skip the decimal form and go out as bits; positive infinity gives
  // "bits:0x7FF0000000000000".
  if (std::isfinite(d)) {
    // Without a precision, to_chars gives the shortest text that reads back to the same value, so
    // 0.1 stays "0.1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    double back = 0;
    std::from_chars(buf[0] == '+' ? buf + 1 : buf, end, back);
    uint64_t back_bits;
    std::memcpy(&back_bits, &back, sizeof back);
    // The bits are compared, not the values, since 0.0 and -0.0 are equal as doubles.
    if (ec == std::errc() && back_bits == bits) return std::string(buf, end);
  }
  std::snprintf(buf, sizeof buf, "bits:0x%016llX", static_cast<unsigned long long>(bits));
  return buf;
}

std::string format_text(const SourceProgram& p, const TextValue& text) {
  std::string out;
  // Blocks are matched to languages by position, so texts beyond the number of languages are not
  // written.
  for (size_t b = 0; b < text.per_block.size() && b < p.languages.size(); ++b) {
    const std::string& s = text.per_block[b];
    if (s.empty()) continue;
    if (!out.empty()) out += ' ';
    if (b > 0) {
      int32_t lang = p.languages[b].id;
      // A language code can point only to the first block with that id. If blocks 1 and 2 share an
      // id, block 1 gets the code as its prefix and block 2 gets "block2:". Block 0 has no prefix.
      bool first_of_id = true;
      for (size_t e = 0; e < b; ++e) first_of_id &= p.languages[e].id != lang;
      const char* code = language_code(lang);
      out += first_of_id ? (code ? code : std::to_string(lang)) + ":"
                         : "block" + std::to_string(b) + ":";
    }
    // Each block is quoted with the code page of its own language entry, so one line may mix
    // several.
    out += quote_text(s, p.languages[b].code_page);
  }
  // If all blocks are empty, a pair of quotes is still returned, so the text keeps its place on
  // the line.
  return out.empty() ? "\"\"" : out;
}

}  // namespace tools
