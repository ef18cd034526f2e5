// Access lists of plan files on Windows.
#include "platform/windows_access.h"

#include <aclapi.h>

namespace taper::platform::windows {
namespace {

// The information about this process's token `kind` names, in `out`.
SystemError tokenInformation(TOKEN_INFORMATION_CLASS kind, std::vector<BYTE>& out) {
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
    return failureOf(GetLastError());
  }
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  out.assign(size, 0);
  const BOOL got = GetTokenInformation(token, kind, out.data(), size, &size);
  const DWORD code = GetLastError();
  CloseHandle(token);
  return got != 0 ? SystemError{} : failureOf(code);
}

bool underWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

SystemError setList(HANDLE file, PACL list, bool isProtected) {
  const SECURITY_INFORMATION what =
      DACL_SECURITY_INFORMATION |
      (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
  const DWORD code = SetSecurityInfo(file, SE_FILE_OBJECT, what, nullptr, nullptr, list, nullptr);
  return code == ERROR_SUCCESS ? SystemError{} : failureOf(code);
}

// What a file made in the folder gets: the entries the folder passes on, or, where it passes
// on none, the default list of this process's token.
SystemError giveNewFilesList(HANDLE file) {
  alignas(DWORD) ACL empty;
  if (InitializeAcl(&empty, sizeof empty, ACL_REVISION) == 0) return failureOf(GetLastError());
  if (const SystemError set = setList(file, &empty, false)) return set;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD code = GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                     nullptr, &list, nullptr, &descriptor);
  if (code != ERROR_SUCCESS) return failureOf(code);
  const bool inherited = list == nullptr || list->AceCount > 0;
  LocalFree(descriptor);
  if (inherited) return {};
  std::vector<BYTE> fallback;
  if (const SystemError read = tokenInformation(TokenDefaultDacl, fallback)) return read;
  return setList(file, reinterpret_cast<TOKEN_DEFAULT_DACL*>(fallback.data())->DefaultDacl, false);
}

}  // namespace

SystemError OwnerOnly::make() {
  if (const SystemError read = tokenInformation(TokenUser, user_)) return read;
  const PSID user = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
  list_.assign(size, 0);
  auto* list = reinterpret_cast<ACL*>(list_.data());
  constexpr DWORD kRights = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE | WRITE_DAC;
  if (InitializeAcl(list, size, ACL_REVISION) == 0 ||
      AddAccessAllowedAce(list, ACL_REVISION, kRights, user) == 0 ||
      InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) == 0 ||
      SetSecurityDescriptorDacl(&descriptor_, TRUE, list, FALSE) == 0 ||
      SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED) == 0) {
    return failureOf(GetLastError());
  }
  attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  return {};
}

bool keepsAccessLists(HANDLE file) {
  if (underWine()) return false;
  DWORD flags = 0;
  // A volume that will not say is taken to keep them: giving the list then fails, or works,
  // rather than the old file's readers being shut out unsaid.
  return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ==
             0 ||
         (flags & FILE_PERSISTENT_ACLS) != 0;
}

SystemError giveAccessListOf(HANDLE file, const char* target) {
  // The list of what the rename replaces: a symbolic link's own, not its target's.
  const HANDLE old = CreateFileA(
      target, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (old == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? giveNewFilesList(file) : failureOf(code);
  }
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD code = GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                     nullptr, &list, nullptr, &descriptor);
  CloseHandle(old);
  if (code != ERROR_SUCCESS) return failureOf(code);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  SystemError given;
  if (GetSecurityDescriptorControl(descriptor, &control, &revision) == 0) {
    given = failureOf(GetLastError());
  } else {
    // A null list (everyone may do anything) is given as it is.
    given = setList(file, list, (control & SE_DACL_PROTECTED) != 0);
  }
  LocalFree(descriptor);
  return given;
}

SystemError takeAccessListBack(HANDLE file) {
  OwnerOnly own;
  if (const SystemError made = own.make()) return made;
  // As it stands, protected: nothing of the folder's to merge in.
  if (SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              own.attributes()->lpSecurityDescriptor) == 0) {
    return failureOf(GetLastError());
  }
  return {};
}

}  // namespace taper::platform::windows
