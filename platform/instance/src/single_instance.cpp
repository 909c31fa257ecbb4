/*
 * Wraps a QLockFile named after the role: acquire tries it once without waiting, and the object
 * keeps the lock until it is destroyed or assigned over.
 */
#include "platform/instance/single_instance.hpp"

#include <QLockFile>
#include <QString>

namespace platform::instance {

// Defaulted here because destroying the unique_ptr needs the full QLockFile type, which the header
// only declares.
SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&&) noexcept = default;
SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&&) noexcept = default;
SingleInstanceLock::~SingleInstanceLock() = default;

Result<SingleInstanceLock> SingleInstanceLock::acquire(std::string_view role) {
  auto dir = instance_dir();
  if (!dir) return std::unexpected(dir.error());
  const auto path = *dir / (std::string(role) + ".lock");
  SingleInstanceLock lock;
  lock.lock_ = std::make_unique<QLockFile>(QString::fromStdString(path.string()));
  // Never age a lock out: only a holder that has ended gives it up.
  lock.lock_->setStaleLockTime(0);
  lock.held_ = lock.lock_->tryLock(0);
  // LockFailedError means another holder, which is a normal result with held_ false; other errors,
  // such as a missing write permission, fail the call.
  if (!lock.held_ && lock.lock_->error() != QLockFile::LockFailedError)
    return std::unexpected(InstanceError{path.string() + ": cannot create the lock file"});
  return lock;
}

}  // namespace platform::instance
