// What one run asks of the engine, and the process-wide cancel flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace core {

struct KeepName {};
struct Sequence {
  std::uint64_t digits = 3;  // 1..6
  std::string text;
  // Shared by every file of a run; the application attaches a fresh one (value 0) per run.
  std::shared_ptr<std::atomic<std::uint32_t>> counter;
};
struct Affix {
  bool front = false;
  std::string text;
};
struct Random {
  std::uint32_t classes = 7;  // 1 upper case, 2 lower case, 4 digits, 8 symbols
  std::uint64_t length = 8;   // 4..64
};
using RenameOptions = std::variant<KeepName, Sequence, Affix, Random>;

inline std::shared_ptr<std::atomic<std::uint32_t>> new_sequence_counter() {
  return std::make_shared<std::atomic<std::uint32_t>>(0);
}

inline constexpr std::uint32_t RESIZE_TO_WIDTH = 1;
inline constexpr std::uint32_t RESIZE_TO_HEIGHT = 2;

struct ConvOptions {
  std::string format;                 // "JPG", "PNG", … as picked; compared ignoring ASCII case
  std::filesystem::path out_folder;   // empty: beside the source
  std::string subfolder;              // empty: none
  RenameOptions rename = KeepName{};
  std::int32_t quality = 75;          // 40..100 from the settings
  std::uint32_t resize_mode = 0;      // RESIZE_TO_WIDTH, RESIZE_TO_HEIGHT, else none
  std::int32_t resize_size = 0;       // <= 0: none
  bool force_magick = false;
};

// Cleared by the application before a run, set to stop it; the engine only reads it.
inline std::atomic<std::uint8_t> CANCEL_REQUESTED{0};

inline bool cancel_requested() { return CANCEL_REQUESTED.load() != 0; }

}  // namespace core
