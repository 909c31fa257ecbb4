#include "service/translation.hpp"

#include <QString>

#include "service/translation_resource.hpp"

namespace service {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) == 0;
}

}  // namespace

TranslationTable TranslationTable::parse(std::string_view text) {
  if (text.size() > 2 && text.starts_with(BOM)) text.remove_prefix(BOM.size());
  TranslationTable table;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!last && line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      table.lines_.push_back({std::nullopt, {}});
    else
      table.lines_.push_back({std::string(line.substr(0, eq)), unescape(line.substr(eq + 1))});
    if (last) break;
    start = end + 1;
  }
  return table;
}

TranslationTable TranslationTable::builtin() {
  auto text = unpack_resource(builtin_translation_resource());
  return text ? parse(*text) : TranslationTable{};
}

std::string TranslationTable::translate(std::string_view source, std::string_view language) const {
  if (lines_.empty() || source.empty()) return std::string(source);
  std::size_t hit = lines_.size();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].code && equals_ignoring_case(lines_[i].text, source)) {
      hit = i;
      break;
    }
  }
  if (hit == lines_.size()) return std::string(source);
  std::size_t first = hit, last = hit + 1;
  while (first > 0 && lines_[first - 1].code) --first;
  while (last < lines_.size() && lines_[last].code) ++last;
  const auto find = [&](std::string_view code) -> const std::string* {
    for (std::size_t i = first; i < last; ++i)
      if (*lines_[i].code == code) return &lines_[i].text;
    return nullptr;
  };
  const std::string* found = find(language);
  if (!found && language.size() > 2 && language[2] == '-') found = find(language.substr(0, 2));
  if (!found) found = find("en");
  return found ? *found : std::string(source);
}

}  // namespace service
