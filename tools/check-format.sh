#!/usr/bin/env bash
# The format check: every C++ file git tracks is formatted as .clang-format
# says (clang-format --dry-run -Werror). Lists each file that is not, with its
# first difference, and exits 1; exits 0 when all are. With --fix, formats
# those files in place instead. CLANG_FORMAT names another clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: no $format (Debian: clang-format)" >&2; exit 2; }
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
bad=()
for file in "${files[@]}"; do
  if ! report=$("$format" --dry-run -Werror --ferror-limit=1 "$file" 2>&1); then
    bad+=("$file")
    printf '%s\n' "$report" | head -3
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} files are not formatted (tools/check-format.sh --fix formats them)"
  exit 1
fi
echo "check-format: all ${#files[@]} files are formatted"
