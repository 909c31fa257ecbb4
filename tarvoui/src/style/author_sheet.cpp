/*
 * Replaces a document's author style sheet with one parsed from new text, and tells whether a
 * resize can change the computed styles. Loading frees the old sheet through its stored hook,
 * parses the new one, copies its flags into the document's hooks and requests a font per face. The
 * resize check then reads the sheet that loading installed.
 */
#include "style/author_sheet.hpp"

#include "status/error.hpp"
#include "css/selector_match.hpp"
#include "css/style_sheet.hpp"
#include "style/cascade.hpp"
#include "text/font_registry.hpp"

namespace tui {

std::int32_t load_author_css(Document* document, const char* text, std::size_t length) {
  if (document->author_sheet && document->sheet_hooks.sheet_free)
    document->sheet_hooks.sheet_free(document->author_sheet);
  // Cleared first, so a failed creation leaves no sheet rather than a freed pointer.
  document->author_sheet = nullptr;
  document->sheet_hooks = AuthorSheetHooks{};

  StyleSheet* sheet = style_sheet_create(&document->atoms);
  if (!sheet) {
    set_error("css: out of memory");
    return TUI_OUT_OF_MEMORY;
  }
  const int status = css(*sheet, text, length);
  // Installed whatever the status says; a parse error changes just the return value.
  document->author_sheet = sheet;
  AuthorSheetHooks& h = document->sheet_hooks;
  h.structural = (sheet->flags & SHEET_STRUCTURAL) != 0;
  h.has = (sheet->flags & SHEET_HAS) != 0;
  h.has_needs_full_restyle = (sheet->flags & SHEET_HAS_FULL_RESTYLE) != 0;
  h.has_compound_matches = author_has_compound_matches;
  h.sheet_free = style_sheet_destroy;
  h.attribute_affects_style = attribute_affects_style;

  for (std::uint32_t i = 0; i < sheet->face_count; ++i) {
    const FontFace& f = sheet->faces[i];
    request_font(atom_text(&document->atoms, f.family), atom_length(&document->atoms, f.family),
                 atom_text(&document->atoms, f.source), atom_length(&document->atoms, f.source));
  }
  return status == CSS_OK ? TUI_OK : TUI_OUT_OF_MEMORY;
}

bool media_queries_changed(const Document* document, float old_width, float old_height, float width, float height) {
  // Lengths already resolved from vw or vh go stale on a resize, media rules or not.
  if (viewport_units_resolved(document)) return true;
  const StyleSheet* sheet = document->author_sheet;
  if (!sheet || !(sheet->flags & SHEET_MEDIA)) return false;
  MediaEnv before;
  before.width = old_width;
  before.height = old_height;
  before.dark = document->prefers_dark;
  before.coarse_pointer = document->coarse_pointer;
  MediaEnv after = before;
  after.width = width;
  after.height = height;
  for (std::uint32_t i = 0; i < sheet->rule_count; ++i) {
    const MediaCondition* m = sheet->rules[i].media;
    // Just a flipped answer counts: min-width 600px flips from 500 to 700, not from 700 to 800.
    if (m && media_matches(m, before) != media_matches(m, after)) return true;
  }
  return false;
}

}  // namespace tui
