// The same scripted input under the C, German and Arabic locales gives the same results: the
// numbers written into style attributes and number inputs never take the locale's decimal
// comma or digits.
#include <clocale>

#include "input_fixture.hpp"

namespace {

using namespace tui_input_test;

struct Locales : InputFixture {
  std::string attribute(tui_node* n, const char* name) {
    size_t length = 0;
    const char* v = n ? tui_get_attribute(n, name, std::strlen(name), &length) : nullptr;
    return v ? std::string(v, length) : "<none>";
  }

  // Pop-up and tooltip placement at fractional positions, number steps and normalising, and a
  // copied selection, as one transcript.
  std::string transcript() {
    std::string out;
    load(R"(<select id="s"><option>a</option><option>b</option></select>)"
         R"(<input id="n" type="number" step="0.25" max="1e3"><p id="p" title="tip">12,5 and 12.5</p>)",
         "#s{position:absolute;left:10.5px;top:20.25px;width:80.75px;height:20px}"
         "#p{position:absolute;left:0;top:100px;margin:0}");
    click_on("s");
    out += attribute(doc->popup, "style") + "|";
    key(KEY_ESCAPE);
    const tui_rect p = rect("p");
    tui_input_pointer_move(doc, p.x + 3.5f, p.y + 4.25f, 0);
    tui_tooltip_show(doc);
    out += attribute(doc->tooltip, "style") + "|";
    click_on("n");
    type("2.5");
    key(KEY_UP);
    out += value("n") + "|";
    type("e2");
    key(KEY_TAB);
    out += value("n") + "|";
    click_on("n");
    key(KEY_A, MOD_CTRL);
    type("1.5e9");
    key(KEY_ENTER);
    out += value("n") + "|";
    press(p.x + 1, p.y + 10);
    tui_input_pointer_move(doc, p.x + 6 * 8 + 1, p.y + 10, 0);
    release(p.x + 6 * 8 + 1, p.y + 10);
    headless_clipboard().clear();
    key(KEY_C, MOD_CTRL);
    out += headless_clipboard();
    return out;
  }
};

TEST_F(Locales, GermanAndArabicGiveTheSameTranscriptAsC) {
  const std::string c = transcript();
  EXPECT_EQ(c, "left:10.5px;top:46.25px;min-width:90.75px;direction:ltr|left:15.5px;top:124.25px|2.75|275|1000|12,5 a");
  for (const char* name : {"de_DE.UTF-8", "ar_SA.UTF-8"}) {
    ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name << " is not installed (package locales-all)";
    EXPECT_EQ(transcript(), c) << name;
    std::setlocale(LC_ALL, "C");
  }
}

}  // namespace
