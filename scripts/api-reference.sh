#!/bin/sh
# Writes the API reference of the public headers into OUTPUT/html with Doxygen (docs/Doxyfile).
# Doxygen's warnings go to stderr and any warning fails the run; exit code 77 when doxygen is
# not installed (`./run setup` installs it).
#
#   scripts/api-reference.sh OUTPUT
set -eu
output=${1:?usage: api-reference.sh OUTPUT}
root=$(cd "$(dirname "$0")/.." && pwd)
if ! command -v doxygen >/dev/null 2>&1; then
  echo "api-reference: doxygen is not installed (./run setup installs it); no reference written" >&2
  exit 77
fi
mkdir -p "$output"
output=$(cd "$output" && pwd)
cd "$root"
ZEDA_DOCS_OUTPUT="$output" doxygen docs/Doxyfile
