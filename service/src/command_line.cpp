#include "service/command_line.hpp"

#include "tlib/text.hpp"

namespace service {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (tlib::equals_ascii_ci(a, "/inst")) {
      cl.install = true;
    } else if (tlib::equals_ascii_ci(a, "/uninst")) {
      cl.uninstall = true;
    } else if (tlib::equals_ascii_ci(a, "/open")) {
      cl.open = true;
    } else if (tlib::equals_ascii_ci(a, "/query")) {
      cl.query = true;
    } else if (tlib::equals_ascii_ci(a, "/autostart")) {
      // The word after it is always taken; only "on" and "off" make a request.
      if (i + 1 < args.size()) {
        const std::string& word = args[++i];
        if (tlib::equals_ascii_ci(word, "on")) cl.autostart = true;
        else if (tlib::equals_ascii_ci(word, "off")) cl.autostart = false;
      }
    } else if (tlib::equals_ascii_ci(a, "--lang")) {
      // The tag is not skipped by the switch scan: "--lang /open" also opens.
      cl.lang_given = true;
      if (!cl.lang_tag && i + 1 < args.size()) cl.lang_tag = args[i + 1];
    }
  }
  return cl;
}

}  // namespace service
