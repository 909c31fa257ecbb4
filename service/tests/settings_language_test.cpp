// The settings reader and the choice of the language, as one table each.
#include <gtest/gtest.h>

#include "qv/test_support.hpp"
#include "service/config_reader.hpp"
#include "service/language.hpp"
#include "service/translation.hpp"

namespace {

using namespace service;

TEST(ConfigReader, IntegerValues) {
  struct Case {
    const char* text;
    const char* key;
    int fallback;
    int expected;
  };
  // The first line whose key matches exactly decides: case counts, a longer key is no match, and a
  // second draghold is not used. Section headers, # lines, a byte order mark and blanks around key
  // and value are passed over. 2.0 is refused whole and gives the fallback 3, not 2. 1000000009 is
  // the largest number taken here; 1000000010 already falls back.
  const std::vector<Case> cases = {
      {"dragtap=2", "dragtap", 3, 2},
      {"  dragtap \t=  2 \r\n", "dragtap", 3, 2},
      {"dragtap = 2.0", "dragtap", 3, 3},
      {"draghold = -1", "draghold", 0, -1},
      {"draghold = +7", "draghold", 0, 7},
      {"draghold = -", "draghold", 0, 0},
      {"draghold = ", "draghold", 0, 0},
      {"draghold = 1000000009", "draghold", 0, 1000000009},
      {"draghold = 1000000010", "draghold", 0, 0},
      {"draghold = 10000000090", "draghold", 0, 0},
      {"draghold = 2147483648", "draghold", 5, 5},
      {"DragHold = 4", "draghold", 0, 0},
      {"draghold = 4\ndraghold = 5", "draghold", 0, 4},
      {"[section]\n# draghold = 1\ndraghold = 2", "draghold", 0, 2},
      {"\xEF\xBB\xBF" "dragtap = 6", "dragtap", 3, 6},
      {"dragtapx = 6\nxdragtap = 6", "dragtap", 3, 3},
      {"dragtap 6", "dragtap", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(config_get_int(c.text, c.key, c.fallback), c.expected);
  }
}

TEST(ConfigReader, StringValues) {
  struct Case {
    std::string text;
    // One place is kept back, so the result holds at most capacity - 1 characters: capacity 2
    // keeps one of two Hangul syllables, with all three of its bytes.
    std::size_t capacity;
    std::optional<std::string> expected;
  };
  // An empty pair of quotes is a value, while a missing or unclosed quote gives nothing. A
  // backslash keeps the next quote from ending the value but stays in the result. A value of 19
  // characters is cut; one of 300 gives nothing.
  const std::vector<Case> cases = {
      {"theme = \"dark\"", THEME_CAPACITY, "dark"},
      {"theme=\"\"", THEME_CAPACITY, ""},
      {"theme = dark", THEME_CAPACITY, std::nullopt},
      {"theme = \"", THEME_CAPACITY, std::nullopt},
      {"theme = \"a\\\"b\"", THEME_CAPACITY, "a\\\"b"},  // no escapes undone
      {"theme = \"0123456789abcdefXYZ\"", THEME_CAPACITY, "0123456789abcde"},
      {"theme = \"\xED\x95\x9C\xEA\xB8\x80\"", 2, "\xED\x95\x9C"},  // cut by characters
      {"theme = \"" + std::string(300, 'x') + "\"", THEME_CAPACITY, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(config_get_string(c.text, "theme", c.capacity), c.expected);
  }
}

TEST(ConfigReader, FileRules) {
  qv::test::TempDir dir;
  const auto path = dir / "Quorvantix.toml";
  EXPECT_FALSE(read_config_file(path)) << "missing";
  // The language line is 16 bytes, so this file is 16 over the limit; the next one, with 17 fewer
  // fillers, ends one byte below it.
  qv::test::write_bytes(path, std::string("language = \"de\"\n") + std::string(MAX_CONFIG_FILE_BYTES, '#'));
  EXPECT_FALSE(read_config_file(path)) << "too large";
  qv::test::write_bytes(path, std::string("language = \"de\"\n") + std::string(MAX_CONFIG_FILE_BYTES - 17, '#'));
  EXPECT_TRUE(read_config_file(path)) << "just below the limit";
  // 0xFF cannot occur in UTF-8; it comes back as U+FFFD, the three bytes EF BF BD, and the rest of
  // the value survives.
  qv::test::write_bytes(path, std::string("language = \"de\xFF\"\n"));
  EXPECT_EQ(ConfigSource(path).get_string("language", LANGUAGE_CAPACITY), "de\xEF\xBF\xBD") << "invalid bytes replaced";
  EXPECT_EQ(ConfigSource(std::nullopt).get_int("dragtap", 3), 3);
}

TEST(Language, TagsAndLocaleNames) {
  struct Case {
    const char* tag;
    const char* code;
  };
  // Hyphen and underscore count the same, and what follows a dot or @ is dropped. For Chinese a
  // script beats the region, so zh-Hant-CN gives zh-Hant, and without a script TW and HK do too. A
  // bare pt becomes pt-BR. Unsupported tags, even a stray word such as /open, end as en.
  const std::vector<Case> cases = {
      {"zh-TW", "zh-Hant"}, {"zh_CN", "zh-Hans"}, {"zh-HK", "zh-Hant"}, {"zh-Hant-CN", "zh-Hant"},
      {"zh", "zh-Hans"},    {"pt", "pt-BR"},      {"pt_PT", "pt-PT"},   {"pt-BR", "pt-BR"},
      {"nn-NO", "nb"},      {"no", "nb"},         {"in", "id"},         {"en_US.UTF-8", "en"},
      {"de_DE@euro", "de"}, {"pt.UTF-8", "pt-BR"}, {"  ja-JP", "ja"},    {"xx", "en"},
      {"", "en"},           {"AR", "ar"},         {"ko-KR", "ko"},      {"/open", "en"},
      {"he-IL", "en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(normalize_lang(c.tag), c.code);
  }
}

TEST(Language, ChoiceAtStartAndOnChange) {
  struct Case {
    const char* what;
    std::optional<std::string> lang_tag;  // "--lang" word
    // Kept apart from the tag because --lang can stand without a word; the locale then decides.
    bool lang_given;
    std::optional<std::string> locale;
    std::optional<std::string> setting_line;
    const char* at_start;
    const char* after_change;
  };
  const std::vector<Case> cases = {
      {"locale only", std::nullopt, false, "fr_FR.UTF-8", std::nullopt, "fr", "fr"},
      {"no locale", std::nullopt, false, std::nullopt, std::nullopt, "en", "en"},
      {"setting wins at start", std::nullopt, false, "fr_FR", "language = \"de\"", "de", "de"},
      {"--lang keeps its choice at start", "ja", true, "fr_FR", "language = \"de\"", "ja", "de"},
      {"--lang dropped when the setting says system", "ja", true, "fr_FR", "language = \"SYSTEM\"", "ja", "fr"},
      {"empty setting", std::nullopt, false, "ru_RU", "language = \"\"", "ru", "ru"},
      {"unquoted setting ignored", std::nullopt, false, "ru_RU", "language = de", "ru", "ru"},
      {"--lang without a word", std::nullopt, true, "sv_SE", std::nullopt, "sv", "sv"},
      {"zh setting", std::nullopt, false, "en_US", "language = \"zh-TW\"", "zh-Hant", "zh-Hant"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qv::test::TempDir dir;
    const auto path = dir / "Quorvantix.toml";
    if (c.setting_line) qv::test::write_bytes(path, *c.setting_line + "\n");
    const ConfigSource config(path);
    // The locale comes through a callback, so the rows do not depend on the environment of the
    // test run.
    LanguageState state(c.lang_given, [&] { return c.locale; });
    state.init(c.lang_tag);
    state.apply_at_start(config);
    EXPECT_EQ(state.current(), c.at_start);
    // The same settings are applied a second time, so the difference lies in the call. At start a
    // --lang word outranks the setting; on a change the setting wins, so ja becomes de, or the
    // locale's fr when the setting says system.
    state.apply_on_change(config);
    EXPECT_EQ(state.current(), c.after_change);
  }
}

TEST(Translation, FallbackChain) {
  const auto table = TranslationTable::parse(
      "ko=닫기\nen=Close\npt=Fechar\nde=Schließen\n\nko=열기\nen=Open\n\nko=없음\npt-BR=Nada\n");
  struct Case {
    const char* source;
    const char* language;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"닫기", "de", "Schließen"},
      {"닫기", "pt-BR", "Fechar"},   // pt-BR → pt
      {"열기", "pt-BR", "Open"},     // pt-BR → pt → en
      {"없음", "ja", "없음"},        // no English either: the source
      {"Close", "de", "Schließen"},  // any entry finds its block
      {"CLOSE", "de", "Schließen"},  // ignoring case
      {"zh-Hans", "zh-Hans", "zh-Hans"},
      {"모름", "de", "모름"},
      {"", "de", ""},
  };
  // The source can be any wording of its block. If the language has no line there, its base
  // language is tried, then English, and at last the source comes back unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.language);
    EXPECT_EQ(table.translate(c.source, c.language), c.expected);
  }
}

TEST(Translation, BuiltInTableHasEveryTextInEveryLanguage) {
  const auto table = TranslationTable::builtin();
  using namespace text_key;
  for (const auto key : {PRODUCT, FILES_INVALID, REINSTALL, CREDITS_WORD, CREDIT_NAME, EXIT}) {
    for (const auto& code : {"ko", "en", "de", "ja", "fr", "zh-Hans", "zh-Hant", "nl", "sv", "da", "nb", "es", "it",
                             "pt-BR", "pt-PT", "ar", "pl", "tr", "id", "vi", "hi", "ru", "th"}) {
      SCOPED_TRACE(std::string(key) + " " + code);
      const std::string text = table.translate(key, code);
      EXPECT_FALSE(text.empty());
      // A text that is not found comes back as its key, which this catches. Korean and the two
      // names are left out, as their wording may equal the key.
      if (std::string_view(code) != "ko" && key != PRODUCT && key != CREDIT_NAME) {
        EXPECT_NE(text, key);
      }
    }
  }
  EXPECT_EQ(table.translate(EXIT, "de"), "Beenden");
  EXPECT_EQ(table.translate(EXIT, "ar"), "خروج");
  EXPECT_EQ(table.translate(PRODUCT, "ko"), "쿼반틱스");
  EXPECT_EQ(table.translate("Quorvantix", "ko"), "쿼반틱스");
}

TEST(Translation, EscapesBomAndLineEnds) {
  const auto table = TranslationTable::parse("\xEF\xBB\xBFko=가\\n나\r\nen=A\\nB=C\r\n\\x=\n");
  ASSERT_GE(table.lines().size(), 3u);
  EXPECT_EQ(table.lines()[0].code, "ko");
  // Backslash and n in the table become one carriage return, and the lookup below uses that form.
  EXPECT_EQ(table.lines()[0].text, "가\r나");
  EXPECT_EQ(table.lines()[1].text, "A\rB=C") << "only the first = separates";
  EXPECT_EQ(table.translate("가\r나", "en"), "A\rB=C");
}

}  // namespace
