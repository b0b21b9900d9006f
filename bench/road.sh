#!/bin/bash
# The whole road from a picture to an NC program, timed: our program
# headless from the Release build (the 4 x 4 dither, point raster pattern 1
# and the line hatch, each a fresh process in a fresh copy of the program
# folder) and LinuxCNC's image-to-gcode on the same picture with the same
# job: 0.1 mm per pixel, a 90-degree V cutter of 3 mm, 1 mm deep, 0.5 mm
# between rows or points, rows in alternating directions. rs274 checks
# every program in the same run.
#
#     bench/road.sh [PICTURE]
#
# PICTURE: any picture ImageMagick reads (default: a 2000 x 2000 grey
# picture made from ImageMagick's built-in photograph "rose:"). The last
# line reads
#     road: ours S s M MB; image-to-gcode S s M MB; ratio Rx (R1-R2x), by CPU time Cx (C1-C2x)
#           (c s against C s); load L1-L2
# for the line hatch (wall-clock seconds, each process's peak resident
# size and CPU seconds, all from bench/timed_run.py; ours the median times
# and the largest size of HOLVANE_ROAD_RUNS runs, 5 by default; in brackets
# the spread of the ratio over our slowest and fastest run; the machine's
# one-minute load average as our runs began and as the last ended): like
# image-to-gcode it cuts rows whose depth follows the picture. The log
# gives the size each of our programs engraves (the extent of its feed
# moves); the line hatch's must be the picture's stated size, or the run
# fails.
# The dither's and the point raster's figures stand on the lines above.
#
# Our job in the program's own terms: the picture 0.1 mm per pixel wide in
# the size dialog; pattern 1 with a pitch of 0.5 mm (a 90-degree tool of
# tip 0.05 mm: its depth follows from the pitch, at most 0.25 mm); the
# dither 16 points with depth 1 mm and density -0.5 (sub-step 0.525 mm,
# the nearest the dialog allows to 0.5 mm); the line hatch with the picture
# 1 mm deep in the size dialog, tool 0 of the tool table a 90-degree V of
# tip 0.01 mm (its cut 1.01 mm from the axis at 1 mm depth) at 18000/min, parallel
# rows at 0 degrees 49.5 % of that apart (0.5 mm), one pass (2 mm per
# pass), tone curve 0, the result shown, and image-to-gcode's tolerance of
# 0.01 mm as the line hatch's path tolerance (the thinning of the sampled
# depths and the passes' first level). No dialog edits that setting (byte 89
# of settings block 0, factory 0.001 mm): bench/road_settings writes the
# factory settings file with it into the hatch road's folder, and
# HOLVANE_ROAD_TOLERANCE sets another (0.001 gives the factory road). The
# other roads keep the factory settings. HOLVANE_BUILD names another build
# folder (default build/); HOLVANE_ROAD_KEEP=1 keeps the work folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${HOLVANE_BUILD:-$top/build}
program=$build/holvane
for tool in /usr/bin/python3 /usr/bin/convert /usr/bin/identify rs274 /usr/bin/image-to-gcode; do
  command -v "$tool" >/dev/null || { echo "road: $tool missing (tools/setup_packages.sh installs it)" >&2; exit 2; }
done
[ -x "$program/holvane" ] || { echo "road: no program in $program: build Release first (tools/run.sh)" >&2; exit 2; }
settings_tool=$build/bench/road_settings
if [ ! -x "$settings_tool" ]; then
  cmake --build "$build" --target road_settings >/dev/null ||
    { echo "road: bench/road_settings does not build in $build" >&2; exit 2; }
fi
tolerance=${HOLVANE_ROAD_TOLERANCE:-0.01}

base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm
work=$(mktemp -d "$base/holvane_road_XXXXXX")
# HOLVANE_ROAD_KEEP=1 keeps the folder (scripts, programs, logs) for a look.
if [ -n "${HOLVANE_ROAD_KEEP:-}" ]; then echo "road: work folder $work" >&2; else trap 'rm -rf "$work"' EXIT; fi

# The picture: a grey 8-bit JPEG for both roads (our import reads BMP, GIF,
# JPEG, PCX and TIFF; image-to-gcode reads whatever PIL reads).
picture=$work/road.jpg
if [ $# -ge 1 ]; then
  /usr/bin/convert "$1[0]" -colorspace gray -depth 8 -quality 95 "$picture"
else
  /usr/bin/convert rose: -filter Lanczos -resize '2000x2000!' -colorspace gray -depth 8 -quality 95 "$picture"
fi
width_px=$(/usr/bin/identify -format %w "$picture")
height_px=$(/usr/bin/identify -format %h "$picture")
width_mm=$(awk -v w="$width_px" 'BEGIN { printf "%g", w * 0.1 }')
height_mm=$(awk -v h="$height_px" 'BEGIN { printf "%g", h * 0.1 }')
echo "picture: ${width_px}x${height_px} pixels, ${width_mm} x ${height_mm} mm"

# ---- Our road -----------------------------------------------------------------------
# The scripted user at 1280 x 800 with the German menus: the wizard closed,
# the picture imported from the side menu ("Bild importieren") at its width
# in mm, the method's dialog with the job's values and OK, the tool path
# exported as "DIN/ISO" to the file the file dialog names, then the exit
# question.
# A long piece of work polls for input (for Esc) as it goes, and each poll
# spends the clock of a wait: steps after it wait long enough that they
# arrive when the program is idle again (idle, the clock runs fast).
busy=60000
menu_x=1180
menu_y() { echo $((76 + 17 * $1)); }
entry_y() { echo $((241 + 21 * $1)); }  # entries of the raster and dither dialogs
click() { printf 'click %s %s%s\nwait 500\n' "$1" "$2" "${3:-}"; }
value() { click "$menu_x" "$(entry_y "$1")"; printf 'wait 300\ntext %s\nkey Enter\nwait 500\n' "$2"; }

import_steps() {
  printf 'wait 2500\n'
  click 1200 398                              # the wizard's "Beenden"
  printf 'click %s %s\nfile-dialog %s\n' "$menu_x" "$(menu_y 2)" "$picture"
  printf 'wait %s\ntext %s\nkey Enter\nwait 300\n' "$busy" "$width_mm"
  click 777 334                               # the size dialog's OK
  printf 'wait 1000\n'
}
export_steps() {
  click "$menu_x" "$(menu_y 10)"              # "Exportieren"
  printf 'wait 500\n'
  # The export menu's first entry, the latest export "DIN/ISO", shows the
  # controller list with DIN / ISO chosen; its OK asks for the file.
  printf 'click 1190 %s\nwait 500\n' $(($(menu_y 10) + 2))
  printf 'click 1118 93\nfile-dialog @NC@\nwait %s\n' "$busy"
  click 600 400 ' right'
  printf 'close\nanswer yes\n'
}
raster_script() {
  import_steps
  click "$menu_x" "$(menu_y 6)"               # "Punktraster"
  printf 'wait 500\n'
  value 5 0.5                                 # pitch
  click "$menu_x" "$(entry_y 8)"              # OK
  printf 'wait %s\n' "$busy"
  export_steps
}
# The picture 1 mm deep in the size dialog (the relief's depth is the
# line hatch's), then the line hatch's page: the tool table's entry 0 made
# a V-bit (tip, flank angle, spindle speed, tool number typed into its
# fields, the entry selected again before OK), spacing, angle and depth per
# pass, OK.
# "proportional" is switched off before the depth is typed: kept on, the
# depth would carry the width and height along with it.
hatch_import_steps() {
  printf 'wait 2500\n'
  click 1200 398
  printf 'click %s %s\nfile-dialog %s\n' "$menu_x" "$(menu_y 2)" "$picture"
  printf 'wait %s\ntext %s\nkey Enter\nwait 300\n' "$busy" "$width_mm"
  click 720 377                               # "proportional"
  printf 'text N\nkey Enter\nwait 300\n'
  click 720 425                               # "Tiefe Z [mm]"
  printf 'text 1\nkey Enter\nwait 300\n'
  click 777 334
  printf 'wait 1000\n'
}
tool_field() { click 360 "$1"; printf 'text %s\nkey Enter\nwait 300\n' "$2"; }
hatch_script() {
  hatch_import_steps
  click "$menu_x" "$(menu_y 5)"               # "Linienschraffur"
  printf 'wait 500\n'
  click "$menu_x" "$(entry_y 1)"              # the tool table
  printf 'wait 1000\n'
  tool_field 201 0.01                         # tip width FrS
  tool_field 217 45                           # flank angle FWi
  tool_field 329 20000                        # spindle speed
  tool_field 361 1                            # tool number
  click 100 57                                # entry 0 again
  click 602 14                                # OK
  printf 'wait 1000\n'
  value 2 49.5                                # spacing in percent of the cut width
  value 3 0                                   # angle
  value 5 2                                   # depth per pass
  click "$menu_x" "$(entry_y 9)"              # OK
  printf 'wait %s\n' "$busy"
  export_steps
}
dither_script() {
  import_steps
  click "$menu_x" "$(menu_y 7)"               # "Dithern"
  printf 'wait 500\n'
  value 4 1                                   # depth
  value 5 -0.5                                # density
  click "$menu_x" "$(entry_y 12)"             # OK
  printf 'wait %s\n' "$busy"
  export_steps
}

# A fresh copy of the program folder without what earlier runs left.
fresh_program() {
  local dir=$1
  cp -r "$program" "$dir"
  rm -f "$dir"/MENUREC.TXT "$dir"/TRUV*.PAR "$dir"/*.TMP "$dir"/*.BAK "$dir"/*.TMR "$dir"/*.TAP
  for pair in TRUVMDE.TXT:TRUV.TXT TRUV_DE.TX0:TRUV.TX0 V4HELPDE.TXT:V4HELP.TXT; do
    [ -f "$dir/${pair%%:*}" ] && cp "$dir/${pair%%:*}" "$dir/${pair##*:}"
  done
  return 0
}

# rs274 judges a program: its exit code and the moves it reports.
printf 'T1 P1 Z0 D3 ;V-bit\n' > "$work/tool.tbl"
judge() {
  local nc=$1 canon=$2
  if ! HOME="$work" rs274 -g -t "$work/tool.tbl" "$nc" "$canon" </dev/null >"$canon.log" 2>&1; then
    echo "road: rs274 refuses $nc" >&2
    tail -5 "$canon.log" >&2
    return 1
  fi
  grep -c STRAIGHT_FEED "$canon" || true
}
# The size of what a program engraves: the extent in X and Y of rs274's
# feed moves, "W H" in mm.
engraved_size() {
  awk -F'[(,)]' '/STRAIGHT_FEED\(/ {
      if (n++ == 0) { x0 = x1 = $2; y0 = y1 = $3 }
      if ($2 < x0) x0 = $2; if ($2 > x1) x1 = $2; if ($3 < y0) y0 = $3; if ($3 > y1) y1 = $3 }
    END { printf "%.1f %.1f\n", x1 - x0, y1 - y0 }' "$1"
}

# Runs one road HOLVANE_ROAD_RUNS times (default 5), each a fresh process in
# a fresh copy of the program folder; prints "seconds megabytes": the median
# of the wall-clock times and the largest peak size. One run of a sixth of a
# second lands anywhere within half of that on a shared machine, as other
# work comes and goes; image-to-gcode's half minute evens that out by
# itself. rs274 judges the first run's program.
runs=${HOLVANE_ROAD_RUNS:-5}
run_ours() {
  local name=$1 i status
  "${name}_script" > "$work/$name.script.in"
  for i in $(seq 1 "$runs"); do
    local dir=$work/$name.$i
    fresh_program "$dir"
    if [ "$name" = hatch ]; then
      # Also the spindle speed of the tool table's entry 0 (block 15, byte 74), which the
      # factory leaves at 0: a program without a speed is asked about before it is written.
      "$settings_tool" "$dir" 0 89 "$tolerance" 15 74 18000 ||
        { echo "road: no settings file for the line hatch" >&2; exit 1; }
    fi
    nc_file=$dir/ROAD.TXT
    sed "s#@NC@#$nc_file#" "$work/$name.script.in" > "$work/$name.script"
    status=0
    (cd "$work" && HOLVANE_HEADLESS=1 HOLVANE_SCRIPT="$work/$name.script" HOLVANE_SIZE=1280x800 \
       LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= /usr/bin/python3 "$top/bench/timed_run.py" "$work/$name.time.$i" \
       "$dir/holvane" </dev/null 2>"$work/$name.err") || status=$?
    if [ "$status" -ne 0 ] || [ ! -s "$nc_file" ]; then
      echo "road: our $name road failed (exit $status)" >&2
      tail -20 "$work/$name.err" >&2
      exit 1
    fi
    if [ "$i" -eq 1 ]; then
      local feeds size
      feeds=$(judge "$nc_file" "$work/$name.canon") || exit 1
      size=$(engraved_size "$work/$name.canon")
      echo "ours, $name: $(wc -l < "$nc_file") lines, rs274 accepts ($feeds feed moves), engraved ${size/ / x } mm" >&2
      # The line hatch's rows cross the whole picture: its job is the
      # picture at its stated size, within a millimetre and a row pitch.
      # The dots of the other roads stop where the picture turns white.
      if [ "$name" = hatch ] && ! awk -v s="$size" -v w="$width_mm" -v h="$height_mm" \
           'BEGIN { split(s, e, " "); exit !(e[1] > w - 1.6 && e[1] <= w + 0.1 && e[2] > h - 1.6 && e[2] <= h + 0.1) }'; then
        echo "road: our $name road engraves ${size/ / x } mm, not ${width_mm} x ${height_mm} mm" >&2
        exit 1
      fi
    fi
  done
  local cpu
  cpu=$(cat "$work/$name.time".* | awk '{ print $3 }' | sort -n | awk '{ c[NR] = $1 }
    END { printf "%.3f %.3f %.3f\n", (NR % 2 ? c[(NR + 1) / 2] : (c[NR / 2] + c[NR / 2 + 1]) / 2), c[1], c[NR] }')
  # "wall MB cpu", then the spread: the fastest and slowest run by the wall
  # clock and by CPU time.
  cat "$work/$name.time".* | sort -n | awk -v cpu="$cpu" '{ t[NR] = $1; if ($2 > m) m = $2 }
    END { split(cpu, c, " ")
          printf "%.3f %.0f %s %.3f %.3f %s %s\n", (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2),
                 m / 1024, c[1], t[1], t[NR], c[2], c[3] }'
}

# The machine's load (the kernel's one-minute average) as the runs began and
# ended: the figures move with it.
load_start=$(cut -d' ' -f1 /proc/loadavg)

dither=$(run_ours dither)
raster=$(run_ours raster)
hatch=$(run_ours hatch)

# ---- image-to-gcode -------------------------------------------------------------------
/usr/bin/python3 "$top/bench/timed_run.py" "$work/i2g.time" \
  /usr/bin/python3 "$top/bench/image_to_gcode.py" "$picture" 0.1 1 0.5 3 alternating >"$work/i2g.ngc" 2>"$work/i2g.err" ||
  { echo "road: image-to-gcode failed" >&2; tail -20 "$work/i2g.err" >&2; exit 1; }
feeds=$(judge "$work/i2g.ngc" "$work/i2g.canon") || exit 1
echo "image-to-gcode: $(wc -l < "$work/i2g.ngc") lines, rs274 accepts ($feeds feed moves)" >&2
theirs=$(awk '{ printf "%.2f %.0f %.2f\n", $1, $2 / 1024, $3 }' "$work/i2g.time")

load_end=$(cut -d' ' -f1 /proc/loadavg)
echo "load: $load_start at the start, $load_end at the end ($(nproc) cores); ours $runs runs each, image-to-gcode one" >&2

# The ratios of the medians, and in brackets their spread over our runs
# (image-to-gcode's one run against our slowest and fastest).
line() {
  read -r s m c s1 s2 c1 c2 <<<"$1"
  read -r ts tm tc <<<"$theirs"
  awk -v s="$s" -v m="$m" -v c="$c" -v s1="$s1" -v s2="$s2" -v c1="$c1" -v c2="$c2" -v ts="$ts" -v tm="$tm" -v tc="$tc" \
    -v label="$2" -v load="$load_start-$load_end" '
    function r(a, b) { return a / (b > 0.005 ? b : 0.005) }
    BEGIN { printf "%s: ours %.3f s %d MB; image-to-gcode %.2f s %d MB; ratio %.0fx (%.0f-%.0fx), by CPU time %.0fx (%.0f-%.0fx) (%.3f s against %.2f s); load %s\n",
             label, s, m, ts, tm, r(ts, s), r(ts, s2), r(ts, s1), r(tc, c), r(tc, c2), r(tc, c1), c, tc, load }'
}
line "$dither" "road, 4x4 dither"
line "$raster" "road, point raster"
line "$hatch" "road"
