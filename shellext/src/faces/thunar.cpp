// Thunar custom actions live in one file the user edits too (Thunar/uca.xml): our four actions
// are merged in by their unique ids and taken out again, and everything else in the file is
// kept as it is. A file that is not a custom-action list is never overwritten. Thunar runs the
// command through /bin/sh -c after putting in the shell-quoted paths, and matches file names
// against the patterns case-sensitively, so every spelling of each extension is listed.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <stdexcept>

#include "faces.hpp"

namespace qx::faces {

namespace {

constexpr std::string_view UNIQUE_ID_PREFIX = "quorvantix-convert-";

using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

const xmlChar* x(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* x(const std::string& s) { return x(s.c_str()); }

fs::path file_path(const FaceContext& ctx) { return ctx.config_home / "Thunar" / "uca.xml"; }

bool is_blank_text(xmlNode* node) { return node && node->type == XML_TEXT_NODE && xmlIsBlankNode(node); }

std::string unique_id_of(xmlNode* action) {
  for (xmlNode* c = action->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, x("unique-id"))) {
      xmlChar* text = xmlNodeGetContent(c);
      std::string id = text ? reinterpret_cast<const char*>(text) : "";
      xmlFree(text);
      return id;
    }
  }
  return {};
}

// Takes our actions out, each with the blank text before it, so that adding them back at the
// end gives the same file again.
void remove_ours(xmlNode* root) {
  for (xmlNode* c = root->children; c;) {
    xmlNode* next = c->next;
    if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, x("action")) &&
        unique_id_of(c).rfind(UNIQUE_ID_PREFIX, 0) == 0) {
      if (is_blank_text(c->prev)) {
        xmlNode* blank = c->prev;
        xmlUnlinkNode(blank);
        xmlFreeNode(blank);
      }
      xmlUnlinkNode(c);
      xmlFreeNode(c);
    }
    c = next;
  }
}

void add_child(xmlNode* action, const char* name, const std::string& text) {
  xmlAddChild(action, xmlNewText(x("\n\t")));
  xmlNode* child = xmlNewChild(action, nullptr, x(name), nullptr);
  if (!text.empty()) xmlNodeAddContent(child, x(text));  // escapes what XML needs
}

xmlNode* make_action(const FaceContext& ctx, std::size_t index) {
  xmlNode* action = xmlNewNode(nullptr, x("action"));
  add_child(action, "icon", "");
  add_child(action, "name", item_text(MENU_LANGUAGES[0], index));
  for (std::size_t r = 1; r < MENU_LANGUAGES.size(); ++r) {
    for (const std::string& locale : locale_keys(MENU_LANGUAGES[r])) {
      add_child(action, "name", item_text(MENU_LANGUAGES[r], index));
      xmlNodeSetLang(xmlGetLastChild(action), x(locale));
    }
  }
  add_child(action, "submenu", std::string(ctx.row->title));
  std::string id(UNIQUE_ID_PREFIX);
  for (const char c : MENU_TARGETS[index].argument)
    id += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  add_child(action, "unique-id", id);
  // '%' starts one of Thunar's fields: a literal one is doubled.
  std::string program;
  for (const char c : shell_quote(ctx.program)) {
    if (c == '%') program += '%';
    program += c;
  }
  add_child(action, "command", program + " /auto " + std::string(MENU_TARGETS[index].argument) + " %F");
  add_child(action, "description", std::string(MENU_LANGUAGES[0].title));
  std::string patterns;
  for (const std::string_view ext : ACCEPTED_EXTENSIONS)
    for (const std::string& p : case_patterns(ext)) patterns += (patterns.empty() ? "" : ";") + p;
  add_child(action, "patterns", patterns);
  // PDF counts as "other" to Thunar; folders are left out.
  add_child(action, "image-files", "");
  add_child(action, "other-files", "");
  xmlAddChild(action, xmlNewText(x("\n")));
  return action;
}

// Thunar writes its declaration with the encoding first, which XML does not allow; the
// standard one takes its place.
void normalize_declaration(std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos || text.compare(start, 5, "<?xml") != 0) return;
  const std::size_t end = text.find("?>", start);
  if (end == std::string::npos) return;
  text.replace(start, end + 2 - start, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

// The user's file, else the system's default actions (a user file hides them), else empty.
XmlDoc load(const FaceContext& ctx, const fs::path& path, bool& existed) {
  std::optional<std::string> text = read_if_present(path);
  existed = text.has_value();
  if (!text) {
    for (const fs::path& dir : config_dirs()) {
      try {
        if ((text = read_if_present(dir / "Thunar" / "uca.xml"))) break;
      } catch (const std::exception&) {
      }
    }
  }
  (void)ctx;
  if (text) normalize_declaration(*text);
  if (!text) text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n";
  XmlDoc doc(xmlReadMemory(text->data(), static_cast<int>(text->size()), nullptr, "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
             xmlFreeDoc);
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  if (!root || !xmlStrEqual(root->name, x("actions")))
    throw std::runtime_error(path.string() + " is not a list of custom actions; left unchanged");
  return doc;
}

std::string serialize(xmlDoc* doc) {
  xmlChar* buffer = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &buffer, &size, "UTF-8");
  if (!buffer) throw std::bad_alloc();
  std::string out(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
  xmlFree(buffer);
  return out;
}

mode_t mode_of(const fs::path& path) {
  std::error_code ec;
  const auto perms = fs::status(path, ec).permissions();
  return ec ? 0644 : static_cast<mode_t>(perms) & 07777;
}

}  // namespace

void sync_thunar(const FaceContext& ctx) {
  const fs::path path = file_path(ctx);
  bool existed = false;
  XmlDoc doc = load(ctx, path, existed);
  xmlNode* root = xmlDocGetRootElement(doc.get());
  remove_ours(root);
  // Before the blank text that closes the list, each after a line break of its own.
  xmlNode* last = xmlGetLastChild(root);
  for (std::size_t i = 0; i < MENU_TARGETS.size(); ++i) {
    xmlNode* blank = xmlNewText(x("\n"));
    xmlNode* action = make_action(ctx, i);
    // The break goes in after its action: libxml2 merges a text node put next to another.
    if (is_blank_text(last))
      xmlAddPrevSibling(last, action);
    else
      xmlAddChild(root, action);
    xmlAddPrevSibling(action, blank);
  }
  write_if_changed(path, serialize(doc.get()), existed ? mode_of(path) : 0644);
}

void remove_thunar(const FaceContext& ctx) {
  const fs::path path = file_path(ctx);
  if (!read_if_present(path)) return;
  bool existed = false;
  XmlDoc doc = load(ctx, path, existed);
  remove_ours(xmlDocGetRootElement(doc.get()));
  write_if_changed(path, serialize(doc.get()), mode_of(path));
}

}  // namespace qx::faces
