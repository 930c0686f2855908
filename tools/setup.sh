#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing), then
# configures and builds everything in build/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pkgs=(
  g++ cmake ninja-build ccache pkg-config python3 xvfb xauth openbox xdotool libxcb1-dev libxcb-xtest0-dev lua5.4
  fonts-dejavu-core qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libgl-dev
  libsqlite3-dev libzip-dev libffi-dev libpcre2-dev
  nlohmann-json3-dev libspdlog-dev qtkeychain-qt6-dev googletest libgtest-dev libgmock-dev
)
# node and npm install the web libraries of package.json; Debian's only when
# the machine has no npm of its own.
command -v npm >/dev/null 2>&1 || pkgs+=(nodejs npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The web libraries the audit script page embeds, at the versions of
# package-lock.json, without running any package script (again only when
# the lock file changed since the last install).
if [ ! "$here/node_modules/.package-lock.json" -nt "$here/package-lock.json" ]; then
  (cd "$here" && npm ci --ignore-scripts --no-audit --no-fund)
fi
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
cmake --build "$here/build" -j "$(nproc)"
