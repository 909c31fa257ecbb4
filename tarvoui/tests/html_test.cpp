// The HTML fragment parser's own rules, written as input and expected tree.
#include <gtest/gtest.h>

#include <string>

#include "html5lib_tree.hpp"
#include "tui_fixture.hpp"

using namespace tui_test;

namespace {

// Our tree in the html5lib format, without normalisation (a missing head stays missing).
std::string tree(tui_document* d) { return html5lib::join(html5lib::serialise(d)); }

// The name is shown when a check fails. The expected tree has one "| " line per node, indented two
// spaces per level, with attributes one level below their element.
struct Case {
  const char* name;
  std::string html;
  std::string want;
};

}  // namespace

using HtmlTest = HostFixture;

// The trees are compared without normalise(), so an absent head, an empty head and separate
// neighbouring texts all show. In "<p>a<div>b</p>c" the </p> closes the open div along with the p,
// so "c" lands in body. In "<body>a</body>b" the two texts remain two nodes.
TEST_F(HtmlTest, Trees) {
  // serialise() sorts attributes, so the expected order is alphabetical, not the source order.
  // Names fold to lower case and the last repeat wins: data-A=1 followed by data-a=2 gives
  // data-a="2". Text is expected byte for byte, so "&#0;" appears as the three UTF-8 bytes of
  // U+FFFD.
  const Case cases[] = {
      {"empty text: html and body, no head", "", "| <html>\n|   <body>\n"},
      {"title first goes to a new head, then a body after it", "<title>A &amp; B</title><p>x",
       "| <html>\n|   <head>\n|     <title>\n|       \"A & B\"\n|   <body>\n|     <p>\n|       \"x\"\n"},
      {"no implied end tags; an end tag closes what opened after it", "<p>a<div>b</p>c",
       "| <html>\n|   <body>\n|     <p>\n|       \"a\"\n|       <div>\n|         \"b\"\n|     \"c\"\n"},
      {"'<' before a blank or a digit is text", "a < b <3",
       "| <html>\n|   <body>\n|     \"a < b <3\"\n"},
      {"references: names are case-sensitive, X either case, 0 and surrogates",
       "&AMP;&#X41;&#x42;&#0;&#55296;&#1114112;&#65",
       "| <html>\n|   <body>\n|     \"&AMP;AB\xEF\xBF\xBD&#55296;&#1114112;&#65\"\n"},
      {"the six names", "&amp;&apos;&gt;&lt;&nbsp;&quot;&copy;",
       "| <html>\n|   <body>\n|     \"&'><\xC2\xA0\"&copy;\"\n"},
      {"script keeps other end tags; its end tag in capitals closes it", "<script>a</b>c</SCRIPT >d",
       "| <html>\n|   <head>\n|     <script>\n|       \"a</b>c\"\n|   <body>\n|     \"d\"\n"},
      {"raw text runs to the end without an end tag", "<style>p{}</styles",
       "| <html>\n|   <head>\n|     <style>\n|       \"p{}</styles\"\n|   <body>\n"},
      {"unquoted value keeps a slash before '>'; input is void", "<input value=a/>x",
       "| <html>\n|   <body>\n|     <input>\n|       value=\"a/\"\n|     \"x\"\n"},
      {"white space between head and body makes no node; inside a div it does",
       "<head></head>\n <body><div> </div></body>",
       "| <html>\n|   <head>\n|   <body>\n|     <div>\n|       \" \"\n"},
      {"comments, doctypes and processing instructions are skipped; text joins",
       "<!DOCTYPE html>a<!-- c -->b<?pi x?>c<!x>d",
       "| <html>\n|   <body>\n|     \"abcd\"\n"},
      {"unterminated comment runs to the end", "a<!-- open", "| <html>\n|   <body>\n|     \"a\"\n"},
      {"'</' with no name is skipped; at the very end dropped", "a</ x>b</",
       "| <html>\n|   <body>\n|     \"ab\"\n"},
      {"attributes: quotes, case, repeats, stray '=' and references",
       "<div ID=\"q\" class='x y' data-A=1 data-a=2 =z checked title=\"&lt;&gt;\"></div>",
       "| <html>\n|   <body>\n|     <div>\n|       checked=\"\"\n|       class=\"x y\"\n|       data-a=\"2\"\n"
       "|       id=\"q\"\n|       title=\"<>\"\n|       z=\"\"\n"},
      {"tag names fold to lower case; unknown names are elements", "<My-Widget:x>t</my-widget:X>",
       "| <html>\n|   <body>\n|     <my-widget:x>\n|       \"t\"\n"},
      {"second html start tag adds attributes", "<html a=1><p>x</p><html b=2>",
       "| <html>\n|   a=\"1\"\n|   b=\"2\"\n|   <body>\n|     <p>\n|       \"x\"\n"},
      {"head content while the body is open stays in the body", "<p>x</p><meta charset=u>",
       "| <html>\n|   <body>\n|     <p>\n|       \"x\"\n|     <meta>\n|       charset=\"u\"\n"},
      {"head content with only html open goes to the head", "<html><link rel=a><p>x",
       "| <html>\n|   <head>\n|     <link>\n|       rel=\"a\"\n|   <body>\n|     <p>\n|       \"x\"\n"},
      {"content after </body> reopens the body", "<body>a</body>b",
       "| <html>\n|   <body>\n|     \"a\"\n|     \"b\"\n"},
      {"CR LF and lone CR become LF", "<pre>a\r\nb\rc</pre>",
       "| <html>\n|   <body>\n|     <pre>\n|       \"a\nb\nc\"\n"},
      {"textarea decodes references; self-closing start tag has no content", "<textarea>&lt;b&gt;</textarea><p/>x",
       "| <html>\n|   <body>\n|     <textarea>\n|       \"<b>\"\n|     <p>\n|     \"x\"\n"},
      {"a name longer than 31 bytes is never a known tag", "<scriptscriptscriptscriptscriptscript>x",
       "| <html>\n|   <body>\n|     <scriptscriptscriptscriptscriptscript>\n|       \"x\"\n"},
  };
  for (const Case& c : cases) {
    // The cases share one host, so each load also replaces the tree of the case before. A failed
    // load ends the test, because comparing a stale tree would mean nothing, while a wrong tree
    // lets the remaining cases run.
    ASSERT_EQ(load(c.html), 0) << c.name;
    EXPECT_EQ(tree(doc), c.want) << c.name;
  }
}

// Goes past the limit on open elements. Content beyond it must still be attached to the tree, only
// no deeper.
TEST_F(HtmlTest, ThreeHundredNestedDivsKeepTheTreeValid) {
  std::string html;
  for (int i = 0; i < 300; ++i) html += "<div>";
  html += "x";
  ASSERT_EQ(load(html), 0);
  // html and body take two of the 256 open slots: 254 divs nest, the other 46 and the text are
  // children of the innermost one.
  tui_node* n = body();
  int depth = 0;
  // Follows first children down from body and stops at a text or a childless element. It passes
  // the 254 nested divs and ends in the first of the 46 that no longer nest, hence a depth of 255.
  while (tui_node* c = tui_first_child(n)) {
    if (tui_is_text(c)) break;
    n = c;
    ++depth;
  }
  EXPECT_EQ(depth, 255);
  int siblings = 0;
  // n is one of the flat divs, so its parent is the innermost open div. The text "x" is a child of
  // that parent too and is left out of the count.
  for (tui_node* c = tui_first_child(tui_parent(n)); c; c = tui_next_sibling(c)) siblings += !tui_is_text(c);
  EXPECT_EQ(siblings, 300 - 254);
  // The text comes after the limit was reached and must be neither lost nor repeated.
  EXPECT_EQ(text_of(body()), "x");
}

TEST_F(HtmlTest, LoadingAgainReplacesAndFreesTheOldTree) {
  ASSERT_EQ(load("<div id=a><p>1</p><p>2</p></div>"), 0);
  // Taken after the first load, so it covers one whole tree. Reloading the same input must come
  // back to this number; a tree left behind each time would raise it.
  const int live = doc->live_nodes;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(load("<div id=a><p>1</p><p>2</p></div>"), 0);
  EXPECT_EQ(doc->live_nodes, live);
  EXPECT_NE(by_id("a"), nullptr);
  // The shortcut to the html element must follow the new tree and not keep pointing into the freed
  // one.
  EXPECT_EQ(doc->html, tui_document_root(doc));
}

// Replaces the document while one of its own nodes is the target of a running event. The old nodes
// must stay readable until the listener returns, even though the new tree is already loaded.
TEST_F(HtmlTest, LoadInsideAListenerDefersTheOldTree) {
  ASSERT_EQ(load("<button id=b>old</button>"), 0);
  // The listener is a lambda without captures, passed as a plain function with a data pointer, so
  // the host and the result travel through this struct. It lives on the test's stack and must
  // outlast the event.
  struct Ctx {
    tui_host* host;
    std::string seen;
  } ctx{host, ""};
  tui_on(by_id("b"), "click", 5,
         [](tui_event* e, void* p) {
           auto* c = static_cast<Ctx*>(p);
           tui_load_html(c->host, "<p id=n>new</p>", 15);
           // The target was removed with the old tree but is still readable here.
           c->seen = text_of(tui_event_target(e));
         },
         &ctx);
  // The listener runs before this call returns, so the checks below see its effect without a
  // frame.
  tui::fire_pointer_event(tui::EVENT_CLICK, by_id("b"), 0, 0, 0, 0);
  EXPECT_EQ(ctx.seen, "old");
  // The old id no longer resolves, although its node was still readable during the event.
  EXPECT_EQ(by_id("b"), nullptr);
  EXPECT_EQ(text_of(by_id("n")), "new");
}
