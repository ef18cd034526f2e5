// Who may open a plan's file on Windows: the unfinished plan is its writer's alone; the plan
// put in place gets the old file's access list, or a new file's. Under Wine the lists are
// read back as Wine maps them from the files' Unix modes.
#include "platform/windows_access.h"

#include <aclapi.h>
#include <gtest/gtest.h>
#include <io.h>
#include <sddl.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/plan_file.h"
#include "platform/platform_files.h"

namespace taper {
namespace {

namespace fs = std::filesystem;

// The security descriptor of the file `path` as the system reads it, with its access list.
struct Security {
  explicit Security(const std::string& path) {
    if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
      descriptor = nullptr;
    }
  }
  ~Security() { LocalFree(descriptor); }
  Security(const Security&) = delete;
  Security& operator=(const Security&) = delete;

  PSECURITY_DESCRIPTOR descriptor = nullptr;  // nullptr: unreadable
  PACL list = nullptr;
};

// The access list of the file `path`, in the system's notation ("D:P(A;;FA;;;S-1-5-…)").
std::string accessListOf(const std::string& path) {
  const Security security(path);
  if (security.descriptor == nullptr) return "unreadable";
  LPSTR text = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorA(security.descriptor, SDDL_REVISION_1,
                                                       DACL_SECURITY_INFORMATION, &text, nullptr);
  const std::string out = text != nullptr ? text : "none";
  LocalFree(text);
  return out;
}

// This process's user, in the system's notation.
std::string userSid() {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return "no token";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  const BOOL got = GetTokenInformation(token, TokenUser, user.data(), size, &size);
  CloseHandle(token);
  LPSTR text = nullptr;
  if (got == 0 ||
      ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text) == 0) {
    return "no user";
  }
  const std::string out = text;
  LocalFree(text);
  return out;
}

// Whom the list of `path` lets in, besides this user and the system itself: "" for nobody.
std::string othersLetIn(const std::string& path) {
  const Security security(path);
  if (security.descriptor == nullptr) return "unreadable";
  const PACL list = security.list;
  std::string others = list == nullptr ? "everyone (no list)" : "";
  for (DWORD i = 0; list != nullptr && i < list->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* entry = nullptr;
    if (GetAce(list, i, reinterpret_cast<void**>(&entry)) == 0) continue;
    if (entry->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const PSID sid = &entry->SidStart;
    LPSTR text = nullptr;
    ConvertSidToStringSidA(sid, &text);
    if (text != userSid() && !IsWellKnownSid(sid, WinLocalSystemSid)) {
      others += std::string(text) + ' ';
    }
    LocalFree(text);
  }
  return others;
}

class WindowsAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("taper-access-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// While the plan is written, and if a killed run leaves it, nobody else may read it.
TEST_F(WindowsAccess, UnfinishedPlanIsItsWritersAlone) {
  const std::string table = path("table.txt");
  for (const bool oldPlanThere : {false, true}) {
    SCOPED_TRACE(oldPlanThere ? "an old plan there" : "no table.txt");
    if (oldPlanThere) std::fclose(std::fopen(table.c_str(), "wb"));
    PlanFile file(table.c_str());
    std::string error;
    ASSERT_EQ(file.hold(error), platform::OpenStatus::kOpened) << error;
    const std::string unfinished = platform::unfinishedName(table);
    ASSERT_TRUE(fs::exists(unfinished));
    EXPECT_EQ(othersLetIn(unfinished), "") << accessListOf(unfinished);
  }
}

// The list given before the rename: the old file's, or, with none, what a file made in the
// folder gets; Wine reads both back from the modes it gives them.
TEST_F(WindowsAccess, PlanGetsTheOldFilesListOrANewFilesOne) {
  const std::string user = userSid();
  const struct {
    const char* name;
    const char* list;  // the old file's, with USER for this user; nullptr: no old file
  } cases[] = {
      {"the writer's alone", "D:P(A;;FA;;;USER)"},
      {"everyone may read", "D:P(A;;FA;;;USER)(A;;FR;;;WD)"},
      {"the folder's too", "D:(A;;FA;;;USER)(A;;FR;;;WD)"},
      {"no old file", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = path("table.txt");
    const std::string plain = path("plain.txt");
    fs::remove(old);
    std::fclose(std::fopen(plain.c_str(), "wb"));
    if (c.list != nullptr) {
      std::fclose(std::fopen(old.c_str(), "wb"));
      std::string list = c.list;
      for (std::size_t at; (at = list.find("USER")) != std::string::npos;) {
        list.replace(at, 4, user);
      }
      PSECURITY_DESCRIPTOR descriptor = nullptr;
      ASSERT_NE(ConvertStringSecurityDescriptorToSecurityDescriptorA(list.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr),
                0);
      BOOL present = FALSE, defaulted = FALSE;
      PACL acl = nullptr;
      GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
      ASSERT_EQ(SetNamedSecurityInfoA(
                    const_cast<char*>(old.c_str()), SE_FILE_OBJECT,
                    DACL_SECURITY_INFORMATION |
                        (list.starts_with("D:P") ? PROTECTED_DACL_SECURITY_INFORMATION
                                                 : UNPROTECTED_DACL_SECURITY_INFORMATION),
                    nullptr, nullptr, acl, nullptr),
                static_cast<DWORD>(ERROR_SUCCESS));
      LocalFree(descriptor);
    }
    const std::string made = path("made.txt");
    const platform::HeldFile held = platform::createHeld(made.c_str());
    ASSERT_EQ(held.status, platform::OpenStatus::kOpened);
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(held.fd));
    EXPECT_FALSE(platform::windows::giveAccessListOf(handle, old.c_str()));
    EXPECT_EQ(accessListOf(made), accessListOf(c.list != nullptr ? old : plain));
    // The trial before the questions takes it back: the file its writer's alone again.
    EXPECT_FALSE(platform::windows::takeAccessListBack(handle));
    EXPECT_EQ(othersLetIn(made), "") << accessListOf(made);
    platform::closeFile(held.fd);
    fs::remove(made);
  }
}

}  // namespace
}  // namespace taper
