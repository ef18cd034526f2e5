// table.txt, replaced whole: nothing is written under the name until the plan is whole and
// on the disk.
#include "console/plan_file.h"

#include <cassert>
#include <cerrno>
#include <iterator>

namespace taper {
namespace {

using platform::OpenStatus;

OpenStatus refusal(OpenStatus status, const platform::SystemError& reason, std::string& error) {
  if (status == OpenStatus::kFailed) error = platform::describe(reason);
  return status;
}

}  // namespace

PlanFile::PlanFile(const char* name, FileCalls calls)
    : calls_(calls), name_(name), heldPath_(platform::unfinishedName(name)) {}

PlanFile::~PlanFile() { abandon(); }

OpenStatus PlanFile::refused(const platform::PlanTarget& target, std::string& error) {
  foreignLink_ = target.link;
  foreignLinkOwner_ = target.owner;
  return refusal(target.status, target.error, error);
}

OpenStatus PlanFile::holdFolder(std::string& error) {
  const platform::HeldFile held = calls_.create(heldPath_.c_str());
  if (held.status != OpenStatus::kOpened) return refusal(held.status, held.error, error);
  heldFd_ = held.fd;
  platform::removeOnInterrupt(heldFd_, heldPath_.c_str());
  if (folderFd_ < 0) {
    const platform::HeldFile folder = platform::holdFolder(heldPath_.c_str());
    if (folder.status != OpenStatus::kOpened) {
      abandon();
      return refusal(folder.status, folder.error, error);
    }
    folderFd_ = folder.fd;
  }
  return OpenStatus::kOpened;
}

OpenStatus PlanFile::hold(std::string& error) {
  abandon();
  const platform::PlanTarget target = platform::findTarget(name_);
  if (target.status != OpenStatus::kOpened) return refused(target, error);
  if (const OpenStatus held = holdFolder(error); held != OpenStatus::kOpened) return held;
  // Whether the old file's owner and rules can be given to a new one, tried on the held file
  // beside it, or beside what a link leads to, where the plan will be made: a plan that could
  // not replace it is refused before the questions.
  if (!target.device) {
    if (const platform::NotCarried trial = tryKeeping(target.path)) {
      abandon();
      notCarried_ = trial.what;
      error = platform::describe(trial.error);
      return OpenStatus::kNotCarried;
    }
  }
  return OpenStatus::kOpened;
}

platform::NotCarried PlanFile::tryKeeping(const std::string& target) {
  if (target == name_) return calls_.keep(heldFd_, name_, true);
  // Where the file beside the link's target cannot be made now, the plan's own will say why.
  trialPath_ = platform::unfinishedName(target);
  const platform::HeldFile beside = calls_.create(trialPath_.c_str());
  if (beside.status != OpenStatus::kOpened) return {};
  platform::removeOnInterrupt(beside.fd, trialPath_.c_str());
  platform::NotCarried trial = calls_.keep(beside.fd, target.c_str(), true);
  noteLeft(trialPath_, platform::closeAndRemove(beside.fd, trialPath_.c_str()));
  platform::keepOnInterrupt(beside.fd);
  return trial;
}

void PlanFile::noteLeft(const std::string& path, platform::SystemError why) {
  if (!why || leftCount_ == std::size(left_)) return;
  left_[leftCount_] = &path;
  whyLeft_[leftCount_] = why;
  ++leftCount_;
}

bool PlanFile::isStream(int stream) const { return platform::namesRegularFile(name_, stream); }

OpenStatus PlanFile::begin(std::string& error) {
  assert(heldFd_ >= 0 && planFd_ < 0);
  error_ = {};
  notCarried_.clear();
  // Removed or moved while the questions were answered: the folder is held again, unless
  // another run holds it now.
  if (!platform::namesFile(heldPath_.c_str(), heldFd_)) {
    platform::closeFile(heldFd_);
    platform::keepOnInterrupt(heldFd_);
    heldFd_ = -1;
    if (const OpenStatus held = holdFolder(error); held != OpenStatus::kOpened) return held;
  }
  const platform::PlanTarget target = platform::findTarget(name_);
  if (target.status != OpenStatus::kOpened) return refused(target, error);
  target_ = target.path;
  device_ = target.device;
  if (device_) {
    const platform::HeldFile device = platform::openDevice(target_.c_str());
    if (device.status != OpenStatus::kOpened) return refusal(device.status, device.error, error);
    planFd_ = device.fd;
    return OpenStatus::kOpened;
  }
  if (target_ == name_) {
    planPath_ = heldPath_;
    planFd_ = heldFd_;
    return OpenStatus::kOpened;
  }
  // A link: the plan replaces what it leads to, from that file's own folder.
  planPath_ = platform::unfinishedName(target_);
  const platform::HeldFile plan = calls_.create(planPath_.c_str());
  if (plan.status != OpenStatus::kOpened) return refusal(plan.status, plan.error, error);
  planFd_ = plan.fd;
  platform::removeOnInterrupt(planFd_, planPath_.c_str());
  return OpenStatus::kOpened;
}

bool PlanFile::take(const char* bytes, std::size_t size) {
  if (planFd_ < 0 || error_) return false;
  error_ = calls_.write(planFd_, bytes, size);
  return !error_;
}

bool PlanFile::finish(std::string& error) {
  assert(planFd_ >= 0);
  if (!error_ && !device_) {
    // A link put on the way while the plan was written is judged as the one found before,
    // before the rules of what it leads to are read.
    if (const platform::PlanTarget again = platform::findTarget(name_);
        again.status == OpenStatus::kForeignLink) {
      foreignLink_ = again.link;
      foreignLinkOwner_ = again.owner;
      error_ = platform::SystemError{EACCES};
    }
  }
  if (!error_ && !device_) {
    if (const platform::NotCarried kept = calls_.keep(planFd_, target_.c_str(), false)) {
      notCarried_ = kept.what;
      error_ = kept.error;
    }
  }
  if (!error_ && !device_) error_ = calls_.flush(planFd_);
  if (!error_ && !device_) {
    // Only this run's own plan replaces the old one, never a file put under its name. An
    // interrupt until then removes it, and after it finds nothing under that name.
    error_ = platform::namesFile(planPath_.c_str(), planFd_)
                 ? calls_.replace(planFd_, planPath_.c_str(), target_.c_str())
                 : platform::SystemError{ENOENT};
    if (!error_) {
      platform::keepOnInterrupt(planFd_);
      placed_ = true;
      error_ = calls_.flushFolder(planFd_, folderFd_, target_.c_str());
    }
  }
  if (error_) {
    error = platform::describe(error_);
    abandon();
    return false;
  }
  platform::closeFile(planFd_);
  if (planFd_ == heldFd_) {
    platform::keepOnInterrupt(heldFd_);
    heldFd_ = -1;
  }
  planFd_ = -1;
  abandon();  // the folder's hold, where the plan went elsewhere
  return true;
}

void PlanFile::abandon() {
  // Removed before they are let go by the interrupt: an interrupt in between finds no file.
  if (planFd_ >= 0 && planFd_ != heldFd_) {
    if (device_) {
      platform::closeFile(planFd_);
    } else {
      noteLeft(planPath_, platform::closeAndRemove(planFd_, planPath_.c_str()));
    }
    platform::keepOnInterrupt(planFd_);
  }
  planFd_ = -1;
  if (heldFd_ >= 0) {
    noteLeft(heldPath_, platform::closeAndRemove(heldFd_, heldPath_.c_str()));
    platform::keepOnInterrupt(heldFd_);
    heldFd_ = -1;
  }
  if (folderFd_ >= 0) platform::closeFile(folderFd_);
  folderFd_ = -1;
}

}  // namespace taper
