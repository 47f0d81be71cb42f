#!/usr/bin/env bash
# Checks C and C++ files against the project's .clang-format without changing them.
#   scripts/check-format.sh [FILE...]
# With no argument every tracked C/C++ file is checked. Exits non-zero when a
# file would be reformatted (clang-format prints where).
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null 2>&1; then
  echo "check-format: $CLANG_FORMAT not found (scripts/setup.sh installs it)" >&2
  exit 2
fi

is_source() {
  case "$1" in
    *.c|*.cc|*.cpp|*.cxx|*.h|*.hh|*.hpp|*.hxx|*.inl) return 0 ;;
    *) return 1 ;;
  esac
}

files=()
if [ "$#" -gt 0 ]; then
  for f in "$@"; do
    # Deleted or non-C++ files among the arguments (a changed-file list) are skipped.
    if [ -f "$f" ] && is_source "$f"; then
      files+=("$f")
    fi
  done
else
  while IFS= read -r -d '' f; do
    if is_source "$f"; then
      files+=("$f")
    fi
  done < <(git ls-files -z)
fi

if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: no C/C++ file to check"
  exit 0
fi

if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$CLANG_FORMAT" --dry-run -Werror --style=file; then
  echo "check-format: files above differ from .clang-format (run $CLANG_FORMAT -i on them)" >&2
  exit 1
fi
echo "check-format: ${#files[@]} file(s) formatted as .clang-format asks"
