#!/usr/bin/env bash
# Installs what Debian must provide, then configures and builds into build/,
# and makes the sample's company file build/bin/sample.qbw (afresh whenever
# samples/sample_company.xml is newer than it).
# Extra arguments go to the CMake configure step (e.g. -DQUARNEL_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake g++ make pkg-config libxerces-c-dev libxml2-dev libsqlite3-dev libncurses-dev
          libgtest-dev libgmock-dev tmux groff)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build --parallel "$(nproc)"

sample=build/bin/sample.qbw
if [ ! -e "$sample" ] || [ samples/sample_company.xml -nt "$sample" ]; then
  rm -f "$sample" "$sample-journal" "$sample-wal" "$sample-shm" "$sample.lock"
  build/bin/qbcompany create samples/sample_company.xml "$sample"
  echo "Made the sample company file $sample"
fi
