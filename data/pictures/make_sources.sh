#!/bin/sh
# Draws the pictures that go into the picture archives (ZqsBiPrg.DAT, and
# ZqsBild.DAT from forms/). The results are kept in the repository, so the
# build needs no ImageMagick; run this again after changing a drawing.
#   data/pictures/make_sources.sh        (needs ImageMagick's convert)
set -eu
cd "$(dirname "$0")/archive"

# The logo of panels and dialogs, 97 x 60: a V-bit cutting a groove into a
# plate, and the name. The top left pixel is the background, which the
# drawing leaves out, so it must stay plain white.
logo() {
  convert -size 97x60 xc:white \
    -fill '#3A6EA5' -stroke none -draw 'rectangle 6,38 90,45' \
    -fill '#D8E4F0' -draw 'rectangle 6,38 90,39' \
    -fill '#5A5A64' -draw 'polygon 38,4 52,4 52,20 45,33 38,20' \
    -fill '#9A9AA8' -draw 'polygon 38,4 45,4 45,33 38,20' \
    -stroke '#1E3C64' -strokewidth 2 -draw 'line 14,42 45,42' \
    -stroke none -fill '#1E3C64' -font DejaVu-Sans-Bold -pointsize 13 \
    -gravity south -annotate +0+1 'Holvane' \
    -type palette "$@"
}
logo -compress none BMP3:_QuorvelG.BMP
logo _QuorvelG.GIF

# The picture of the info box, 393 x 99; its columns scroll as a banner.
convert -size 393x99 gradient:'#F4F8FF'-'#BCD0EA' \
  -fill none -stroke '#3A6EA5' -strokewidth 3 \
  -draw 'path "M 250,88 C 270,40 300,90 325,60 S 355,30 372,42"' \
  -fill '#5A5A64' -stroke none -draw 'polygon 365,8 379,8 379,28 372,41 365,28' \
  -fill '#9A9AA8' -draw 'polygon 365,8 372,8 372,41 365,28' \
  -fill '#1E3C64' -font DejaVu-Sans-Bold -pointsize 40 -annotate +24+52 'Holvane' \
  -fill '#2A4A78' -font DejaVu-Sans -pointsize 14 -annotate +28+74 'CAD/CAM for engraving and milling' \
  -colors 64 _Info-Quorvel.gif

# The photo-engraving wizard, 86 x 111: a grey picture becomes a raster of
# dots of growing depth, cut by a V-bit.
convert -size 86x111 xc:white \
  -fill none -stroke '#9A9AA8' -draw 'rectangle 4,4 81,40' \
  \( -size 76x35 gradient:'#202020'-'#F0F0F0' -rotate -90 -resize 76x35! \) -geometry +5+5 -composite \
  -fill '#3A6EA5' -stroke none -draw 'polygon 38,46 48,46 43,56' \
  -fill '#1E3C64' \
  -draw 'circle 12,66 15,66' -draw 'circle 26,66 28,66' -draw 'circle 40,66 41.5,66' -draw 'circle 54,66 55,66' \
  -draw 'circle 12,80 15,80' -draw 'circle 26,80 28,80' -draw 'circle 40,80 41.5,80' -draw 'circle 54,80 55,80' \
  -fill '#5A5A64' -draw 'polygon 66,62 78,62 78,84 72,96 66,84' \
  -fill '#9A9AA8' -draw 'polygon 66,62 72,62 72,96 66,84' \
  -fill '#1E3C64' -font DejaVu-Sans-Bold -pointsize 10 -gravity south -annotate +0+2 '1 2 3 4 5' \
  -colors 32 RasterCut0.gif

# The raster dialog, 86 x 113: the V-bit's tip width and angle, the cell
# pitch p between two cuts and the depth e of a cut (the symbols of the
# dialog's help lines). The words naming the tip and the angle are drawn
# over it by the dialog, in the session's language.
convert -size 86x113 xc:white \
  -fill '#D8E4F0' -stroke none -draw 'rectangle 4,52 81,70' \
  -fill white -draw 'polygon 16,52 30,52 23,66' -draw 'polygon 52,52 66,52 59,66' \
  -stroke '#1E3C64' -strokewidth 1 -fill none -draw 'line 16,52 23,66' -draw 'line 23,66 30,52' \
  -draw 'line 52,52 59,66' -draw 'line 59,66 66,52' \
  -stroke '#C02020' -draw 'line 23,78 59,78' -draw 'line 23,74 23,82' -draw 'line 59,74 59,82' \
  -draw 'line 72,52 72,66' -draw 'line 70,52 74,52' -draw 'line 70,66 74,66' \
  -fill '#5A5A64' -stroke none -draw 'polygon 16,8 30,8 30,32 23,46 16,32' \
  -fill '#9A9AA8' -draw 'polygon 16,8 23,8 23,46 16,32' \
  -fill '#C02020' -stroke none -font DejaVu-Sans -pointsize 10 -annotate +36+92 'p' -annotate +76+63 'e' \
  -colors 32 RasterCut1.gif

# The dither dialog, 86 x 121: dots of one size whose density follows the
# brightness, dark to light.
dither_dots=''
for row in 0 1 2 3 4 5 6 7 8 9; do
  for col in 0 1 2 3 4 5 6 7 8 9; do
    # keep a dot when a fixed scatter value lies below the darkness of the column
    v=$(( (row * 37 + col * 61) % 100 ))
    if [ "$v" -lt $(( 100 - col * 10 )) ]; then
      x=$(( 6 + col * 8 )); y=$(( 8 + row * 8 ))
      dither_dots="$dither_dots -draw 'circle $x,$y $((x + 2)),$y'"
    fi
  done
done
eval convert -size 86x121 xc:white -fill "'#1E3C64'" -stroke none $dither_dots \
  \\\( -size 76x14 gradient:'#202020'-'#F0F0F0' -rotate -90 -resize 76x14! \\\) -geometry +5+92 -composite \
  -fill none -stroke "'#9A9AA8'" -draw "'rectangle 4,91 81,106'" \
  -colors 32 DitherGrob0.gif

# The line hatch dialog, 86 x 113: a grey picture above, below it hatch
# lines whose width follows the darkness, cut by a V-bit in passes.
hatch_lines=''
for row in 0 1 2 3 4 5 6 7; do
  y=$(( 50 + row * 6 ))
  for seg in 0 1 2 3 4 5 6 7 8 9; do
    x=$(( 5 + seg * 8 ))
    w=$(( (9 - seg) / 4 ))
    hatch_lines="$hatch_lines -draw 'rectangle $x,$((y - w)) $((x + 7)),$((y + w))'"
  done
done
eval convert -size 86x113 xc:white \
  \\\( -size 76x35 gradient:'#202020'-'#F0F0F0' -rotate -90 -resize 76x35! \\\) -geometry +5+5 -composite \
  -fill none -stroke "'#9A9AA8'" -draw "'rectangle 4,4 81,40'" \
  -fill "'#1E3C64'" -stroke none $hatch_lines \
  -fill "'#5A5A64'" -draw "'polygon 66,86 78,86 78,100 72,110 66,100'" \
  -fill "'#9A9AA8'" -draw "'polygon 66,86 72,86 72,110 66,100'" \
  -fill "'#C02020'" -draw "'rectangle 8,96 10,110'" -draw "'rectangle 16,100 18,110'" -draw "'rectangle 24,104 26,110'" \
  -colors 32 LineCut_Vask.gif
