// Stands in for the main program: writes its argument vector, NUL after each argument, to the
// file named by QX_FAKE_RECORD (through a temporary file and a rename, so a reader never sees
// half of it) and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("QX_FAKE_RECORD");
  if (!record) return 2;
  const std::string tmp = std::string(record) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return 3;
  for (int i = 0; i < argc; ++i) std::fwrite(argv[i], 1, std::string(argv[i]).size() + 1, f);
  if (std::fclose(f) != 0) return 4;
  return std::rename(tmp.c_str(), record) == 0 ? 0 : 5;
}
