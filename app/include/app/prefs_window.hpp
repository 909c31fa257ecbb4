// The preferences window: a small owned window showing the preferences document. Every change
// is saved at once; the window closes with its close button or Escape. While it is open the
// main window is disabled, so it behaves as a modal dialog.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/prefs_page.hpp"
#include "bindings/tarvoui.hpp"
#include "tlib/caption_host.hpp"

namespace app {

inline constexpr int PREFS_WIDTH = 560;
inline constexpr int PREFS_HEIGHT = 470;

// The preferences caption: a dialog's (close button only, no icon, not resizable) with the
// accent line under it.
tlib::CaptionOptions prefs_caption_options(bool background_set, std::uint32_t background);

class PrefsWindow : public tlib::CaptionHostWindow {
 public:
  PrefsWindow(QWidget* owner, PrefsHooks hooks);
  ~PrefsWindow() override;

  ui::Document* document() const { return document_.get(); }
  const PrefsHooks& hooks() const { return hooks_; }
  // Loads and fills the page; false (nothing shown) when the document cannot be built.
  bool build(const std::function<ui::UiResult<>(ui::Document&, QWidget*)>& load);
  // The folder picker of the save choice, owned by this window; the save row then shows the
  // stored choice again, also after a cancel.
  void pick_save_folder();
  // The page, its marks and the caption in the current theme (after a system change).
  void restyle();
  // Only the caption's colours (the page restyles itself after the user's theme choice).
  void restyle_caption();

 private:
  QPointer<QWidget> owner_;
  PrefsHooks hooks_;
  std::unique_ptr<ui::Document> document_;
};

// The page, its style sheet and the icon loaded into the document, then attached to the window.
ui::UiResult<> load_prefs_document(ui::Document& doc, QWidget* window, const PrefsHooks& hooks);

// Opens the window owned by `owner`, or brings the open one to the front. A document that
// cannot be built leaves no window behind, so a later call tries again. Failures are silent.
// `load` replaces the document loading (tests make it fail).
void open_preferences(QWidget* owner, PrefsHooks hooks = {},
                      std::function<ui::UiResult<>(ui::Document&, QWidget*)> load = {});
// The open window, or null.
PrefsWindow* preferences_window();

}  // namespace app
