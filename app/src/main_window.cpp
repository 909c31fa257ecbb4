#include "app/main_window.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

#include "app/conv_job.hpp"
#include "app/main_document.hpp"
#include "app/main_menus.hpp"
#include "app/prefs_values.hpp"
#include "app/prefs_window.hpp"
#include "app/window_seams.hpp"
#include "core/options_from_settings.hpp"
#include "core/translate.hpp"
#include "platform/instance/instance_server.hpp"
#include "tlib/caption_document.hpp"
#include "tlib/dialog/colour_scheme.hpp"
#include "tlib/dialog/common.hpp"
#include "tlib/dialog/message_box.hpp"
#include "tlib_image/parallel.hpp"

namespace app {

namespace instance = platform::instance;

tlib::CaptionOptions main_caption_options(const CaptionColours& colours) {
  tlib::CaptionOptions options;
  options.background_set = colours.background_set;
  options.background = colours.background;
  options.resizable = true;
  options.dialog = false;
  options.minimisable = true;
  options.maximisable = true;
  options.show_icon = true;
  return options;
}

namespace {

ThemeLook main_look_of(const std::string& theme) {
  return theme_look(theme, tlib::dialog::system_prefers_dark(), main_document_css());
}

}  // namespace

MainWindow::MainWindow(MainState state, bool right_to_left)
    : tlib::CaptionHostWindow(main_caption_options(main_look_of(state.theme).caption)),
      state_(std::move(state)),
      close_question_(ask_close_during_run),
      worker_start_([](ConvJob job) { return start_conversion_worker(std::move(job)).has_value(); }),
      folder_picker_(pick_folder_dialog) {
  setObjectName("Quorvantix.Main");
  setAcceptDrops(true);
  setWindowTitle(QString::fromStdString(core::tr("쿼반틱스")));
  setLayoutDirection(right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
  // The captions follow our theme and direction from here on, not their own dark default.
  tlib::caption_set_rtl(right_to_left);
  tlib::caption_set_theme_known(true);
  const QSize client(MAIN_CLIENT_WIDTH, MAIN_CLIENT_HEIGHT);
  resize_client(client);
  setMinimumSize(caption() ? caption()->window_size_for_client(client) : client);
  if (tlib::Caption* band = caption()) {
    band->set_image_button_state(0);
    band->set_tooltip(QString::fromStdString(core::tr("환경설정")));
    band->set_image_button_callback([this] { open_prefs_window(*this); });
    band->layout_now();
    band->report_free_rect();
  }

  auto created = ui::Document::create();
  if (!created) return;
  auto document = std::move(*created);
  const ThemeLook now = look();
  if (!document->load_html(main_document_html()) || !document->load_css(now.style_sheet)) return;
  auto attached = tlib::attach_document_to_client_area(*document, *this);
  if (!attached) return;
  document_bounds_ = *attached;
  document_ = std::move(document);
  shown_sheet_ = now.style_sheet;

  const std::int32_t mode = resize_mode_from_settings();
  if (auto size_mode = document_->element_by_id("size-mode")) (void)size_mode->set_selected_index(mode);
  document_->set_hidden_by_id("size-box", mode != 0);
  document_->set_value_by_id("size", size_field_from_settings(mode));
  apply_look(now);
  apply_main_texts(*document_, state_, right_to_left);
  build_file_rows(*document_, state_);
  add_listeners();
  // A change of the desktop's colour scheme reaches both windows while they are open.
  scheme_watcher_ = new tlib::dialog::ColourSchemeWatcher([this](bool) { refresh_theme(); }, this);
}

MainWindow::~MainWindow() {
  // The preferences' hooks reach into this window.
  delete preferences_window();
  // The bounds stop following before the document (and its view) goes.
  QObject::disconnect(document_bounds_);
  document_.reset();
}

ThemeLook MainWindow::look() const { return main_look_of(state_.theme); }

void MainWindow::apply_look(const ThemeLook& look) {
  if (document_) {
    if (look.style_sheet != shown_sheet_ && document_->load_css(look.style_sheet)) shown_sheet_ = look.style_sheet;
    apply_theme_marks(*document_, look);
  }
  const bool was_dark = tlib::caption_dark();
  tlib::caption_set_dark(look.dark);
  if (was_dark != look.dark) tlib::caption_broadcast_theme(true);
  if (tlib::Caption* band = caption()) band->set_theme(main_caption_options(look.caption));
  if (PrefsWindow* prefs = preferences_window()) prefs->restyle_caption();
}

void MainWindow::refresh_theme() {
  apply_look(look());
  if (PrefsWindow* prefs = preferences_window()) prefs->restyle();
}

void MainWindow::apply_language() {
  const bool rtl = core::is_rtl();
  setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  const bool was_rtl = tlib::caption_rtl();
  tlib::caption_set_rtl(rtl);
  if (was_rtl != rtl) tlib::caption_broadcast_theme(true);
  setWindowTitle(QString::fromStdString(core::tr("쿼반틱스")));
  if (tlib::Caption* band = caption()) band->set_tooltip(QString::fromStdString(core::tr("환경설정")));
  if (document_) {
    apply_main_texts(*document_, state_, rtl);
    build_file_rows(*document_, state_);
  }
}

PrefsHooks MainWindow::prefs_hooks() {
  PrefsHooks hooks;
  // The preferences never outlive this window, which owns and closes them.
  hooks.style_sheet = [this] { return theme_look(state_.theme, tlib::dialog::system_prefers_dark(), prefs_document_css()).style_sheet; };
  hooks.set_theme = [this](ui::Document& doc) { apply_theme_marks(doc, look()); };
  hooks.caption_colours = [this] {
    const CaptionColours c = look().caption;
    return std::pair<bool, std::uint32_t>{c.background_set, c.background};
  };
  hooks.current_format = [this] { return state_.format; };
  hooks.set_output_format = [this](const std::string& name) { set_output_format(name); };
  hooks.save_folder = [this] { return state_.save_folder; };
  hooks.pick_folder = [this](QWidget* owner, const std::filesystem::path& start) {
    auto chosen = folder_picker_(owner, start);
    if (chosen) state_.save_folder = chosen->string();
    return chosen;
  };
  hooks.theme_changed = [this] {
    state_.theme = normalize_theme(core::setting_str(core::load_settings(), "theme", std::string(SYSTEM_THEME)));
    apply_look(look());
  };
  hooks.language_changed = [this] { apply_language(); };
  return hooks;
}

void MainWindow::pick_save_folder() {
  if (PrefsWindow* prefs = preferences_window()) {
    prefs->pick_save_folder();
    return;
  }
  if (const auto chosen = prefs_hooks().pick_folder(this, std::filesystem::path(state_.save_folder)))
    prefs::store_save_folder(chosen->string());
}

std::optional<std::string> MainWindow::listen_for_instances() {
  server_ = std::make_unique<instance::InstanceServer>([this](const std::string& message) {
    if (message == instance::MSG_SHUT_DOWN) on_shut_down();
    if (message == instance::MSG_ACTIVATE) on_activate();
  });
  if (auto listening = server_->listen(instance::ROLE_MAIN); !listening) return listening.error().message;
  return std::nullopt;
}

void MainWindow::add_listeners() {
  ui::Document& doc = *document_;
  // Commands run after the event's dispatch, never inside it.
  const auto later = [this](std::function<void()> command) {
    return [this, command = std::move(command)](ui::UiEvent&) { QTimer::singleShot(0, this, command); };
  };
  if (auto list = doc.element_by_id("list")) {
    doc.on(*list, "mousedown", [this](ui::UiEvent& event) {
      apply_list_press(state_.selection, row_of(event.target()), event.button(), event.modifiers());
      apply_selection_classes(*document_, state_.selection);
    });
    doc.on(*list, "contextmenu", [this](ui::UiEvent& event) {
      event.prevent_default();
      QTimer::singleShot(0, this, [this] { show_list_menu(*this); });
    });
  }
  if (auto size_mode = doc.element_by_id("size-mode")) {
    doc.on(*size_mode, "change", [this](ui::UiEvent& event) {
      const std::int32_t mode = std::max(0, event.target().selected_index());
      core::save_setting_int("resize", mode);
      document_->set_hidden_by_id("size-box", mode != 0);
      // The field keeps its text in mode 0; the other modes show their stored size.
      if (mode != 0) document_->set_value_by_id("size", size_field_from_settings(mode));
    });
  }
  if (auto size = doc.element_by_id("size")) {
    doc.on(*size, "input", [](ui::UiEvent& event) {
      const auto target = event.target();
      const std::string value = target.value();
      if (const std::string digits = digits_only(value); digits != value) (void)target.set_value(digits);
    });
    doc.on(*size, "change", [this](ui::UiEvent&) { save_size_field(*document_); });
  }
  if (auto presets = doc.element_by_id("size-presets"))
    doc.on(*presets, "click", later([this] { show_size_presets_menu(*this); }));
  if (auto start = doc.element_by_id("start")) {
    doc.on(*start, "click", later([this] { start_run(); }));
    doc.on(*start, "contextmenu", [this](ui::UiEvent& event) {
      event.prevent_default();
      QTimer::singleShot(0, this, [this] { show_format_menu(*this, state_); });
    });
  }
}

void MainWindow::set_output_format(std::string name) {
  state_.format = std::move(name);
  core::save_setting_str("format", state_.format);
  if (document_) set_convert_caption(*document_, state_);
}

void MainWindow::add_paths(const std::vector<std::filesystem::path>& paths) {
  if (state_.converting) return;
  for (const auto& path : paths) core::add_input_path(state_.list, path, false);
  if (document_) build_file_rows(*document_, state_);
}

void MainWindow::remove_from_list(bool all) {
  if (state_.converting) return;
  if (all) {
    state_.list = {};
  } else {
    const std::vector<std::size_t> chosen(state_.selection.rows.begin(), state_.selection.rows.end());
    core::remove_list_entries(state_.list, chosen);
  }
  state_.reasons.clear();
  state_.selection = {};
  if (document_) build_file_rows(*document_, state_);
}

void MainWindow::start_run() {
  if (state_.auto_mode && state_.auto_done) {
    on_close_request();
    return;
  }
  if (state_.converting || state_.list.entries.empty() || !document_) return;
  save_size_field(*document_);
  const core::Settings settings = core::load_settings();
  auto prepared = prepare_run(settings, state_, *document_);
  if (!prepared) {
    show_error_box(this, core::tr("쿼반틱스"), prepared.error());
    return;
  }
  state_.remove_after_run = core::setting_int(settings, "after_remove", 0) != 0;
  state_.run_format = state_.format;
  state_.reasons.clear();
  tlib::image::set_thread_cap(core::read_thread_cap(settings));

  ConvJob job;
  job.options = std::move(*prepared);
  job.recycle = core::setting_int(settings, "after_recycle", 0) != 0;
  job.entries = job_entries_from(state_.list);
  for (const JobEntry& entry : job.entries)
    if (entry.convertible) state_.list.entries[entry.index].state = 0;
  build_file_rows(*document_, state_);
  clean_output_folders(job.entries, job.options);

  core::CANCEL_REQUESTED.exchange(0);
  auto [sender, receiver] = make_worker_channel();
  state_.receiver = std::move(receiver);
  state_.close_requested = false;
  state_.total = job.entries.size();
  job.sender = std::move(sender);
  // The worker may outlive the window; a wake-up for a window that is gone is dropped.
  QPointer<MainWindow> self(this);
  job.wake_window = [self] {
    QMetaObject::invokeMethod(
        qApp, [self] { if (self) self->drain_worker(); }, Qt::QueuedConnection);
  };
  set_converting(true);
  if (!worker_start_(std::move(job))) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
}

void MainWindow::drain_worker() {
  while (state_.receiver) {
    const auto messages = state_.receiver->take_all();
    if (messages.empty()) return;
    for (const WorkerMsg& msg : messages) {
      if (apply_worker_message(state_, msg)) {
        end_of_run();
        return;
      }
      if (document_) {
        update_row_state(*document_, state_, msg.index);
        set_progress(*document_, msg.done, state_.total);
      }
    }
  }
}

void MainWindow::end_of_run() {
  state_.receiver.reset();
  if (remove_succeeded(state_)) {
    state_.selection = {};
    if (document_) build_file_rows(*document_, state_);
  }
  set_converting(false);
}

void MainWindow::set_converting(bool on) {
  state_.converting = on;
  if (document_) show_converting(*document_, state_);
  if (on) return;
  if (state_.auto_mode) state_.auto_done = true;
  if (document_) set_convert_caption(*document_, state_);
  if (state_.auto_mode || state_.close_requested) on_close_request();
}

void MainWindow::on_close_request() {
  if (!state_.converting) {
    destroy_window();
    return;
  }
  if (state_.close_requested) return;
  // Asked once: a second close while the box is up finds the flag set.
  state_.close_requested = true;
  const std::optional<bool> yes = close_question_(this);
  if (!yes.value_or(false)) {
    state_.close_requested = false;
    return;
  }
  if (!state_.converting) {
    destroy_window();
    return;
  }
  core::CANCEL_REQUESTED.exchange(1);
}

void MainWindow::on_shut_down() {
  if (state_.converting) {
    state_.close_requested = true;
    core::CANCEL_REQUESTED.exchange(1);
    return;
  }
  on_close_request();
}

void MainWindow::on_activate() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void MainWindow::destroy_window() {
  may_close_ = true;
  close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (may_close_) {
    event->accept();
    return;
  }
  event->ignore();
  // The question box must not run inside the close event itself.
  QTimer::singleShot(0, this, [this] { on_close_request(); });
}

namespace {

bool offers_copy(const QDropEvent& event) { return (event.possibleActions() & Qt::CopyAction) != 0; }

}  // namespace

std::vector<std::filesystem::path> dropped_local_paths(const QMimeData& mime) {
  std::vector<std::filesystem::path> paths;
  for (const QUrl& url : mime.urls()) {
    if (!url.isLocalFile()) continue;
    const QByteArray bytes = QFile::encodeName(url.toLocalFile());
    if (!bytes.isEmpty()) paths.emplace_back(bytes.toStdString());
  }
  return paths;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  entered_paths_ = dropped_local_paths(*event->mimeData());
  if (!offers_copy(*event) || entered_paths_.empty()) {
    entered_paths_.clear();
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!offers_copy(*event)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (!offers_copy(*event)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  auto paths = dropped_local_paths(*event->mimeData());
  // Some sources no longer answer for their data at the drop; what they offered on entering
  // is the same drag.
  if (paths.empty()) paths = std::move(entered_paths_);
  entered_paths_.clear();
  add_paths(paths);
}

std::optional<bool> ask_close_during_run(QWidget* owner) {
  const std::string text = core::tr("변환을 중단하고 종료할까요?") + "\n\n" + core::tr("진행 중인 작업을 마친 뒤 종료됩니다.");
  auto answer = tlib::dialog::message_box(owner, core::tr("쿼반틱스"), text, false, true, false, false,
                                          tlib::dialog::ICON_QUESTION);
  if (!answer) return std::nullopt;
  return *answer;
}

}  // namespace app
