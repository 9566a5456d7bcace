#!/usr/bin/env bash
# ProgramTest.sh PROGRAM ZEDA SAMPLE TITLE WxH ARTEFACT_DIR
# Starts a demonstration program as a user would, from a folder holding only the program (so the
# smart open must find the database beside it), and checks:
#   - without a database the program ends with the run time's report of the connection error
#     (on the offscreen platform the report goes to stderr) before any window exists;
#   - started from another folder, it ends with the report of the missing workgroup file (3028),
#     naming the file looked for and the folder;
#   - with `zeda SAMPLE` beside it, its window comes up titled TITLE with a WxH client area,
#     centred on the screen; the screen is kept as ARTEFACT_DIR/<program>.png.
# Runs under a private Xvfb (tests/xvfb/run-in-xvfb.sh) with QT_QPA_PLATFORM=xcb.
set -euo pipefail
program="$1" zeda="$2" sample="$3" title="$4" size="$5" artefacts="$6"
name="$(basename "$program")"
folder="$(mktemp -d /tmp/zeda_demo_program.XXXXXX)"
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$folder"' EXIT
mkdir -p "$folder/home" "$folder/tmp"
export HOME="$folder/home" TMPDIR="$folder/tmp"
export ZEDA_REGISTRY_MACHINE="$folder/home/machine.reg" ZEDA_REGISTRY_USER="$folder/home/user.reg"
cp "$program" "$folder/"
cd "$folder"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The workgroup file the programs name, without the database.
"$zeda" sample "$sample" "$folder/workgroup" >/dev/null
cp "$folder/workgroup/system.mdb" "$folder/"
status=0
QT_QPA_PLATFORM=offscreen timeout 60 "./$name" 2>"$folder/stderr" || status=$?
[ "$status" -eq 1 ] || fail "without a database the program ended with $status, not 1"
grep -q "^Error: Exception EOleException in module $name:" "$folder/stderr" ||
  fail "no report of the connection error: $(cat "$folder/stderr")"
grep -qi "could not find" "$folder/stderr" || fail "the report does not name the missing file: $(cat "$folder/stderr")"
echo "without a database: $(grep -A1 '^Error:' "$folder/stderr" | tail -1)"

"$zeda" sample "$sample" "$folder" >/dev/null
# Started from another folder, the program does not find the workgroup file its stored form names
# by a relative name: the report says which file was looked for, and where.
elsewhere="$(cd "$folder/home" && pwd -P)"
status=0
(cd "$elsewhere" && QT_QPA_PLATFORM=offscreen timeout 60 "$folder/$name") 2>"$folder/stderr" || status=$?
[ "$status" -eq 1 ] || fail "started elsewhere the program ended with $status, not 1"
grep -qxF "Cannot start your application. The workgroup information file is missing or opened exclusively by another user. Looked for 'system.mdb' in the current folder, as '$elsewhere/system.mdb'." "$folder/stderr" ||
  fail "the report does not name the workgroup file looked for: $(cat "$folder/stderr")"
echo "started elsewhere: $(grep -A1 '^Error:' "$folder/stderr" | tail -1)"

"./$name" 2>"$folder/stderr" &
pid=$!
# The window counts as shown once it is viewable at its size; a slow start (the sanitizer build
# on a loaded machine) only makes this take longer, up to the deadline.
screen="$(xwininfo -root | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')"
shown="" info="" width="" height="" left="" top=""
for _ in $(seq 1 1200); do
  kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$folder/stderr")"
  if info="$(xwininfo -name "$title" 2>/dev/null)" && grep -q "Map State: IsViewable" <<<"$info"; then
    width="$(sed -n 's/^ *Width: //p' <<<"$info")" height="$(sed -n 's/^ *Height: //p' <<<"$info")"
    left="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")" top="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
    if [ "${width}x${height}" = "$size" ] && [ "$left" -eq $(( (${screen%x*} - width) / 2 )) ] &&
      [ "$top" -eq $(( (${screen#*x} - height) / 2 )) ]; then
      shown=yes
      break
    fi
  fi
  sleep 0.1
done
[ -n "$width" ] || fail "no window titled '$title' shown within 120 s"
[ -n "$shown" ] || {
  [ "${width}x${height}" = "$size" ] || fail "client area ${width}x${height}, not $size"
  fail "window at $left,$top is not centred on the ${screen} screen"
}
import -window root "$artefacts/$name.png"
kill -0 "$pid" 2>/dev/null || fail "the program ended while shown: $(cat "$folder/stderr")"
echo "window '$title' ${width}x${height} at $left,$top; screenshot $artefacts/$name.png"
