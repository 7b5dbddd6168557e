#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless; runs the document tests again
# with none of the machine's fonts but DejaVu; then the suite runs again under AddressSanitizer and
# UndefinedBehaviorSanitizer (QUORVEL_SANITIZERS=0 skips that run).
# A skipped test fails the run: here everything a test needs is installed or started.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
stage apt bash scripts/install-deps.sh
stage build bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
jobs="${QUORVEL_JOBS:-$(nproc)}" # QUORVEL_JOBS: fewer on a shared machine
# Twice as many tests as processors: most of a test's time is spent waiting (for the worker, a child
# process, the server), not computing. Under the sanitizers they compute more: one per processor.
parallel=$((jobs * 2))

# Runs ctest in the given build folder with the remaining arguments; fails on a failed test and
# on a skipped one.
run_ctest() {
  local folder="$1" log
  shift
  log="$(mktemp /tmp/quorvel-ctest.XXXXXX)"
  local status=0
  (cd "$folder" && ctest --output-on-failure --parallel "$parallel" "$@") 2>&1 | tee "$log" || status=$?
  if ((status == 0)) && grep -q '^The following tests did not run:' "$log"; then
    echo "test.sh: a test was skipped (listed above): whatever it needs must be installed or started" >&2
    status=1
  fi
  rm -f "$log"
  return "$status"
}

# The tests labelled "server" run the database tests again on a throw-away PostgreSQL cluster.
server_dir="$(mktemp -d /tmp/quorvel-test-server.XXXXXX)"
fonts_dir="$(mktemp -d /tmp/quorvel-test-fonts.XXXXXX)"
trap 'bash scripts/test-server.sh stop "$server_dir"; rm -rf "$fonts_dir"' EXIT
QUORVEL_TEST_DATABASE_URL="$(bash scripts/test-server.sh start "$server_dir")"
export QUORVEL_TEST_DATABASE_URL
stage tests run_ctest build --timeout 900

# The documents draw with the fonts the application ships, so they must come out the same on a
# machine without the ones installed here (fonts-urw-base35 comes with ghostscript and CUPS,
# fonts-liberation2 with many desktops): a private fontconfig that knows only DejaVu.
cat >"$fonts_dir/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$fonts_dir/cache</cachedir>
</fontconfig>
EOF
export FONTCONFIG_FILE="$fonts_dir/fonts.conf"
stage document-tests-dejavu-only run_ctest build -L documents --timeout 900
unset FONTCONFIG_FILE

if [[ "${QUORVEL_SANITIZERS:-1}" != 0 ]]; then
  # -O1 with line tables only: reports name file and line, and the build costs far less than -O2 -g.
  stage sanitizer-build bash -c "
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE='-O1 -g1 -DNDEBUG' \
          -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_TOOLS=OFF >/dev/null
    cmake --build build-sanitize --parallel $jobs"
  # Qt and fontconfig keep some memory until exit on purpose; leaks are not what this run checks.
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The package test checks the release build's .deb; the sanitized build is never packaged.
  parallel="$jobs"
  stage sanitized-tests run_ctest build-sanitize --timeout 1800 -E package_contents
fi
