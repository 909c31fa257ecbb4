/*
 * Works out where an output goes and what it is called. The folder comes from the options or the
 * source's place, the base name from the rename rule, and a number in brackets is added when the
 * name is taken. The names are tested against the disk but not reserved, so another process can
 * still take one before the commit. The small text helpers at the end also serve other parts, such
 * as the input list.
 */
#include "core/naming.hpp"

#include <limits>
#include <system_error>

#include "platform/utf8.hpp"
#include "siphash.hpp"
#include "utf8_text.hpp"

namespace core {

namespace fs = std::filesystem;

namespace {

std::string extension_text(std::string_view format) { return utf8::ascii_lower(format); }

// Any error while asking counts as free: the commit still never replaces a file.
bool entry_exists(const fs::path& p) {
  std::error_code ec;
  // The link itself is asked about, so a dangling link also counts as taken.
  const auto st = fs::symlink_status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

// Takes the first free number from the shared counter on and leaves the counter one past it. With
// text "img", three digits and a counter at 0, a folder holding img001.png gives img002, and the
// counter becomes 3. Without a counter each call starts at 1.
std::string sequence_name(const Sequence& seq, const fs::path& folder, std::string_view suffix,
                          const std::string& ext) {
  constexpr std::uint32_t LAST = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t n = seq.counter ? seq.counter->load() : 0;
  if (n == 0) n = 1;
  std::string candidate;
  for (;;) {
    candidate = seq.text + zero_padded(n, seq.digits);
    // The last 32-bit number is taken even if its file exists; going on would wrap to 0 and might
    // never end. unique_output_path then sorts out the clash.
    if (n == LAST || !entry_exists(folder / (candidate + std::string(suffix) + "." + ext))) break;
    ++n;
  }
  if (seq.counter) seq.counter->exchange(n == LAST ? LAST : n + 1);
  return candidate;
}

// Gives up looking after 100 taken names, which can happen with short names, and returns one more
// untested.
std::string random_free_name(const Random& r, const fs::path& folder, std::string_view suffix,
                             const std::string& ext) {
  constexpr int TRIES = 100;
  for (int i = 0; i < TRIES; ++i) {
    std::string name = random_name(r.length, r.classes);
    if (!entry_exists(folder / (name + std::string(suffix) + "." + ext))) return name;
  }
  return random_name(r.length, r.classes);
}

}  // namespace

// A fixed output folder beats the subfolder, which is placed beside the source.
fs::path output_folder_for(const fs::path& source, const ConvOptions& options) {
  if (!options.out_folder.empty()) return options.out_folder;
  fs::path folder = source.parent_path();
  if (!options.subfolder.empty()) folder /= options.subfolder;
  return folder;
}

ConvResult<> ensure_output_folder(const fs::path& source, const ConvOptions& options) {
  // Creates just the subfolder case. A folder the user chose is not created here, and the source's
  // own folder exists already.
  if (!options.out_folder.empty() || options.subfolder.empty()) return {};
  std::error_code ec;
  const fs::path folder = output_folder_for(source, options);
  fs::create_directories(folder, ec);
  if (ec) return conv_failure(folder.string() + ": cannot create the folder: " + ec.message());
  return {};
}

// Gives the name without extension. The suffix is what the caller will append later; it takes part
// in the search for a free sequence or random name but is not in the result. Affix and kept names
// are not tested here.
std::string output_base_name(const fs::path& source, const ConvOptions& options, const fs::path& folder,
                             std::string_view check_suffix) {
  const std::string stem = file_stem_text(source);
  const std::string ext = extension_text(options.format);
  if (const auto* affix = std::get_if<Affix>(&options.rename))
    return affix->front ? affix->text + stem : stem + affix->text;
  if (const auto* seq = std::get_if<Sequence>(&options.rename)) return sequence_name(*seq, folder, check_suffix, ext);
  if (const auto* r = std::get_if<Random>(&options.rename)) return random_free_name(*r, folder, check_suffix, ext);
  return stem;
}

// "a.png" becomes "a (1).png", then "a (2).png", until one is free.
fs::path unique_output_path(const fs::path& folder, std::string_view base, std::string_view format) {
  const std::string ext = extension_text(format);
  fs::path candidate = folder / (std::string(base) + "." + ext);
  for (std::uint64_t n = 1; entry_exists(candidate); ++n)
    candidate = folder / (std::string(base) + " (" + std::to_string(n) + ")." + ext);
  return candidate;
}

fs::path build_output_path(const fs::path& source, const ConvOptions& options) {
  const fs::path folder = output_folder_for(source, options);
  return unique_output_path(folder, output_base_name(source, options, folder, ""), options.format);
}

// The low four bits of classes pick the blocks in order: 1 upper case, 2 lower case, 4 digits, 8
// signs. So 7 gives letters and digits.
std::string random_name(std::uint64_t length, std::uint32_t classes) {
  static constexpr std::string_view BLOCKS[] = {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz",
                                                "0123456789", "!#$&()+-=@^_~"};
  // No known bit set would leave the alphabet empty and make the modulo below divide by zero. 6
  // means lower case and digits.
  if ((classes & 0xF) == 0) classes = 6;
  std::string alphabet;
  for (int bit = 0; bit < 4; ++bit)
    if (classes & (1u << bit)) alphabet += BLOCKS[bit];
  // A fresh key for each call, with the position hashed under it, makes the characters differ
  // between calls and along the name.
  const SipKey key = random_sip_key();
  const std::uint64_t now = precise_time_ns();
  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  for (std::uint64_t i = 0; i < length; ++i) out += alphabet[siphash13(key, i, now) % alphabet.size()];
  return out;
}

// Cuts at the last dot: "a.tar.gz" gives "a.tar", and ".png" gives an empty stem. Bytes that are
// not UTF-8 are replaced, so the result may differ from the name on disk.
std::string file_stem_text(const fs::path& path) {
  const std::string name = platform::utf8_lossy(path.filename().native());
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Unlike fs::path::extension this leaves out the dot and finds "PNG" in a file named just ".png".
// No dot gives an empty text.
std::string upper_extension(const fs::path& path) {
  const std::string name = path.filename().native();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : utf8::ascii_upper(name.substr(dot + 1));
}

// A minimum width, not a limit: 7 at three digits is "007", while 1234 stays "1234".
std::string zero_padded(std::uint64_t n, std::uint64_t digits) {
  std::string s = std::to_string(n);
  if (digits > s.size()) s.insert(0, static_cast<std::size_t>(digits - s.size()), '0');
  return s;
}

fs::path join_path(fs::path folder, std::string name) {
  folder /= std::move(name);
  return folder;
}

}  // namespace core
