// One running instance per role and user, held by a lock file in the instance folder.
#pragma once

#include <memory>
#include <string_view>

#include "platform/instance/instance.hpp"

class QLockFile;

namespace platform::instance {

class SingleInstanceLock {
 public:
  SingleInstanceLock(SingleInstanceLock&&) noexcept;
  SingleInstanceLock& operator=(SingleInstanceLock&&) noexcept;
  ~SingleInstanceLock();

  // Takes "<role>.lock"; a lock left by a process that ended is taken over. `held()` is false
  // when another live process holds it.
  static Result<SingleInstanceLock> acquire(std::string_view role);
  bool held() const { return held_; }

 private:
  SingleInstanceLock() = default;
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};

}  // namespace platform::instance
