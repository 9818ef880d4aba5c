#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program as a screen reader meets it: a private session bus (dbus-run-session), a private X
# server, the AT-SPI bus and registry of at-spi2-core, and the program with Qt's accessibility on;
# accessibility.py then reads the window through pyatspi and drives it with xdotool keys.
#
# Usage: accessibility_test.sh PATH/TO/quorvane
set -uo pipefail
if [ -z "${QUORVANE_PRIVATE_BUS:-}" ]; then
  # Nothing of the desktop's own session (its screen reader, its AT-SPI bus) takes part.
  QUORVANE_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xdriver.sh"
trap xd_cleanup EXIT

data=$XD_WORK/data
mkdir -p "$data"
printf '4,100,-50,25,125\r\n' > "$data/R.DAT"
printf '3,0,0,0\r\n' > "$data/Z.DAT"

xd_start_x
# The AT-SPI bus; it starts the registry on it when the program first asks.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$XD_WORK/at-spi.log" 2>&1 &
XD_PIDS+=($!)
xd_start_app "$program" "$data" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Debian's Python, which has pyatspi, whatever python3 comes first on the PATH.
/usr/bin/python3 "$here/accessibility.py" "$XD_WIN" || xd_fail "the screen reader's view (above)"
rm -rf "$XD_WORK"
