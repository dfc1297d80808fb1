#!/usr/bin/env bash
# The static checks: shellcheck on every shell script, and clang-tidy (the checks in .clang-tidy) on
# the project's own C++ sources through the builds' compile databases: the dev build's for everything
# it builds, the win64 build's for the Windows program and the web build's for the web edition's
# modules. Needs `cmake --preset dev` and `cmake --build --preset dev` first (some sources include
# headers the build generates); the win64 and web builds are configured here when they are not yet,
# which is all their databases need.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

# Every shell script in the repository: the *.sh files and those whose first line starts a shell.
mapfile -t scripts < <({ git ls-files '*.sh'; git grep -lIE '^#!.*[/ ](ba)?sh( |$)'; } | sort -u)
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck "${scripts[@]}" || status=1

database=build/dev/compile_commands.json
if [ ! -f "$database" ]; then
  echo "lint: $database is missing; configure and build the dev preset first" >&2
  exit 2
fi
# The project's folders alone: not the build's generated sources, nor the libraries' headers.
echo "clang-tidy: the sources in $database"
nice run-clang-tidy -quiet -j "$(nproc)" -p build/dev "$PWD/(game|analysis|shell|platform|tools|server|tests)/" || status=1

# The system headers a cross compiler reads, as it lists them: `include_dirs COMPILER PATTERN`.
include_dirs() {
  "$1" -E -x c++ - -v </dev/null 2>&1 | sed -n '/#include <...> search starts here:/,/End of search list./p' | grep -E "$2" || true
}

# The Windows program's own sources, as MinGW compiles them. Clang is told the target and reads
# MinGW's C++ library headers; its own headers stand for GCC's, whose built-ins it does not know.
if [ -f build/win64/compile_commands.json ] || cmake --preset win64 >/dev/null; then
  mingw=$(grep -m1 -o '/[^ ]*-w64-mingw32-g++[^ ]*' build/win64/compile_commands.json)
  windows_args=(-extra-arg-before="--target=$("$mingw" -dumpmachine)" -extra-arg=-nostdinc++)
  while read -r dir; do windows_args+=(-extra-arg="-isystem$dir"); done < <(include_dirs "$mingw" '/c\+\+')
  echo "clang-tidy: the Windows program's sources in build/win64/compile_commands.json"
  nice run-clang-tidy -quiet -j "$(nproc)" -p build/win64 "${windows_args[@]}" "$PWD/(platform/win32|tests/e2e/wine)/" || status=1
else
  echo "lint: the win64 preset cannot be configured, so the Windows program's sources are not checked" >&2
  status=1
fi

# The web edition's modules, as emscripten compiles them: em++ says the clang command it runs, whose
# target, definitions and system root clang-tidy is given.
if [ -f build/web/compile_commands.json ] || cmake --preset web >/dev/null; then
  web_args=()
  read -ra clang_command < <(em++ -v -x c++ -E - </dev/null 2>&1 | grep -m1 -E '^ *"?[^ ]*clang' | tr -d '"')
  skip_next=0
  for word in "${clang_command[@]:1}"; do
    if [ "$skip_next" = 1 ]; then skip_next=0; continue; fi
    case "$word" in
      -mllvm) skip_next=1 ;;  # the code generator's options say nothing of the source
      -v | -E | - | -x | c++) ;;  # the question asked of em++ here, not the build's
      *) web_args+=(-extra-arg-before="$word") ;;
    esac
  done
  echo "clang-tidy: the web edition's sources in build/web/compile_commands.json"
  nice run-clang-tidy -quiet -j "$(nproc)" -p build/web "${web_args[@]}" "$PWD/platform/web/" || status=1
else
  echo "lint: the web preset cannot be configured, so the web edition's sources are not checked" >&2
  status=1
fi
exit $status
