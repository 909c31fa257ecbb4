#include "service/conversion_child.hpp"

#include <QProcess>

#include <algorithm>
#include <limits>

namespace service {

ConversionChild::ConversionChild(std::filesystem::path program, std::string format, PathList list,
                                 ConversionCallbacks callbacks, QObject* parent)
    : QObject(parent),
      program_(std::move(program)),
      format_(std::move(format)),
      list_(std::move(list)),
      callbacks_(std::move(callbacks)) {}

ConversionChild::~ConversionChild() {
  // The process object must outlive the child (its destructor kills it): once we go, the child
  // only loses its input and cancels by itself.
  if (process_ && process_->state() != QProcess::NotRunning) {
    process_->disconnect(this);
    process_->closeWriteChannel();
    QObject::connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
    process_->setParent(nullptr);
  }
}

bool ConversionChild::start() {
  if (list_.written == 0) return false;
  process_ = new QProcess(this);
  process_->setProgram(QString::fromStdString(program_.string()));
  process_->setArguments({"/conv", QString::fromStdString(format_)});
  process_->setStandardErrorFile(QProcess::nullDevice());
  connect(process_, &QProcess::readyReadStandardOutput, this, &ConversionChild::on_output);
  connect(process_, &QProcess::bytesWritten, this, [this](qint64 n) { written_ += n; });
  connect(process_, &QProcess::finished, this, &ConversionChild::on_finished);
  process_->start(QIODevice::ReadWrite);
  if (!process_->waitForStarted(-1)) {
    ended_ = true;
    return false;
  }
  // Buffered: Qt writes it as the pipe takes it, so a long list never stalls the event loop.
  process_->write(list_.bytes.data(), static_cast<qint64>(list_.bytes.size()));
  return true;
}

void ConversionChild::cancel() {
  if (process_ && process_->state() != QProcess::NotRunning) process_->closeWriteChannel();
}

bool ConversionChild::running() const { return process_ && !ended_; }

void ConversionChild::deliver(const std::string& line) {
  const auto event = parse_progress_line(line, outcome_);
  if (!event) return;
  if (event->kind == ProgressEvent::Kind::Total) {
    // Skipped names are files of this run too, each one failed already.
    const std::int64_t total =
        std::min<std::int64_t>(std::int64_t{event->total} + list_.skipped, std::numeric_limits<std::int32_t>::max());
    if (callbacks_.total) callbacks_.total(static_cast<std::int32_t>(total));
    if (!total_seen_ && callbacks_.file_done)
      for (int i = 0; i < list_.skipped; ++i) callbacks_.file_done();
    total_seen_ = true;
  } else if (callbacks_.file_done) {
    callbacks_.file_done();
  }
}

void ConversionChild::on_output() {
  const QByteArray bytes = process_->readAllStandardOutput();
  for (const auto& line : lines_.feed({bytes.constData(), static_cast<std::size_t>(bytes.size())})) deliver(line);
}

int ConversionChild::lost_names() const {
  // Names whose line end never reached the pipe (the child closed its input or died).
  int lost = 0;
  const auto& b = list_.bytes;
  for (std::size_t i = static_cast<std::size_t>(std::max<std::int64_t>(written_, 0)); i + 1 < b.size(); ++i)
    if (b[i] == '\n') ++lost;
  return lost;
}

void ConversionChild::on_finished() {
  if (ended_) return;
  ended_ = true;
  on_output();
  if (auto last = lines_.finish()) deliver(*last);
  Outcome outcome = outcome_;
  if (outcome != Outcome::Cancelled && (list_.skipped > 0 || lost_names() > 0)) outcome = Outcome::Failure;
  if (callbacks_.finished) callbacks_.finished(outcome);
}

}  // namespace service
