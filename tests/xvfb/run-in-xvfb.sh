#!/usr/bin/env bash
# run-in-xvfb.sh [XVFB_OPTION...] -- COMMAND [ARGUMENT...]
# Runs COMMAND against a private Xvfb server of its own and returns COMMAND's exit status.
# The server picks a free display number itself (-displayfd) and holds it by its lock file, so
# tests started together, or by another run on the same machine, never meet on one display
# (xvfb-run -a looks for a free number first and starts the server after, which two runs can do
# at the same moment). Access needs the run's own cookie, as with xvfb-run. The server ends with
# the command.
set -euo pipefail

options=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
if [ $# -lt 2 ]; then
  echo "usage: run-in-xvfb.sh [XVFB_OPTION...] -- COMMAND [ARGUMENT...]" >&2
  exit 2
fi
shift

folder=$(mktemp -d "${TMPDIR:-/tmp}/zeda_xvfb.XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap cleanup EXIT

# The server accepts every cookie its authority file holds, whatever display an entry names, so
# the cookie can be written before the display number is known.
export XAUTHORITY="$folder/Xauthority"
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"

Xvfb -displayfd 3 -auth "$XAUTHORITY" -nolisten tcp "${options[@]}" 3>"$folder/display" 2>"$folder/log" &
server=$!
# The server writes its display number once it accepts connections.
for _ in $(seq 1 600); do
  grep -q '^[0-9][0-9]*$' "$folder/display" 2>/dev/null && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run-in-xvfb.sh: Xvfb ended before it was ready: $(cat "$folder/log")" >&2
    exit 1
  fi
  sleep 0.1
done
display=$(head -n 1 "$folder/display")
if [ -z "$display" ]; then
  echo "run-in-xvfb.sh: Xvfb gave no display within 60 s: $(cat "$folder/log")" >&2
  exit 1
fi
xauth -q -f "$XAUTHORITY" add ":$display" . "$cookie"
export DISPLAY=":$display"

status=0
"$@" || status=$?
exit "$status"
