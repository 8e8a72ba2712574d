# Sourced by ./run, ./test and ./lint: installs what the build needs and configures build folders.

KALVO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian 12 packages the build, the tests, the fuzzers and the lint need.
KALVO_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev
  # the report's Arial (metric-compatible Liberation Sans) and the check of its PDF text
  fonts-liberation2 poppler-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
)

kalvo_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

kalvo_install_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if ! kalvo_sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
    kalvo_sudo apt-get update
    kalvo_sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# kalvo_configure <build dir> [cmake options...]
kalvo_configure() {
  local dir=$1
  shift
  cmake -S "$KALVO_ROOT" -B "$KALVO_ROOT/$dir" -G Ninja "$@" >/dev/null
}

kalvo_jobs() {
  nproc 2>/dev/null || echo 2
}
