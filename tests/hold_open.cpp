// Holds a file open to read as another Windows program would, for the console test to run taper.exe
// beside it: hold_open FILE SHARE, SHARE the others' rights it shares (r, w, d: read, write,
// delete; "-" for none). Says "held" once it holds the file, and lets it go when its input
// ends.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  DWORD share = 0;
  if (std::strchr(argv[2], 'r') != nullptr) share |= FILE_SHARE_READ;
  if (std::strchr(argv[2], 'w') != nullptr) share |= FILE_SHARE_WRITE;
  if (std::strchr(argv[2], 'd') != nullptr) share |= FILE_SHARE_DELETE;
  // A reader, as a viewer holds a file: the others' writes it may share, its removal not.
  const HANDLE file = CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  CloseHandle(file);
  return 0;
}
