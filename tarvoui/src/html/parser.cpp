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

constexpr std::size_t MAX_OPEN_ELEMENTS = 256;
constexpr std::size_t TEXT_BUFFER_INITIAL = 256;
constexpr std::size_t MAX_FOLDED_TAG = 31;

enum TagFlag : std::uint8_t { FLAG_VOID = 1, FLAG_RAW = 2, FLAG_ESCAPABLE_RAW = 4, FLAG_HEAD_CONTENT = 8 };

std::uint8_t tag_flags(std::int16_t id) {
  switch (id) {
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
bool starts_tag(char c) { return is_letter(c) || c == '-' || c == ':' || c == '_'; }

struct Buffer {
  char* data = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
};

bool buffer_append(void* sink, const char* bytes, std::size_t n) {
  auto* b = static_cast<Buffer*>(sink);
  if (n > SIZE_MAX - b->length) return false;
  if (b->length + n > b->capacity) {
    std::size_t capacity = b->capacity ? b->capacity : TEXT_BUFFER_INITIAL;
    while (capacity < b->length + n) {
      if (capacity > SIZE_MAX / 2) return false;
      capacity *= 2;
    }
    char* grown = static_cast<char*>(mem_realloc(b->data, capacity));
    if (!grown) return false;
    b->data = grown;
    b->capacity = capacity;
  }
  std::memcpy(b->data + b->length, bytes, n);
  b->length += n;
  return true;
}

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

Node* top(const Parser& p) { return p.open_count ? p.open[p.open_count - 1] : nullptr; }

bool on_stack(const Parser& p, const Node* n) {
  for (std::uint32_t i = 0; i < p.open_count; ++i) {
    if (p.open[i] == n) return true;
  }
  return false;
}

void push(Parser& p, Node* n) {
  if (p.open_count < MAX_OPEN_ELEMENTS) p.open[p.open_count++] = n;
}

Node* make_element(Parser& p, const char* name, std::size_t length) {
  Node* n = create_element_node(p.doc, name, length);
  if (!n) p.out_of_memory = true;
  return n;
}

void append(Parser& p, Node* parent, Node* child) {
  if (insert_node(parent, child, nullptr) != TUI_OK) p.out_of_memory = true;
}

bool ensure_html(Parser& p) {
  Document* d = p.doc;
  if (!d->html) {
    Node* html = make_element(p, "html", 4);
    if (!html) return false;
    append(p, d->root, html);
    d->html = html;
  }
  if (p.open_count == 0) push(p, d->html);
  return true;
}

bool ensure_head(Parser& p) {
  if (!ensure_html(p)) return false;
  Document* d = p.doc;
  if (d->head) return true;
  Node* head = make_element(p, "head", 4);
  if (!head) return false;
  Node* before = (d->body && d->body->parent == d->html) ? d->body : nullptr;
  if (insert_node(d->html, head, before) != TUI_OK) p.out_of_memory = true;
  d->head = head;
  return true;
}

bool ensure_body(Parser& p) {
  if (!ensure_html(p)) return false;
  Document* d = p.doc;
  if (!d->body) {
    Node* body = make_element(p, "body", 4);
    if (!body) return false;
    append(p, d->html, body);
    d->body = body;
  }
  if (on_stack(p, d->body)) return true;
  while (p.open_count && top(p) != d->html) --p.open_count;
  if (p.open_count == 0) push(p, d->html);
  push(p, d->body);
  return true;
}

void flush_text(Parser& p) {
  Buffer& b = p.pending;
  if (b.length == 0 || p.out_of_memory) {
    b.length = 0;
    return;
  }
  Document* d = p.doc;
  Node* parent = top(p);
  if (!parent || parent == d->root || parent == d->html || parent == d->head) {
    bool blank = true;
    for (std::size_t i = 0; i < b.length && blank; ++i) blank = is_white(b.data[i]);
    if (blank) {
      b.length = 0;
      return;
    }
    if (!ensure_body(p)) return;
    parent = d->body;
  }
  Node* t = create_text_node(d, b.data, b.length);
  b.length = 0;
  if (!t) {
    p.out_of_memory = true;
    return;
  }
  append(p, parent, t);
}

std::size_t find(const Parser& p, std::size_t from, const char* needle) {
  const std::size_t n = std::strlen(needle);
  for (std::size_t i = from; i + n <= p.size; ++i) {
    if (std::memcmp(p.text + i, needle, n) == 0) return i;
  }
  return p.size;
}

void skip_past(Parser& p, const char* needle) {
  const std::size_t at = find(p, p.pos, needle);
  p.pos = at >= p.size ? p.size : at + std::strlen(needle);
}

// Decodes into the scratch buffer; the result is valid until the next decode.
bool decode(Parser& p, const char* text, std::size_t length) {
  p.scratch.length = 0;
  if (!decode_character_data(text, length, buffer_append, &p.scratch)) {
    p.out_of_memory = true;
    return false;
  }
  return true;
}

// Reads attributes onto the element (if any); returns whether the tag ended with "/>".
bool read_attributes(Parser& p, Node* element) {
  while (p.pos < p.size) {
    while (p.pos < p.size && is_white(p.text[p.pos])) ++p.pos;
    if (p.pos >= p.size) break;
    const char c = p.text[p.pos];
    if (c == '>') {
      ++p.pos;
      return false;
    }
    if (c == '/') {
      ++p.pos;
      if (p.pos < p.size && p.text[p.pos] == '>') {
        ++p.pos;
        return true;
      }
      continue;
    }
    const std::size_t name_start = p.pos;
    while (p.pos < p.size && !is_white(p.text[p.pos]) && p.text[p.pos] != '/' && p.text[p.pos] != '=' &&
           p.text[p.pos] != '>') {
      ++p.pos;
    }
    const std::size_t name_length = p.pos - name_start;
    if (name_length == 0) {
      ++p.pos;  // a stray "="
      continue;
    }
    while (p.pos < p.size && is_white(p.text[p.pos])) ++p.pos;
    const char* value = "";
    std::size_t value_length = 0;
    bool has_value = false;
    if (p.pos < p.size && p.text[p.pos] == '=') {
      ++p.pos;
      while (p.pos < p.size && is_white(p.text[p.pos])) ++p.pos;
      std::size_t start = p.pos;
      std::size_t end;
      if (p.pos < p.size && (p.text[p.pos] == '"' || p.text[p.pos] == '\'')) {
        const char quote = p.text[p.pos];
        start = ++p.pos;
        while (p.pos < p.size && p.text[p.pos] != quote) ++p.pos;
        end = p.pos;
        if (p.pos < p.size) ++p.pos;
      } else {
        while (p.pos < p.size && !is_white(p.text[p.pos]) && p.text[p.pos] != '>') ++p.pos;
        end = p.pos;
      }
      if (!decode(p, p.text + start, end - start)) return false;
      has_value = true;
    }
    if (has_value) {
      value = p.scratch.data ? p.scratch.data : "";
      value_length = p.scratch.length;
    }
    if (element && set_attribute_internal(element, p.text + name_start, name_length, value, value_length) != TUI_OK) {
      p.out_of_memory = true;
      return false;
    }
  }
  return false;
}

// Content of script, style, textarea and title: up to "</name" followed by white space, ">"
// or the end of the text.
void read_raw_text(Parser& p, Node* element, const char* name, std::size_t name_length, bool escapable) {
  const std::size_t start = p.pos;
  std::size_t end = p.size;
  for (std::size_t i = start; i + 2 + name_length <= p.size; ++i) {
    if (p.text[i] != '<' || p.text[i + 1] != '/') continue;
    bool same = true;
    for (std::size_t k = 0; k < name_length && same; ++k) same = ascii_lower(p.text[i + 2 + k]) == name[k];
    if (!same) continue;
    const std::size_t after = i + 2 + name_length;
    if (after == p.size || is_white(p.text[after]) || p.text[after] == '>') {
      end = i;
      break;
    }
  }
  if (end > start) {
    const char* content = p.text + start;
    std::size_t length = end - start;
    if (escapable) {
      if (!decode(p, content, length)) return;
      content = p.scratch.data;
      length = p.scratch.length;
    }
    if (length) {
      Node* t = create_text_node(p.doc, content, length);
      if (!t) {
        p.out_of_memory = true;
        return;
      }
      append(p, element, t);
    }
  }
  p.pos = end;
  if (p.pos < p.size) skip_past(p, ">");
}

void start_tag(Parser& p) {
  const std::size_t name_start = ++p.pos;  // past "<"
  while (p.pos < p.size && is_tag_char(p.text[p.pos])) ++p.pos;
  const char* name = p.text + name_start;
  const std::size_t name_length = p.pos - name_start;

  char folded[MAX_FOLDED_TAG + 1] = {};
  std::int16_t id = TAG_UNKNOWN;
  if (name_length <= MAX_FOLDED_TAG) {
    for (std::size_t i = 0; i < name_length; ++i) folded[i] = ascii_lower(name[i]);
    id = tag_lookup(folded, name_length);
  }
  const std::uint8_t flags = id >= 0 ? tag_flags(id) : 0;
  flush_text(p);
  if (p.out_of_memory) return;
  Document* d = p.doc;

  if (id == TAG_HTML) {
    if (ensure_html(p)) read_attributes(p, d->html);
    return;
  }
  if (id == TAG_HEAD) {
    if (!ensure_head(p)) return;
    read_attributes(p, d->head);
    if (!on_stack(p, d->head)) push(p, d->head);
    return;
  }
  if (id == TAG_BODY) {
    if (ensure_body(p)) read_attributes(p, d->body);
    return;
  }

  const bool head_content = flags & FLAG_HEAD_CONTENT;
  Node* current = top(p) ? top(p) : d->root;
  if (current == d->head && d->head && !head_content) --p.open_count;

  Node* parent = top(p);
  if (!parent || parent == d->root || parent == d->html) {
    if (head_content) {
      if (!ensure_head(p)) return;
      parent = d->head;
    } else {
      if (!ensure_body(p)) return;
      parent = d->body;
    }
  }
  Node* element = make_element(p, name, name_length);
  if (!element) return;
  const bool self_closing = read_attributes(p, element);
  append(p, parent, element);
  if (p.out_of_memory || (flags & FLAG_VOID) || self_closing) return;
  if (flags & (FLAG_RAW | FLAG_ESCAPABLE_RAW)) {
    read_raw_text(p, element, folded, name_length, flags & FLAG_ESCAPABLE_RAW);
    return;
  }
  push(p, element);
}

void end_tag(Parser& p) {
  const std::size_t name_start = p.pos + 2;  // past "</"
  std::size_t i = name_start;
  while (i < p.size && is_tag_char(p.text[i])) ++i;
  const std::size_t name_length = i - name_start;
  const char* name = p.text + name_start;
  p.pos = i;
  skip_past(p, ">");
  flush_text(p);
  const Atom a = atom_find_lower(&p.doc->atoms, name, name_length);
  if (!a) return;
  for (std::uint32_t k = p.open_count; k > 0; --k) {
    if (p.open[k - 1]->tag_atom == a) {
      p.open_count = k - 1;
      return;
    }
  }
}

void character_data(Parser& p) {
  const void* lt = std::memchr(p.text + p.pos, '<', p.size - p.pos);
  const std::size_t end = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - p.text) : p.size;
  if (!decode_character_data(p.text + p.pos, end - p.pos, buffer_append, &p.pending)) p.out_of_memory = true;
  p.pos = end;
}

void tokenize(Parser& p) {
  while (p.pos < p.size && !p.out_of_memory) {
    const char* t = p.text + p.pos;
    const std::size_t left = p.size - p.pos;
    if (t[0] != '<') {
      character_data(p);
    } else if (left >= 4 && std::memcmp(t, "<!--", 4) == 0) {
      p.pos += 4;
      skip_past(p, "-->");
    } else if (left >= 2 && (t[1] == '!' || t[1] == '?')) {
      skip_past(p, ">");
    } else if (left >= 2 && t[1] == '/') {
      if (left == 2) {
        p.pos = p.size;
      } else if (is_tag_char(t[2])) {
        end_tag(p);
      } else {
        skip_past(p, ">");
      }
    } else if (left >= 2 && starts_tag(t[1])) {
      start_tag(p);
    } else {
      if (!buffer_append(&p.pending, "<", 1)) p.out_of_memory = true;
      ++p.pos;
    }
  }
  flush_text(p);
}

}  // namespace

std::int32_t html(Document* d, const char* text, std::size_t length) {
  char* copy = nullptr;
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
  document_clear(d);

  auto* p = static_cast<Parser*>(mem_calloc(1, sizeof(Parser)));
  if (!p) {
    mem_free(copy);
    set_error("html: out of memory");
    return TUI_OUT_OF_MEMORY;
  }
  p->doc = d;
  p->text = text;
  p->size = length;
  tokenize(*p);
  if (!p->out_of_memory) ensure_body(*p);
  const bool failed = p->out_of_memory;
  mem_free(p->pending.data);
  mem_free(p->scratch.data);
  mem_free(p);
  mem_free(copy);
  if (failed) {
    set_error("html: out of memory");
    return TUI_OUT_OF_MEMORY;
  }
  apply_window_inactive_class(d);
  d->root->dirty |= DIRTY_STYLE | DIRTY_LAYOUT | DIRTY_PAINT;
  d->needs_restyle_or_relayout = 1;
  if (d->change) d->change(d, d->change_data);
  return TUI_OK;
}

}  // namespace tui
