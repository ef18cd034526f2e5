#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and the machine
# lacks. Does nothing when all are there.
set -euo pipefail

packages=(
  cmake g++ make googletest libgtest-dev  # the build and the unit tests
  libmpfr-dev                             # the reference of the 64-bit arithmetic
  clang libclang-rt-14-dev                # fuzzing
  clang-format-14                         # the C++ kept as .clang-format has it
  locales libc-l10n                       # a Russian locale and the C library's messages in it
  dpkg-dev lintian                        # the .deb's dependencies, Debian's checks on it
  g++-mingw-w64-x86-64 wine64             # taper.exe and its tests
  qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu
  g++-powerpc64le-linux-gnu g++-i686-linux-gnu  # other processors, under emulation
  clang-19 lld-19 libc++-19-dev-wasm32 libc++abi-19-dev-wasm32 libclang-rt-19-dev-wasm32
  wasi-libc nodejs                        # WebAssembly, run under node
  chromium fonts-dejavu-core              # the web page's test in a browser
  firefox-esr webkit2gtk-driver xvfb xauth  # the same test in Firefox's and WebKit's engines
  poppler-utils                           # where a printed plan's words stand on the sheet
  python3-icalendar                       # reading the page's reminders as a calendar would
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm comes with some builds of nodejs and is a package of its own in Debian's.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" != 0 ]; then
  echo "run as root, or install them: apt-get install ${missing[*]}" >&2
  exit 1
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
