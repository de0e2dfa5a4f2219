#!/usr/bin/env bash
# One entry point for the suite: deps, build, test, run.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

# The one list of Debian packages the project needs.
PACKAGES=(
  build-essential cmake ninja-build lld pkg-config git locales
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libqt6opengl6-dev qt6-qpa-plugins qt6-translations-l10n
  libgl-dev libglu1-mesa-dev libosmesa6-dev libxcb1-dev
  libpolyclipping-dev libpotrace-dev libboost-dev
  libqrencode-dev zbar-tools libzip-dev qrencode xclip desktop-file-utils
  libfreetype-dev libfontconfig-dev fonts-liberation libuemf-dev
  python3 python3-pyftpdlib python3-ezdxf vsftpd xvfb xdotool hershey-fonts-data clang-format
  librsvg2-bin
)

BUILD_DIR=${BUILD_DIR:-$ROOT/build}

# What the sanitized build covers: the code that reads outside input (settings, machining,
# DXF, SVG, image and thumbnail files, the FTP server's answers, the command link).
SANITIZED_TESTS=(
  kit_tests forms_tests registry_tests ddelink_tests
  core_tests readers_tests
  dxf_tests dxf_fils_tests dxf_reecrire dxfpath_tests dxfpoints_tests mervelt_imports_tests vakorviewer_tests ruvo_tests
)

# What the thread-sanitized build covers (a build of its own: the thread and the address
# sanitizers cannot share one): the tools' writing on several threads, the tool that uses it,
# and drawings read on several threads at once.
THREAD_SANITIZED_TESTS=(outils_commun_tests readers_movedump_tests dxf_fils_tests)

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

have_fr_locale() { locale -a 2>/dev/null | grep -qi '^fr_FR\.utf-\?8$'; }

cmd_deps() {
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  local missing
  missing=$(missing_packages)
  if [ -n "$missing" ]; then
    echo "installing: $(echo $missing)"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
  fi
  if ! have_fr_locale; then
    if ! grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
      echo 'fr_FR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen fr_FR.UTF-8 >/dev/null || $sudo localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
  fi
}

deps_if_missing() {
  if [ -n "$(missing_packages)" ] || ! have_fr_locale; then cmd_deps; fi
}

cmd_build() {
  local type=RelWithDebInfo extra=() targets=()
  if [ "${1:-}" = "--sanitize" ]; then
    BUILD_DIR=$ROOT/build-sanitize
    extra=(-DSUITE_SANITIZE=ON)
    # Only the test programs that read outside input, and what they link.
    targets=("${SANITIZED_TESTS[@]}")
  elif [ "${1:-}" = "--sanitize-thread" ]; then
    BUILD_DIR=$ROOT/build-tsan
    local f="-fsanitize=thread -fno-omit-frame-pointer -O1 -g1"
    extra=(-DCMAKE_C_FLAGS="$f" -DCMAKE_CXX_FLAGS="$f" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
           -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread)
    targets=("${THREAD_SANITIZED_TESTS[@]}")
  fi
  local gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  # A compiler cache, where the machine has one, makes rebuilds of other checkouts cheap. The
  # test programs' precompiled header is cached too when ccache is told that the header's
  # macros and dates may be taken as they are.
  if command -v ccache >/dev/null; then
    local cc="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
    extra+=("-DCMAKE_CXX_COMPILER_LAUNCHER=$cc" "-DCMAKE_C_COMPILER_LAUNCHER=$cc")
  fi
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" "${gen[@]}" -DCMAKE_BUILD_TYPE=$type "${extra[@]}"
  fi
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target "${targets[@]}"
  elif [ -n "${SANS_BANCS:-}" ]; then
    cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
  else
    cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}" --target all benchmarks
  fi
}

# The tests' build leaves the benchmarks out: they run no test (./do build builds them).
cmd_test() {
  deps_if_missing
  SANS_BANCS=1 cmd_build "$@"
  ( cd "$BUILD_DIR"
    local only=()
    if [ "${1:-}" = "--sanitize" ]; then
      only=(-L "^($(IFS='|'; echo "${SANITIZED_TESTS[*]}"))\$")
    fi
    # Qt and fontconfig keep caches for the life of the process: leak reports there are noise.
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
      UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
      ctest --output-on-failure -j"${JOBS:-$(nproc)}" "${only[@]}" )
  if [ "${1:-}" = "--sanitize" ]; then
    # Then the code that runs on several threads, under the thread sanitizer: a race it
    # sees fails the test (a tool's report lands in the output the test compares).
    cmd_build --sanitize-thread
    cd "$BUILD_DIR"
    QT_QPA_PLATFORM=offscreen TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} \
      ctest --output-on-failure -j"${JOBS:-$(nproc)}" \
      -L "^($(IFS='|'; echo "${THREAD_SANITIZED_TESTS[*]}"))\$"
  fi
}

# The tests of the plain build again, under the French locale (the suite's users' own):
# a number that goes through the locale fails there.
cmd_test_french() {
  deps_if_missing
  SANS_BANCS=1 cmd_build
  cd "$BUILD_DIR"
  # A test labelled locale_fixee sets its program's locale itself, in both locales: the first
  # pass ran exactly what it would run here.
  QT_QPA_PLATFORM=offscreen LC_ALL=fr_FR.UTF-8 LANG=fr_FR.UTF-8 \
    ctest --output-on-failure -j"${JOBS:-$(nproc)}" -LE locale_fixee
}

# ./do fuzz TARGET SECONDS: builds the fuzz targets with clang's libFuzzer under the address
# and undefined-behaviour sanitizers in build-fuzz/, then fuzzes TARGET for SECONDS from its
# seed corpus (copied, so the tree's test data stay as they are). Findings land in
# build-fuzz/findings/TARGET.
FUZZ_PACKAGES=(clang libclang-rt-dev)
cmd_fuzz() {
  local target=${1:-} seconds=${2:-60}
  if [ -z "$target" ]; then echo "usage: ./do fuzz TARGET SECONDS" >&2; exit 2; fi
  deps_if_missing
  local p missing=()
  for p in "${FUZZ_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""; [ "$(id -u)" = 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  local dir=$ROOT/build-fuzz gen=()
  command -v ninja >/dev/null && gen=(-G Ninja)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DSUITE_FUZZ=ON -DSUITE_SANITIZE=ON
  fi
  cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target "$target"
  local seeds work=$dir/findings/$target
  seeds=$(sed -n "s|^$target=||p" "$dir/fuzz/corpus.txt" | tr '|' ' ')
  mkdir -p "$work/corpus" "$work/crashes"
  local s
  for s in $seeds; do
    if [ -d "$s" ]; then find "$s" -type f -size -1024k -exec cp -n {} "$work/corpus/" \; ; else cp -n "$s" "$work/corpus/"; fi
  done
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} "$dir/fuzz/$target" -max_total_time="$seconds" \
    -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$work/crashes/" "$work/corpus"
}

cmd_run() {
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    echo "No display here, and the program opens a window; to look at it under Xvfb: xvfb-run -a -s '-screen 0 1280x1024x24' sh -c './do run & sleep 15; import -window root shot.png; kill \$!' (import comes with imagemagick)" >&2
    exit 1
  fi
  deps_if_missing
  cmd_build
  exec "$BUILD_DIR/bin/ombrix" "$ROOT/samples/PIECE.UPA"
}

# The tree's C++ in the layout of .clang-format: rewritten in place, or with --check only
# reported (a non-zero status when a file drifted).
cmd_format() {
  deps_if_missing
  local opts=(-i)
  [ "${1:-}" = "--check" ] && opts=(--dry-run -Werror)
  git -C "$ROOT" ls-files -z '*.cpp' '*.hpp' '*.c' '*.h' | (cd "$ROOT" && xargs -0 clang-format "${opts[@]}")
}

case "${1:-}" in
  deps) cmd_deps ;;
  build) shift; deps_if_missing; cmd_build "$@" ;;
  test)
    shift
    if [ "${1:-}" = "--french" ]; then cmd_test_french; else cmd_test "$@"; fi ;;
  run) cmd_run ;;
  fuzz) shift; cmd_fuzz "$@" ;;
  format) shift; cmd_format "$@" ;;
  *) echo "usage: ./do deps|build [--sanitize|--sanitize-thread]|test [--sanitize|--french]|run|fuzz TARGET SECONDS|format [--check]" >&2; exit 2 ;;
esac
