// html5lib tree-construction files (.dat): reading the cases and serialising our tree in the
// same "| " format, with the dialect's normalisation (no comment or doctype nodes, no head
// that nobody asked for).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dom/document.hpp"

namespace html5lib {

struct Case {
  std::string file;  // file name, e.g. "tests1.dat"
  int index = 0;     // 0-based position in the file
  std::string data;
  std::string document;  // expected tree, one "| " node per line (text may span lines)
  bool fragment = false;
  bool script_on = false;
  std::string id() const { return file + ":" + std::to_string(index); }
};

inline std::vector<Case> read_cases(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<Case> cases;
  std::string section;
  bool start_of_case = true;
  bool first_data_line = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "#data" && start_of_case) {
      Case c;
      c.file = path.filename().string();
      c.index = static_cast<int>(cases.size());
      cases.push_back(c);
      section = "#data";
      start_of_case = false;
      first_data_line = true;
      continue;
    }
    if (cases.empty()) continue;
    Case& c = cases.back();
    if (!line.empty() && line[0] == '#' &&
        (line == "#errors" || line == "#new-errors" || line == "#document" || line == "#document-fragment" ||
         line == "#script-off" || line == "#script-on")) {
      section = line;
      if (line == "#script-on") c.script_on = true;
      if (line == "#document-fragment") c.fragment = true;
      continue;
    }
    if (section == "#data") {
      if (!first_data_line) c.data += '\n';
      c.data += line;
      first_data_line = false;
    } else if (section == "#document") {
      // A blank line ends the case unless it sits inside a multi-line text.
      if (line.empty() && (i + 1 >= lines.size() || lines[i + 1] == "#data")) {
        start_of_case = true;
        section.clear();
        continue;
      }
      c.document += line + "\n";
    }
  }
  return cases;
}

// One serialised node: its depth and its lines (attributes and children excluded).
struct Line {
  int depth;
  std::string text;
};

// Splits an expected tree into nodes, joining the continuation lines of multi-line texts.
inline std::vector<Line> parse_tree(const std::string& document) {
  std::vector<Line> nodes;
  std::istringstream in(document);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| ", 0) != 0) {
      if (!nodes.empty()) nodes.back().text += "\n" + line;
      continue;
    }
    std::size_t spaces = 0;
    while (2 + spaces < line.size() && line[2 + spaces] == ' ') ++spaces;
    nodes.push_back(Line{static_cast<int>(spaces / 2), line.substr(2 + spaces)});
  }
  return nodes;
}

inline bool is_text_line(const Line& n) { return !n.text.empty() && n.text[0] == '"'; }

// Drops what the dialect never builds: doctype and comment nodes (with their subtrees) and an
// empty head. Adjacent sibling texts then compare as one, as after DOM normalize(): the
// dialect joins text across comments, where html5lib keeps the comment between two texts.
inline std::vector<Line> normalise(const std::vector<Line>& nodes) {
  std::vector<Line> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Line& n = nodes[i];
    const bool skip_kind = n.text.rfind("<!DOCTYPE", 0) == 0 || n.text.rfind("<!--", 0) == 0;
    const bool empty_head = n.text == "<head>" && (i + 1 >= nodes.size() || nodes[i + 1].depth <= n.depth);
    if (skip_kind || empty_head) {
      while (i + 1 < nodes.size() && nodes[i + 1].depth > n.depth) ++i;
      continue;
    }
    if (!out.empty() && is_text_line(n) && is_text_line(out.back()) && out.back().depth == n.depth) {
      Line& prev = out.back();
      prev.text = prev.text.substr(0, prev.text.size() - 1) + n.text.substr(1);
      continue;
    }
    out.push_back(n);
  }
  return out;
}

inline std::string join(const std::vector<Line>& nodes) {
  std::string s;
  for (const Line& n : nodes) s += "| " + std::string(static_cast<std::size_t>(n.depth) * 2, ' ') + n.text + "\n";
  return s;
}

// Our tree in the same format (iterative, so deep trees are fine).
inline std::vector<Line> serialise(const tui_document* d) {
  std::vector<Line> out;
  std::vector<std::pair<const tui_node*, int>> stack;
  for (const tui_node* c = d->root->last_child; c; c = c->prev_sibling) stack.push_back({c, 0});
  while (!stack.empty()) {
    auto [n, depth] = stack.back();
    stack.pop_back();
    if (n->kind == tui::NODE_TEXT) {
      out.push_back(Line{depth, "\"" + std::string(n->text ? n->text : "", n->text_length) + "\""});
    } else {
      out.push_back(Line{depth, "<" + std::string(tui::atom_text(&d->atoms, n->tag_atom)) + ">"});
      std::vector<std::string> attrs;
      for (const tui::Attribute* a = n->attributes; a; a = a->next) {
        attrs.push_back(std::string(tui::atom_text(&d->atoms, a->name)) + "=\"" +
                        std::string(a->value, a->value_length) + "\"");
      }
      std::sort(attrs.begin(), attrs.end());
      for (const std::string& a : attrs) out.push_back(Line{depth + 1, a});
    }
    for (const tui_node* c = n->last_child; c; c = c->prev_sibling) stack.push_back({c, depth + 1});
  }
  return out;
}

}  // namespace html5lib
