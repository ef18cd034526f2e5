// The files of the systems with POSIX calls (Linux and the rest, WebAssembly's WASI): what
// platform_posix.cpp and platform_wasi.cpp share.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __wasi__
#include <pwd.h>
#include <sys/file.h>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_files.h"

namespace taper::platform {
namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

#ifndef __wasi__
// The user's login name, or the number where the system knows none.
std::string userName(uid_t user) {
  std::vector<char> room(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(user, &entry, room.data(), room.size(), &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return std::to_string(user);
}
#endif

// Nothing to flush, as opposed to a flush that failed.
bool cannotFlush(int number) { return number == EINVAL || number == ENOTSUP || number == ENOSYS; }

PlanTarget failed(int number) { return {OpenStatus::kFailed, {}, false, {number}, {}, {}}; }

// The kernel's rule for links in shared folders (protected symlinks): a link in a sticky,
// world-writable folder is followed only by its owner or the folder's. The plan replaces
// the link's target by its name, which the kernel does not check.
bool mayFollow(const struct stat& link, const std::string& folder) {
#ifdef __wasi__
  (void)link, (void)folder;
  return true;  // one user
#else
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return true;  // then nothing is created there either
  const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == geteuid() || link.st_uid == info.st_uid;
#endif
}

// A run as root follows a link only where it is root's, or lies in a folder of root's that no
// one else may write: root may write anywhere, so another user's link would let that user
// choose which file the plan replaces (a configuration file of root's, say). kOpened where
// the link may be followed.
PlanTarget judgeLink(const std::string& path, const struct stat& link) {
  const std::string folder = folderOf(path);
  if (!mayFollow(link, folder)) return failed(EACCES);
#ifndef __wasi__
  struct stat info;
  const bool rootsAlone = stat(folder.c_str(), &info) == 0 && info.st_uid == 0 &&
                          (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  if (geteuid() == 0 && link.st_uid != 0 && !rootsAlone) {
    PlanTarget foreign{OpenStatus::kForeignLink, {}, false, {}, {}, {}};
    foreign.link = path;
    foreign.owner = userName(link.st_uid);
    return foreign;
  }
#endif
  return {OpenStatus::kOpened, path, false, {}, {}, {}};
}

// Whether another program holds the file at `path` as it writes it (an advisory lock).
bool heldByAnother(const std::string& path) {
#ifdef __wasi__
  (void)path;
  return false;  // no locks
#else
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;  // a file that cannot be read cannot be asked
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
#endif
}

// Whether a file of `owner`'s in `folder` may be replaced by this user: not another's in
// a sticky folder (such as /tmp) that is not this user's either.
bool mayReplace(uid_t owner, const std::string& folder) {
#ifdef __wasi__
  (void)owner, (void)folder;
  return true;  // one user
#else
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || (info.st_mode & S_ISVTX) == 0) return true;
  const uid_t user = geteuid();
  return user == 0 || owner == user || info.st_uid == user;
#endif
}

// Whether the file at `path` is marked append-only or immutable (chattr +a, +i): nothing may
// be renamed over it, which only the rename would find out.
bool protectedFile(const std::string& path) {
#ifdef __linux__
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  const bool marked =
      ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  close(fd);
  return marked;
#else
  (void)path;
  return false;
#endif
}

// Whether the unfinished plan's name beside `path` is one the folder can hold.
bool nameFits(const std::string& path) {
  constexpr std::size_t kLongestName = 255;  // NAME_MAX of the file systems in use
  const std::size_t slash = path.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return unfinishedName(path).size() - name <= kLongestName;
}

// A file that exists, after any links.
PlanTarget classify(const std::string& path, const struct stat& info) {
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    return {OpenStatus::kNotRegular, {}, false, {}, {}, {}};
  }
  if (S_ISDIR(info.st_mode)) return failed(EISDIR);
  const bool device = S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode);
  if (!device && protectedFile(path)) return {OpenStatus::kProtected, {}, false, {}, {}, {}};
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return failed(errno);
  if (!device) {
    if (faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
      return failed(errno);
    }
    if (!mayReplace(info.st_uid, folderOf(path))) return failed(EPERM);
    if (!nameFits(path)) return failed(ENAMETOOLONG);
    if (heldByAnother(path)) return {OpenStatus::kInUse, {}, false, {}, {}, {}};
  }
  return {OpenStatus::kOpened, path, device, {}, {}, {}};
}

// Moves `path`, the link `link` describes, on to what it leads to, read as the kernel reads
// it: from the link's own folder where it is relative.
SystemError followLink(std::string& path, const struct stat& link) {
  std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 4096) + 1, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return {errno};
  if (static_cast<std::size_t>(length) == target.size()) return {ENAMETOOLONG};
  target.resize(static_cast<std::size_t>(length));
  path = target.starts_with('/') ? target : folderOf(path) + "/" + target;
  return {};
}

// Whether every link on the way from `name` may be followed, as judgeLink judges each
// (kOpened where all may); the way is read as far as it leads to names (a link of /proc's
// may lead to none).
PlanTarget judgeAllLinks(const char* name) {
  std::string path = name;
  for (int links = 0; links < 40; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    if (PlanTarget judged = judgeLink(path, info); judged.status != OpenStatus::kOpened) {
      return judged;
    }
    if (followLink(path, info)) break;  // leads to no name: the kernel's own
  }
  return {OpenStatus::kOpened, name, false, {}, {}, {}};
}

}  // namespace

namespace {

PlanTarget targetOf(const char* name) {
  // No regular file where the kernel's own following leads (through /proc's links, say):
  // nothing to replace, and nothing for the links to be read for, but whether they may be
  // followed to it at all (a stranger's link in /tmp to a device, say).
  if (struct stat reached; stat(name, &reached) == 0 && !S_ISREG(reached.st_mode)) {
    if (PlanTarget judged = judgeAllLinks(name); judged.status != OpenStatus::kOpened) {
      return judged;
    }
    return classify(name, reached);
  }
  constexpr int kMostLinks = 40;  // as the kernel follows
  std::string path = name;
  for (int links = 0;; ++links) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
      if (errno != ENOENT) return failed(errno);
      break;
    }
    if (!S_ISLNK(info.st_mode)) return classify(path, info);
    if (links == kMostLinks) return failed(ELOOP);
    if (PlanTarget judged = judgeLink(path, info); judged.status != OpenStatus::kOpened) {
      return judged;
    }
    if (const SystemError error = followLink(path, info)) return failed(error.number);
  }
  // None yet: the plan makes it, in a folder that must take it.
  if (faccessat(AT_FDCWD, folderOf(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return failed(errno);
  }
  if (!nameFits(path)) return failed(ENAMETOOLONG);
  return {OpenStatus::kOpened, path, false, {}, {}, {}};
}

}  // namespace

PlanTarget findTarget(const char* name) {
  PlanTarget target = targetOf(name);
  // A folder marked append-only or immutable takes the unfinished plan (or nothing at all) but
  // lets nothing be renamed over the old one, nor the unfinished one removed: refused before
  // anything is made. A device is written into where it is.
  if (target.status == OpenStatus::kOpened && target.device) return target;
  if (protectedFile(folderOf(name)) ||
      (target.status == OpenStatus::kOpened && protectedFile(folderOf(target.path)))) {
    return {OpenStatus::kProtectedFolder, {}, false, {}, {}, {}};
  }
  return target;
}

std::string unfinishedName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, name) + "." + path.substr(name) + ".taper-unfinished";
}

bool namesFile(const char* path, int fd) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && held.st_nlink > 0 && lstat(path, &named) == 0 &&
         sameFile(held, named);
}

bool namesRegularFile(const char* path, int fd) {
  struct stat named, open;
  return stat(path, &named) == 0 && S_ISREG(named.st_mode) && fstat(fd, &open) == 0 &&
         sameFile(named, open);
}

SystemError writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return {errno};
    }
    if (written == 0) return {EIO};
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

SystemError flushToDisk(int fd) {
  if (fsync(fd) == 0 || cannotFlush(errno)) return {};
  return {errno};
}

SystemError replace(int, const char* from, const char* target) {
  if (std::rename(from, target) != 0) return {errno};
  return {};
}

SystemError flushFolder(int, int heldFolder, const char* target) {
  struct stat held {};
  struct stat named {};
  if (heldFolder >= 0 && fstat(heldFolder, &held) == 0 &&
      stat(folderOf(target).c_str(), &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino) {
    if (fsync(heldFolder) == 0 || cannotFlush(errno)) return {};
    return {errno};
  }
  const int folder = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return errno == EACCES ? SystemError{} : SystemError{errno};
  const bool flushed = fsync(folder) == 0 || cannotFlush(errno);
  const int number = errno;
  close(folder);
  return flushed ? SystemError{} : SystemError{number};
}

HeldFile holdFolder(const char* path) {
#ifdef __wasi__
  (void)path;
  return {OpenStatus::kOpened, -1, {}};  // no locks
#else
  const int fd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    // Unreadable: the file's lock holds it. Not for want of descriptors or memory, though.
    if (errno == EACCES) return {OpenStatus::kOpened, -1, {}};
    return {OpenStatus::kFailed, -1, {errno}};
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int number = errno;
    // A file system that keeps no locks: the file's own lock, where it keeps one, holds it.
    if (number == ENOLCK || number == EINVAL || number == ENOTSUP || number == ENOSYS) {
      return {OpenStatus::kOpened, fd, {}};
    }
    close(fd);
    if (number == EWOULDBLOCK) return {OpenStatus::kFolderInUse, -1, {}};
    return {OpenStatus::kFailed, -1, {number}};
  }
  return {OpenStatus::kOpened, fd, {}};
#endif
}

void closeFile(int fd) { close(fd); }

SystemError closeAndRemove(int fd, const char* path) {
  SystemError left;
  if (namesFile(path, fd) && unlink(path) != 0 && errno != ENOENT) left = {errno};
  close(fd);
  return left;
}

// A console given text takes it as UTF-8.
bool writeText(std::FILE* stream, std::u8string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace taper::platform
