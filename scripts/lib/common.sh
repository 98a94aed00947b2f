# Shared by scripts/run and scripts/test. Source it; do not run it.
set -euo pipefail

HP_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Parallel compile jobs; set HP_JOBS to build with fewer (or more) than the cores.
HP_JOBS=${HP_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Debian packages the build, the tests and the program need.
HP_PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenni-dev openni-utils libopenni-sensor-pointclouds0
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libglew-dev
  libx11-dev libxtst-dev libxrandr-dev xvfb xauth x11-utils x11-apps imagemagick
  libpoco-dev libfreeimage-dev librtaudio-dev libjpeg-dev
  xfonts-base pcf2bdf python3
)

hp_log() { printf '==> %s\n' "$*" >&2; }

# Installs whatever of HP_PACKAGES is missing; sudo only for the install itself.
hp_install_packages() {
  local missing=() p
  for p in "${HP_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  hp_log "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# hp_build DIR [cmake args...]: configures DIR and builds everything in it.
hp_build() {
  hp_build_target all "$@"
}

# hp_build_target TARGET DIR [cmake args...]: configures DIR and builds TARGET only.
hp_build_target() {
  local target=$1 dir=$2; shift 2
  cmake -S "$HP_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" --parallel "$HP_JOBS" --target "$target"
}

HP_XVFB_PID=""
# Starts a private Xvfb on a free display and exports DISPLAY.
hp_start_xvfb() {
  local n=${HP_XVFB_DISPLAY:-91}
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  # -noreset: a server that resets when its last client leaves refuses the
  # connections of the test that starts at that moment.
  Xvfb ":$n" -screen 0 1440x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  HP_XVFB_PID=$!
  trap hp_stop_xvfb EXIT
  local i
  for i in $(seq 1 100); do
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then
      export DISPLAY=":$n"
      return 0
    fi
    sleep 0.1
  done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

hp_stop_xvfb() {
  if [ -n "$HP_XVFB_PID" ]; then
    kill "$HP_XVFB_PID" 2>/dev/null || true
    wait "$HP_XVFB_PID" 2>/dev/null || true
    HP_XVFB_PID=""
  fi
}

hp_display_works() {
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}
