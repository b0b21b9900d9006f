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
