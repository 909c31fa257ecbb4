// The main program in its "/conv" mode as a child: the dropped list goes to its standard input
// without blocking the GUI thread, and its progress lines come back as callbacks on that
// thread. The input stays open while the child runs; closing it is the cancel request.
#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "service/progress_lines.hpp"

class QProcess;

namespace service {

struct ConversionCallbacks {
  std::function<void(std::int32_t total)> total;
  std::function<void()> file_done;
  std::function<void(Outcome)> finished;
};

class ConversionChild : public QObject {
 public:
  // `list` comes from build_path_list: its skipped names count as failed files.
  ConversionChild(std::filesystem::path program, std::string format, PathList list, ConversionCallbacks callbacks,
                  QObject* parent = nullptr);
  ~ConversionChild() override;

  // False when nothing could be started (the callbacks are then never called).
  bool start();
  // Closes the child's input: the child cancels and ends; its outcome still arrives.
  void cancel();
  bool running() const;

 private:
  void on_output();
  void on_finished();
  void deliver(const std::string& line);
  int lost_names() const;

  std::filesystem::path program_;
  std::string format_;
  PathList list_;
  ConversionCallbacks callbacks_;
  QProcess* process_ = nullptr;
  LineAssembler lines_;
  Outcome outcome_ = Outcome::Failure;
  std::int64_t written_ = 0;
  bool total_seen_ = false;
  bool ended_ = false;
};

}  // namespace service
