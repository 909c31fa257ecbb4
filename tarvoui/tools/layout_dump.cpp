// tarvoui-layout-dump: lays an HTML document out with the box measurer and prints the
// border-box rectangle of every element with an id as JSON (the layout corpus format).
//
// usage: tarvoui-layout-dump DOCUMENT.html [PRELUDE.css]
// The document may start with "<!-- viewport W H -->" (default 800 x 600) and hold one <style>
// element; the prelude sheet (default: the corpus prelude) comes before it.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "corpus_document.hpp"

namespace {

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fputs("usage: tarvoui-layout-dump DOCUMENT.html [PRELUDE.css]\n", stderr);
    return 2;
  }
  std::string text;
  std::string prelude;
  if (!read_file(argv[1], text)) {
    std::fprintf(stderr, "tarvoui-layout-dump: cannot read %s\n", argv[1]);
    return 1;
  }
  const char* prelude_path = argc == 3 ? argv[2] : TARVOUI_CORPUS_PRELUDE;
  if (!read_file(prelude_path, prelude)) {
    std::fprintf(stderr, "tarvoui-layout-dump: cannot read %s\n", prelude_path);
    return 1;
  }
  tui_host* host = tui_host_create();
  if (!host) {
    std::fprintf(stderr, "tarvoui-layout-dump: %s\n", tui_last_error());
    return 1;
  }
  const auto doc = tui_layout_test::split_corpus_document(text, prelude);
  const std::string json = tui_layout_test::rects_json(tui_layout_test::lay_out(host, doc));
  std::fwrite(json.data(), 1, json.size(), stdout);
  tui_host_destroy(host);
  return 0;
}
