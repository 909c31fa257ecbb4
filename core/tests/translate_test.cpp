#include "core/translate.hpp"

#include <gtest/gtest.h>

#include "env_guard.hpp"

namespace {

constexpr std::size_t EN = 0, DE = 1, JA = 2, KO = 4, SV = 8, PT_PT = 14;

// Every Korean key the program passes to tr, in table order (group 32 is the author credit).
const std::vector<std::string> KOREAN_KEYS = {
    "쿼반틱스", "환경설정", "파일이름", "타입", "상태", "저장경로", "저장형식", "원본 파일 폴더", "폴더 선택",
    "%s 로 변환하기", "%s 로 변환완료", "저장될 폴더를 다시 입력해주세요.", "변환", "준비", "성공", "실패",
    "선택된 목록 삭제", "모든 목록 삭제", "원본크기", "가로크기", "세로크기", "변환을 중단하고 종료할까요?",
    "진행 중인 작업을 마친 뒤 종료됩니다.", "일반", "테마", "시스템", "라이트", "다크", "언어", "정보", "버전",
    "만든이", "", "홈페이지", "라이선스", "종료하기", "응용 프로그램 구성 파일이 잘못되었습니다.",
    "다시 설치 후 실행해 주십시오.", "사용 안 함", "누른 채 끌기", "끌다가 누르기", "원본 파일 폴더 아래",
    "폴더 이름", "이름 바꾸기", "원본 이름 그대로", "일련번호", "앞뒤에 붙이기", "무작위", "이름과 자릿수",
    "붙일 글자", "앞", "뒤", "길이", "쓸 문자", "예", "변환 후 성공한 파일을 목록에서 빼기",
    "변환 후 성공한 원본 파일을 휴지통으로 보내기", "부팅시 실행", "설치한 프로그램에서만 쓸 수 있습니다.", "라벤더",
    "민트", "세피아", "핑크", "미드나이트", "숲", "%s 가리기", "기타 가리기", "모두 보기", "%s 종료", "편집",
    "실행 취소", "실행 복귀", "오려두기", "복사하기", "붙여넣기", "전체 선택", "윈도우", "최소화", "닫기"};

std::size_t count(std::string_view s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string_view::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

class Translate : public ::testing::Test {
 protected:
  void TearDown() override { core::set_language("en"); }
};

TEST(TranslationTable, EmbeddedTableIsComplete) {
  const auto t = core::build_translation_table();
  ASSERT_EQ(t.groups.size(), 79u);
  ASSERT_EQ(KOREAN_KEYS.size(), 79u);
  for (std::size_t g = 0; g < t.groups.size(); ++g) {
    for (std::size_t l = 0; l < core::LANGUAGE_COUNT; ++l) {
      ASSERT_TRUE(t.groups[g][l].has_value()) << "group " << g << " " << core::LANGUAGE_CODES[l];
      EXPECT_EQ(count(*t.groups[g][l], "%s"), count(*t.groups[g][EN], "%s")) << "group " << g << " lang " << l;
    }
    if (!KOREAN_KEYS[g].empty()) {
      EXPECT_EQ(*t.groups[g][KO], KOREAN_KEYS[g]) << "group " << g;
    }
  }
  EXPECT_EQ(*t.groups[0][EN], "Quorvantix");
  EXPECT_EQ(*t.groups[9][EN], "Convert to %s");
  EXPECT_EQ(*t.groups[10][EN], "%s converted");
  EXPECT_EQ(*t.groups[65][EN], "Hide %s");
  EXPECT_EQ(*t.groups[68][EN], "Quit %s");
  EXPECT_EQ(*t.groups[71][EN], "Redo");
  EXPECT_EQ(*t.groups[13][SV], "Redo");
}

TEST(TranslationTable, ParsingRules) {
  const std::string text =
      "free text one\r\nfree text two\r\nfree text three\r\n"
      "\r\n"
      "en=Hello\r\nko=안녕\r\nfr = Bonjour\r\nxx=ignored\r\nde=\r\nno equals here\r\nen=Hello again\r\n"
      " \t \r\n"
      "en=Second\r\nja=二番\r\n";
  const auto t = core::build_translation_table(text);
  ASSERT_EQ(t.groups.size(), 2u);
  EXPECT_EQ(t.groups[0][EN], "Hello again");  // a later line of the same group replaces the text
  EXPECT_EQ(t.groups[0][3], " Bonjour");       // text kept untrimmed after "="
  EXPECT_FALSE(t.groups[0][DE].has_value());
  EXPECT_EQ(t.map.at("안녕"), 0u);
  EXPECT_EQ(t.map.at("二番"), 1u);
  EXPECT_FALSE(t.map.contains("ignored"));
}

TEST_F(Translate, LookupAndFallbacks) {
  core::set_language("de");
  EXPECT_EQ(core::tr("변환"), "Konvertieren");
  EXPECT_EQ(core::tr("not in the table"), "not in the table");
  core::set_language("ja");
  EXPECT_EQ(core::tr("Close"), "閉じる");
  // "Redo" is first the Swedish text of "준비", so it finds that group.
  EXPECT_EQ(core::tr("Redo"), "準備完了");
  core::set_language("ko");
  EXPECT_EQ(core::tr("Convert"), "변환");
}

TEST_F(Translate, Format) {
  core::set_language("en");
  EXPECT_EQ(core::tr_format("%s 로 변환하기", {"PNG"}), "Convert to PNG");
  EXPECT_EQ(core::tr_format("a %s and %s", {"one"}), "a one and %s");
  EXPECT_EQ(core::tr_format("%d%% %s", {"5", "x", "extra"}), "5%% x");
  EXPECT_EQ(core::tr_format("end %", {"x"}), "end %");
  core::set_language("tr");
  EXPECT_EQ(core::tr_format("%s 로 변환완료", std::vector<std::string>{"WEBP"}), "WEBP biçimine dönüştürüldü");
}

TEST_F(Translate, SetLanguage) {
  core::set_language("pt-PT");
  EXPECT_EQ(core::current_language(), PT_PT);
  core::set_language("ZH-HANS");
  EXPECT_EQ(core::current_language(), EN);
  core::set_language("pt");
  EXPECT_EQ(core::current_language(), EN);
  EXPECT_FALSE(core::is_rtl());
  core::set_language("ar");
  EXPECT_TRUE(core::is_rtl());
}

TEST(LanguageChoice, FromSystemAndSaved) {
  EXPECT_EQ(core::lang_from_system("  zh "), "zh-Hans");
  EXPECT_EQ(core::lang_from_system("zh-TW"), std::nullopt);
  EXPECT_EQ(core::lang_from_system("de"), "de");
  EXPECT_EQ(core::supported_language("pt_PT"), "pt-PT");
  EXPECT_EQ(core::supported_language("xx"), "en");
  EXPECT_EQ(core::pick_language(std::string_view("  "), "ja", "fr"), "ja");
  EXPECT_EQ(core::pick_language(std::string_view("zh-TW"), "ja", "fr"), "zh-Hant");
  EXPECT_EQ(core::pick_language(std::nullopt, "de_DE", "nn_NO"), "nb");
}

TEST(LanguageChoice, LocaleFromEnvironment) {
  struct Case {
    const char* lang;
    const char* name;
    const char* code;
  } cases[] = {
      {"zh_TW.UTF-8", "zh_TW", "zh-Hant"}, {"pt_PT", "pt_PT", "pt-PT"},    {"nn_NO", "nn_NO", "nb"},
      {"de_DE.UTF-8@euro", "de_DE", "de"}, {"sr_RS@latin", "sr_RS", "en"}, {"C", "C", "en"},
  };
  core_test::EnvGuard lc_all("LC_ALL", "");
  core_test::EnvGuard lc_messages("LC_MESSAGES", "");
  for (const auto& c : cases) {
    core_test::EnvGuard lang("LANG", c.lang);
    const std::string name = core::system_language_name();
    EXPECT_EQ(name, c.name) << c.lang;
    EXPECT_EQ(core::pick_language(std::nullopt, name, name), c.code) << c.lang;
  }
  core_test::EnvGuard messages("LC_MESSAGES", "ja_JP.UTF-8");
  EXPECT_EQ(core::system_language_name(), "ja_JP");
}

}  // namespace
