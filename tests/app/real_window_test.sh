#!/bin/bash
# The real SDL window under Xvfb shows exactly what the headless run draws:
# both start from a copy of the program folder, the SDL one is captured from
# the X screen once start-up is over and ended by SIGTERM (which must save
# the settings and end with code 255).
set -u
prog=${1:?program folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  cp -r "$prog" "$1"
  rm -f "$1"/MENUREC.TXT "$1"/TRUV*.PAR "$1"/*.TMP "$1"/*.BAK "$1"/*.TMR
}
fresh_copy "$work/headless"
fresh_copy "$work/sdl"

printf 'wait 2500\nshot %s\n' "$work/headless.png" > "$work/headless.script"
HOLVANE_HEADLESS=1 HOLVANE_SIZE=1280x800 HOLVANE_SCRIPT="$work/headless.script" \
  "$work/headless/holvane" 2>"$work/headless.err" </dev/null
rc=$?
if [ $rc -ne 0 ] || [ ! -s "$work/headless.png" ]; then
  echo "headless run failed ($rc)"; cat "$work/headless.err"; exit 1
fi

# The SDL run waits far longer than the test: only SIGTERM ends it.
printf 'wait 600000\n' > "$work/sdl.script"
cat > "$work/run_sdl.sh" <<INNER
#!/bin/bash
unset HOLVANE_HEADLESS
HOLVANE_SIZE=1280x800 HOLVANE_SCRIPT="$work/sdl.script" SDL_AUDIODRIVER=dummy "$work/sdl/holvane" 2>"$work/sdl.err" </dev/null &
pid=\$!
# Start-up takes about two seconds (its closing pause), longer on a loaded
# machine: wait until two captures a second apart are the same.
sleep 4
xwd -root -silent | convert xwd:- "$work/sdl.png"
for i in \$(seq 1 40); do
  sleep 1
  mv "$work/sdl.png" "$work/sdl_prev.png"
  xwd -root -silent | convert xwd:- "$work/sdl.png"
  [ "\$(compare -metric AE "$work/sdl.png" "$work/sdl_prev.png" null: 2>&1)" = 0 ] && break
done
rm -f "$work/sdl_prev.png"
kill -TERM \$pid
wait \$pid
echo \$? > "$work/sdl.rc"
INNER
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run_sdl.sh"

sdl_rc=$(cat "$work/sdl.rc" 2>/dev/null || echo missing)
if [ "$sdl_rc" != 255 ]; then
  echo "SDL run: exit code $sdl_rc, expected 255 after SIGTERM"; cat "$work/sdl.err"; exit 1
fi
if [ "$(stat -c %s "$work/sdl/TRUV.PAR" 2>/dev/null)" != 63913 ]; then
  echo "SIGTERM did not leave a saved settings file"; exit 1
fi
diff=$(compare -metric AE "$work/sdl.png" "$work/headless.png" null: 2>&1)
if [ "$diff" != 0 ]; then
  echo "the real window differs from the headless picture in $diff pixels"
  mkdir -p failed_window_test && cp "$work"/*.png failed_window_test/
  exit 1
fi
echo "real window matches the headless picture"

# The photo wizard's five steps and the result preview in the real window,
# a picture of each: a JPEG photograph imported 32 mm wide, filter and
# mirror, the method chooser, the point raster's dialog and its result, the
# export menu and the NC program. HOLVANE_SHOTS names a folder that keeps
# the pictures (the README's screenshots are these).
fixture=$(cd "$(dirname "$0")/.." && pwd)/fixtures/pictures/jpeg_baseline.jpg
fresh_copy "$work/walk"
shots=$work/shots
mkdir -p "$shots"
# The clock of a window is the real one, and a loaded machine is slow:
# generous waits.
click() { printf 'click %s %s%s\nwait 1500\n' "$1" "$2" "${3:-}"; }
{
  printf 'wait 8000\nshot %s/0_wizard.png\n' "$shots"
  printf 'click 1200 230\nfile-dialog %s\nwait 8000\ntext 32\nwait 1000\nshot %s/1_import.png\nkey Enter\nwait 1000\n' \
    "$fixture" "$shots"
  click 777 334; printf 'wait 1000\n'
  click 1200 251; printf 'answer ok\nwait 500\nshot %s/2_filter.png\n' "$shots"
  click 1200 272; printf 'answer ok\nwait 500\nshot %s/3_mirror.png\n' "$shots"
  click 1200 293; printf 'wait 500\nshot %s/4_method.png\n' "$shots"
  click 1180 251; printf 'wait 500\nshot %s/4_raster.png\n' "$shots"
  click 1180 409; printf 'wait 3000\nshot %s/4_result.png\n' "$shots"
  click 1200 314; printf 'wait 500\nshot %s/5_export.png\n' "$shots"
  # The export menu's first entry, the latest export "DIN/ISO", asks for the file.
  printf 'click 1190 316\nfile-dialog %s\nwait 3000\n' "$work/walk/JOB.TXT"
  click 600 400 ' right'; printf 'wait 500\nshot %s/5_done.png\nclose\nanswer yes\n' "$shots"
} > "$work/walk.script"
cat > "$work/run_walk.sh" <<INNER
#!/bin/bash
unset HOLVANE_HEADLESS
HOLVANE_SIZE=1280x800 HOLVANE_SCRIPT="$work/walk.script" SDL_AUDIODRIVER=dummy "$work/walk/holvane" 2>"$work/walk.err" </dev/null
echo \$? > "$work/walk.rc"
INNER
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run_walk.sh"
walk_rc=$(cat "$work/walk.rc" 2>/dev/null || echo missing)
if [ "$walk_rc" != 0 ] || [ ! -s "$work/walk/JOB.TXT" ]; then
  echo "wizard walk in the real window: exit code $walk_rc, NC program $(ls "$work/walk/JOB.TXT" 2>&1)"
  cat "$work/walk.err"; exit 1
fi
previous=""
for shot in 0_wizard 1_import 2_filter 3_mirror 4_method 4_raster 4_result 5_export 5_done; do
  if [ ! -s "$shots/$shot.png" ]; then echo "wizard walk: no picture $shot"; exit 1; fi
  if [ -n "$previous" ] && [ "$(compare -metric AE "$shots/$shot.png" "$shots/$previous.png" null: 2>&1)" = 0 ]; then
    echo "wizard walk: $shot shows nothing new after $previous"; exit 1
  fi
  previous=$shot
done
if [ -n "${HOLVANE_SHOTS:-}" ]; then mkdir -p "$HOLVANE_SHOTS" && cp "$shots"/*.png "$HOLVANE_SHOTS"/; fi
echo "wizard walk in the real window: nine pictures, NC program written"
