// The main window: hosts the main document, takes dropped files, runs conversions on the
// worker and obeys the other instances' messages.
#pragma once

#include <QMetaObject>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/conv_job.hpp"
#include "app/main_state.hpp"
#include "app/prefs_page.hpp"
#include "app/theme_look.hpp"
#include "bindings/tarvoui.hpp"
#include "tlib/caption_host.hpp"

class QMimeData;

namespace platform::instance {
class InstanceServer;
}
namespace tlib::dialog {
class ColourSchemeWatcher;
}

namespace app {

inline constexpr int MAIN_CLIENT_WIDTH = 429;
inline constexpr int MAIN_CLIENT_HEIGHT = 483;

// The main window's caption: resizable, with minimise, maximise and the program's icon.
tlib::CaptionOptions main_caption_options(const CaptionColours& colours);

class MainWindow : public tlib::CaptionHostWindow {
 public:
  // The state comes filled by the road: format, list, auto mode, theme.
  MainWindow(MainState state, bool right_to_left);
  ~MainWindow() override;

  // False when the document could not be made; the window is then useless.
  bool ready() const { return document_ != nullptr; }
  ui::Document* document() const { return document_.get(); }
  const MainState& state() const { return state_; }

  // Listens on this process's instance socket; the failure text when it cannot.
  std::optional<std::string> listen_for_instances();

  // Local paths in drop order; ignored during a run.
  void add_paths(const std::vector<std::filesystem::path>& paths);
  // The start command: a run on the worker, or closing after an "/auto" run.
  void start_run();
  void on_close_request();
  void on_shut_down();
  void on_activate();
  // Applies what the worker has sent so far.
  void drain_worker();
  void remove_from_list(bool all);
  // Stores the chosen output format and shows it on the convert button.
  void set_output_format(std::string name);
  // The save-folder picker, owned by the preferences window when it is open; a chosen folder
  // becomes the save folder with the "chosen folder" save choice.
  void pick_save_folder();
  // The look of the stored theme now: the main page and captions, and the open preferences.
  void refresh_theme();
  // What the preferences page needs of this window.
  PrefsHooks prefs_hooks();
  // Where the document's view lies in the window (below the caption band).
  QPoint document_origin() const { return client_rect().topLeft(); }

  // The close question; answers Yes, No, or none when no box could be shown (taken as No).
  using CloseQuestion = std::function<std::optional<bool>(QWidget* owner)>;
  void set_close_question(CloseQuestion question) { close_question_ = std::move(question); }
  // Hands the job to its thread; false when no thread could be started.
  using WorkerStart = std::function<bool(ConvJob job)>;
  void set_worker_start(WorkerStart start) { worker_start_ = std::move(start); }
  // The folder picker (the preferences' own by default); tests answer it themselves.
  using FolderPicker = std::function<std::optional<std::filesystem::path>(QWidget* owner, const std::filesystem::path& start)>;
  void set_folder_picker(FolderPicker picker) { folder_picker_ = std::move(picker); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void add_listeners();
  void set_converting(bool on);
  void destroy_window();
  void end_of_run();
  ThemeLook look() const;
  // The main page and both captions in the look; the preferences page is its owner's.
  void apply_look(const ThemeLook& look);
  void apply_language();

  MainState state_;
  std::unique_ptr<ui::Document> document_;
  QMetaObject::Connection document_bounds_;
  std::string shown_sheet_;
  tlib::dialog::ColourSchemeWatcher* scheme_watcher_ = nullptr;
  std::unique_ptr<platform::instance::InstanceServer> server_;
  CloseQuestion close_question_;
  WorkerStart worker_start_;
  FolderPicker folder_picker_;
  bool may_close_ = false;
  std::vector<std::filesystem::path> entered_paths_;  // the files of the drag now over us
};

// The question box of a close during a run, through the dialog library.
std::optional<bool> ask_close_during_run(QWidget* owner);

// Only what a drop may add: local files, and only when Copy was offered (a file manager
// deletes the originals after a Move).
std::vector<std::filesystem::path> dropped_local_paths(const QMimeData& mime);

}  // namespace app
