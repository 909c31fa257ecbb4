// The staged result in the work folder, written as the encoder produces it, so that a large
// output is never held whole in memory.
#pragma once

#include <filesystem>
#include <string>

#include "tlib_image/image.hpp"

namespace core {

class StageFile final : public tlib::image::ByteSink {
 public:
  explicit StageFile(std::filesystem::path path) : path_(std::move(path)) {}
  ~StageFile();
  StageFile(const StageFile&) = delete;
  StageFile& operator=(const StageFile&) = delete;

  bool open();
  bool write(tlib::image::ByteView bytes) override;
  bool restart() override;
  // Closes the file; false when anything written may be lost.
  bool finish();
  std::string failure() const override;

 private:
  bool fail(int error);

  std::filesystem::path path_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace core
