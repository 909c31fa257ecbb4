// Comparing one corpus document's layout with the rectangles headless Chromium gave for it
// (golden files written by layout_harness/render_chromium.py; each corpus folder records its
// Chromium version in CHROMIUM_VERSION).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "layout_harness/corpus_document.hpp"
#include "qv/test_support.hpp"

namespace tui_layout_test {

inline constexpr double CHROMIUM_TOLERANCE = 1.0 / 64.0;

inline std::filesystem::path tests_dir() { return qv::test::source_dir() / "tarvoui" / "tests"; }

// The stems of the .html documents in a corpus folder, sorted.
inline std::vector<std::string> corpus_names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() == ".html") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Where the dialect lays an element out differently from CSS on purpose, DIR/dialect.json holds
// our rectangle for it and the reason: {"NAME": {"ID": {"rect": [x, y, w, h], "why": "..."}}}.
inline nlohmann::json dialect_differences(const std::filesystem::path& dir, const std::string& name) {
  const std::filesystem::path file = dir / "dialect.json";
  if (!std::filesystem::exists(file)) return nlohmann::json::object();
  const auto all = nlohmann::json::parse(qv::test::read_text(file));
  return all.contains(name) ? all.at(name) : nlohmann::json::object();
}

inline bool within_tolerance(const double got[4], const nlohmann::json& want) {
  for (int i = 0; i < 4; ++i) {
    if (std::abs(got[i] - want[i].get<double>()) > CHROMIUM_TOLERANCE) return false;
  }
  return true;
}

// Lays out DIR/NAME.html after the corpus prelude and expects every rectangle of DIR/NAME.json,
// except those recorded as dialect differences: they must have the recorded rectangle, and
// Chromium's must still differ from it.
inline void expect_matches_chromium(const std::filesystem::path& dir, const std::string& name) {
  const std::filesystem::path golden = dir / (name + ".json");
  ASSERT_TRUE(std::filesystem::exists(golden))
      << "no golden file for " << name << "; run layout_harness/render_chromium.py on " << dir;
  const auto expected = nlohmann::json::parse(qv::test::read_text(golden));
  const auto dialect = dialect_differences(dir, name);
  const std::string prelude = qv::test::read_text(tests_dir() / "layout_harness" / "corpus_prelude.css");
  const auto doc = split_corpus_document(qv::test::read_text(dir / (name + ".html")), prelude);
  tui_host* host = tui_host_create();
  ASSERT_NE(host, nullptr);
  const auto rects = lay_out(host, doc);
  tui_host_destroy(host);
  EXPECT_EQ(rects.size(), expected.size()) << rects_json(rects);
  for (const auto& [id, differs] : dialect.items()) {
    ASSERT_TRUE(expected.contains(id)) << "dialect difference for #" << id << ", which Chromium does not report";
    const double chromium[4] = {expected.at(id)[0].get<double>(), expected.at(id)[1].get<double>(),
                                expected.at(id)[2].get<double>(), expected.at(id)[3].get<double>()};
    EXPECT_FALSE(within_tolerance(chromium, differs.at("rect"))) << "#" << id << " now agrees with Chromium: drop its dialect difference";
  }
  for (const auto& [id, chromium] : expected.items()) {
    const auto it = rects.find(id);
    if (it == rects.end()) {
      ADD_FAILURE() << "#" << id << " was not laid out";
      continue;
    }
    const bool recorded = dialect.contains(id);
    const auto& want = recorded ? dialect.at(id).at("rect") : chromium;
    const std::string source = recorded ? " (dialect: " + dialect.at(id).at("why").get<std::string>() + ")" : "";
    const double got[4] = {it->second.x, it->second.y, it->second.width, it->second.height};
    static const char* const fields[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i], want[i].get<double>(), CHROMIUM_TOLERANCE) << "#" << id << " " << fields[i] << source;
    }
  }
}

}  // namespace tui_layout_test
