# Writes the bytes of IN as a C++ array (core::embedded_translations) into OUT.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from translations.txt; do not edit.\n#include <cstddef>\n#include <string_view>\n"
  "namespace core {\nstatic const unsigned char table_bytes[] = {\n${bytes}0};\n"
  "std::string_view embedded_translations() {\n"
  "  return {reinterpret_cast<const char*>(table_bytes), ${size}};\n}\n}  // namespace core\n")
