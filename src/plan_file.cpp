// The held table.txt: opened before the first question, emptied right before the plan,
// and never left holding part of one.
#include "plan_file.h"

#include <cassert>

namespace taper {

PlanFile::~PlanFile() { abandon(); }

OpenStatus PlanFile::openReport(const char* path, std::string& error) {
  abandon();
  const platform::OpenedFile opened = calls_.open(path);
  if (opened.status == OpenStatus::kFailed) error = platform::describe(opened.error);
  if (opened.status == OpenStatus::kOpened) {
    fd_ = opened.fd;
    path_ = path;
    created_ = opened.created;
    planStarted_ = false;
    error_ = {};
  }
  return opened.status;
}

platform::SystemError PlanFile::emptyFile() {
  // A device such as /dev/null has nothing to empty, and cannot be truncated.
  if (!platform::isRegularFile(fd_)) return {};
  return calls_.truncate(fd_);
}

void PlanFile::clearOldPlan() {
  if (fd_ < 0 || error_) return;
  planStarted_ = true;
  platform::emptyOnInterrupt(fd_);
  error_ = emptyFile();
}

bool PlanFile::take(const char* bytes, std::size_t size) {
  if (fd_ < 0 || error_) return false;
  error_ = calls_.write(fd_, bytes, size);
  return !error_;
}

CloseStatus PlanFile::closeReport(std::string& error) {
  assert(fd_ >= 0);
  if (!error_) {
    // Written whole: from here an interrupt leaves the plan as it is.
    platform::keepOnInterrupt();
    // Moved or saved over while it was written, the plan is no longer where it is looked for.
    const bool renamed = !isNamed(path_);
    // Some file systems report a failed write only when the file is closed, and then the
    // descriptor is gone: a second one is kept to empty the file by.
    const int spare = renamed ? -1 : platform::duplicate(fd_);
    const platform::SystemError closed = calls_.close(fd_);
    fd_ = spare;
    if (!closed) {
      if (fd_ >= 0) platform::closeFile(fd_);
      fd_ = -1;
      return renamed ? CloseStatus::kRenamed : CloseStatus::kWritten;
    }
    error_ = closed;
  }
  // Part of a plan must not pass for the whole of it; the old plan is gone already.
  error = platform::describe(error_);
  abandon();
  return CloseStatus::kFailed;
}

void PlanFile::abandon() {
  if (fd_ < 0) return;
  platform::keepOnInterrupt();
  if (planStarted_) emptyFile();
  if (created_) {
    platform::closeAndRemoveIfEmpty(fd_, path_);
  } else {
    platform::closeFile(fd_);
  }
  fd_ = -1;
}

}  // namespace taper
