/*
 * Turns source text into a SourceProgram in three stages. split_lines cuts comments and builds a
 * tree of lines from the indentation, the Lexer turns the text of one line into tokens, and the
 * Parser dispatches on each top-level line and reads it and the lines below through cursors.
 * Results go into the program in source order, so the languages line must precede texts, and an
 * icon's label must precede the map cells that use it. The first error throws with file and line,
 * so no partly filled program is returned.
 */
#include "common/source_parser.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "board/image_codec.h"
#include "common/media_import.h"
#include "common/png_import.h"
#include "common/text_encoding.h"
#include "engine/identifiers.h"

using namespace engine;

namespace tools {

// Never returns, so callers carry on as if the condition they tested held. A message reads like
// "game.txt:12: a second body".
void source_error(const std::string& file, int line, const std::string& what) {
  throw SourceError(file + ":" + std::to_string(line) + ": " + what);
}

namespace {

// ---------------------------------------------------------------- lines

struct Line {
  // Counts from 1 and includes blank and comment lines, so that messages match what an editor
  // shows.
  int number = 0;
  // Leading spaces. The width of a step is free, as long as the lines of one parent agree.
  int indent = 0;
  std::string text;  // without indentation and comment
  // Held by pointer so that a line keeps its address while the vector around it grows; split_lines
  // and the cursors keep raw pointers to lines.
  std::vector<std::unique_ptr<Line>> children;
};

// Cuts a comment: "#" outside a quoted text to the end of the line.
std::string strip_comment(const std::string& s) {
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    // Inside quotes a backslash takes the next character with it, so in "a\"#b" the escaped quote
    // does not end the text and the # stays. With an unclosed quote nothing after it is cut, and
    // the error is left to the lexer.
    if (quoted && s[i] == '\\') {
      ++i;
    } else if (s[i] == '"') {
      quoted = !quoted;
    } else if (s[i] == '#' && !quoted) {
      return s.substr(0, i);
    }
  }
  return s;
}

// Builds the tree in one pass. A new line first closes the open lines that are indented as far as
// itself or further, then hangs below the last one that remains. With indents 0, 4, 8, 4 the
// fourth line closes the third and the second and becomes the second child of the first.
std::vector<std::unique_ptr<Line>> split_lines(const std::string& text, const std::string& file) {
  std::vector<std::unique_ptr<Line>> top;
  std::vector<Line*> open;  // the chain of enclosing lines
  int number = 0;
  // The position may equal the size: a text that ends in a newline yields one last empty line,
  // which is skipped, and then the loop stops.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string body = strip_comment(raw);
    size_t indent = body.find_first_not_of(' ');
    // Blank lines and lines holding only a comment after spaces are dropped before the indentation
    // checks, so they may stand at any depth.
    if (indent == std::string::npos) continue;
    if (body[indent] == '\t') source_error(file, number, "indent with spaces, not tabs");
    size_t last = body.find_last_not_of(" \t");
    auto line = std::make_unique<Line>();
    line->number = number;
    line->indent = static_cast<int>(indent);
    line->text = body.substr(indent, last + 1 - indent);
    while (!open.empty() && open.back()->indent >= line->indent) {
      Line* closed = open.back();
      open.pop_back();
      // Going back out must land on an indent that is already open. After indents 0 and 4, a line
      // at 2 closes the 4 and finds a 0 below it, so it is refused rather than taken as a new
      // child.
      if (closed->indent > line->indent &&
          (open.empty() ? line->indent != 0 : open.back()->indent < line->indent))
        source_error(file, number, "the indentation matches no enclosing line");
    }
    // An item line lies one level below the line that opens its section.
    if (open.size() > static_cast<size_t>(kMaxNesting))
      source_error(file, number,
                   "lines nested deeper than " + std::to_string(kMaxNesting + 1) + " levels");
    // Taken before the move below, which hands the line to the tree and leaves the owning pointer
    // null.
    Line* raw_line = line.get();
    if (open.empty()) {
      // The outermost open line has indent 0, so this can only catch an indented line ahead of the
      // first top-level one.
      if (line->indent != 0) source_error(file, number, "a top-level line must not be indented");
      top.push_back(std::move(line));
    } else {
      open.back()->children.push_back(std::move(line));
    }
    open.push_back(raw_line);
  }
  return top;
}

// ---------------------------------------------------------------- tokens

enum class Tok { kWord, kNumber, kString, kAt, kId, kLBrace, kRBrace, kEquals, kBang, kColon };

// The kind decides which field counts: a quoted text fills only the pieces, all other tokens only
// the text. An empty quoted text has no pieces at all.
struct Token {
  Tok kind;
  std::string text;               // word, number, label after @, identifier number
  std::vector<TextPiece> pieces;  // quoted text
};

// The cast is needed because the character functions are undefined for negative values, which
// bytes above 127 give where char is signed.
bool is_word_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether s, at i, starts a number: a digit, or a sign or point before one.
bool number_starts(const std::string& s, size_t i) {
  auto digit = [&](size_t k) {
    return k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]));
  };
  if (digit(i)) return true;
  if (i < s.size() && s[i] == '.') return digit(i + 1);
  if (i < s.size() && (s[i] == '-' || s[i] == '+'))
    return digit(i + 1) || (i + 2 < s.size() && s[i + 1] == '.' && digit(i + 2));
  return false;
}

// Holds the file name by reference and so must not outlive the string passed in; Parser::cursor
// makes one for a line and drops it at once.
class Lexer {
 public:
  Lexer(const std::string& file, int line) : file_(file), line_(line) {}

  // Starts at i so that a caller can leave out a head it has already recognised. Blanks matter
  // only where tokens would otherwise run together: a=1 and a = 1 give the same three tokens.
  std::vector<Token> lex(const std::string& s, size_t i) {
    std::vector<Token> out;
    while (i < s.size()) {
      char c = s[i];
      if (c == ' ' || c == '\t') {
        ++i;
      } else if (c == '"') {
        out.push_back(lex_string(s, i));
      } else if (number_starts(s, i)) {
        // Takes letters too, so 0x1F, 1e-5 and even 12ab are one token each, and the conversion
        // later refuses the last. A sign continues the number only right after e or E, so 1-2
        // becomes the two numbers 1 and -2.
        size_t start = i++;
        while (i < s.size() &&
               (is_word_char(s[i]) || s[i] == '.' ||
                ((s[i] == '-' || s[i] == '+') && (s[i - 1] == 'e' || s[i - 1] == 'E'))))
          ++i;
        out.push_back({Tok::kNumber, s.substr(start, i - start), {}});
      } else if (is_word_start(c)) {
        size_t start = i;
        while (i < s.size() && is_word_char(s[i])) ++i;
        out.push_back({Tok::kWord, s.substr(start, i - start), {}});
      } else if (c == '@') {
        size_t start = ++i;
        // Lets a negative index such as @-1 through, since a minus is no word character.
        if (i < s.size() && s[i] == '-') ++i;
        while (i < s.size() && is_word_char(s[i])) ++i;
        if (i == start) error("'@' must be followed by a number or a label");
        out.push_back({Tok::kAt, s.substr(start, i - start), {}});
      } else if (c == '[') {
        // Everything up to the bracket is kept as it stands. The parser reads it as an integer, so
        // blanks inside the brackets make it fail there.
        size_t close = s.find(']', i);
        if (close == std::string::npos) error("'[' without ']'");
        out.push_back({Tok::kId, s.substr(i + 1, close - i - 1), {}});
        i = close + 1;
      } else {
        static const std::map<char, Tok> kSingle = {{'{', Tok::kLBrace},
                                                    {'}', Tok::kRBrace},
                                                    {'=', Tok::kEquals},
                                                    {'!', Tok::kBang},
                                                    {':', Tok::kColon}};
        auto it = kSingle.find(c);
        if (it == kSingle.end()) error(std::string("unexpected character '") + c + "'");
        out.push_back({it->second, std::string(1, c), {}});
        ++i;
      }
    }
    return out;
  }

 private:
  [[noreturn]] void error(const std::string& what) { source_error(file_, line_, what); }

  // Enters with i on the opening quote and leaves it just past the closing one. Neighbouring
  // characters share a piece until the kind changes: "ab\x41c" gives the text ab, one raw byte
  // 0x41 and the text c, so that encode_text can tell bytes given by \x from characters.
  Token lex_string(const std::string& s, size_t& i) {
    Token t{Tok::kString, {}, {}};
    auto add = [&](bool raw, char c) {
      if (t.pieces.empty() || t.pieces.back().raw != raw) t.pieces.push_back({raw, {}});
      t.pieces.back().data += c;
    };
    for (++i;; ++i) {
      if (i >= s.size()) error("a quoted text is not closed");
      char c = s[i];
      if (c == '"') break;
      if (c != '\\') {
        add(false, c);
        continue;
      }
      if (++i >= s.size()) error("a quoted text is not closed");
      switch (s[i]) {
        case 'n':
          add(false, '\n');
          break;
        case 't':
          add(false, '\t');
          break;
        case 'r':
          add(false, '\r');
          break;
        case '"':
          add(false, '"');
          break;
        case '\\':
          add(false, '\\');
          break;
        case 'x': {
          if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
              !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            error("\\x must be followed by two hex digits");
          add(true, static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
          // Together with the loop's own step this moves past both hex digits.
          i += 2;
          break;
        }
        default:
          error(std::string("unknown escape \\") + s[i]);
      }
    }
    ++i;
    return t;
  }

  const std::string& file_;
  int line_;
};

// ---------------------------------------------------------------- parser

class Parser {
 public:
  // The directory keeps its last slash so that file_bytes can put it straight before a relative
  // name: maps/a.txt gives maps/, and a file without a slash gives an empty prefix.
  Parser(SourceProgram& program, const std::string& file) : p_(program), file_(file) {
    size_t slash = file.rfind('/');
    dir_ = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  }

  // The lines must stay alive for the whole run, since cursors point into them.
  void run(const std::vector<std::unique_ptr<Line>>& top) {
    for (const auto& line : top) top_level(*line);
  }

 private:
  // A cursor over one line's tokens.
  struct Cursor {
    // Must not change once the cursor is made: next hands out references into it, and keys stores
    // pointers to its elements.
    std::vector<Token> toks;
    size_t i = 0;
    const Line* line;
    bool done() const { return i >= toks.size(); }
    // Null past the end, so the look-ahead tests need no bounds checks of their own.
    const Token* peek(size_t ahead = 0) const {
      return i + ahead < toks.size() ? &toks[i + ahead] : nullptr;
    }
    bool is(Tok kind, size_t ahead = 0) const {
      const Token* t = peek(ahead);
      return t && t->kind == kind;
    }
    bool is_word(const char* w) const { return is(Tok::kWord) && toks[i].text == w; }
  };

  [[noreturn]] void error(const Line& line, const std::string& what) {
    source_error(file_, line.number, what);
  }

  Cursor cursor(const Line& line, size_t from = 0) {
    Lexer lexer(file_, line.number);
    return Cursor{lexer.lex(line.text, from), 0, &line};
  }

  // The second argument serves only the message for a line that ends too soon; checking the kind
  // of the token is left to the caller.
  const Token& next(Cursor& c, const char* expected) {
    if (c.done()) error(*c.line, std::string("expected ") + expected + " at the end of the line");
    return c.toks[c.i++];
  }

  // Called when an entry is complete, so that leftover tokens are reported instead of silently
  // dropped.
  void expect_end(const Cursor& c) {
    if (!c.done()) error(*c.line, "unexpected '" + describe(*c.peek()) + "'");
  }

  static std::string describe(const Token& t) {
    switch (t.kind) {
      case Tok::kString:
        return "quoted text";
      case Tok::kAt:
        return "@" + t.text;
      case Tok::kId:
        return "[" + t.text + "]";
      default:
        return t.text;
    }
  }

  // Accepts a magnitude of up to 0xFFFFFFFF with either sign, so the result can lie outside
  // int32_t and callers narrow it. This lets flags be written unsigned, and 0xFFFFFFFF becomes -1
  // where the caller casts to int32_t.
  int64_t integer(const Line& line, const std::string& text) {
    const char* s = text.c_str();
    bool negative = *s == '-';
    if (*s == '-' || *s == '+') ++s;
    int base = 10;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      s += 2;
    }
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(s, text.c_str() + text.size(), v, base);
    // The whole text has to be consumed: 12ab stops at the a and is refused. from_chars takes
    // neither a plus sign nor a 0x prefix, which is why both are skipped by hand above.
    if (ec != std::errc() || *end != '\0' || end == s || v > 0xFFFFFFFFull)
      error(line, "'" + text + "' is not a 32-bit integer");
    return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  }

  int64_t integer_token(Cursor& c, const char* what) {
    const Token& t = next(c, what);
    if (t.kind != Tok::kNumber) error(*c.line, std::string("expected ") + what);
    return integer(*c.line, t.text);
  }

  // Returns the bit pattern instead of a double, so that values without a decimal spelling, such
  // as a particular NaN, can be given exactly. 1.5 and bits:0x3FF8000000000000 return the same
  // word.
  uint64_t real_bits(Cursor& c) {
    if (c.is_word("bits") && c.is(Tok::kColon, 1)) {
      c.i += 2;
      const Token& t = next(c, "the bits of a number");
      uint64_t v = 0;
      const char* s = t.text.c_str();
      // The prefix is optional, as the digits are read as hex either way. Without it, digits that
      // begin with a letter arrive as a word token, so the kind is not tested here.
      if (t.text.rfind("0x", 0) == 0) s += 2;
      auto [end, ec] = std::from_chars(s, t.text.c_str() + t.text.size(), v, 16);
      if (ec != std::errc() || *end) error(*c.line, "bits: must be followed by a hex number");
      return v;
    }
    const Token& t = next(c, "a number");
    if (t.kind != Tok::kNumber) error(*c.line, "expected a number, not '" + describe(t) + "'");
    double d = 0;
    const char* s = t.text.c_str();
    if (*s == '+') ++s;
    auto [end, ec] = std::from_chars(s, t.text.c_str() + t.text.size(), d);
    if (ec != std::errc() || *end) error(*c.line, "'" + t.text + "' is not a number");
    uint64_t bits;
    // Copying the bytes reads the representation without the aliasing violation that a pointer
    // cast would be.
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
  }

  // ----- texts

  int block_of_prefix(const Line& line, const Token& prefix) {
    // blockN: names a block by its position, for images with a language twice.
    size_t b = 0;
    // The digits must run to the end of the word and there must be at least one: block1 gives 1,
    // while a bare block or block1x is tried as a language code.
    if (prefix.kind == Tok::kWord && prefix.text.rfind("block", 0) == 0 &&
        std::from_chars(prefix.text.data() + 5, prefix.text.data() + prefix.text.size(), b).ptr ==
            prefix.text.data() + prefix.text.size() &&
        prefix.text.size() > 5) {
      if (b >= p_.languages.size())
        error(line, "there is no language block " + prefix.text.substr(5));
      return static_cast<int>(b);
    }
    int32_t lang = prefix.kind == Tok::kNumber ? static_cast<int32_t>(integer(line, prefix.text))
                                               : language_id_of_code(prefix.text);
    if (lang < 0 && prefix.kind == Tok::kWord)
      error(line, "unknown language '" + prefix.text + "'");
    for (size_t b = 0; b < p_.languages.size(); ++b)
      if (p_.languages[b].id == lang) return static_cast<int>(b);
    error(line, "the language '" + prefix.text + "' is not in the languages line");
  }

  // Looks up to three tokens ahead and consumes none. The quoted text after the colon is what sets
  // a language prefix apart from other colons, as in bits:0x10 or the map cell 3:5.
  bool at_text(const Cursor& c) const {
    return c.is(Tok::kString) || ((c.is(Tok::kWord) || c.is(Tok::kNumber)) &&
                                  c.is(Tok::kColon, 1) && c.is(Tok::kString, 2));
  }

  // "default" lang:"..." ...; the unprefixed text belongs to the first block.
  TextValue text_value(Cursor& c) {
    TextValue v;
    // One slot for each language known at this moment; languages without a text of their own keep
    // an empty string.
    v.per_block.resize(p_.languages.size());
    std::vector<bool> given(p_.languages.size());
    bool any = false;
    while (at_text(c)) {
      // A second unprefixed text starts the next text: "a" "b" are two.
      if (any && c.is(Tok::kString)) break;
      int block = 0;
      // Prefixed texts carry on the current one: "a" block1:"b" "c" fills two slots of one text
      // and leaves "c" unread for the caller.
      if (!c.is(Tok::kString)) {
        block = block_of_prefix(*c.line, *c.peek());
        c.i += 2;
      } else if (p_.languages.empty()) {
        // A prefixed text needs no such test, because block_of_prefix finds no match in an empty
        // list and fails by itself.
        error(*c.line, "texts need at least one language in the languages line");
      }
      if (given[block]) error(*c.line, "a text is given twice for one language");
      given[block] = true;
      std::string err;
      if (!encode_text(c.toks[c.i].pieces, p_.languages[block].code_page, v.per_block[block], err))
        error(*c.line, err);
      ++c.i;
      any = true;
    }
    if (!any) error(*c.line, "expected a quoted text");
    return v;
  }

  // ----- items

  SourceItem number_literal(const Line& line, const std::string& text) {
    // A number is spelled out as an item with one child for each character: -1.5 becomes kNum with
    // the children 10, 18, 27 and 22 for the sign, the 1, the point and the 5.
    SourceItem num;
    num.line = line.number;
    num.id = id::kNum;
    for (char ch : text) {
      // Only the capital E has an identifier, so a small e is raised first. Characters that the
      // lexer lets into a number but that have no item, such as + or the x of 0x10, are refused.
      int32_t digit = literal_char_id(ch == 'e' ? 'E' : ch);
      if (digit < 0) error(line, std::string("'") + ch + "' has no digit item in a number");
      SourceItem d;
      d.line = line.number;
      d.id = digit;
      num.children.push_back(d);
    }
    return num;
  }

  SourceItem text_literal(Cursor& c) {
    SourceItem t;
    t.line = c.line->number;
    t.id = id::kTextConst;
    t.name = text_value(c);
    return t;
  }

  // Starts after the opening brace and consumes the closing one. Pairs follow one another with
  // only blanks between them, as in { flags=0x10 data=3:5 }; the lexer already refuses a comma.
  void overrides(Cursor& c, SourceItem& item) {
    Overrides& o = item.overrides;
    for (;;) {
      const Token& key = next(c, "'}'");
      if (key.kind == Tok::kRBrace) return;
      if (key.kind != Tok::kWord || !c.is(Tok::kEquals))
        error(*c.line, "expected key=value inside { }");
      ++c.i;
      auto pair = [&](const char* what) {
        int32_t a = static_cast<int32_t>(integer_token(c, what));
        if (!c.is(Tok::kColon)) error(*c.line, std::string(what) + " is SECTION:INDEX");
        ++c.i;
        return std::array<int32_t, 2>{a, static_cast<int32_t>(integer_token(c, what))};
      };
      if (key.text == "flags") {
        o.flags = static_cast<uint32_t>(integer_token(c, "flags"));
      } else if (key.text == "ref") {
        // A name goes to the same field that a word on a body item's line fills, and a number pair
        // goes to the overrides. The quoted form serves names that are no plain word; only its
        // first language block is used.
        if (c.is(Tok::kWord)) {
          item.ref = next(c, "a name").text;
        } else if (c.is(Tok::kString)) {
          TextValue v = text_value(c);
          item.ref = v.per_block.empty() ? "" : v.per_block[0];
        } else {
          o.ref = pair("ref");
        }
      } else if (key.text == "data") {
        o.data = pair("data");
      } else if (key.text == "icon") {
        if (c.is(Tok::kWord))
          o.icon_label = next(c, "").text;
        else
          o.icon = static_cast<int32_t>(integer_token(c, "icon"));
      } else if (key.text == "name") {
        // A text given here becomes the item's own name even where a text on the line would become
        // a child. A number goes to the overrides instead.
        if (at_text(c))
          item.name = text_value(c);
        else
          o.name = static_cast<int32_t>(integer_token(c, "name"));
      } else {
        error(*c.line, "unknown key '" + key.text + "' (flags, ref, data, icon, name)");
      }
    }
  }

  // The head: an identifier by name or [number], or a literal.
  bool head(Cursor& c, const Line& line, SourceItem& item, bool& literal) {
    literal = false;
    if (c.is(Tok::kNumber)) {
      SourceItem num = number_literal(line, next(c, "").text);
      // The literal replaces the whole item, so the mark left by an earlier ! has to be carried
      // over.
      num.disabled = item.disabled;
      item = num;
      literal = true;
      return true;
    }
    if (c.is(Tok::kString) || at_text(c)) {
      bool disabled = item.disabled;
      item = text_literal(c);
      item.disabled = disabled;
      literal = true;
      return true;
    }
    // Reaches an identifier by its number, which is not compared with the vocabulary, so it need
    // not have a name.
    if (c.is(Tok::kId)) {
      item.id = static_cast<int32_t>(integer(line, next(c, "").text));
      return true;
    }
    if (c.is(Tok::kWord) && identifier_by_name(c.peek()->text) >= 0) {
      item.id = identifier_by_name(next(c, "").text);
      return true;
    }
    // Nothing has been consumed on this path, so the caller can still name the offending token.
    return false;
  }

  // The identifier picks the section and the section picks the syntax: 1 is read as a real for
  // kReal but as a byte for kLogic. Reals, logic values and texts stay in the item, while media go
  // into the program and leave a reference behind.
  Value value(Cursor& c, int32_t function_id) {
    int32_t section = value_section(function_id);
    if (section < 0) error(*c.line, "this identifier declares no value");
    if (c.is(Tok::kAt)) {
      const Token& t = next(c, "");
      PoolRef r;
      // @3 sets the index to 3; @tree sets the label and leaves the index at -1. Neither is looked
      // up here, so the entry need not have been read yet.
      if (number_starts(t.text, 0))
        r.index = static_cast<int32_t>(integer(*c.line, t.text));
      else
        r.label = t.text;
      return r;
    }
    switch (section) {
      case core::kSectionReal:
        return RealValue{real_bits(c)};
      case core::kSectionBool: {
        // The words are stored as 1 and 0; the numeric form is there for other byte values.
        if (c.is_word("true") || c.is_word("false")) return LogicValue{next(c, "").text == "true"};
        int64_t v = integer_token(c, "true, false or a byte");
        if (v < 0 || v > 255) error(*c.line, "a logic value is true, false or 0 to 255");
        return LogicValue{static_cast<uint8_t>(v)};
      }
      case core::kSectionText:
        return text_value(c);
      default:
        // Only one-line forms fit in place: the lines below belong to the item.
        if (!c.is_word("file") && !(section == core::kSectionPicture && c.is_word("fill")))
          error(*c.line, "write this value in a data block and refer to it as @label");
        // Tells pixels that the lines below are child items and not leftovers of the entry.
        // Resetting it only on success is enough, because an error ends the whole parse.
        inline_value_ = true;
        // The entry is appended at once, so the index counts entries from data blocks and values
        // written in place alike, in source order.
        int32_t index = media_entry(c, section, std::string());
        inline_value_ = false;
        return PoolRef{index, {}};
    }
  }

  // The head line of an item, with its literal children. With a preset
  // identifier (a keyword stood for it) the tokens start at `from`.
  SourceItem item_head(const Line& line, int section, int32_t preset = -1, size_t from = 0) {
    // Settles the identifier first, which is preset, recognised in the raw text or lexed by head.
    // Then it reads the rest of the line token by token: overrides, a value, a name or reference,
    // and literal children. The lines below are left to the caller.
    SourceItem item;
    item.line = line.number;
    bool literal = false;
    if (preset >= 0) {
      item.id = preset;
    } else {
      // The head is the first word-like chunk when the vocabulary names it, so
      // that operators such as "+" or "<=" can be written as they are.
      std::string chunk = line.text.substr(0, line.text.find(' '));
      // The chunk is looked up with its ! first, so that an identifier which itself begins with !
      // is not mistaken for a disabled item.
      if (chunk.size() > 1 && chunk[0] == '!' && identifier_by_name(chunk) < 0) {
        item.disabled = true;
        chunk.erase(0, 1);
        from = 1;
      }
      // A chunk that starts like a number is always left to the lexer and becomes a literal. For a
      // known name the offset moves past it: with !foo it is 1 for the mark plus 3, and setting
      // preset makes the tests below skip the lexed head.
      if (!number_starts(chunk, 0) && identifier_by_name(chunk) >= 0) {
        item.id = identifier_by_name(chunk);
        from += chunk.size();
        preset = item.id;
      }
    }
    Cursor c = cursor(line, from);
    // Covers a ! set apart by a space, which the test on the chunk leaves alone.
    if (preset < 0 && c.is(Tok::kBang)) {
      item.disabled = true;
      ++c.i;
    }
    if (preset < 0 && !head(c, line, item, literal)) {
      const Token* t = c.peek();
      if (t && t->kind == Tok::kWord) error(line, "unknown identifier '" + t->text + "'");
      error(line, "expected an identifier");
    }
    // Decides how the rest of the line is read. When true, a word or the first text names the
    // item; when false, a word is what the item refers to and each text becomes a child.
    bool own_names = section != core::kSectionProgram || named_head(item.id);
    while (!c.done()) {
      if (c.is(Tok::kLBrace)) {
        ++c.i;
        overrides(c, item);
      } else if (literal) {
        // Only overrides may follow a literal head, which is why the brace is tested before this.
        error(line, "unexpected '" + describe(*c.peek()) + "' after a literal");
      } else if (c.is(Tok::kEquals)) {
        ++c.i;
        if (section == core::kSectionProgram) error(line, "values are given in declarations only");
        // An untouched value holds monostate, which is how a second = on the line is noticed.
        if (!std::holds_alternative<std::monostate>(item.value)) error(line, "a second value");
        item.value = value(c, item.id);
      } else if (at_text(c)) {
        // Once the item has a name, a further text is a literal child and no error, whereas a
        // further word is refused below.
        if (own_names && !item.name)
          item.name = text_value(c);
        else
          item.children.push_back(text_literal(c));
      } else if (c.is(Tok::kNumber)) {
        item.children.push_back(number_literal(line, next(c, "").text));
      } else if (c.is(Tok::kWord)) {
        std::string word = next(c, "").text;
        if (own_names) {
          if (item.name) error(line, "the item already has a name: '" + word + "'");
          TextValue v;
          // A bare word names the item in the first language only. It needs no encoding, since
          // word characters are plain ASCII in the default C locale.
          v.per_block.resize(p_.languages.size());
          if (v.per_block.empty()) error(line, "names need a language in the languages line");
          v.per_block[0] = word;
          item.name = v;
        } else {
          if (!item.ref.empty()) error(line, "a second name '" + word + "' to refer to");
          item.ref = word;
        }
      } else {
        error(line, "unexpected '" + describe(*c.peek()) + "'");
      }
    }
    return item;
  }

  // An item line with the lines below it. The walk keeps a stack of its own
  // (lines nest up to kMaxNesting levels): each open item with its line and
  // the next child line. Only the last child of an open item is open, so the
  // pointers stay valid.
  SourceItem item(const Line& line, int section) {
    struct Open {
      SourceItem* item;
      const Line* line;
      size_t next;
    };
    SourceItem root = item_head(line, section);
    std::vector<Open> open = {{&root, &line, 0}};
    while (!open.empty()) {
      Open& o = open.back();
      if (o.next == o.line->children.size()) {
        open.pop_back();
        continue;
      }
      // The position advances before the child is opened, so the parent resumes at the following
      // line when that child is done.
      const Line& child = *o.line->children[o.next++];
      // The parent's head line has already added its own literals, so those come before the
      // children from the lines below.
      o.item->children.push_back(item_head(child, section));
      // This push may move the elements of the stack, after which o dangles. Its use in the
      // argument comes first, and nothing later in the loop body may touch it.
      open.push_back({&o.item->children.back(), &child, 0});
    }
    return root;
  }

  // ----- hex data

  Bytes hex(const Line& owner) {
    // Joins all child lines into one run of bytes. Spaces may fall anywhere, even between the two
    // digits of a byte, but a byte cannot span two lines: a line such as 3F 0 is refused.
    Bytes out;
    for (const auto& child : owner.children) {
      if (!child->children.empty()) error(*child->children[0], "hex data lines have no children");
      int nibble = -1;
      for (char ch : child->text) {
        if (ch == ' ') continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
          error(*child, std::string("'") + ch + "' is not a hex digit");
        // Setting bit 0x20 turns A to F into a to f and leaves small letters alone, so F and f
        // both give 15.
        int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (ch | 0x20) - 'a' + 10;
        if (nibble < 0) {
          nibble = v;
        } else {
          out.push_back(static_cast<uint8_t>(nibble << 4 | v));
          nibble = -1;
        }
      }
      if (nibble >= 0) error(*child, "an odd number of hex digits");
    }
    return out;
  }

  // A relative name is joined to the directory part of the source file's name. last_file_ keeps
  // the name as written, before that prefix goes in front, for the entry that is being read.
  Bytes file_bytes(const Line& line, Cursor& c) {
    const Token& t = next(c, "a file name in quotes");
    if (t.kind != Tok::kString) error(line, "expected a file name in quotes");
    std::string path;
    for (const TextPiece& piece : t.pieces) path += piece.data;
    last_file_ = path;
    if (path.empty() || path[0] != '/') path = dir_ + path;
    Bytes bytes;
    std::string err;
    if (!read_file(path, bytes, err)) error(line, err);
    return bytes;
  }

  // Pixels drawn as characters: "C=INDEX" legend texts on the entry's line,
  // then one line of `width` characters per row, top row first.
  Bytes char_rows(const Line& owner, Cursor& c, int32_t width, int32_t height) {
    // Indexed by byte value, with -1 for characters that have no entry. A later entry for the same
    // character replaces the earlier one.
    int legend[256];
    std::fill(std::begin(legend), std::end(legend), -1);
    while (c.is(Tok::kString)) {
      std::string entry;
      for (const TextPiece& piece : next(c, "").pieces) entry += piece.data;
      int64_t v = -1;
      // "A=12" maps A to 12. The value stays -1 when the form is wrong, so "A" and "A=" fail
      // below. The separate digit test is needed because atoll skips blanks and would stop
      // silently at the x of 1x.
      if (entry.size() >= 3 && entry[1] == '=') v = std::atoll(entry.c_str() + 2);
      // A space cannot stand for a pixel, because split_lines strips blanks at both ends of a row
      // and the width would no longer match.
      if (v < 0 || v > 255 || entry[0] == ' ' ||
          entry.find_first_not_of("0123456789", 2) != std::string::npos)
        error(owner, "a legend entry is \"C=INDEX\" with one character and a palette index");
      legend[static_cast<uint8_t>(entry[0])] = static_cast<int>(v);
    }
    if (owner.children.size() != static_cast<size_t>(height))
      error(owner, "chars needs " + std::to_string(height) + " lines of " + std::to_string(width) +
                       " characters");
    Bytes out;
    for (const auto& row : owner.children) {
      // The width counts bytes and a legend key is a single byte, so a drawing can use only
      // characters that take one byte.
      if (row->text.size() != static_cast<size_t>(width) || !row->children.empty())
        error(*row, "a row of " + std::to_string(width) + " characters is expected");
      for (char ch : row->text) {
        if (legend[static_cast<uint8_t>(ch)] < 0)
          error(*row, std::string("'") + ch + "' is not in the legend");
        out.push_back(static_cast<uint8_t>(legend[static_cast<uint8_t>(ch)]));
      }
    }
    return out;
  }

  // Rows of palette indices, top row first in the source, bottom row first in
  // the image.
  Bytes pixels(const Line& owner, Cursor& c, int32_t width, int32_t height) {
    // The product is formed in size_t rather than int32_t, and a count above 1 << 28 is refused
    // before memory is set aside for it.
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    Bytes top_first;
    const Token& form = next(c, "fill, file, png, pixels, chars or data");
    // The data form is exempt because its bytes are already encoded and neither dimension is used
    // to read them.
    if (form.text != "data" && (width <= 0 || height <= 0 || count > (1u << 28)))
      error(owner, "pixels need a width and height of at least 1");
    if (form.kind == Tok::kWord && form.text == "fill") {
      int64_t v = integer_token(c, "a palette index");
      if (v < 0 || v > 255) error(owner, "a palette index is 0 to 255");
      top_first.assign(count, static_cast<uint8_t>(v));
    } else if (form.kind == Tok::kWord && form.text == "file") {
      top_first = file_bytes(owner, c);
      if (top_first.size() != count)
        error(owner, "the file holds " + std::to_string(top_first.size()) + " bytes, not the " +
                         std::to_string(count) + " palette indices expected");
    } else if (form.kind == Tok::kWord && form.text == "png") {
      top_first = png_pixels(owner, c, width, height);
    } else if (form.kind == Tok::kWord && form.text == "pixels") {
      top_first = hex(owner);
      if (owner.children.size() != static_cast<size_t>(height) || top_first.size() != count)
        error(owner, "pixels needs " + std::to_string(height) + " lines of " +
                         std::to_string(width) + " hex bytes");
    } else if (form.kind == Tok::kWord && form.text == "chars") {
      top_first = char_rows(owner, c, width, height);
    } else if (form.kind == Tok::kWord && form.text == "data") {
      expect_end(c);
      return hex(owner);  // codec bytes as they stand
    } else {
      error(owner, "expected fill, file, png, pixels, chars or data");
    }
    expect_end(c);
    // The fill, file and png forms are complete on their own line. For a value written in place,
    // the lines below belong to the item and are read by its caller.
    if (form.text != "pixels" && form.text != "chars" && !inline_value_ && !owner.children.empty())
      error(*owner.children[0], "unexpected lines below this entry");
    // Row y of the image is row height - 1 - y of the source: with a height of 3, image row 0
    // comes from source row 2.
    Bytes bottom_first(count);
    for (int32_t y = 0; y < height; ++y)
      std::copy_n(top_first.begin() + static_cast<size_t>(height - 1 - y) * width, width,
                  bottom_first.begin() + static_cast<size_t>(y) * width);
    return board::image_codec_encode(bottom_first, width);
  }

  // png "FILE" [dither]: a PNG image of the entry's size in palette indices.
  Bytes png_pixels(const Line& line, Cursor& c, int32_t width, int32_t height) {
    const Bytes file = file_bytes(line, c);
    const bool dither = c.is_word("dither");
    if (dither) ++c.i;
    Bytes top_first;
    std::string err;
    if (!import_png(file, width, height, dither, top_first, err)) error(line, err);
    return top_first;
  }

  // A picture entry written as png "FILE" takes the image's size.
  void png_size_of_entry(const Line& line, Cursor c, int32_t& width, int32_t& height) {
    // The cursor is a copy, so the caller's still stands at png. pixels then reads the file a
    // second time, with the size found here.
    ++c.i;
    std::string err;
    if (!png_size(file_bytes(line, c), width, height, err)) error(line, err);
  }

  // A word counts as a label only with its colon; otherwise nothing is consumed and the result is
  // empty. "tree: fill 3" gives tree and leaves the cursor at fill.
  std::string label(Cursor& c) {
    if (c.is(Tok::kWord) && c.is(Tok::kColon, 1)) {
      std::string l = c.peek()->text;
      c.i += 2;
      return l;
    }
    return {};
  }

  // The range is tested on the 64-bit value, before narrowing, so 0xFFFFFFFF is refused instead of
  // turning into -1.
  int32_t dimension(Cursor& c, const char* what, int64_t max = 0x7FFFFFFF) {
    int64_t v = integer_token(c, what);
    if (v < 0 || v > max) error(*c.line, std::string("the ") + what + " is out of range");
    return static_cast<int32_t>(v);
  }

  // key=value pairs of a data entry.
  std::map<std::string, const Token*> keys(Cursor& c) {
    // The pointers lead to tokens of the cursor, so the map is usable only while that cursor
    // lives. A key given twice keeps its last value.
    std::map<std::string, const Token*> out;
    while (c.is(Tok::kWord) && c.is(Tok::kEquals, 1)) {
      std::string k = c.peek()->text;
      c.i += 2;
      out[k] = &next(c, "a value");
    }
    return out;
  }

  // Takes the key out of the map once it is read, so whatever remains after the caller has asked
  // for all its keys is unknown to it.
  int32_t key(const Line& line, std::map<std::string, const Token*>& k, const char* name,
              int64_t fallback) {
    auto it = k.find(name);
    if (it == k.end()) return static_cast<int32_t>(fallback);
    int64_t v = integer(line, it->second->text);
    k.erase(it);
    return static_cast<int32_t>(v);
  }

  // Adds an entry to a media section from a data block line or an inline
  // value; returns its index.
  int32_t media_entry(Cursor& c, int32_t section, std::string lbl) {
    const Line& line = *c.line;
    // Each branch parses the whole entry before appending it, so the index to return is that of
    // the last element.
    switch (section) {
      case core::kSectionPicture: {
        // Icons have a fixed size and state none: "fill 3" alone makes 1024 pixels of palette
        // index 3.
        Bytes icon = pixels(line, c, 32, 32);
        p_.icons.push_back({lbl, icon, {}});
        return static_cast<int32_t>(p_.icons.size() - 1);
      }
      case core::kSectionBackgrnd: {
        PictureRecord pic;
        if (c.is_word("png")) {
          png_size_of_entry(line, c, pic.width, pic.height);
        } else {
          pic.width = static_cast<int32_t>(integer_token(c, "a width"));
          pic.height = static_cast<int32_t>(integer_token(c, "a height"));
        }
        pic.data = pixels(line, c, pic.width, pic.height);
        p_.pictures.push_back({lbl, pic, {}});
        return static_cast<int32_t>(p_.pictures.size() - 1);
      }
      case core::kSectionMap: {
        MapRecord map;
        map.width = dimension(c, "width", 0x10000);
        map.height = dimension(c, "height", 0x10000);
        std::array<int32_t, 2> fill{0, 0};
        if (c.is_word("fill")) {
          ++c.i;
          fill = cell(c);
        }
        expect_end(c);
        // Each cell starts with the fill value, or {0, 0} if none is given. Rows are optional, but
        // if there are any they must cover the whole map.
        map.cells.assign(static_cast<size_t>(map.width) * map.height, fill);
        if (!line.children.empty()) {
          if (line.children.size() != static_cast<size_t>(map.height))
            error(line, "the map needs " + std::to_string(map.height) + " rows of cells");
          // The first line is the top row, while cells are stored bottom row first. In a map 4
          // wide and 3 high, row 0 and x 1 land at (3 - 1 - 0) * 4 + 1 = 9.
          for (int32_t row = 0; row < map.height; ++row) {
            const Line& r = *line.children[row];
            Cursor rc = cursor(r);
            for (int32_t x = 0; x < map.width; ++x)
              map.cells[static_cast<size_t>(map.height - 1 - row) * map.width + x] = cell(rc);
            // A row with too few cells has already failed in cell; this catches one with too many.
            expect_end(rc);
          }
        }
        p_.maps.push_back({lbl, map, {}});
        return static_cast<int32_t>(p_.maps.size() - 1);
      }
      case core::kSectionSprite: {
        SpriteRecord sp;
        auto k = keys(c);
        expect_end(c);
        // Any key may be left out; without any the entry is a single frame of 32 by 32.
        sp.phases = key(line, k, "phases", 1);
        sp.directions = key(line, k, "directions", 1);
        sp.rest = key(line, k, "rest", 1);
        sp.width = static_cast<uint16_t>(key(line, k, "width", 32));
        sp.height = static_cast<uint16_t>(key(line, k, "height", 32));
        sp.delay = key(line, k, "delay", 55);
        sp.level = key(line, k, "level", 1000);
        // This key holds a double, so it cannot go through key, which reads integers. The default
        // is stored first and replaced if the key is present.
        double steps = 8.0;
        std::memcpy(&sp.steps_bits, &steps, sizeof steps);
        if (auto it = k.find("steps"); it != k.end()) {
          // real_bits reads from a cursor, so the value is wrapped in one with a single token. Its
          // kind is set to kNumber whatever it was, and text that is no number fails in the
          // conversion.
          Cursor sc{{Token{Tok::kNumber, it->second->text, {}}}, 0, &line};
          sp.steps_bits = real_bits(sc);
          k.erase(it);
        }
        if (!k.empty()) error(line, "unknown sprite key '" + k.begin()->first + "'");
        if (sp.phases < 0 || sp.directions < 0) error(line, "negative phases or directions");
        // Three phases and four directions ask for 12 frame lines. Negative counts are ruled out
        // first, since they would turn into huge values in size_t.
        size_t frames = static_cast<size_t>(sp.phases) * static_cast<size_t>(sp.directions);
        if (line.children.size() != frames)
          error(line, "the sprite needs " + std::to_string(frames) +
                          " frame lines (phases x directions)");
        for (const auto& frame : line.children) {
          Cursor fc = cursor(*frame);
          if (!fc.is_word("frame")) error(*frame, "expected a frame line");
          ++fc.i;
          // The frame line is the owner of its pixels, so the rows of the pixels and chars forms
          // go one level below it.
          sp.pictures.push_back(pixels(*frame, fc, sp.width, sp.height));
        }
        p_.sprites.push_back({lbl, sp, {}});
        return static_cast<int32_t>(p_.sprites.size() - 1);
      }
      case core::kSectionSound: {
        SoundRecord snd;
        // Cleared first, so that an entry written as hex data records no file instead of the one
        // read before it.
        last_file_.clear();
        if (c.is_word("file")) {
          ++c.i;
          std::string err;
          if (!import_wav(file_bytes(line, c), snd, err)) error(line, err);
          expect_end(c);
        } else {
          auto k = keys(c);
          expect_end(c);
          snd.rate = key(line, k, "rate", 22050);
          snd.tag = static_cast<uint16_t>(key(line, k, "tag", 1));
          snd.channels = static_cast<uint8_t>(key(line, k, "channels", 1));
          snd.bits = static_cast<uint8_t>(key(line, k, "bits", 16));
          if (!k.empty()) error(line, "unknown sound key '" + k.begin()->first + "'");
          snd.data = hex(line);
        }
        p_.sounds.push_back({lbl, snd, last_file_});
        return static_cast<int32_t>(p_.sounds.size() - 1);
      }
      case core::kSectionMusic: {
        Bytes music;
        last_file_.clear();
        const Token& form = next(c, "file or data");
        if (form.kind == Tok::kWord && form.text == "file") {
          std::string err;
          if (!import_midi(file_bytes(line, c), music, err)) error(line, err);
        } else if (form.kind == Tok::kWord && form.text == "data") {
          music = hex(line);
        } else {
          error(line, "expected file or data");
        }
        expect_end(c);
        p_.music.push_back({lbl, music, last_file_});
        return static_cast<int32_t>(p_.music.size() - 1);
      }
    }
    error(line, "this section has no media entries");
  }

  // ICON[:VALUE], the icon by number or by label.
  std::array<int32_t, 2> cell(Cursor& c) {
    // A missing value counts as 0, so 7 and 7:0 are the same cell; tree:5 gives the index of tree
    // and 5.
    std::array<int32_t, 2> v{0, 0};
    const Token& icon = next(c, "a map cell");
    if (icon.kind == Tok::kNumber) {
      v[0] = static_cast<int32_t>(integer(*c.line, icon.text));
    } else if (icon.kind == Tok::kWord) {
      v[0] = -1;
      // Searches only the icons read so far and does not stop at the first match, so of two equal
      // labels the later one counts.
      for (size_t i = 0; i < p_.icons.size(); ++i)
        if (p_.icons[i].label == icon.text) v[0] = static_cast<int32_t>(i);
      if (v[0] < 0) error(*c.line, "no icon is labelled '" + icon.text + "' (so far)");
    } else {
      error(*c.line, "expected a map cell: ICON or ICON:VALUE");
    }
    if (c.is(Tok::kColon)) {
      ++c.i;
      v[1] = static_cast<int32_t>(integer_token(c, "a cell value"));
    }
    return v;
  }

  // ----- top level

  int section_by_name(const Line& line, const std::string& name) {
    // The position in the table is also the index into the extras, names, slack and raw arrays of
    // the program.
    for (int s = 0; s < core::kSectionCount; ++s)
      if (name == core::kSectionNames[s]) return s;
    error(line, "unknown section '" + name + "'");
  }

  void top_level(const Line& line) {
    // Tested on the raw text, because function_block needs the offset of what follows and a
    // leading ! is no keyword token. The word must end there: a longer word that begins with
    // function goes on to the keyword tests.
    if (line.text.rfind("function", 0) == 0 || line.text.rfind("!function", 0) == 0) {
      bool off = line.text[0] == '!';
      size_t at = off ? 9 : 8;
      if (line.text.size() == at || line.text[at] == ' ') return function_block(line, at, off);
    }
    Cursor c = cursor(line);
    const Token& first = next(c, "a keyword");
    if (first.kind != Tok::kWord) error(line, "expected a keyword at the top level");
    const std::string& k = first.text;
    auto no_children = [&]() {
      if (!line.children.empty()) error(*line.children[0], "unexpected indented line");
    };
    if (k == "magic") {
      const Token& m = next(c, "VOR or REL");
      if (m.text != "VOR" && m.text != "REL") error(line, "the magic is VOR or REL");
      p_.scrambled = m.text == "REL";
      expect_end(c);
      no_children();
    } else if (k == "chain_roots") {
      p_.chain_roots = true;
      expect_end(c);
      no_children();
    } else if (k == "builtin_ref") {
      p_.builtin_ref = static_cast<int32_t>(integer_token(c, "a number"));
      expect_end(c);
      no_children();
    } else if (k == "editor" || k == "reserved" || k == "entries") {
      int64_t v = integer_token(c, "a number");
      if (k == "editor") p_.editor_version = static_cast<uint16_t>(v);
      if (k == "reserved") p_.reserved = static_cast<uint16_t>(v);
      if (k == "entries") p_.entry_count = static_cast<uint32_t>(v);
      expect_end(c);
      no_children();
    } else if (k == "languages") {
      // The list starts out with a default block, so its size cannot show whether a languages line
      // was read; hence the flag. The line then replaces that default instead of adding to it.
      if (languages_given_) error(line, "a second languages line");
      // Texts read earlier have one slot for each block of the old list and would no longer match
      // the new one.
      if (!p_.texts.empty() || !p_.sections[0].empty() || !p_.sections[1].empty())
        error(line, "the languages line must come before any text");
      languages_given_ = true;
      p_.languages.clear();
      while (!c.done()) {
        const Token& t = next(c, "a language");
        LanguageBlock b;
        b.id = t.kind == Tok::kNumber ? static_cast<int32_t>(integer(line, t.text))
                                      : language_id_of_code(t.text);
        if (b.id < 0 && t.kind == Tok::kWord) error(line, "unknown language '" + t.text + "'");
        // The code page follows from the language unless one is written after a colon: 1033:1252
        // sets both.
        b.code_page = language_code_page(b.id);
        if (c.is(Tok::kColon)) {
          ++c.i;
          b.code_page = static_cast<int32_t>(integer_token(c, "a code page"));
        }
        p_.languages.push_back(b);
      }
      no_children();
    } else if (k == "extra") {
      int s = section_by_name(line, next(c, "a section").text);
      std::array<uint32_t, 4> words{};
      for (uint32_t& w : words) w = static_cast<uint32_t>(integer_token(c, "four extra words"));
      p_.extras[s] = words;
      expect_end(c);
      no_children();
    } else if (k == "section_name") {
      int s = section_by_name(line, next(c, "a section").text);
      // A section name is no program text: its bytes are read in code page
      // 1252, as the dumper writes them, whatever the languages are.
      const Token& t = next(c, "a section name in quotes");
      if (t.kind != Tok::kString) error(line, "expected a section name in quotes");
      std::string err;
      if (!encode_text(t.pieces, 1252, p_.names[s], err)) error(line, err);
      expect_end(c);
      no_children();
    } else if (k == "raw") {
      int s = section_by_name(line, next(c, "a section").text);
      RawSection r;
      auto keyvals = keys(c);
      expect_end(c);
      r.count = static_cast<uint32_t>(key(line, keyvals, "count", 0));
      r.data = hex(line);
      p_.raw[s] = r;
    } else if (k == "slack") {
      int s = section_by_name(line, next(c, "a section").text);
      expect_end(c);
      p_.slack[s] = hex(line);
    } else if (k == "gap" || k == "trailing") {
      expect_end(c);
      (k == "gap" ? p_.gap : p_.trailing) = hex(line);
    } else if (k == "global" || k == "local" || k == "program") {
      expect_end(c);
      int s = k == "global" ? 0 : k == "local" ? 1 : 2;
      // Blocks of the same kind add up, so a second global block appends to the first. Roots of
      // program blocks share their list with function bodies.
      for (const auto& child : line.children)
        p_.sections[s].push_back(item(*child, kItemSections[s]));
    } else if (k == "reals") {
      expect_end(c);
      for (const auto& e : line.children) {
        Cursor ec = cursor(*e);
        p_.reals.push_back(real_bits(ec));
        expect_end(ec);
      }
    } else if (k == "logics") {
      expect_end(c);
      for (const auto& e : line.children) {
        Cursor ec = cursor(*e);
        Value v = value(ec, id::kLogic);
        // value also accepts an @ reference, which holds no byte to store.
        if (!std::holds_alternative<LogicValue>(v)) error(*e, "expected true, false or a byte");
        p_.bools.push_back(std::get<LogicValue>(v).byte);
        expect_end(ec);
      }
    } else if (k == "texts") {
      expect_end(c);
      for (const auto& e : line.children) {
        Cursor ec = cursor(*e);
        // Reading stops before a second unprefixed text and expect_end then refuses it, so each
        // line gives exactly one entry.
        p_.texts.push_back(text_value(ec));
        expect_end(ec);
      }
    } else {
      // The block keywords do not follow the constants' names: icons go to kSectionPicture and
      // pictures to kSectionBackgrnd.
      static const std::map<std::string, int32_t> kMedia = {
          {"icons", core::kSectionPicture},     {"maps", core::kSectionMap},
          {"pictures", core::kSectionBackgrnd}, {"sprites", core::kSectionSprite},
          {"sounds", core::kSectionSound},      {"music", core::kSectionMusic}};
      auto it = kMedia.find(k);
      if (it == kMedia.end()) error(line, "unknown keyword '" + k + "'");
      expect_end(c);
      for (const auto& e : line.children) {
        Cursor ec = cursor(*e);
        std::string lbl = label(ec);
        media_entry(ec, it->second, lbl);
      }
    }
  }

  // function NAME: the definition's items, then "body" and the commands.
  void function_block(const Line& line, size_t from, bool disabled) {
    // The definition becomes a root of the LOCAL forest and its body a root of the PROGRAM forest,
    // tied together by the index in def.body. Passing kSectionLocal makes a word after the keyword
    // the definition's own name.
    SourceItem def = item_head(line, core::kSectionLocal, id::kFunction, from);
    def.disabled = disabled;
    bool body_seen = false;
    for (const auto& child : line.children) {
      const std::string& t = child->text;
      bool off = t.rfind("!body", 0) == 0;
      // The offset where the word ends, 4 for body and 5 for !body. A space or the end of the line
      // must follow, so an item whose name merely begins with body is still read as a definition
      // item.
      size_t at = off ? 5 : 4;
      if (t.compare(off ? 1 : 0, 4, "body") == 0 && (t.size() == at || t[at] == ' ')) {
        if (body_seen) error(*child, "a second body");
        body_seen = true;
        // Read by the rules for bodies: kFunction is not among the identifiers of named_head, so a
        // word after body goes to ref and not to the name.
        SourceItem body = item_head(*child, core::kSectionProgram, id::kFunction, at);
        body.disabled = off;
        for (const auto& cmd : child->children)
          body.children.push_back(item(*cmd, core::kSectionProgram));
        // Taken before the push, when the size equals the position the body is about to get. An
        // index stays right while the vector grows, where a pointer would not.
        def.body = static_cast<int32_t>(p_.sections[2].size());
        p_.sections[2].push_back(std::move(body));
        continue;
      }
      if (body_seen) error(*child, "definition items must come before the body");
      def.children.push_back(item(*child, core::kSectionLocal));
    }
    // Added only now that its children and body index are complete; without a body line the index
    // stays -1.
    p_.sections[1].push_back(std::move(def));
  }

  SourceProgram& p_;
  std::string file_;
  std::string dir_;
  bool languages_given_ = false;
  bool inline_value_ = false;  // a media value written in a declaration
  std::string last_file_;      // the media file named last, as written
};

}  // namespace

SourceProgram parse_source(const std::string& text, const std::string& file) {
  SourceProgram program;
  program.file = file;
  // Editors may start a UTF-8 file with a byte order mark.
  const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
  // A mark left in place would become part of the first line and spoil its keyword. The tree is
  // kept in a local variable because the parser only borrows it.
  auto lines = split_lines(bom ? text.substr(3) : text, file);
  Parser(program, file).run(lines);
  return program;
}

}  // namespace tools
