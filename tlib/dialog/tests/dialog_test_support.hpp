// Test helpers: a widget application for the test program, a fake xdg-open on PATH that
// records how it was started, and a way to answer the message box a call is waiting on.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "qv/test_support.hpp"
#include "tlib/dialog/message_box.hpp"

// A main that runs the tests inside a widget application; listing them needs no display.
#define QV_DIALOG_TEST_MAIN()                                \
  int main(int argc, char** argv) {                          \
    ::testing::InitGoogleTest(&argc, argv);                  \
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();  \
    QApplication app(argc, argv);                            \
    return RUN_ALL_TESTS();                                  \
  }

namespace dialog_test {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds or the time is up; the result of `done` at the end.
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  QDeadlineTimer deadline(limit.count());
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The message box that is open now, if any.
inline QDialog* open_message_box() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == tlib::dialog::MESSAGE_BOX_NAME && w->isVisible()) return qobject_cast<QDialog*>(w);
  return nullptr;
}

// Once a message box is open, runs `act` on it on the GUI thread (the box's own loop delivers
// the timer). Call before the call that shows the box.
inline void when_box_opens(std::function<void(QDialog*)> act) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QDialog* box = open_message_box()) {
      timer->stop();
      timer->deleteLater();
      act(box);
    }
  });
  timer->start(5);
}

// A fake xdg-open first on PATH. Each start appends a record: the user id, then the arguments,
// NUL-separated, then an empty field.
class FakeOpener {
 public:
  struct Call {
    std::string uid;
    std::vector<std::string> args;
  };

  FakeOpener() {
    // Readable by any user: as root the opener runs as the invoking user.
    chmod(dir_.path().c_str(), 0755);
    const fs::path bin = dir_ / "bin";
    fs::create_directory(bin);
    chmod(bin.c_str(), 0755);
    log_ = dir_ / "calls.log";
    qv::test::write_bytes(log_, std::string());
    chmod(log_.c_str(), 0666);
    const fs::path script = bin / "xdg-open";
    qv::test::write_bytes(script, "#!/bin/sh\n{ id -u | tr -d '\\n'; printf '\\0'; printf '%s\\0' \"$@\"; printf '\\0'; } >> '" +
                                      log_.string() + "'\n");
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    setenv("PATH", (bin.string() + ":" + saved_path_).c_str(), 1);
  }
  ~FakeOpener() { setenv("PATH", saved_path_.c_str(), 1); }
  FakeOpener(const FakeOpener&) = delete;
  FakeOpener& operator=(const FakeOpener&) = delete;

  std::vector<Call> calls() const {
    const std::string text = qv::test::read_text(log_);
    std::vector<std::string> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t end = text.find('\0', pos);
      if (end == std::string::npos) break;
      fields.push_back(text.substr(pos, end - pos));
      pos = end + 1;
    }
    std::vector<Call> out;
    for (std::size_t i = 0; i < fields.size();) {
      Call c{fields[i++], {}};
      while (i < fields.size() && !fields[i].empty()) c.args.push_back(fields[i++]);
      ++i;  // the empty field that ends the record
      out.push_back(c);
    }
    return out;
  }

  // Waits until `n` starts have been recorded (the event loop runs meanwhile).
  bool wait_for_calls(std::size_t n) const {
    return pump_until([&] { return calls().size() >= n; });
  }

 private:
  qv::test::TempDir dir_;
  fs::path log_;
  std::string saved_path_;
};

// As root every opener runs as the invoking user; tests that expect an opener name one.
inline std::string expected_opener_uid() {
  if (geteuid() != 0) return std::to_string(geteuid());
  setenv("SUDO_UID", "65534", 1);
  return "65534";
}

}  // namespace dialog_test
