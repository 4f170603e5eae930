# Shared set-up of ./run and ./test: makes sure every Debian package the build
# and the game need is installed. Sourced, not run.

PAIRLINK_PACKAGES=(
  g++ cmake make pkg-config python3
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  nlohmann-json3-dev libfontconfig-dev libpng-dev zlib1g-dev fontconfig
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-noto-color-emoji
  # The fuzz targets: clang with libFuzzer and its sanitizer runtimes.
  clang libclang-rt-14-dev
  # The window tests: an X server of its own drawn by Mesa's software OpenGL,
  # keys, window geometry and a window manager (the sanitizer build in a
  # window, tests/e2e/fullscreen_window.sh).
  xvfb xauth libgl1-mesa-dri xdotool x11-utils openbox
)

# The browser build and its tests add these (scripts/web-build.sh): the
# compiler, the source-package tools that fetch the libraries' sources, a
# browser for the tests, the font subsetter and the pack's sound encoder and
# picture quantiser.
PAIRLINK_WEB_PACKAGES=(emscripten dpkg-dev nodejs chromium python3-fonttools vorbis-tools pngquant)

pairlink_missing_packages() {
  local pkg missing=()
  for pkg in "${PAIRLINK_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]}"
}

pairlink_ensure_packages() {
  local missing
  missing=$(pairlink_missing_packages)
  [ -z "$missing" ] && return 0
  local line="apt-get install -y --no-install-recommends $missing"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      sudo="sudo"
    else
      echo "PairLink needs these Debian packages: $missing" >&2
      echo "Install them as root with:" >&2
      echo "  $line" >&2
      exit 1
    fi
  fi
  echo "Installing: $missing" >&2
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086
  if ! $sudo apt-get install -y --no-install-recommends $missing; then
    $sudo apt-get update
    # shellcheck disable=SC2086
    $sudo apt-get install -y --no-install-recommends $missing
  fi
}

pairlink_jobs() {
  nproc 2>/dev/null || echo 2
}
