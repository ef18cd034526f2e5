// table.txt, replaced whole: the plan is written beside it, flushed to the disk and put in
// its place in one step, so that whatever ends the run, the name holds the old plan or the
// whole new one.
#pragma once

#include <cstddef>
#include <string>

#include "engine/report.h"
#include "platform/platform_files.h"

namespace taper {

inline constexpr const char* kReportFileName = "table.txt";

/// The calls of a plan's file that can fail once the answers are in, as the platform makes
/// them. A test hands a PlanFile others, which fail on cue; the program never does.
struct FileCalls {
  platform::HeldFile (*create)(const char* path) = platform::createHeld;
  platform::SystemError (*write)(int fd, const char* bytes, std::size_t size) = platform::writeAll;
  platform::SystemError (*flush)(int fd) = platform::flushToDisk;
  platform::SystemError (*replace)(int fd, const char* from,
                                   const char* target) = platform::replace;
  platform::NotCarried (*keep)(int fd, const char* target, bool trial) = platform::keepAttributes;
  platform::SystemError (*flushFolder)(int fd, int heldFolder,
                                       const char* target) = platform::flushFolder;
};

/// The report's sink for the console program. Errors are sticky: after a failed write
/// nothing more is written, and `finish` reports the first failure.
class PlanFile final : public ByteSink {
 public:
  /// The plan for `name`, in the current folder; `name` must outlive the file.
  explicit PlanFile(const char* name, FileCalls calls = {});
  /// A plan not put in place by then is removed, with whatever this run made for it.
  ~PlanFile();
  PlanFile(const PlanFile&) = delete;
  PlanFile& operator=(const PlanFile&) = delete;

  /// Before the first question: whether a plan can replace the name's file, the folder held
  /// against other runs from now on. kFailed and kNotCarried come with the system's reason,
  /// as UTF-8, in `error`; kNotCarried with what of the old file's rules in `notCarried`.
  platform::OpenStatus hold(std::string& error);
  /// True where standard stream `stream` (0 ... 2) is the name's file itself.
  /// Where the unfinished plan is kept: ".table.txt.taper-unfinished" beside the plan.
  const std::string& unfinishedPath() const { return heldPath_; }
  bool isStream(int stream) const;
  /// After the last answer, once held: finds the name's file again (the answers may have
  /// taken minutes, in which it was moved, replaced or made a link) and readies the file
  /// the plan is written to. As `hold`.
  platform::OpenStatus begin(std::string& error);
  /// Writes all `size` bytes; false once any write has failed.
  bool take(const char* bytes, std::size_t size) override;
  /// Puts the plan written since `begin` in the name's place, with the old file's owner and
  /// access rules: true, or false with the reason, as UTF-8, in `error`. Then the name holds
  /// what it held before, unless `placed`: the plan is in place, but its folder could not be
  /// flushed to the disk.
  bool finish(std::string& error);
  /// What of the old file's owner and access rules could not be carried, where that is why
  /// `hold` or `finish` failed; else empty.
  const std::string& notCarried() const { return notCarried_; }
  /// The link, and its owner, that a run as root refused to follow, where that is why `hold`,
  /// `begin` or `finish` failed (kForeignLink); else empty.
  const std::string& foreignLink() const { return foreignLink_; }
  const std::string& foreignLinkOwner() const { return foreignLinkOwner_; }
  bool placed() const { return placed_; }
  /// Lets the folder go without a plan, removing what this run made for one. Allocates
  /// nothing; does nothing where nothing is held.
  void abandon();
  /// The unfinished files this run made and could not remove (`leftCount` of them), and why.
  std::size_t leftCount() const { return leftCount_; }
  const std::string& leftBehind(std::size_t index) const { return *left_[index]; }
  platform::SystemError whyLeft(std::size_t index) const { return whyLeft_[index]; }

 private:
  platform::OpenStatus holdFolder(std::string& error);
  platform::OpenStatus refused(const platform::PlanTarget& target, std::string& error);
  platform::NotCarried tryKeeping(const std::string& target);
  void noteLeft(const std::string& path, platform::SystemError why);  // allocates nothing

  FileCalls calls_;
  const char* name_;
  // The name's unfinished plan: created by `hold`, it keeps other runs out of the folder.
  std::string heldPath_;
  int heldFd_ = -1;
  int folderFd_ = -1;     // the folder itself, held too where it can be
  std::string target_;    // what the plan replaces, after any links
  std::string planPath_;  // where it is written: heldPath_, or beside a target elsewhere
  int planFd_ = -1;       // heldFd_, another unfinished plan, or a device
  bool device_ = false;
  platform::SystemError error_;  // the first failure; sticky
  std::string notCarried_;
  std::string foreignLink_, foreignLinkOwner_;
  std::string trialPath_;            // the trial's file beside a link's target
  const std::string* left_[2] = {};  // of planPath_, heldPath_, trialPath_
  platform::SystemError whyLeft_[2];
  std::size_t leftCount_ = 0;
  bool placed_ = false;
};

}  // namespace taper
