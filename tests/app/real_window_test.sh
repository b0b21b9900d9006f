#!/bin/bash
# The real SDL window under Xvfb:
# 1. after start-up it shows exactly what the headless run draws; SIGTERM
#    saves the settings and ends the program with code 255;
# 2. a damaged settings file is warned about in a box that can be seen, and
#    SIGTERM while the box waits ends the program within two seconds, the
#    settings saved; so do SIGHUP (the terminal closed) and SIGINT (Ctrl+C);
# 3. a form with its drop-down list open, left alone for ten seconds, costs
#    next to no processor time (at most a tenth of the wall time: a loop that
#    spins takes all it can get, even on a loaded machine), and shows what
#    the headless run draws; a beep's audio device closes once it has sounded;
#    beside it, the main screen, the About box (its banner moving) and the
#    tool table (its caret blinking), each shown as headless draws it, cost
#    at most a twentieth of a core each over the same ten seconds (idle, they
#    take about a hundredth at most; the margin is for a loaded machine);
# 4. long work on a photo-sized picture (2560 x 1600, made with ImageMagick):
#    the import and the smoothing each take at most twice their headless time
#    plus a second, and the smoothing's end leaves no progress bar and puts
#    its message on the message line, as headless;
# 5. the photo wizard's five steps and the result preview, a picture of each;
# 6. under a window manager (openbox) with real X input (xdotool): while the
#    file dialog or the tool table is open, another X client can take the
#    pointer (the program holds no grab) and the window manager's close
#    button brings the exit question; a 10 ms click and a double click in
#    the file dialog count; after the question's no, a click on the start
#    wizard's "End" ends it; a tool name changed in the tool table and taken
#    with OK is on the disk while the program still runs (it is then killed
#    with SIGKILL, as by a crash); the close button clicked while a message
#    box stands over the text editor brings the exit question once the box
#    is answered; ten instant double clicks on a picture file with its
#    preview on open it ten times;
# 7. the X server ended under the program (start wizard, file dialog, a
#    message box): it saves its settings and ends within seconds.
#
# It holds on a loaded machine. By hand, four busy loops beside it on two cores:
#   taskset -c 0,1 bash -c 'for i in 1 2 3 4; do (while :; do :; done) & done
#     bash tests/app/real_window_test.sh build/holvane; r=$?; kill $(jobs -p); exit $r'
# passes; the same with HOLVANE_NO_IDLE_WAIT=1 in the environment (idle loops
# never wait) fails at the open list, which then spins.
#
# The parts are independent, each with X servers of its own, so that they can
# run side by side: the second argument names one ("screens" for 1-4,
# "wizard" for 5, "wm" for 6, "gone" for 7), none runs them all in turn.
# Each xvfb-run looks for a free display from a number of its own: two that
# start at once from the same number can both take the same display.
set -u
prog=${1:?program folder}
part=${2:-all}
case $part in
  all|screens|wizard|wm|gone) ;;
  *) echo "unknown part \"$part\": all, screens, wizard, wm or gone"; exit 2 ;;
esac
wanted() { [ "$part" = all ] || [ "$part" = "$1" ]; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=1280x800

fresh_copy() {
  cp -r "$prog" "$1"
  rm -f "$1"/MENUREC.TXT "$1"/TRUV*.PAR "$1"/*.TMP "$1"/*.BAK "$1"/*.TMR
}

keep_pictures() {
  mkdir -p failed_window_test && cp "$work"/*.png failed_window_test/
}

# headless_shot NAME STEPS [AFTER]: the picture a headless run draws after the
# steps; AFTER leaves the dialogs the steps opened.
headless_shot() {
  fresh_copy "$work/$1"
  printf '%s\nshot %s\n%s\n' "$2" "$work/$1.png" "${3:-}" > "$work/$1.script"
  HOLVANE_HEADLESS=1 HOLVANE_SIZE=$size HOLVANE_SCRIPT="$work/$1.script" \
    "$work/$1/holvane" 2>"$work/$1.err" </dev/null
  local rc=$?
  if [ $rc -ne 0 ] || [ ! -s "$work/$1.png" ]; then
    echo "headless run $1 failed ($rc)"; cat "$work/$1.err"; exit 1
  fi
}

# A photo-sized picture (2560 x 1600) for the long work and the file dialog.
convert rose: -resize '2560x1600!' -colorspace gray -quality 90 "$work/photo.jpg" || { echo "convert failed"; exit 1; }

if wanted screens; then
# The runs under Xvfb, one after the other; each writes its findings into
# files of $work that the checks below read.
cat > "$work/run_sdl.sh" <<'INNER'
#!/bin/bash
work=$1 size=$2
unset HOLVANE_HEADLESS

# capture_when_ready NAME PNG: the screen once the run's script has said
# "mark ready" (its steps done and the program idle, whatever the machine's
# load), and then still for a second. A run without a script (the warning
# box waits for its user) has no mark: its screen is taken once still.
capture_when_ready() {
  local i
  if [ -s "$work/$1.script" ]; then
    for i in $(seq 1 600); do
      grep -qs 'mark ready' "$work/$1.err" && break
      sleep 0.2
    done
  else
    sleep 4
  fi
  xwd -root -silent | convert xwd:- "$2"
  for i in $(seq 1 40); do
    sleep 1
    mv "$2" "$2.prev.png"
    xwd -root -silent | convert xwd:- "$2"
    [ "$(compare -metric AE "$2" "$2.prev.png" null: 2>&1)" = 0 ] && break
  done
  rm -f "$2.prev.png"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# until_marked NAME: until the run's script has said "mark ready".
until_marked() {
  local i
  for i in $(seq 1 600); do
    grep -qs 'mark ready' "$work/$1.err" && return
    sleep 0.2
  done
}

# start NAME [SCRIPT]: the program of folder $work/NAME, scripted or not;
# every signal at its default, as from a terminal (a background job of a
# script would start with SIGINT ignored).
start() {
  if [ -n "${2:-}" ]; then
    HOLVANE_SIZE=$size HOLVANE_SCRIPT="$2" SDL_AUDIODRIVER=dummy env --default-signal "$work/$1/holvane" \
      2>"$work/$1.err" </dev/null &
  else
    HOLVANE_SIZE=$size SDL_AUDIODRIVER=dummy env --default-signal "$work/$1/holvane" 2>"$work/$1.err" </dev/null &
  fi
  pid=$!
}

# end NAME [SIGNAL]: SIGTERM or the signal named; the exit code and the
# milliseconds it took.
end() {
  local t0 t1
  t0=$(date +%s%N)
  kill -"${2:-TERM}" $pid
  wait $pid
  echo $? > "$work/$1.rc"
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000000)) > "$work/$1.ms"
}

start sdl "$work/sdl.script"
capture_when_ready sdl "$work/sdl.png"
end sdl

start bad
capture_when_ready bad "$work/bad.png"
end bad
for sig in HUP INT; do
  start bad$sig
  sleep 4
  end bad$sig $sig
done

start list "$work/list.script"
capture_when_ready list "$work/list.png"
list_pid=$pid
# The idle screens, one after the other, each window over the last: a
# picture of each once it is ready, then the processor time of all of
# them, the list's too, over the same ten seconds.
idle_runs="main about caret"
declare -A pids=([list]=$list_pid)
for run in $idle_runs; do
  start $run "$work/$run.script"
  pids[$run]=$pid
  until_marked $run
  sleep 1
  xwd -root -silent | convert xwd:- "$work/$run.png"
done
declare -A before
for run in list $idle_runs; do before[$run]=$(cpu_ticks ${pids[$run]}); done
t0=$(date +%s%N)
sleep 10
ms=$((($(date +%s%N) - t0) / 1000000))
for run in list $idle_runs; do
  echo $(($(cpu_ticks ${pids[$run]}) - before[$run])) $ms > "$work/$run.ticks"
done
for run in $idle_runs list; do
  pid=${pids[$run]}
  end $run
done

# Sounds: the wizard's "Back" at its first step beeps. The audio device
# (its thread) is there while a sound plays and gone a second after.
start beep "$work/beep.script"
seen=0
for i in $(seq 1 60); do
  grep -qs '^SDLAudio' /proc/$pid/task/*/comm && seen=1
  sleep 0.1
done
sleep 1
echo $seen $(cat /proc/$pid/task/*/comm 2>/dev/null | grep -c '^SDLAudio') > "$work/beep.audio"
end beep

# The long steps: the script ends the run once the program is idle again.
start long "$work/long.script"
wait $pid
echo $? > "$work/long.rc"
INNER

# 1. The main screen after start-up.
headless_shot headless 'wait 2500'
fresh_copy "$work/sdl"
# The SDL runs wait far longer than the test: SIGTERM ends them.
printf 'wait 2500\nidle\nmark ready\nwait 600000\n' > "$work/sdl.script"

# 2. A settings file one byte short, and no script: the box waits for its user.
fresh_copy "$work/bad"
head -c 63912 /dev/urandom > "$work/bad/TRUV.PAR"
cp "$work/bad/TRUV.PAR" "$work/damaged.par"
for sig in HUP INT; do
  fresh_copy "$work/bad$sig"
  cp "$work/damaged.par" "$work/bad$sig/TRUV.PAR"
done
# 3. The settings dialog from the side menu, its colour scheme list opened.
list_steps='wait 2500
click 1190 451
wait 500
click 740 329
wait 500'
headless_shot listheadless "$list_steps" 'key Esc
wait 300
key Esc
wait 300
key Esc'
fresh_copy "$work/list"
printf '%s\nidle\nmark ready\nwait 600000\n' "$list_steps" > "$work/list.script"
# The main screen (the start wizard closed), the About box from the
# "View/extras" menu, the tool table with the caret in its name field.
main_steps='wait 2500
idle
click 600 400 right
wait 500
idle'
about_steps="$main_steps
key Alt+V
wait 1000
idle
key B
wait 1000
idle"
caret_steps="$main_steps
click 1170 433
idle"
for run in main about caret; do
  steps=${run}_steps
  headless_shot ${run}headless "${!steps}" 'key Esc'
  fresh_copy "$work/$run"
  printf '%s\nmark ready\nwait 600000\n' "${!steps}" > "$work/$run.script"
done
fresh_copy "$work/beep"
printf 'wait 3000\nidle\nclick 1186 356\nwait 600000\n' > "$work/beep.script"
# 4. From the side menu: the photo imported (its size dialog confirmed), the
# filter menu opened (a picture of it), "Smooth strong", a picture after.
# Each long step is timed from the click that starts it to the next loop
# that has nothing to do ("idle"), by marks on stderr.
cat > "$work/long.steps" <<STEPS
wait 3000
idle
click 600 400 right
wait 500
idle
mark import-start
click 1170 110
file-dialog $work/photo.jpg
idle
mark import-end
click 777 334
wait 500
idle
click 1160 127
wait 500
idle
shot SHOTS/menu.png
mark smooth-start
click 1190 195
idle
mark smooth-end
shot SHOTS/after.png
STEPS
fresh_copy "$work/longheadless"
sed "s|SHOTS|$work/longheadless|" "$work/long.steps" > "$work/longheadless.script"
HOLVANE_HEADLESS=1 HOLVANE_SIZE=$size HOLVANE_SCRIPT="$work/longheadless.script" \
  "$work/longheadless/holvane" 2>"$work/longheadless.err" </dev/null
[ $? -eq 0 ] || { echo "headless long steps failed"; cat "$work/longheadless.err"; exit 1; }
fresh_copy "$work/long"
sed "s|SHOTS|$work/long|" "$work/long.steps" > "$work/long.script"

xvfb-run -a -n 100 -s "-screen 0 ${size}x24" bash "$work/run_sdl.sh" "$work" "$size"

failed=0
fail() { echo "$*"; failed=1; }
rc_of() { cat "$work/$1.rc" 2>/dev/null || echo missing; }

[ "$(rc_of sdl)" = 255 ] || { fail "SDL run: exit code $(rc_of sdl), expected 255 after SIGTERM"; cat "$work/sdl.err"; }
[ "$(stat -c %s "$work/sdl/TRUV.PAR" 2>/dev/null)" = 63913 ] || fail "SIGTERM did not leave a saved settings file"
diff=$(compare -metric AE "$work/sdl.png" "$work/headless.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the real window differs from the headless picture in $diff pixels"

# The warning box: its blue caption bar on the screen, which the main
# screen does not have.
caption_pixels() {
  convert "$1" -fill black +opaque '#18A0EE' -fill white -opaque '#18A0EE' -format '%[fx:int(mean*w*h)]' info:
}
[ "$(caption_pixels "$work/sdl.png")" -lt 100 ] || fail "the main screen has the box's caption colour"
[ "$(caption_pixels "$work/bad.png")" -gt 2000 ] || fail "no warning box on the screen of the damaged settings"
[ "$(rc_of bad)" = 255 ] || { fail "SIGTERM in the box: exit code $(rc_of bad), expected 255"; cat "$work/bad.err"; }
ms=$(cat "$work/bad.ms" 2>/dev/null || echo 99999)
[ "$ms" -le 2000 ] || fail "SIGTERM in the box took $ms ms"
[ "$(stat -c %s "$work/bad/TRUV.PAR" 2>/dev/null)" = 63913 ] || fail "SIGTERM in the box did not save the settings"
cmp -s "$work/bad/TRUVBad.PAR" "$work/damaged.par" || fail "the damaged settings file was not kept as TRUVBad.PAR"
# A closed terminal and Ctrl+C in the box: as SIGTERM.
for sig in HUP INT; do
  [ "$(rc_of bad$sig)" = 255 ] || { fail "SIG$sig in the box: exit code $(rc_of bad$sig), expected 255"; cat "$work/bad$sig.err"; }
  ms=$(cat "$work/bad$sig.ms" 2>/dev/null || echo 99999)
  [ "$ms" -le 2000 ] || fail "SIG$sig in the box took $ms ms"
  [ "$(stat -c %s "$work/bad$sig/TRUV.PAR" 2>/dev/null)" = 63913 ] || fail "SIG$sig in the box did not save the settings"
done

# Processor time of the idle list: at most a tenth of the wall time.
read -r ticks ms < "$work/list.ticks" 2>/dev/null || { ticks=99999; ms=10000; }
limit=$(($(getconf CLK_TCK) * ms / 10000))
[ "$ticks" -le "$limit" ] || fail "an open drop-down list used $ticks clock ticks of processor time in $ms ms (limit $limit)"
echo "idle list: $ticks clock ticks of processor time in $ms ms"
[ "$(rc_of list)" = 255 ] || { fail "SIGTERM in the list: exit code $(rc_of list), expected 255"; cat "$work/list.err"; }
# The idle screens: at most a twentieth of the wall time each.
for run in main about caret; do
  read -r ticks ms < "$work/$run.ticks" 2>/dev/null || { ticks=99999; ms=10000; }
  limit=$(($(getconf CLK_TCK) * ms / 20000))
  [ "$ticks" -le "$limit" ] || fail "the idle $run screen used $ticks clock ticks of processor time in $ms ms (limit $limit)"
  echo "idle $run screen: $ticks clock ticks of processor time in $ms ms"
  [ "$(rc_of $run)" = 255 ] || { fail "SIGTERM in the $run screen: exit code $(rc_of $run), expected 255"; cat "$work/$run.err"; }
done
# What they show: the main screen as headless; the About box without its
# banner, which moves (the box's frame and first lines); the tool table but
# for its caret, which blinks.
diff=$(compare -metric AE "$work/main.png" "$work/mainheadless.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the idle main screen differs from the headless picture in $diff pixels"
box=420x80+430+282
convert "$work/about.png" -crop $box +repage "$work/about-box.png"
convert "$work/aboutheadless.png" -crop $box +repage "$work/aboutheadless-box.png"
diff=$(compare -metric AE "$work/about-box.png" "$work/aboutheadless-box.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the About box differs from the headless picture in $diff pixels"
diff=$(compare -metric AE "$work/caret.png" "$work/caretheadless.png" null: 2>&1)
[ "$diff" -le 30 ] || fail "the tool table differs from the headless picture in $diff pixels"
diff=$(compare -metric AE "$work/list.png" "$work/listheadless.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the open list differs from the headless picture in $diff pixels"

read -r seen playing < "$work/beep.audio" 2>/dev/null || { seen=0; playing=0; }
[ "$seen" = 1 ] || fail "no audio device while the beep sounded"
[ "$playing" = 0 ] || fail "the audio device stays open after the beep"

# The long steps: the window's time against the headless one, in ms.
step_ms() {
  awk -v s="$2-start" -v e="$2-end" '$2 == "mark" && $3 == s { t0 = $4 } $2 == "mark" && $3 == e { t1 = $4 }
    END { if (t0 == "" || t1 == "") exit 1; printf "%.0f\n", (t1 - t0) * 1000 }' "$work/$1.err"
}
[ "$(rc_of long)" = 0 ] || { fail "long steps in the real window: exit code $(rc_of long)"; cat "$work/long.err"; }
for step in import smooth; do
  if ! window=$(step_ms long $step 2>/dev/null) || ! headless=$(step_ms longheadless $step 2>/dev/null); then
    fail "no time for the $step"
    continue
  fi
  echo "$step: real window $window ms, headless $headless ms"
  [ "$window" -le $((2 * headless + 1000)) ] || fail "the $step took $window ms in the real window, $headless ms headless"
done
# After the smoothing: the bar's place as before it (the read-out box), the
# message line written (unlike the open menu's), both as headless.
crop() { convert "$1" -crop "$2" +repage "$3"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
bar=180x22+1100+48 line=1028x34+0+16
for kind in menu after; do
  for run in long longheadless; do
    crop "$work/$run/$kind.png" $bar "$work/$run-$kind-bar.png" && crop "$work/$run/$kind.png" $line "$work/$run-$kind-line.png"
  done
done
same "$work/long-after-bar.png" "$work/long-menu-bar.png" || fail "the progress bar stays after the smoothing"
same "$work/long-after-line.png" "$work/long-menu-line.png" && fail "no message on the message line after the smoothing"
same "$work/long-after-line.png" "$work/longheadless-after-line.png" || fail "the message after the smoothing differs from headless"
same "$work/long-after-bar.png" "$work/longheadless-after-bar.png" || fail "the bar's place after the smoothing differs from headless"

if [ $failed -ne 0 ]; then
  keep_pictures
  cp "$work"/long*/*.png failed_window_test/ 2>/dev/null
  exit 1
fi
echo "real window: matches the headless pictures, shows the settings warning, idles quietly, ends on SIGTERM, SIGHUP and SIGINT, long work as fast as headless"
fi

if wanted wizard; then
# The photo wizard's five steps and the result preview in the real window,
# a picture of each: a JPEG photograph imported 32 mm wide, the filter
# menu, the mirror menu and mirror in X, the method chooser, the point raster's dialog and its result, the
# export menu and the NC program. HOLVANE_SHOTS names a folder that keeps
# the pictures (the README's screenshots are these).
fixture=$(cd "$(dirname "$0")/.." && pwd)/fixtures/pictures/jpeg_baseline.jpg
fresh_copy "$work/walk"
shots=$work/shots
mkdir -p "$shots"
# The clock of a window is the real one, and a loaded machine is slow:
# generous waits.
# "idle" holds each next step back until the program waits for its user.
click() { printf 'click %s %s%s\nidle\nwait 1500\n' "$1" "$2" "${3:-}"; }
{
  printf 'wait 8000\nshot %s/0_wizard.png\n' "$shots"
  printf 'click 1200 230\nfile-dialog %s\nidle\nwait 8000\ntext 32\nwait 1000\nshot %s/1_import.png\nkey Enter\nwait 1000\n' \
    "$fixture" "$shots"
  click 777 334; printf 'wait 1000\n'
  click 1200 251; printf 'wait 500\nshot %s/2_filter.png\n' "$shots"
  click 600 400 ' right'                      # the filter menu, closed unused
  click 1200 272; printf 'wait 500\nshot %s/3_mirror.png\n' "$shots"
  click 1180 277                              # mirror in X
  click 1200 293; printf 'wait 500\nshot %s/4_method.png\n' "$shots"
  click 1180 251; printf 'wait 500\nshot %s/4_raster.png\n' "$shots"
  click 1180 409; printf 'wait 3000\nidle\nshot %s/4_result.png\n' "$shots"
  click 1200 314; printf 'wait 500\nshot %s/5_export.png\n' "$shots"
  # The export menu's first entry, the latest export "DIN/ISO", shows the
  # controller list; its OK takes "DIN / ISO" and asks for the file.
  printf 'click 1190 316\nwait 500\nshot %s/5_controller.png\nclick 1120 95\nfile-dialog %s\nidle\nwait 3000\n' \
    "$shots" "$work/walk/JOB.TXT"
  click 600 400 ' right'; printf 'wait 500\nshot %s/5_done.png\nclose\nanswer yes\n' "$shots"
} > "$work/walk.script"
cat > "$work/run_walk.sh" <<INNER
#!/bin/bash
unset HOLVANE_HEADLESS
HOLVANE_SIZE=1280x800 HOLVANE_SCRIPT="$work/walk.script" SDL_AUDIODRIVER=dummy "$work/walk/holvane" 2>"$work/walk.err" </dev/null
echo \$? > "$work/walk.rc"
INNER
xvfb-run -a -n 200 -s "-screen 0 1280x800x24" bash "$work/run_walk.sh"
walk_rc=$(cat "$work/walk.rc" 2>/dev/null || echo missing)
if [ "$walk_rc" != 0 ] || [ ! -s "$work/walk/JOB.TXT" ]; then
  echo "wizard walk in the real window: exit code $walk_rc, NC program $(ls "$work/walk/JOB.TXT" 2>&1)"
  cat "$work/walk.err"; exit 1
fi
previous=""
for shot in 0_wizard 1_import 2_filter 3_mirror 4_method 4_raster 4_result 5_export 5_controller 5_done; do
  if [ ! -s "$shots/$shot.png" ]; then echo "wizard walk: no picture $shot"; exit 1; fi
  if [ -n "$previous" ] && [ "$(compare -metric AE "$shots/$shot.png" "$shots/$previous.png" null: 2>&1)" = 0 ]; then
    echo "wizard walk: $shot shows nothing new after $previous"; exit 1
  fi
  previous=$shot
done
if [ -n "${HOLVANE_SHOTS:-}" ]; then mkdir -p "$HOLVANE_SHOTS" && cp "$shots"/*.png "$HOLVANE_SHOTS"/; fi
echo "wizard walk in the real window: nine pictures, NC program written"
fi

if wanted wm; then
# 6. The window under openbox, maximised: its client area starts below the
# title bar, 19 pixels down, and the scripts' clicks are in client pixels.
# Three runs: the file dialog, the tool table, a tool name changed in the
# tool table. Each step waits for what it needs to see (a mark of the
# script, an answer on stderr, a changed screen), never a fixed time; the
# scripts answer the exit questions the close button brings, and hold still
# (a long wait) while the real X input works.
for run in wmfile wmtable wmsave wmeditor wmdouble; do fresh_copy "$work/$run"; done

mkdir -p "$work/home/aaa" "$work/home/bbb"
cp "$work/photo.jpg" "$work/home/bbb/"
cp "$work/photo.jpg" "$work/home/pic.jpg"  # below the folders: their rows stay
wm_start='wait 2500
idle
click 600 400 right
wait 500
idle'
printf '%s\nclick 1170 110\nidle\nmark ready\nanswer no\nidle\nmark wizard\nwait 600000\n' "$wm_start" > "$work/wmfile.script"
printf '%s\nclick 1170 433\nidle\nmark ready\nanswer no\nwait 600000\n' "$wm_start" > "$work/wmtable.script"
# The tool table's name field has the caret; its OK is the green tick.
printf '%s\nclick 1170 433\nidle\ntext ProbeX\nwait 300\nclick 602 15\nidle\nmark ready\nwait 600000\n' \
  "$wm_start" > "$work/wmsave.script"
printf '%s\nclick 1170 110\nidle\nmark ready\nwait 600000\n' "$wm_start" > "$work/wmdouble.script"
# The journal's editor ("Program/language", "Show journal"), its File menu,
# "Print..." with no printer known: the box stays for real input.
printf '%s\nclick 1170 467\nidle\nclick 1134 535\nidle\nclick 527 102\nidle\nanswer by-hand\nclick 560 211\nidle\nmark ready\nanswer no\nwait 600000\n' \
  "$wm_start" > "$work/wmeditor.script"
cat > "$work/run_wm.sh" <<'INNER'
#!/bin/bash
work=$1
unset HOLVANE_HEADLESS
until_true() {  # until_true SECONDS COMMAND...: true once the command is
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -ge $end ] && return 1; sleep 0.1; done
}
fail() { echo "$*" >> "$work/wm.fail"; }
# The window manager runs its start-up command once it manages windows (a
# window mapped before may wait a long time for it).
openbox --startup "touch $work/wm.ready" >/dev/null 2>&1 &
wm=$!
until_true 30 test -e "$work/wm.ready" || fail "no window manager"
start() {  # start RUN: the program of $work/RUN with its script, until its mark
  run=$1
  HOME="$work/home" CUPS_SERVER="$work/no-scheduler.sock" HOLVANE_SCRIPT="$work/$run.script" SDL_AUDIODRIVER=dummy \
    "$work/$run/holvane" \
    2>"$work/$run.err" </dev/null &
  pid=$!
  until_true 90 grep -qs "mark ready" "$work/$run.err" || { fail "$run: the program did not get ready"; return 1; }
}
answered() { grep -qs 'exit question answered no' "$work/$run.err"; }
shot() { xwd -root -silent | convert xwd:- -crop "$1" +repage "$2"; }
# Pixels compared: two PNG files of one picture differ in their time stamps.
changed() { shot "$1" "$work/wm_now.png"; [ "$(compare -metric AE "$work/wm_now.png" "$2" null: 2>&1)" != 0 ]; }
# Another client grabs the pointer: xwininfo waits for a click on a window;
# a grab held by the program makes it give up at once. A click of ours that
# the program gets before xwininfo has grabbed is held by the program while
# its button is down (as it should be): three tries.
grab_once() {
  : > "$work/wm_xwininfo.out"
  timeout 20 xwininfo > "$work/wm_xwininfo.out" 2>&1 &
  local x=$!
  until_true 10 grep -q "Please select" "$work/wm_xwininfo.out"
  until_true 15 eval 'xdotool mousemove 640 790 click 1; sleep 0.2; ! kill -0 $x 2>/dev/null'
  wait $x && grep -q "Window id" "$work/wm_xwininfo.out"
}
grab_free() {
  grab_once || grab_once || grab_once || fail "$run: the program holds the pointer: $(cat "$work/wm_xwininfo.out")"
}
close_button() {
  xdotool mousemove 1270 9 mousedown 1 sleep 0.05 mouseup 1
  until_true 20 answered || fail "$run: the close button brought no exit question"
}
if start wmfile; then
  grab_free
  # A 10 ms click on "[aaa]" marks it; a double click on "[bbb]" opens it.
  list=502x160+389+255 folder=372x18+476+228
  xdotool mousemove 410 279
  shot $list "$work/wm_list.png"
  xdotool mousedown 1 sleep 0.01 mouseup 1
  until_true 10 changed $list "$work/wm_list.png" || fail "a 10 ms click in the file dialog did nothing"
  shot $folder "$work/wm_folder.png"
  xdotool mousemove 410 295 click --repeat 2 --delay 80 1
  until_true 10 changed $folder "$work/wm_folder.png" || fail "a double click did not open the folder"
  close_button
  # After the "no" the start wizard is back; a real click on its "End" ends it.
  if until_true 20 grep -qs "mark wizard" "$work/$run.err"; then
    wizard=230x210+1045+215
    shot $wizard "$work/wm_wizard.png"
    xdotool mousemove 1190 417 click 1
    until_true 10 changed $wizard "$work/wm_wizard.png" || fail "a click on the wizard's End did not end it"
  else
    fail "no wizard after the exit question's no"
  fi
fi
kill -KILL $pid; wait $pid 2>/dev/null
if start wmtable; then
  grab_free
  close_button
fi
kill -KILL $pid; wait $pid 2>/dev/null
# The close button while a message box stands over the text editor: the
# exit question comes once the box is answered (OK clicked).
if start wmeditor; then
  xdotool mousemove 1270 9 mousedown 1 sleep 0.05 mouseup 1
  sleep 0.5
  answered && fail "wmeditor: the exit question came while the box stood"
  xdotool mousemove 639 444 click 1
  until_true 20 answered || fail "wmeditor: a close request taken by the box over the editor was lost"
fi
kill -KILL $pid; wait $pid 2>/dev/null
# Ten instant double clicks (each press with its release at once, the
# second 60 ms after the first, as a touchpad's double tap) on a
# photo-sized picture with its preview on open it ten times: the preview
# drawn after the first click takes longer than the double-click time.
# Each opening is seen by the file dialog going and the picture's size
# dialog coming (by a pixel of each, as headless draws them); its OK and
# the side menu's "Import picture" bring the file dialog back.
pixel() { xwd -root -silent | convert xwd:- -format "%[hex:p{$1,$2}]" info:; }
file_dialog_up() { [ "$(pixel 700 209)" = 6C7CA6 ]; }
size_dialog_up() { [ "$(pixel 779 352)" = 208A30 ]; }
# The program idle: at most a clock tick of processor time in half a second.
settled() {
  local a
  a=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
  sleep 0.5
  [ $(($(awk '{ print $14 + $15 }' /proc/$pid/stat) - a)) -le 1 ]
}
if start wmdouble; then
  opened=0
  for i in $(seq 1 10); do
    until_true 60 file_dialog_up || { fail "wmdouble: no file dialog for try $i"; break; }
    sleep 0.7  # past the double-click time of any click before
    xdotool mousemove 420 310 mousedown 1 mouseup 1 sleep 0.06 mousedown 1 mouseup 1
    until_true 15 eval '! file_dialog_up' || continue
    opened=$((opened + 1))
    until_true 60 size_dialog_up || { fail "wmdouble: no size dialog after try $i"; break; }
    xdotool mousemove 777 353 click 1
    until_true 60 eval '! size_dialog_up' || { fail "wmdouble: the size dialog stays after try $i"; break; }
    until_true 60 settled  # the import done: long work takes no clicks
    xdotool mousemove 1170 129 click 1
  done
  [ $opened = 10 ] || fail "wmdouble: ten instant double clicks on a picture with its preview opened it $opened times"
fi
kill -KILL $pid; wait $pid 2>/dev/null
# The name is on the disk while the program runs; then it dies as by a crash.
if start wmsave; then
  until_true 30 grep -qs ProbeX "$work/wmsave/TRUV.PAR" || fail "the tool name taken with OK is not on the disk"
fi
kill -KILL $pid; wait $pid 2>/dev/null
kill $wm
INNER
rm -f "$work/wm.fail" "$work/wm.ready"
xvfb-run -a -n 300 -s "-screen 0 1280x800x24" bash "$work/run_wm.sh" "$work"
if [ -s "$work/wm.fail" ]; then
  echo "under a window manager:"; cat "$work/wm.fail"; cat "$work"/wm*.err; exit 1
fi
[ "$(stat -c %s "$work/wmsave/TRUV.PAR" 2>/dev/null)" = 63913 ] || { echo "no whole settings file after SIGKILL"; exit 1; }
echo "under a window manager: no pointer grab, the close button answered, quick and double clicks count, settings saved at OK"
fi

if wanted gone; then
mkdir -p "$work/home"
# For part 7: the start wizard, the file dialog, a message box ("Point
# raster" with no picture), each left waiting.
printf 'wait 2500\nidle\nmark ready\nwait 600000\n' > "$work/gonewizard.script"
printf 'wait 2500\nidle\nclick 600 400 right\nwait 500\nidle\nclick 1170 110\nidle\nmark ready\nwait 600000\n' > "$work/gonefile.script"
printf 'wait 2500\nidle\nclick 600 400 right\nwait 500\nidle\nanswer by-hand\nclick 1170 178\nidle\nmark ready\nwait 600000\n' > "$work/gonebox.script"
# 7. The X server goes away under the running program (a logout, a dropped
# display): with the start wizard open, the file dialog open, and a message
# box waiting, the program saves its settings, as on SIGTERM, and ends
# within seconds. The server is ended with SIGTERM (a server shutdown) and,
# for the file dialog, with SIGKILL (a crash).
gone_fail=""
xserver=""
stop_xserver() { [ -n "$xserver" ] && kill -KILL "$xserver" 2>/dev/null; wait "$xserver" 2>/dev/null; xserver=""; }
trap 'stop_xserver; rm -rf "$work"' EXIT
for item in "gonewizard TERM" "gonefile KILL" "gonebox TERM"; do
  set -- $item
  run=$1 signal=$2
  fresh_copy "$work/$run"
  rm -f "$work/$run.display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$work/$run.display" >/dev/null 2>&1 &
  xserver=$!
  for i in $(seq 1 100); do [ -s "$work/$run.display" ] && break; sleep 0.1; done
  display=:$(head -n 1 "$work/$run.display" 2>/dev/null)
  if [ "$display" = ":" ]; then gone_fail+="$run: no X server; "; stop_xserver; continue; fi
  HOME="$work/home" DISPLAY=$display HOLVANE_SIZE=1280x800 HOLVANE_SCRIPT="$work/$run.script" SDL_AUDIODRIVER=dummy \
    "$work/$run/holvane" 2>"$work/$run.err" </dev/null &
  pid=$!
  for i in $(seq 1 900); do grep -qs 'mark ready' "$work/$run.err" && break; sleep 0.1; done
  grep -qs 'mark ready' "$work/$run.err" || gone_fail+="$run: the program did not get ready; "
  kill -$signal $xserver
  stop_xserver
  ended=0
  for i in $(seq 1 150); do kill -0 $pid 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  if [ $ended = 0 ]; then
    gone_fail+="$run: still running 15 s after the X server went; "
    kill -KILL $pid
  fi
  wait $pid
  rc=$?
  [ $ended = 0 ] || [ $rc = 255 ] || gone_fail+="$run: exit code $rc, expected 255; "
  [ "$(stat -c %s "$work/$run/TRUV.PAR" 2>/dev/null)" = 63913 ] || gone_fail+="$run: no saved settings; "
done
if [ -n "$gone_fail" ]; then
  echo "the X server gone: $gone_fail"; cat "$work"/gone*.err; exit 1
fi
echo "the X server gone: the program saved its settings and ended, in the wizard, the file dialog and a message box"
fi
