#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, and nothing when they are
# all there already. Runs apt-get through sudo when not root. With --desktops, also the large
# desktops that the tests asked for with `make test DESKTOPS=1` run on.
set -euo pipefail

packages=(
  cmake make g++                             # the build
  clang-format                               # CI checks that the tree is formatted
  clang llvm                                 # llvm-rc, which preprocesses the resource script with clang
  libclang-rt-14-dev                         # `make fuzz`: libFuzzer and the sanitizers' runtimes for clang
  libx11-dev libxft-dev libfontconfig-dev    # the platform layer: Xlib, Xft text, font matching
  libxext-dev                                # MIT-SHM for fast screen reads and writes, SHAPE
  libxrandr-dev                              # RandR: output names (XWayland names its own), screen sizes
  libxi-dev                                  # XInput: input device names (XWayland names its own)
  fonts-dejavu-core                          # the dialog font falls back to DejaVu Sans
  xvfb xauth                                 # a private X server for tests and the headless run
  libxtst-dev libxres-dev                    # tests: XTest input, X-Resource accounting
  openbox                                    # tests under a real window manager
  icewm                                      # tests: a window manager with a task bar
  picom libgl1-mesa-dri                      # tests under a compositing manager (GL on Mesa in Xvfb)
  x11-xserver-utils                          # tests: xrandr resizes the test server's screen
  libpng-dev                                 # screenshots; the portal's pictures
  libsystemd-dev pkgconf                     # sd-bus, the session bus client for the desktop portal
  sway xwayland grim                         # tests on a headless Wayland desktop and what it shows
  dbus-daemon pipewire                       # tests: a private session bus; PipeWire for the portal
  xdg-desktop-portal xdg-desktop-portal-wlr  # tests: the desktop portal and its wlroots back end
  libgtest-dev libgmock-dev libbenchmark-dev # tests and benchmarks
  libsdl2-dev libpixman-1-dev libyuv-dev     # other libraries' blends, beside ours in the benchmark
  dpkg-dev                                   # make package: dpkg-shlibdeps works out the dependencies
  desktop-file-utils man-db                  # the install test: desktop-file-validate, man -l
  lintian appstream binutils                 # the install test: lintian on the package, appstreamcli, readelf
  python3-png                                # res/make_icon.py writes the PNG icons
  python3-matplotlib                         # make bench draws its JSON as docs/bench.png
)

# Two whole desktops: only when asked for.
desktops=(
  gnome-shell                                # tests on headless GNOME (mutter, its XWayland)
  xdg-desktop-portal-gnome                   # ... its portal back end, which takes the screenshots
  xdg-desktop-portal-gtk                     # ... and gtk's, which draws the permission dialog
  kwin-wayland                               # tests on headless KDE Plasma (KWin, its XWayland)
  xdg-desktop-portal-kde                     # ... its portal back end
  qtwayland5                                 # ... which aborts at start without Qt's Wayland platform
  plasma-workspace                           # ... and answers every screenshot with an error
  qml-module-org-kde-kirigami2               #     without these
  qml-module-qtquick-controls2 qml-module-qtquick-layouts
  mutter xfwm4 kwin-x11                      # the screen overlay under X desktops' compositors
)
if [[ ${1:-} == --desktops ]]; then
  packages+=("${desktops[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: apt-get not found; install these packages by hand: ${missing[*]}" >&2
  exit 1
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: not root and no sudo; install these packages by hand: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install (unattended upgrades on a fresh machine, a second make) may hold the package
# manager's locks: wait up to ten minutes for them instead of failing at once. DPkg::Lock::Timeout
# covers dpkg's lock; the package lists' lock that update takes it does not, so update is tried
# again while that one is held.
wait_for_lock=(-o DPkg::Lock::Timeout=600)
deadline=$((SECONDS + 600))
until output=$("${as_root[@]}" apt-get "${wait_for_lock[@]}" update -q 2>&1); do
  if [[ $output != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
    echo "$output" >&2
    exit 1
  fi
  echo "install-deps: another process holds the package lists; waiting for it"
  sleep 5
done
echo "$output"
"${as_root[@]}" apt-get "${wait_for_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
