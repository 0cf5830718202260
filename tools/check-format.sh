#!/usr/bin/env bash
# Fails, naming the files, when clang-format would change any C++ file in the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h')
unformatted=()
for file in "${files[@]}"; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [[ ${#unformatted[@]} -ne 0 ]]; then
  echo "check-format: clang-format would change: ${unformatted[*]}" >&2
  echo "check-format: run 'make format' and commit the result" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
