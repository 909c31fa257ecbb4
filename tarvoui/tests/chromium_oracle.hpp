// Headless Chromium as an independent oracle: a page is loaded from a temporary folder and
// writes its answer into the DOM as "RESULT" JSON "END", which --dump-dom hands back.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "qv/test_support.hpp"

namespace tui_oracle {

// Debian's Chromium, or empty when it is not installed.
inline std::string chromium_binary() {
  for (const char* p : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (access(p, X_OK) == 0) return p;
  return {};
}

struct ChromiumAnswer {
  std::optional<nlohmann::json> result;  // none when the page gave no RESULT...END
  std::string err;                       // Chromium's standard error, for failure messages
};

// Runs the page with a fresh profile and the flags that keep Chromium off the network.
// --no-sandbox only as root, where Chromium refuses to start without it.
inline ChromiumAnswer run_chromium_page(const std::string& chromium, const std::string& page,
                                        const std::vector<std::string>& extra_flags = {}) {
  qv::test::TempDir dir;
  qv::test::write_bytes(dir / "page.html", page);
  std::vector<std::string> argv = {chromium, "--headless", "--disable-gpu", "--disable-background-networking",
                                   "--disable-component-update", "--disable-sync", "--no-first-run",
                                   "--user-data-dir=" + (dir / "profile").string()};
  argv.insert(argv.end(), extra_flags.begin(), extra_flags.end());
  argv.push_back("--dump-dom");
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.push_back("file://" + (dir / "page.html").string());
  const qv::test::RunResult r = qv::test::run(argv);
  ChromiumAnswer answer{std::nullopt, r.err};
  const std::size_t begin = r.out.find("RESULT"), end = r.out.find("END", begin);
  if (begin != std::string::npos && end != std::string::npos)
    answer.result = nlohmann::json::parse(r.out.substr(begin + 6, end - begin - 6));
  return answer;
}

}  // namespace tui_oracle
