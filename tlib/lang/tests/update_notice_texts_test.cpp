/*
 * Checks the table of update notice texts and the way the system locale leads to a row in it. The
 * table must run parallel to LANGUAGE_CODES, and its lookup takes exact codes only, so loose tags
 * have to be normalised first. The locale tests cover both steps: cutting a locale value down to a
 * tag, then choosing the variable that supplies it.
 */
#include "tlib/update_notice_texts.hpp"

#include <gtest/gtest.h>

#include "tlib/language_tag.hpp"
#include "tlib/system_language.hpp"

namespace {

using namespace tlib::lang;

TEST(UpdateNoticeTexts, OneRowPerLanguageCodeInOrder) {
  for (std::size_t i = 0; i < LANGUAGE_CODES.size(); ++i) {
    EXPECT_EQ(UPDATE_NOTICE_TEXTS[i].code, LANGUAGE_CODES[i]);
    // Compares addresses, so the lookup has to return a reference to the table's own row and not
    // to a copy.
    EXPECT_EQ(&update_notice_texts(LANGUAGE_CODES[i]), &UPDATE_NOTICE_TEXTS[i]);
    for (auto t : {UPDATE_NOTICE_TEXTS[i].heading, UPDATE_NOTICE_TEXTS[i].advice, UPDATE_NOTICE_TEXTS[i].question,
                   UPDATE_NOTICE_TEXTS[i].bar_label})
      EXPECT_FALSE(t.empty()) << LANGUAGE_CODES[i];
  }
}

TEST(UpdateNoticeTexts, LookupIsExactWithEnglishFallback) {
  EXPECT_EQ(update_notice_texts("ko").bar_label, "업데이트 가능");
  // "pt" is a fair tag but not a code, and "KO" and "zh-hant" differ only in case; each gets the
  // English row because the lookup does no normalising.
  for (auto other : {"", "KO", "pt", "he", "zh-hant"}) EXPECT_EQ(update_notice_texts(other).code, "en") << other;
  EXPECT_EQ(update_notice_texts(normalize_language_tag("pt_PT")).code, "pt-PT");
}

TEST(UpdateNoticeTexts, SharedTextsAreShared) {
  const auto& br = update_notice_texts("pt-BR");
  const auto& pt = update_notice_texts("pt-PT");
  EXPECT_EQ(pt.heading, br.heading);
  EXPECT_EQ(pt.bar_label, br.bar_label);
  // Only the advice is required to differ here; heading and bar label must match.
  EXPECT_NE(pt.advice, br.advice);
  EXPECT_EQ(pt.question, "Deseja transferi-la?");
  EXPECT_EQ(update_notice_texts("zh-Hans").bar_label, update_notice_texts("zh-Hant").bar_label);
  EXPECT_NE(update_notice_texts("zh-Hans").heading, update_notice_texts("zh-Hant").heading);
}

TEST(UpdateNoticeTexts, QuestionMessageJoinsAdviceAndQuestion) {
  EXPECT_EQ(update_question_message(update_notice_texts("en")),
            "It is recommended to download and execute new for stable use.\n\nDo you want to download it?");
}

TEST(SystemLanguage, LocaleValuesLoseCodesetAndModifier) {
  // The name is the tag after cutting, the code is what it normalises to. "sr_RS.UTF-8@latin" is
  // cut at the first "." to "sr-RS", and only the second step turns that into "en".
  struct Case {
    std::string_view value, name, code;
  } cases[] = {
      {"pt_PT.UTF-8", "pt-PT", "pt-PT"},   {"zh_TW.UTF-8", "zh-TW", "zh-Hant"}, {"zh_CN.GB18030", "zh-CN", "zh-Hans"},
      {"ko_KR.UTF-8", "ko-KR", "ko"},      {"de_DE@euro", "de-DE", "de"},       {"sr_RS.UTF-8@latin", "sr-RS", "en"},
      {"nn_NO", "nn-NO", "nb"},            {"C", "en", "en"},                    {"C.UTF-8", "en", "en"},
      {"POSIX", "en", "en"},               {"th", "th", "th"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locale_name_from(c.value), c.name) << c.value;
    EXPECT_EQ(normalize_language_tag(locale_name_from(c.value)), c.code) << c.value;
  }
}

TEST(SystemLanguage, FirstSetVariableWins) {
  struct Case {
    const char *all, *messages, *lang;
    std::string_view code;
  } cases[] = {
      {"fr_FR.UTF-8", "de_DE.UTF-8", "ja_JP.UTF-8", "fr"},
      {"", "de_DE.UTF-8", "ja_JP.UTF-8", "de"},  // an empty variable counts as unset
      {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {nullptr, nullptr, nullptr, "en"},
  };
  for (const auto& c : cases) {
    // Null removes the variable, so a case does not inherit it from the shell or from the case
    // before; the 1 makes setenv overwrite.
    const auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    put("LC_ALL", c.all);
    put("LC_MESSAGES", c.messages);
    put("LANG", c.lang);
    EXPECT_EQ(system_language(), c.code);
  }
}

}  // namespace
