// tarvoui-render-png: renders an HTML+CSS document to a PNG without a display, through the
// same frame and painter as a view window.
//
// usage: tarvoui-render-png [--scale S] [--prelude FILE.css] [--font FILE.ttf=FAMILY]...
//                           DOCUMENT.html OUTPUT.png
// The document may start with "<!-- viewport W H -->" (default 800 x 600) and hold one <style>
// element. Fonts given with --font are registered from memory under the family name.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corpus_document.hpp"
#include "tarvoui_view/view.hpp"
#include "text/font_registry.hpp"

namespace {

// Reads the options, registers the fonts, lays out the document in a host without a window and
// saves the rendered picture. Arguments are checked before the Qt application is made, and font
// files are read after it. The exit code is 2 for a wrong command line, 1 when reading, loading or
// writing fails, and 0 once the PNG is saved.
bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

int usage() {
  std::fputs("usage: tarvoui-render-png [--scale S] [--prelude FILE.css] [--font FILE.ttf=FAMILY]... "
             "DOCUMENT.html OUTPUT.png\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform when the application object is made, so this has to come first. A value
  // set by the caller is kept.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  float scale = 1;
  std::string prelude;
  std::vector<std::string> fonts;  // kept alive: the registry borrows the bytes
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last, without its value, fails this test and ends in the usage branch below.
    if (a == "--scale" && i + 1 < argc) {
      scale = std::strtof(argv[++i], nullptr);
      // Written as a negation so that NaN is refused as well. Text that is not a number reads as 0
      // and is refused too.
      if (!(scale > 0 && scale <= 8)) return usage();
    } else if (a == "--prelude" && i + 1 < argc) {
      if (!read_file(argv[++i], prelude)) {
        std::fprintf(stderr, "tarvoui-render-png: cannot read %s\n", argv[i]);
        return 1;
      }
    } else if (a == "--font" && i + 1 < argc) {
      fonts.push_back(argv[++i]);
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage();
  QGuiApplication app(argc, argv);
  // Sized once and not resized later: the font entries keep raw pointers into these strings, which
  // must stay in place until the rendering is done.
  std::vector<std::string> font_data(fonts.size());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    // The first '=' splits the argument, so "box.ttf=Box" gives the file box.ttf and the family
    // Box. A font path cannot contain '=' itself.
    const std::size_t eq = fonts[i].find('=');
    if (eq == std::string::npos || !read_file(fonts[i].substr(0, eq), font_data[i])) {
      std::fprintf(stderr, "tarvoui-render-png: cannot read font %s\n", fonts[i].c_str());
      return 1;
    }
    const std::string family = fonts[i].substr(eq + 1);
    tui::FontFamilyEntry* e = tui::font_family_find(family.data(), family.size(), true);
    if (!e) return 1;
    e->font_data = reinterpret_cast<const unsigned char*>(font_data[i].data());
    e->data_size = font_data[i].size();
  }
  std::string text;
  if (!read_file(positional[0], text)) {
    std::fprintf(stderr, "tarvoui-render-png: cannot read %s\n", positional[0].c_str());
    return 1;
  }
  tarvoui_view::install_qt_services();
  tui_host* host = tui_host_create();
  if (!host) {
    std::fprintf(stderr, "tarvoui-render-png: %s\n", tui_last_error());
    return 1;
  }
  const auto doc = tui_layout_test::split_corpus_document(text, prelude);
  // The HTML is loaded only if the stylesheet was accepted.
  if (tui_load_css(host, doc.css.data(), doc.css.size()) != 0 || tui_load_html(host, doc.html.data(), doc.html.size()) != 0) {
    std::fprintf(stderr, "tarvoui-render-png: %s\n", tui_last_error());
    tui_host_destroy(host);
    return 1;
  }
  const QImage image = tarvoui_view::render_offscreen(host, static_cast<int>(doc.width), static_cast<int>(doc.height), scale);
  // A null image counts as a failed save. The conversion drops the alpha channel, and the format
  // is PNG whatever the output name ends in.
  const bool saved = !image.isNull() && image.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(positional[1]), "PNG");
  tui_host_destroy(host);
  if (!saved) {
    std::fprintf(stderr, "tarvoui-render-png: cannot write %s\n", positional[1].c_str());
    return 1;
  }
  return 0;
}
