/*
 * Turns a locale name into menu texts and decides whether a selection can be converted.
 * language_id_of packs language and region into one number, find_menu_strings looks that number up
 * in MENU_LANGUAGES, and format_menu_item puts a target's label into the row's format. Separately,
 * has_convertible_file applies the selection rule with the help of file_extension. The tables are
 * constant, and the locale is asked for again on each lookup without an argument.
 */
#include "menu_tables.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "tlib/system_language.hpp"

namespace qx {

// The order is part of the lookup, because the first match wins. Rows for one sublanguage must
// stand before the row of the same language with sublanguage 0, which accepts any: placed earlier,
// the "zh" row would hide "zh_TW", "zh_HK" and "zh_MO". Row 0 must stay the default, since the
// lookup falls back to it by index.
const std::array<MenuLanguageRow, 25> MENU_LANGUAGES = {{
    {0x09, 0, "Quorvantix", "Convert to %s", ""},
    {0x12, 0, "이미지 변환", "%s 로 변환하기", "ko"},
    {0x11, 0, "画像変換", "%s に変換", "ja"},
    {0x04, 1, "圖片轉換", "轉換為 %s", "zh_TW"},
    {0x04, 3, "圖片轉換", "轉換為 %s", "zh_HK"},
    {0x04, 5, "圖片轉換", "轉換為 %s", "zh_MO"},
    {0x04, 0, "图片转换", "转换为 %s", "zh"},
    {0x19, 0, "Преобразование изображения", "Конвертировать в %s", "ru"},
    {0x16, 1, "Conversão de imagem", "Converter para %s", "pt_BR"},
    {0x16, 0, "Conversão de imagem", "Converter em %s", "pt"},
    {0x39, 0, "चित्र रूपांतरण", "%s में बदलें", "hi"},
    {0x07, 0, "Bildkonvertierung", "In %s umwandeln", "de"},
    {0x0C, 0, "Conversion d'image", "Convertir en %s", "fr"},
    {0x0A, 0, "Conversión de imagen", "Convertir a %s", "es"},
    {0x10, 0, "Conversione immagine", "Converti in %s", "it"},
    {0x13, 0, "Beeldconversie", "Omzetten naar %s", "nl"},
    {0x01, 0, "تحويل الصورة", "تحويل إلى %s", "ar"},
    {0x1D, 0, "Bildkonvertering", "Konvertera till %s", "sv"},
    {0x06, 0, "Billedkonvertering", "Konvertér til %s", "da"},
    {0x14, 0, "Bildekonvertering", "Konverter til %s", "nb;nn;no"},
    {0x15, 0, "Konwersja obrazu", "Konwertuj do %s", "pl"},
    {0x1F, 0, "Görüntü dönüştürme", "%s biçimine dönüştür", "tr"},
    {0x21, 0, "Konversi gambar", "Ubah ke %s", "id"},
    {0x2A, 0, "Chuyển đổi ảnh", "Chuyển sang %s", "vi"},
    {0x1E, 0, "แปลงรูปภาพ", "แปลงเป็น %s", "th"},
}};

namespace {

struct LanguageCode {
  std::string_view code;
  std::uint16_t primary;
};
// ISO 639 codes of the languages a row names, and Hungarian, which none does.
constexpr std::array<LanguageCode, 25> LANGUAGE_CODES = {{
    {"en", 0x09}, {"ko", 0x12}, {"ja", 0x11}, {"zh", 0x04}, {"ru", 0x19}, {"pt", 0x16}, {"hi", 0x39},
    {"de", 0x07}, {"fr", 0x0C}, {"es", 0x0A}, {"it", 0x10}, {"nl", 0x13}, {"ar", 0x01}, {"sv", 0x1D},
    {"da", 0x06}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"tr", 0x1F}, {"id", 0x21},
    {"in", 0x21}, {"vi", 0x2A}, {"th", 0x1E}, {"hu", 0x0E},
}};

struct RegionCode {
  std::uint16_t primary;
  std::string_view region;
  std::uint16_t sublanguage;
};
// The sublanguages the rows tell apart; any other region counts as the language's first.
constexpr std::array<RegionCode, 10> REGION_CODES = {{
    {0x04, "TW", 1},
    {0x04, "CN", 2},
    {0x04, "HK", 3},
    {0x04, "SG", 4},
    {0x04, "MO", 5},
    {0x04, "HANT", 1},
    {0x04, "HANS", 2},
    {0x16, "BR", 1},
    {0x16, "PT", 2},
    {0x16, "AO", 2},
}};

// Converts by ASCII range instead of toupper, so the process locale cannot change the result.
std::string ascii_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// Works on the part before any '.' or '@'. For "pt_BR.UTF-8" that is "pt_BR": "pt" gives 0x16,
// "BR" gives sublanguage 1, and the result is 0x16 | 1 << 10 = 0x0416. A bare "pt" stays 0x0016.
std::uint16_t language_id_of(std::string_view locale_name) {
  const std::string_view base = locale_name.substr(0, locale_name.find_first_of(".@"));
  const std::size_t cut = base.find_first_of("-_");
  std::string language(base.substr(0, cut));
  for (char& c : language)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto lang = std::find_if(LANGUAGE_CODES.begin(), LANGUAGE_CODES.end(),
                                 [&](const LanguageCode& l) { return l.code == language; });
  if (lang == LANGUAGE_CODES.end()) return 0;
  if (cut == std::string_view::npos) return lang->primary;  // neutral: sublanguage 0
  // "zh-Hant-TW" and "zh_TW" alike: the first part after the language that names a region.
  std::string_view rest = base.substr(cut + 1);
  // Kept when no part names a listed region: "de_AT" becomes 0x0407, which still finds the German
  // row because that row accepts any sublanguage.
  std::uint16_t sublanguage = 1;
  while (!rest.empty()) {
    const std::size_t next = rest.find_first_of("-_");
    const std::string part = ascii_upper(rest.substr(0, next));
    const auto region = std::find_if(REGION_CODES.begin(), REGION_CODES.end(), [&](const RegionCode& r) {
      return r.primary == lang->primary && r.region == part;
    });
    if (region != REGION_CODES.end()) {
      // Stops at the first hit: in "zh-Hant-TW" the script part already gives 1 and "TW" is not
      // looked at.
      sublanguage = region->sublanguage;
      break;
    }
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  return static_cast<std::uint16_t>(lang->primary | (sublanguage << 10));
}

const MenuLanguageRow& find_menu_strings(std::uint16_t language_id) {
  // Undoes the packing: the low ten bits are the language, the rest the sublanguage. 0x0C04 splits
  // into 0x04 and 3 and finds "zh_HK"; 0x0804 has sublanguage 2, which no row names, and falls
  // through to "zh". An identifier of 0 matches no row and gets the default.
  const std::uint16_t primary = language_id & 0x3FF;
  const std::uint16_t sublanguage = language_id >> 10;
  for (const MenuLanguageRow& row : MENU_LANGUAGES) {
    if (row.primary == primary && (row.sublanguage == 0 || row.sublanguage == sublanguage)) return row;
  }
  return MENU_LANGUAGES[0];
}

const MenuLanguageRow& find_menu_strings() {
  return find_menu_strings(language_id_of(tlib::lang::system_locale_name()));
}

std::string format_menu_item(std::string_view format, std::string_view label) {
  std::string text(format);
  // A plain replacement of the first "%s", not a printf call, so other percent signs stay literal
  // and a format without the marker comes back unchanged.
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, label);
  return text;
}

std::string file_extension(std::string_view path) {
  // The folder part is cut off first so that a dot in it does not count: "/a.jpg/readme" has no
  // extension, while "/a/B.TIFF" gives ".tiff".
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

bool has_convertible_file(const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  // One unsuitable entry refuses the whole selection. The folder test is needed besides the
  // extension because a folder may be called "x.png"; stat follows links, so a link to a folder is
  // refused too.
  for (const std::string& path : paths) {
    struct stat st {};
    // A path that cannot be read is judged by its name alone.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    const std::string ext = file_extension(path);
    if (std::find(ACCEPTED_EXTENSIONS.begin(), ACCEPTED_EXTENSIONS.end(), ext) == ACCEPTED_EXTENSIONS.end())
      return false;
  }
  return true;
}

}  // namespace qx
