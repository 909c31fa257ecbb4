/*
 * Builds the document tree from markup in one forward pass, without a separate token list. html()
 * prepares the text and a Parser, then tokenize picks a handler from the characters at pos.
 * Character data gathers in pending and becomes a text node when a tag or the end of the text
 * calls flush_text, so it lands in the element that was open before that tag. The open array is
 * the stack of elements that can still receive children, and the ensure functions create html,
 * head and body on demand. Running out of memory sets a sticky flag that stops the loop and that
 * html() reports after freeing its buffers.
 */
#include "html/parser.hpp"

#include <cstdlib>
#include <cstring>

#include "status/error.hpp"
#include "atoms/hash.hpp"
#include "memory/memory.hpp"
#include "dom/tags.hpp"
#include "dom/dom.hpp"
#include "html/char_refs.hpp"
#include "text/utf8.hpp"

namespace tui {
namespace {

// Bounds the nesting depth; push ignores elements beyond it.
constexpr std::size_t MAX_OPEN_ELEMENTS = 256;
constexpr std::size_t TEXT_BUFFER_INITIAL = 256;
constexpr std::size_t MAX_FOLDED_TAG = 31;

// Void elements are never opened. Raw content is taken verbatim up to its end tag, while escapable
// raw content also has its references decoded. Head content goes into head when no element below
// html is open.
enum TagFlag : std::uint8_t { FLAG_VOID = 1, FLAG_RAW = 2, FLAG_ESCAPABLE_RAW = 4, FLAG_HEAD_CONTENT = 8 };

std::uint8_t tag_flags(std::int16_t tag) {
  switch (tag) {
    case TAG_BR:
    case TAG_COL:
    case TAG_HR:
    case TAG_IMG:
    case TAG_INPUT: return FLAG_VOID;
    case TAG_LINK:
    case TAG_META: return FLAG_VOID | FLAG_HEAD_CONTENT;
    case TAG_SCRIPT:
    case TAG_STYLE: return FLAG_RAW | FLAG_HEAD_CONTENT;
    case TAG_TEXTAREA: return FLAG_ESCAPABLE_RAW;
    case TAG_TITLE: return FLAG_ESCAPABLE_RAW | FLAG_HEAD_CONTENT;
    default: return 0;
  }
}

bool is_white(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_tag_char(char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_'; }
// Digits are left out here but allowed later in a name, so "<h1>" is a tag while "<3" stays text.
bool starts_tag(char c) { return is_letter(c) || c == '-' || c == ':' || c == '_'; }

struct Buffer {
  char* data = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
};

// Has the ByteSink signature so that decode_character_data can write straight into a Buffer.
// Capacity starts at 256 and doubles: 200 bytes held plus 400 new ones need 600, so it goes 256,
// 512, 1024.
bool buffer_append(void* sink, const char* bytes, std::size_t length) {
  auto* b = static_cast<Buffer*>(sink);
  if (length > SIZE_MAX - b->length) return false;
  if (b->length + length > b->capacity) {
    std::size_t capacity = b->capacity ? b->capacity : TEXT_BUFFER_INITIAL;
    while (capacity < b->length + length) {
      // Stops before the doubling could wrap round to a small capacity.
      if (capacity > SIZE_MAX / 2) return false;
      capacity *= 2;
    }
    // The result goes to a local first, because a failed realloc leaves the old block valid and
    // html() still has to free it.
    char* grown = static_cast<char*>(mem_realloc(b->data, capacity));
    if (!grown) return false;
    b->data = grown;
    b->capacity = capacity;
  }
  std::memcpy(b->data + b->length, bytes, length);
  b->length += length;
  return true;
}

// Allocated zeroed, which gives an empty stack, empty buffers and a clear flag. Whenever
// open_count is not zero, open[0] is the html element, because ensure_html runs before anything
// else is pushed.
struct Parser {
  Document* doc;
  const char* text;
  std::size_t size;
  std::size_t pos;
  Node* open[MAX_OPEN_ELEMENTS];
  std::uint32_t open_count;
  Buffer pending;  // character data waiting for the next tag
  Buffer scratch;  // decoded attribute values and raw text
  bool out_of_memory;
};

Node* top(const Parser& parser) { return parser.open_count ? parser.open[parser.open_count - 1] : nullptr; }

bool on_stack(const Parser& parser, const Node* node) {
  for (std::uint32_t i = 0; i < parser.open_count; ++i) {
    if (parser.open[i] == node) return true;
  }
  return false;
}

// With a full stack the element stays in the tree but is not opened, so what follows goes into the
// deepest element that is open.
void push(Parser& parser, Node* node) {
  if (parser.open_count < MAX_OPEN_ELEMENTS) parser.open[parser.open_count++] = node;
}

Node* make_element(Parser& parser, const char* name, std::size_t length) {
  Node* n = create_element_node(parser.doc, name, length);
  if (!n) parser.out_of_memory = true;
  return n;
}

// A null third argument to insert_node means there is no sibling to insert before. Any failure
// counts as out of memory.
void append(Parser& parser, Node* parent, Node* child) {
  if (insert_node(parent, child, nullptr) != TUI_OK) parser.out_of_memory = true;
}

// Pushes html only onto an empty stack, so it is safe to call at any depth, also after "</html>"
// has emptied the stack.
bool ensure_html(Parser& parser) {
  Document* d = parser.doc;
  if (!d->html) {
    Node* html = make_element(parser, "html", 4);
    if (!html) return false;
    append(parser, d->root, html);
    d->html = html;
  }
  if (parser.open_count == 0) push(parser, d->html);
  return true;
}

// Creates head but does not open it; only an explicit head tag pushes it.
bool ensure_head(Parser& parser) {
  if (!ensure_html(parser)) return false;
  Document* d = parser.doc;
  if (d->head) return true;
  Node* head = make_element(parser, "head", 4);
  if (!head) return false;
  // A head that arrives after the body still has to precede it among the children of html.
  Node* before = (d->body && d->body->parent == d->html) ? d->body : nullptr;
  if (insert_node(d->html, head, before) != TUI_OK) parser.out_of_memory = true;
  d->head = head;
  return true;
}

// On success the body is somewhere on the stack, not necessarily on top, so callers use d->body as
// the parent rather than top().
bool ensure_body(Parser& parser) {
  if (!ensure_html(parser)) return false;
  Document* d = parser.doc;
  if (!d->body) {
    Node* body = make_element(parser, "body", 4);
    if (!body) return false;
    append(parser, d->html, body);
    d->body = body;
  }
  // Otherwise everything above html is closed and the body is opened again. With "<body>a</body>b"
  // the end tag leaves only html open, and "b" reopens the same body instead of landing beside it.
  if (on_stack(parser, d->body)) return true;
  while (parser.open_count && top(parser) != d->html) --parser.open_count;
  if (parser.open_count == 0) push(parser, d->html);
  push(parser, d->body);
  return true;
}

// Turns the pending characters into one text node under the innermost open element. The buffer is
// emptied on every path but keeps its capacity for the next run.
void flush_text(Parser& parser) {
  Buffer& b = parser.pending;
  if (b.length == 0 || parser.out_of_memory) {
    b.length = 0;
    return;
  }
  Document* d = parser.doc;
  Node* parent = top(parser);
  // Text may not sit directly in these parents. White space between their tags is dropped, and
  // anything else opens the body, which also closes an open head.
  if (!parent || parent == d->root || parent == d->html || parent == d->head) {
    bool blank = true;
    for (std::size_t i = 0; i < b.length && blank; ++i) blank = is_white(b.data[i]);
    if (blank) {
      b.length = 0;
      return;
    }
    if (!ensure_body(parser)) return;
    parent = d->body;
  }
  Node* t = create_text_node(d, b.data, b.length);
  b.length = 0;
  if (!t) {
    parser.out_of_memory = true;
    return;
  }
  append(parser, parent, t);
}

std::size_t find(const Parser& parser, std::size_t from, const char* needle) {
  const std::size_t n = std::strlen(needle);
  for (std::size_t i = from; i + n <= parser.size; ++i) {
    if (std::memcmp(parser.text + i, needle, n) == 0) return i;
  }
  return parser.size;
}

// Without a match the rest of the text is consumed, so an unterminated comment or tag ends the
// parse quietly.
void skip_past(Parser& parser, const char* needle) {
  const std::size_t at = find(parser, parser.pos, needle);
  parser.pos = at >= parser.size ? parser.size : at + std::strlen(needle);
}

// Decodes into the scratch buffer; the result is valid until the next decode.
bool decode(Parser& parser, const char* text, std::size_t length) {
  parser.scratch.length = 0;
  if (!decode_character_data(text, length, buffer_append, &parser.scratch)) {
    parser.out_of_memory = true;
    return false;
  }
  return true;
}

// Reads attributes onto the element (if any); returns whether the tag ended with "/>".
bool read_attributes(Parser& parser, Node* element) {
  while (parser.pos < parser.size) {
    while (parser.pos < parser.size && is_white(parser.text[parser.pos])) ++parser.pos;
    if (parser.pos >= parser.size) break;
    const char c = parser.text[parser.pos];
    if (c == '>') {
      ++parser.pos;
      return false;
    }
    // A slash that is not followed by ">" only separates attributes: "a/b" gives the two
    // attributes a and b.
    if (c == '/') {
      ++parser.pos;
      if (parser.pos < parser.size && parser.text[parser.pos] == '>') {
        ++parser.pos;
        return true;
      }
      continue;
    }
    const std::size_t name_start = parser.pos;
    while (parser.pos < parser.size && !is_white(parser.text[parser.pos]) && parser.text[parser.pos] != '/' &&
           parser.text[parser.pos] != '=' && parser.text[parser.pos] != '>') {
      ++parser.pos;
    }
    const std::size_t name_length = parser.pos - name_start;
    if (name_length == 0) {
      ++parser.pos;  // a stray "="
      continue;
    }
    while (parser.pos < parser.size && is_white(parser.text[parser.pos])) ++parser.pos;
    const char* value = "";
    std::size_t value_length = 0;
    bool has_value = false;
    if (parser.pos < parser.size && parser.text[parser.pos] == '=') {
      ++parser.pos;
      while (parser.pos < parser.size && is_white(parser.text[parser.pos])) ++parser.pos;
      std::size_t start = parser.pos;
      std::size_t end;
      if (parser.pos < parser.size && (parser.text[parser.pos] == '"' || parser.text[parser.pos] == '\'')) {
        const char quote = parser.text[parser.pos];
        start = ++parser.pos;
        while (parser.pos < parser.size && parser.text[parser.pos] != quote) ++parser.pos;
        end = parser.pos;
        if (parser.pos < parser.size) ++parser.pos;
      } else {
        // An unquoted value ends only at white space or ">", so in "<a href=x/>" the value is "x/"
        // and the tag does not count as self-closing.
        while (parser.pos < parser.size && !is_white(parser.text[parser.pos]) && parser.text[parser.pos] != '>')
          ++parser.pos;
        end = parser.pos;
      }
      if (!decode(parser, parser.text + start, end - start)) return false;
      has_value = true;
    }
    if (has_value) {
      // The value points into scratch, so it has to be handed over before the next attribute is
      // decoded. scratch.data can still be null when no bytes have been decoded yet.
      value = parser.scratch.data ? parser.scratch.data : "";
      value_length = parser.scratch.length;
    }
    // With a null element the attributes are parsed only to move past them.
    if (element &&
        set_attribute_internal(element, parser.text + name_start, name_length, value, value_length) != TUI_OK) {
      parser.out_of_memory = true;
      return false;
    }
  }
  return false;
}

// Content of script, style, textarea and title: up to "</name" followed by white space, ">"
// or the end of the text.
void read_raw_text(Parser& parser, Node* element, const char* name, std::size_t name_length, bool escapable) {
  const std::size_t start = parser.pos;
  std::size_t end = parser.size;
  // The bound leaves room for "</" and the whole name, so the comparisons below stay inside the
  // text.
  for (std::size_t i = start; i + 2 + name_length <= parser.size; ++i) {
    if (parser.text[i] != '<' || parser.text[i + 1] != '/') continue;
    bool same = true;
    // The name is already in lower case, so only the text needs folding.
    for (std::size_t k = 0; k < name_length && same; ++k) same = ascii_lower(parser.text[i + 2 + k]) == name[k];
    if (!same) continue;
    const std::size_t after = i + 2 + name_length;
    // The character after the name decides: "</script>" ends a script, while "</scripts>" is still
    // part of its content. Without an end tag, the content runs to the end of the text.
    if (after == parser.size || is_white(parser.text[after]) || parser.text[after] == '>') {
      end = i;
      break;
    }
  }
  if (end > start) {
    const char* content = parser.text + start;
    std::size_t length = end - start;
    if (escapable) {
      if (!decode(parser, content, length)) return;
      content = parser.scratch.data;
      length = parser.scratch.length;
    }
    if (length) {
      Node* t = create_text_node(parser.doc, content, length);
      if (!t) {
        parser.out_of_memory = true;
        return;
      }
      append(parser, element, t);
    }
  }
  parser.pos = end;
  // Moves past the rest of the end tag. It never reaches end_tag, which matters because the raw
  // element was never pushed.
  if (parser.pos < parser.size) skip_past(parser, ">");
}

// Handles a start tag from "<" to the opened element: read the name, flush earlier text, choose a
// parent, create the element, read its attributes, then attach it.
void start_tag(Parser& parser) {
  const std::size_t name_start = ++parser.pos;  // past "<"
  while (parser.pos < parser.size && is_tag_char(parser.text[parser.pos])) ++parser.pos;
  const char* name = parser.text + name_start;
  const std::size_t name_length = parser.pos - name_start;

  char folded[MAX_FOLDED_TAG + 1] = {};
  std::int16_t id = TAG_UNKNOWN;
  // Longer names skip the lookup and stay unknown; they still become ordinary elements.
  if (name_length <= MAX_FOLDED_TAG) {
    for (std::size_t i = 0; i < name_length; ++i) folded[i] = ascii_lower(name[i]);
    id = tag_lookup(folded, name_length);
  }
  const std::uint8_t flags = id >= 0 ? tag_flags(id) : 0;
  // Must come before the stack changes, since the pending text belongs to the element open until
  // now.
  flush_text(parser);
  if (parser.out_of_memory) return;
  Document* d = parser.doc;

  // html, head and body exist once each. A repeated tag adds its attributes to the existing
  // element instead of creating another.
  if (id == TAG_HTML) {
    if (ensure_html(parser)) read_attributes(parser, d->html);
    return;
  }
  if (id == TAG_HEAD) {
    if (!ensure_head(parser)) return;
    read_attributes(parser, d->head);
    if (!on_stack(parser, d->head)) push(parser, d->head);
    return;
  }
  if (id == TAG_BODY) {
    if (ensure_body(parser)) read_attributes(parser, d->body);
    return;
  }

  const bool head_content = flags & FLAG_HEAD_CONTENT;
  Node* current = top(parser) ? top(parser) : d->root;
  // Other content closes an open head implicitly. In "<head><title>t</title><p>" the p pops head,
  // finds html on top and so goes into the body.
  if (current == d->head && d->head && !head_content) --parser.open_count;

  Node* parent = top(parser);
  if (!parent || parent == d->root || parent == d->html) {
    // Head content between html's children goes into head even after "</head>". Once an element
    // below html is open, it stays where it was written.
    if (head_content) {
      if (!ensure_head(parser)) return;
      parent = d->head;
    } else {
      if (!ensure_body(parser)) return;
      parent = d->body;
    }
  }
  Node* element = make_element(parser, name, name_length);
  if (!element) return;
  const bool self_closing = read_attributes(parser, element);
  append(parser, parent, element);
  // Void and self-closed elements are attached but not pushed, so following content becomes their
  // sibling. "<script/>" therefore reads no raw content either.
  if (parser.out_of_memory || (flags & FLAG_VOID) || self_closing) return;
  if (flags & (FLAG_RAW | FLAG_ESCAPABLE_RAW)) {
    read_raw_text(parser, element, folded, name_length, flags & FLAG_ESCAPABLE_RAW);
    return;
  }
  push(parser, element);
}

// Closes the nearest open element of that name together with everything opened inside it. With
// html, body, b and i open, "</b>" matches at k = 3 and leaves open_count at 2.
void end_tag(Parser& parser) {
  const std::size_t name_start = parser.pos + 2;  // past "</"
  std::size_t i = name_start;
  while (i < parser.size && is_tag_char(parser.text[i])) ++i;
  const std::size_t name_length = i - name_start;
  const char* name = parser.text + name_start;
  parser.pos = i;
  // Whatever stands between the name and ">" is ignored.
  skip_past(parser, ">");
  flush_text(parser);
  const Atom a = atom_find_lower(&parser.doc->atoms, name, name_length);
  // A name the atom table does not hold cannot belong to an open element. An end tag without a
  // match changes nothing.
  if (!a) return;
  for (std::uint32_t k = parser.open_count; k > 0; --k) {
    if (parser.open[k - 1]->tag_atom == a) {
      parser.open_count = k - 1;
      return;
    }
  }
}

// Decodes up to the next "<" and appends to pending, so text split by a comment is joined: "a<!--
// x -->b" gives one text node "ab".
void character_data(Parser& parser) {
  const void* lt = std::memchr(parser.text + parser.pos, '<', parser.size - parser.pos);
  const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - parser.text) : parser.size;
  if (!decode_character_data(parser.text + parser.pos, end - parser.pos, buffer_append, &parser.pending))
    parser.out_of_memory = true;
  parser.pos = end;
}

// Each branch moves pos forward, which guarantees that the loop ends. The comment test precedes
// the general "<!" test because a comment may contain ">".
void tokenize(Parser& parser) {
  while (parser.pos < parser.size && !parser.out_of_memory) {
    const char* t = parser.text + parser.pos;
    const std::size_t left = parser.size - parser.pos;
    if (t[0] != '<') {
      character_data(parser);
    } else if (left >= 4 && std::memcmp(t, "<!--", 4) == 0) {
      parser.pos += 4;
      skip_past(parser, "-->");
    } else if (left >= 2 && (t[1] == '!' || t[1] == '?')) {
      skip_past(parser, ">");
    } else if (left >= 2 && t[1] == '/') {
      if (left == 2) {
        parser.pos = parser.size;
      } else if (is_tag_char(t[2])) {
        end_tag(parser);
      } else {
        skip_past(parser, ">");
      }
    } else if (left >= 2 && starts_tag(t[1])) {
      start_tag(parser);
    } else {
      // A "<" that starts no markup is text, so "1 < 2" reaches the tree whole, as a single node.
      if (!buffer_append(&parser.pending, "<", 1)) parser.out_of_memory = true;
      ++parser.pos;
    }
  }
  flush_text(parser);
}

}  // namespace

std::int32_t html(Document* document, const char* text, std::size_t length) {
  char* copy = nullptr;
  // The caller's text is used in place unless it holds a carriage return; only then is a writable
  // copy needed. This happens before document_clear, so a failure here leaves the old content in
  // place.
  if (length && std::memchr(text, '\r', length)) {
    copy = static_cast<char*>(mem_alloc(length));
    if (!copy) {
      set_error("html: out of memory");
      return TUI_OUT_OF_MEMORY;
    }
    std::memcpy(copy, text, length);
    length = normalize_newlines(copy, length);
    text = copy;
  }
  document_clear(document);

  auto* p = static_cast<Parser*>(mem_calloc(1, sizeof(Parser)));
  if (!p) {
    mem_free(copy);
    set_error("html: out of memory");
    return TUI_OUT_OF_MEMORY;
  }
  p->doc = document;
  p->text = text;
  p->size = length;
  tokenize(*p);
  // Even empty input ends with html and body elements. The flag is read afterwards because this
  // step can also run out of memory.
  if (!p->out_of_memory) ensure_body(*p);
  const bool failed = p->out_of_memory;
  mem_free(p->pending.data);
  mem_free(p->scratch.data);
  mem_free(p);
  // The parser's text may point into the copy, so it is kept until parsing is over.
  mem_free(copy);
  if (failed) {
    set_error("html: out of memory");
    return TUI_OUT_OF_MEMORY;
  }
  apply_window_inactive_class(document);
  document->root->dirty |= DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT;
  document->needs_restyle_or_relayout = true;
  // The listener is called last, when the tree is complete and marked dirty.
  if (document->change) document->change(document, document->change_data);
  return TUI_OK;
}

}  // namespace tui
