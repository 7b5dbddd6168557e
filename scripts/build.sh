#!/usr/bin/env bash
# Configures and builds everything into build/ (the application is build/quorvel-pharmacy).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "${QUORVEL_JOBS:-$(nproc)}"
