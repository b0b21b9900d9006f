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
