// Stands in for the main program in the tray's tests. Every start appends its arguments to
// $QV_FAKE_MAIN_LOG as one line (arguments separated by TAB). In "/conv" mode it reads the
// list from standard input up to an empty line, copies it to $QV_FAKE_MAIN_INPUT, then writes
// the file $QV_FAKE_MAIN_REPLY to standard output as it is (or "TOTAL n", one "OK" per file
// and "DONE n 0 0"), and exits with $QV_FAKE_MAIN_EXIT (default 0).
// QV_FAKE_MAIN_HOLD=1 keeps reading after the list until standard input ends, then appends
// "EOF" to the input copy. QV_FAKE_MAIN_CRASH=1 aborts once the list is read, before any line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* log = env("QV_FAKE_MAIN_LOG")) {
    std::ofstream out(log, std::ios::app);
    for (int i = 1; i < argc; ++i) out << (i > 1 ? "\t" : "") << argv[i];
    out << "\n";
  }
  if (argc < 2 || std::string(argv[1]) != "/conv") return 0;
  std::vector<std::string> files;
  std::string line;
  while (std::getline(std::cin, line) && !line.empty()) files.push_back(line);
  std::string copy;
  for (const auto& f : files) copy += f + "\n";
  const auto save_input = [&] {
    if (const char* input = env("QV_FAKE_MAIN_INPUT")) std::ofstream(input, std::ios::trunc) << copy;
  };
  save_input();
  if (env("QV_FAKE_MAIN_CRASH")) std::abort();
  if (env("QV_FAKE_MAIN_HOLD")) {
    while (std::getline(std::cin, line)) {
    }
    copy += "EOF\n";
    save_input();
  }
  if (const char* reply = env("QV_FAKE_MAIN_REPLY")) {
    std::ifstream in(reply, std::ios::binary);
    std::cout << std::string(std::istreambuf_iterator<char>(in), {});
  } else {
    std::cout << "TOTAL " << files.size() << "\n";
    for (std::size_t i = 0; i < files.size(); ++i) std::cout << "OK\n";
    std::cout << "DONE " << files.size() << " 0 0\n";
  }
  std::cout.flush();
  const char* code = env("QV_FAKE_MAIN_EXIT");
  return code ? std::atoi(code) : 0;
}
