// Test-only: a private CA made with openssl at test time and the loopback HTTPS/HTTP servers
// of loopback_server.py, started as a child process from an argument vector.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/test_support.hpp"

namespace tlib::test {

namespace fs = std::filesystem;

// A CA and a server certificate for 127.0.0.1 and localhost signed by it.
class TestCa {
 public:
  // The steps depend on each other: the CA key and certificate come first, then the server key
  // with its signing request, and last the signature, which needs all of these and the extension
  // file.
  TestCa() {
    const std::string ca_key = (dir_ / "ca.key").string(), ca = ca_pem().string();
    const std::string key = server_key().string(), csr = (dir_ / "server.csr").string();
    const std::string ext = (dir_ / "server.ext").string();
    qv::test::write_bytes(ext, std::string("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                           "basicConstraints=critical,CA:FALSE\n"
                                           "extendedKeyUsage=serverAuth\n"));
    // -nodes leaves the key without a passphrase, so openssl does not stop to ask for one.
    must({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
          "-keyout", ca_key, "-out", ca, "-days", "2", "-subj", "/CN=Loopback Test CA", "-addext",
          "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    must({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
          key, "-out", csr, "-subj", "/CN=localhost"});
    must({"openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out",
          server_cert().string(), "-days", "2", "-extfile", ext});
  }
  fs::path ca_pem() const { return dir_ / "ca.pem"; }
  fs::path server_cert() const { return dir_ / "server.pem"; }
  fs::path server_key() const { return dir_ / "server.key"; }

 private:
  // Throws with the tool's error output, so a failed step ends the setup instead of surfacing
  // later as a TLS error.
  static void must(const std::vector<std::string>& argv) {
    const auto r = qv::test::run(argv);
    if (!r.ok()) throw std::runtime_error(argv[0] + " failed: " + r.err);
  }
  qv::test::TempDir dir_;
};

class LoopbackServer {
 public:
  LoopbackServer(const TestCa& ca, const fs::path& files_dir) {
    // Loopback only: a proxy from the environment must not take the requests.
    for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child reads its standard input from one pipe and writes its standard output to the
    // other.
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    // Without this the child would hold the write end of its own input and could not see end of
    // file when the parent closes its end.
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<std::string> argv = {"python3", TLIB_HTTP_TEST_SERVER, "--cert", ca.server_cert().string(),
                                     "--key", ca.server_key().string(), "--files", files_dir.string()};
    // The pointers refer to the strings in argv, so argv must not change before the spawn call.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "python3", &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    // Once the parent's copy of the write end is closed, a child that exits early shows up as end
    // of file in the loop below instead of a full wait.
    close(out[1]);
    stdin_ = in[1];
    if (rc != 0) {
      close(out[0]);
      throw std::runtime_error("cannot start python3");
    }
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // The line may arrive in pieces, so reading goes on until a line feed. Each wait lasts up to
    // 30 seconds; a timeout or end of file leaves the line incomplete, and the parse below then
    // reports it.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
      char buf[256];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // "PORTS 4001 4002 4003" would set the HTTPS, HTTP and stalling ports in that order.
    if (std::sscanf(line.c_str(), "PORTS %d %d %d", &https_port_, &http_port_, &stall_port_) != 3)
      throw std::runtime_error("the loopback server did not start: " + line);
  }
  // Closes the child's input, asks it to end, and then waits for it, so that no zombie process
  // remains.
  ~LoopbackServer() {
    close(stdin_);
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // A copy would close the same descriptor and signal the same process a second time.
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string https(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(https_port_) + path; }
  std::string http(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(http_port_) + path; }
  std::string stalled_https(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(stall_port_) + path;
  }
  int https_port() const { return https_port_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int https_port_ = 0, http_port_ = 0, stall_port_ = 0;
};

// A loopback port with nothing listening on it (bound once, then closed).
inline int refused_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// One CA and one server for a whole test suite; a fixture derives from it and configures
// its client in its own SetUp.
class LoopbackSuite : public ::testing::Test {
 protected:
  // The order is fixed: the server is started with the paths of the CA's files and of the file
  // directory. Teardown runs in reverse, so the server has stopped before either is destroyed.
  static void SetUpTestSuite() {
    ca_ = new TestCa();
    files_ = new qv::test::TempDir();
    server_ = new LoopbackServer(*ca_, files_->path());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete files_;
    delete ca_;
    server_ = nullptr;
    files_ = nullptr;
    ca_ = nullptr;
  }

  static inline TestCa* ca_ = nullptr;
  static inline qv::test::TempDir* files_ = nullptr;
  static inline LoopbackServer* server_ = nullptr;
};

}  // namespace tlib::test
