// Stands in for the program's crash-box mode: appends its arguments and the report it was
// pointed at to the file named by QV_CRASHBOX_OUT.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  const char* out_path = std::getenv("QV_CRASHBOX_OUT");
  if (!out_path) return 2;
  std::string report;
  if (argc > 2) {
    std::ifstream in(argv[2], std::ios::binary);
    report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream out(out_path, std::ios::binary | std::ios::app);
  out << "=== box argc=" << argc;
  for (int i = 1; i < argc; ++i) out << " [" << argv[i] << "]";
  out << " bytes=" << report.size() << "\n" << report << "\n=== end\n";
  return 0;
}
