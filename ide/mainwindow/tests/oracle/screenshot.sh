#!/bin/sh
# The main window on a real X server: the test host runs on a virtual 1280x1024 screen with a
# temporary installation root (the GUI definition copied from the build tree) and a fresh user
# directory, and the screen is checked with tools of the X distribution and ImageMagick:
# xwininfo for the window tree, titles and geometry, xwd and convert for a screenshot, compare
# for pixel regions (with a tolerance, as fonts differ). Then the IDE program itself is started
# the way a user starts it, and its screen is held against what the host showed: the same
# window, the same status-bar fields in the same places (so no update icons either), the start
# page, no status bar when it is off, its splash, and the caption of a solution. A missing tool
# fails the test.
#   screenshot.sh <host program> <build bin directory> <work directory> <dravoombrel>
set -u
host=$1 bin=$2 work=$3 program=$4
for tool in xvfb-run xwd xwininfo convert compare python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "screenshot.sh: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
if [ "${DRAVO_INSIDE_XVFB:-}" != 1 ]; then
  DRAVO_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
# Under AddressSanitizer: libxkbcommon-x11 hands strndup a length-bounded buffer without a
# terminating NUL, which strict string checks report although the read stays in bounds.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
rm -rf "$work" && mkdir -p "$work/root/bin" || exit 1
runtime=$(mktemp -d "${TMPDIR:-/tmp}/dravo-shot-XXXXXX") && chmod 700 "$runtime" && export XDG_RUNTIME_DIR="$runtime"
cp "$bin/ombrel.xml" "$bin/commands.xml" "$work/root/bin/" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
value() { sed -n "s/^$1=//p" "$2" | head -n 1; }

# Waits (at most 20 s) for a file.
wait_for() {
  n=0
  while [ ! -e "$1" ]; do
    n=$((n + 1)); [ $n -gt 400 ] && return 1
    sleep 0.05
  done
}

# Number of pixels of a crop of the screenshot that differ from a reference picture by more
# than the fuzz; the reference's transparent parts are laid on the crop's own pixels first.
region_differences() { # shot x y reference fuzz
  size=$(convert "$4" -format '%wx%h' info:)
  convert "$1" -crop "${size}+$2+$3" +repage "$work/crop.png"
  convert "$work/crop.png" "$4" -composite "$work/expected.png"
  compare -metric AE -fuzz "$5" "$work/crop.png" "$work/expected.png" null: 2>&1 | cut -d' ' -f1
}

# --- 1. A first run with no solution and both internet checks off ---------------------------
# The host's clock and the program's (section 5) are compared picture for picture: both runs
# fall into one minute when they start before its 35th second.
while [ "$(date +%S | sed 's/^0//')" -ge 35 ]; do sleep 1; done
run=$work/first
mkdir -p "$run"
"$host" -root "$work/root" -rootuserdir "$run/u" -save-settings-off \
  -set-setting "Environment/Internet/Check Updates=No" -set-setting "Environment/Internet/Check Packages=No" \
  -set-setting "Environment/Splash Screen=0" -report "$run/report.txt" >"$run/host.log" 2>&1 &
pid=$!
if ! wait_for "$run/report.txt"; then
  fail "the host wrote no report"; cat "$run/host.log" >&2; kill $pid 2>/dev/null; exit 1
fi
xwininfo -root -tree >"$run/tree.txt"
xwd -root -silent | convert xwd:- png:"$run/shot.png"
now=$(date +%H:%M); before=$(date -d '-1 minute' +%H:%M); after=$(date -d '+1 minute' +%H:%M)
kill $pid; wait $pid 2>/dev/null

# One top-level window titled exactly "DravoOmbrel for ARM".
titled=$(grep -c '"DravoOmbrel for ARM":' "$run/tree.txt")
[ "$titled" = 1 ] || fail "windows titled \"DravoOmbrel for ARM\": $titled"
# Without a window manager the frame is the window: 650x440 at (50, 50) on a first run. The
# tree gives "<width>x<height>+<x>+<y>" of each window.
geometry=$(grep '"DravoOmbrel for ARM":' "$run/tree.txt" | head -n 1 | sed -n 's/.*) *\([0-9]*x[0-9]*+[0-9-]*+[0-9-]*\).*/\1/p')
[ "$geometry" = "650x440+50+50" ] || fail "first-run geometry $geometry, expected 650x440+50+50"
r=$run/report.txt
[ "$(value title "$r")" = "DravoOmbrel for ARM" ] || fail "caption $(value title "$r")"
[ "$(value perspective "$r")" = Welcome ] || fail "perspective $(value perspective "$r")"
[ "$(value perspectiveComboVisible "$r")" = yes ] || fail "the perspective combo box is not shown"
menus=$(value menus "$r")
expected=$(python3 - "$bin/ombrel.xml" <<'PY'
import sys, xml.dom.minidom
doc = xml.dom.minidom.parse(sys.argv[1])
for bar in doc.getElementsByTagName('definemenubar'):
    if bar.getAttribute('name') == 'MainMenuBar':
        names = [m.getAttribute('name') for m in bar.childNodes if m.nodeType == 1 and m.tagName == 'menu']
        print('|'.join(names))
PY
)
[ -n "$menus" ] || fail "the menu bar is empty"
count() { echo "$1" | tr '|' '\n' | grep -c .; }
[ "$(count "$menus")" = "$(count "$expected")" ] || fail "menu bar $menus, the definition has $expected"
echo "menu bar: $menus (definition: $expected)"
[ "$(value statusBar "$r")" = yes ] || fail "no status bar"
[ "$(value target "$r")" = " Disconnected " ] || fail "target field '$(value target "$r")', expected ' Disconnected '"
# Nothing has been built: the build field gives no verdict.
[ -z "$(value build "$r" | tr -d ' ')" ] || fail "build field '$(value build "$r")' before any build"
[ "$(value insert "$r")" = INS ] || fail "insert field '$(value insert "$r")'"
[ -z "$(value readOnly "$r")" ] || fail "read-only field '$(value readOnly "$r")'"
[ -z "$(value caret "$r" | tr -d ' ')" ] || fail "caret field '$(value caret "$r")'"
clock=$(value clock "$r")
case "$clock" in "$now" | "$before" | "$after") ;; *) fail "clock $clock, the time is $now" ;; esac
[ "$(value updateIcons "$r")" = 0 ] || fail "update icons shown with both checks off"
# Left to right: target, build, INS, read-only, caret, clock.
python3 - "$r" <<'PY' || fail "status fields out of order"
import sys
v = dict(l.rstrip('\n').split('=', 1) for l in open(sys.argv[1]) if '=' in l)
xs = [int(v[k + 'Rect'].split(',')[0]) for k in ('target', 'build', 'insert', 'readOnly', 'caret', 'clock')]
sys.exit(0 if xs == sorted(xs) and len(set(xs)) == len(xs) else 1)
PY
# The white LED is on the screen where the target field is, as the picture the program draws it
# from (the build field shows no picture before a build).
host_report=$r host_run=$run
find_pictures() { # shot, what
  for field in target:led-white; do
    name=${field%%:*} picture=${field#*:}
    rect=$(value "${name}Rect" "$host_report")
    fx=$(echo "$rect" | cut -d, -f1) fy=$(echo "$rect" | cut -d, -f2) fh=$(echo "$rect" | cut -d, -f4)
    ref="$host_run/$picture.png"
    ph=$(convert "$ref" -format '%h' info:)
    best=
    # The picture is centred vertically in the field, a few pixels in from its left edge.
    for dx in 0 1 2 3 4 5 6; do
      dy=$(( (fh - ph) / 2 ))
      for ddy in -1 0 1; do
        d=$(region_differences "$1" $((fx + dx)) $((fy + dy + ddy)) "$ref" 25%)
        if [ -z "$best" ] || [ "$d" -lt "$best" ]; then best=$d; fi
      done
    done
    echo "$2 $name: $best pixels differ from $picture"
    [ "$best" -le 4 ] || fail "the $name field of the $2 does not show $picture ($best pixels differ)"
  done
}
find_pictures "$run/shot.png" host
host_minute=$now

# --- 1b. The IDE program's first run, held against the host's ------------------------------
# Waits (at most 30 s) until a top-level window has exactly that title; leaves the tree in $2.
wait_title() {
  n=0
  while :; do
    xwininfo -root -tree >"$2" 2>/dev/null
    grep -q "\"$1\":" "$2" && return 0
    n=$((n + 1)); [ $n -gt 300 ] && return 1
    sleep 0.1
  done
}
# Pixels of a region of the first shot that differ by more than 10 % from the second shot's,
# the fewest over the second shot's region moved up to 2 pixels up or down (a field's height
# may differ by a pixel from one bar to the other).
# With a fourth argument the region may also move that many pixels left or right.
shots_differ() { # shot-a shot-b rect [max-dx]
  w=$(echo "$3" | cut -d, -f3) h=$(echo "$3" | cut -d, -f4) x=$(echo "$3" | cut -d, -f1) y=$(echo "$3" | cut -d, -f2)
  convert "$1" -crop "${w}x${h}+$x+$y" +repage "$work/a.png"
  fewest=
  for dx in $(seq -"${4:-0}" "${4:-0}"); do
    for dy in 0 -1 1 -2 2; do
      convert "$2" -crop "${w}x${h}+$((x + dx))+$((y + dy))" +repage "$work/b.png"
      d=$(compare -metric AE -fuzz 10% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)
      if [ -z "$fewest" ] || [ "$d" -lt "$fewest" ]; then fewest=$d; fi
    done
  done
  echo "$fewest"
}
prun=$work/program-first
mkdir -p "$prun"
"$program" -rootuserdir "$prun/u" -save-settings-off \
  -set-setting "Environment/Internet/Check Updates=No" -set-setting "Environment/Internet/Check Packages=No" \
  >"$prun/program.log" 2>&1 &
pid=$!
if wait_title "DravoOmbrel for ARM" "$prun/tree.txt"; then
  # Let the start page and the first clock tick paint.
  sleep 2
  xwininfo -root -tree >"$prun/tree.txt"
  xwd -root -silent | convert xwd:- png:"$prun/shot.png"
  program_minute=$(date +%H:%M)
  titled=$(grep -c '"DravoOmbrel for ARM":' "$prun/tree.txt")
  [ "$titled" = 1 ] || fail "the program shows $titled windows titled \"DravoOmbrel for ARM\""
  geometry=$(grep '"DravoOmbrel for ARM":' "$prun/tree.txt" | head -n 1 | sed -n 's/.*) *\([0-9]*x[0-9]*+[0-9-]*+[0-9-]*\).*/\1/p')
  [ "$geometry" = "650x440+50+50" ] || fail "the program's first-run geometry $geometry, expected 650x440+50+50"
  # Same window, same fields: each status-bar field shows what the host's shows, where the
  # host's is (an update icon would push the fields to the left).
  # (The target field's picture is found below; its text is compared. The build field shows
  # neither picture nor text before a build, so it is compared whole.)
  # On a loaded machine the program's shot may fall into a later minute than the host's: the
  # clock fields then show different times and are not compared (the host's report has checked
  # the clock's text and place).
  for field in target build insert readOnly caret clock; do
    if [ "$field" = clock ] && [ "$program_minute" != "$host_minute" ]; then
      echo "program clock: not compared, the shots fell into different minutes"
      continue
    fi
    rect=$(value "${field}Rect" "$host_report")
    case $field in target)
      rect=$(echo "$rect" | awk -F, '{ printf "%d,%d,%d,%d", $1 + 20, $2, $3 - 20, $4 }') ;;
    esac
    d=$(shots_differ "$host_run/shot.png" "$prun/shot.png" "$rect")
    echo "program $field: $d pixels differ from the host's"
    [ "$d" -le 6 ] || fail "the program's $field field differs from the host's ($d pixels)"
  done
  find_pictures "$prun/shot.png" program
  # The Welcome perspective shows the start page over the central area: mostly the page's
  # white, where the host (which has no start page) shows the empty window groups.
  white=$(convert "$prun/shot.png" -crop 600x280+75+130 +repage -fuzz 3% -fill black +opaque white \
          -fill white -opaque white -format '%[fx:int(mean*100)]' info:)
  echo "program start page: $white % white"
  [ "$white" -ge 40 ] || fail "no start page in the program's central area ($white % white)"
else
  fail "the program showed no window titled \"DravoOmbrel for ARM\""; cat "$prun/program.log" >&2
fi
kill $pid 2>/dev/null; wait $pid 2>/dev/null

# --- 2. No status bar with "Environment/Status Bar" = No -------------------------------------
run=$work/nobar
mkdir -p "$run"
"$host" -root "$work/root" -rootuserdir "$run/u" -save-settings-off -set-setting "Environment/Status Bar=No" \
  -set-setting "Environment/Splash Screen=0" -report "$run/report.txt" >"$run/host.log" 2>&1 &
pid=$!
wait_for "$run/report.txt" || fail "no report without a status bar"
kill $pid; wait $pid 2>/dev/null
[ "$(value statusBar "$run/report.txt")" = no ] || fail "a status bar with \"Environment/Status Bar\" = No"

# --- 3. The splash, shot while it is up -----------------------------------------------------
run=$work/splash
mkdir -p "$run"
"$host" -root "$work/root" -rootuserdir "$run/u" -save-settings-off -set-setting "Environment/Splash Screen=2" \
  -splash-ready "$run/ready.txt" -splash-go "$run/go" -report "$run/report.txt" >"$run/host.log" 2>&1 &
pid=$!
if wait_for "$run/ready.txt"; then
  sleep 0.2
  xwd -root -silent | convert xwd:- png:"$run/shot.png"
  xwininfo -root -tree >"$run/tree.txt"
  touch "$run/go"
  geometry=$(value geometry "$run/ready.txt")
  # A framed 550x300 picture centred on the 1280x1024 screen.
  [ "$geometry" = "363,360,552,302" ] || fail "splash geometry $geometry, expected 363,360,552,302"
  # The status line's text at x 310, y 200 of the picture (dark pen), nothing written left of it.
  convert "$run/shot.png" -crop 240x14+$((363 + 1 + 310))+$((360 + 1 + 188)) +repage "$run/status.png"
  dark=$(convert "$run/status.png" -colorspace gray -format '%[fx:minima*255]' info: | cut -d. -f1)
  [ "$dark" -le 110 ] || fail "no status text at (310, 200) of the splash (darkest $dark)"
  # The notice line one and a half line spacings below.
  convert "$run/shot.png" -crop 240x14+$((363 + 1 + 310))+$((360 + 1 + 208)) +repage "$run/notice.png"
  dark=$(convert "$run/notice.png" -colorspace gray -format '%[fx:minima*255]' info: | cut -d. -f1)
  [ "$dark" -le 110 ] || fail "no notice text below the status line (darkest $dark)"
else
  fail "the splash was not shown"; cat "$run/host.log" >&2
fi
wait_for "$run/report.txt" || fail "no report after the splash"
kill $pid 2>/dev/null; wait $pid 2>/dev/null

# --- 4. Starting with a solution -------------------------------------------------------------
run=$work/solution
mkdir -p "$run"
cat >"$run/a.wzp" <<'WZP'
<!DOCTYPE DravoOmbrel_Project_File>
<solution Name="a" target="8" version="2">
  <project Name="app">
    <configuration Name="Common" arm_architecture="v7M" arm_core_type="Cortex-M3" project_type="Executable"/>
  </project>
  <configuration Name="Debug"/>
  <configuration Name="Release"/>
</solution>
WZP
"$host" -root "$work/root" -rootuserdir "$run/u" -save-settings-off -set-setting "Environment/Splash Screen=0" \
  -report "$run/report.txt" "$run/a.wzp" >"$run/host.log" 2>&1 &
pid=$!
if wait_for "$run/report.txt"; then
  xwininfo -root -tree >"$run/tree.txt"
  xwd -root -silent | convert xwd:- png:"$run/shot.png"
  grep -q '"a - DravoOmbrel for ARM":' "$run/tree.txt" || fail "no window titled \"a - DravoOmbrel for ARM\""
  [ "$(value perspective "$run/report.txt")" = Standard ] || fail "perspective $(value perspective "$run/report.txt") with a solution"
  # The configurations of the solution, then a separator (no text) and the edit item last.
  configurations=$(value configurations "$run/report.txt")
  case "$configurations" in
    *"||<Edit Build Configurations...>") ;;
    *) fail "configuration combo '$configurations' does not end in a separator and <Edit Build Configurations...>" ;;
  esac
  case "$configurations" in
    Debug*) ;;
    *) fail "configuration combo '$configurations' does not start with the solution's configuration" ;;
  esac
else
  fail "no report with a solution"; cat "$run/host.log" >&2
fi
kill $pid 2>/dev/null; wait $pid 2>/dev/null

# --- 5. The program without a status bar, with its splash, and with a solution -------------
prun=$work/program-nobar
mkdir -p "$prun"
"$program" -rootuserdir "$prun/u" -save-settings-off -set-setting "Environment/Status Bar=No" \
  -set-setting "Environment/Internet/Check Updates=No" -set-setting "Environment/Internet/Check Packages=No" \
  >"$prun/program.log" 2>&1 &
pid=$!
if wait_title "DravoOmbrel for ARM" "$prun/tree.txt"; then
  sleep 2
  xwd -root -silent | convert xwd:- png:"$prun/shot.png"
  # Where the host's fields are, the program without a status bar shows none of them (the
  # fields that show something before any build: the build field is then a blank strip a few
  # pixels wide, which cannot be told from whatever lies under it).
  for field in target insert clock; do
    d=$(shots_differ "$host_run/shot.png" "$prun/shot.png" "$(value "${field}Rect" "$host_report")")
    [ "$d" -gt 6 ] || fail "the program shows its $field field with \"Environment/Status Bar\" = No"
  done
else
  fail "the program without a status bar showed no window"; cat "$prun/program.log" >&2
fi
kill $pid 2>/dev/null; wait $pid 2>/dev/null

prun=$work/program-splash
mkdir -p "$prun"
"$program" -rootuserdir "$prun/u" -save-settings-off -set-setting "Environment/Splash Screen=2" \
  >"$prun/program.log" 2>&1 &
pid=$!
# The splash is a 552x302 window (the picture and its frame) centred on the screen.
n=0 splash=
while [ $n -lt 200 ]; do
  xwininfo -root -tree >"$prun/tree.txt" 2>/dev/null
  if grep -q ' 552x302+' "$prun/tree.txt"; then
    xwd -root -silent | convert xwd:- png:"$prun/shot.png"
    splash=$(grep ' 552x302+' "$prun/tree.txt" | head -n 1 | sed -n 's/.* \(552x302+[0-9]*+[0-9]*\) .*/\1/p')
    break
  fi
  n=$((n + 1)); sleep 0.02
done
if [ -n "$splash" ]; then
  [ "$splash" = "552x302+363+360" ] || fail "the program's splash at $splash, expected 552x302+363+360"
  convert "$prun/shot.png" -crop 240x14+$((363 + 1 + 310))+$((360 + 1 + 188)) +repage "$prun/status.png"
  dark=$(convert "$prun/status.png" -colorspace gray -format '%[fx:minima*255]' info: | cut -d. -f1)
  [ "$dark" -le 110 ] || fail "no status text at (310, 200) of the program's splash (darkest $dark)"
  convert "$prun/shot.png" -crop 240x14+$((363 + 1 + 310))+$((360 + 1 + 208)) +repage "$prun/notice.png"
  dark=$(convert "$prun/notice.png" -colorspace gray -format '%[fx:minima*255]' info: | cut -d. -f1)
  [ "$dark" -le 110 ] || fail "no notice below the status line of the program's splash (darkest $dark)"
else
  fail "the program showed no splash"; cat "$prun/program.log" >&2
fi
wait_title "DravoOmbrel for ARM" "$prun/tree.txt" || fail "no main window after the program's splash"
kill $pid 2>/dev/null; wait $pid 2>/dev/null

prun=$work/program-solution
mkdir -p "$prun"
cp "$work/solution/a.wzp" "$prun/a.wzp"
"$program" -rootuserdir "$prun/u" -save-settings-off -set-setting "Environment/Splash Screen=0" \
  -set-setting "Environment/Internet/Check Updates=No" -set-setting "Environment/Internet/Check Packages=No" \
  "$prun/a.wzp" >"$prun/program.log" 2>&1 &
pid=$!
if wait_title "a - DravoOmbrel for ARM" "$prun/tree.txt"; then
  sleep 2
  xwd -root -silent | convert xwd:- png:"$prun/shot.png"
  # The perspective combo box shows "Standard", as the host's does with the same solution,
  # not "Welcome" as on the first run. Focus may paint the program's text over a highlight,
  # in other pixels, so the texts are told apart by the extent of their ink.
  rect=$(value perspectiveComboRect "$work/solution/report.txt")
  ink() { # shot -> width x height of the dark pixels inside the combo box's frame
    echo "$rect" | awk -F, '{ printf "%dx%d+%d+%d\n", $3 - 24, $4 - 6, $1 + 4, $2 + 3 }' >"$work/ink-geometry"
    convert "$1" -crop "$(cat "$work/ink-geometry")" +repage -colorspace gray -threshold 45% -trim +repage -format '%w %h' info:
  }
  standard=$(ink "$work/solution/shot.png") welcome=$(ink "$work/first/shot.png") shown=$(ink "$prun/shot.png")
  echo "perspective ink: program $shown, host Standard $standard, host Welcome $welcome"
  near() { [ $(( ${1% *} - ${2% *} )) -ge -2 ] && [ $(( ${1% *} - ${2% *} )) -le 2 ]; }
  if ! near "$shown" "$standard" || near "$shown" "$welcome"; then
    fail "the program's perspective combo box does not show \"Standard\" (ink $shown)"
  fi
else
  fail "the program with a.wzp showed no window titled \"a - DravoOmbrel for ARM\""; cat "$prun/program.log" >&2
fi
kill $pid 2>/dev/null; wait $pid 2>/dev/null

rm -rf "$runtime"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; pictures in $work" >&2
  exit 1
fi
echo "main window and splash as expected; pictures in $work"
