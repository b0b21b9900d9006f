#!/bin/bash
# Installs the Debian packages the build, the program and the tests need,
# when one of them is missing. Sourced by run.sh and test.sh.
holvane_packages=(
  cmake ninja-build g++ pkgconf ccache
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libjpeg62-turbo-dev libgif-dev libtiff-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth x11-apps x11-utils imagemagick xdotool openbox
  linuxcnc-uspace python3-pil python3-numpy python3-ezdxf python3-shapely hp2xx librecad-data ghostscript
  libtiff-tools netpbm libjpeg-turbo-progs admesh openscad socat time hershey-fonts-data
  cups poppler-utils libcups2-dev libcairo2-dev libwmf-bin
)

holvane_install_missing() {
  local missing=()
  for p in "${holvane_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -q || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
