#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole program in a real window with the keyboard alone, as a student who uses no mouse:
# Tab to the name box and name a file, generate 50 numbers, read them, draw the histogram, Tab
# to the drawing and walk its bars, copy it and clear it, and leave. Only keys are sent; the
# window is given the focus as a window manager would.
#
# Usage: keyboard_window.sh PATH/TO/quorvane
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xdriver.sh"
trap xd_cleanup EXIT

FOCUS="38,112,158"   # the focus colour: Fusion's, and the frames and the mark of our own
GROUND="0,128,64"    # the histogram's ground
BARS="255,255,200"

data=$XD_WORK/data
mkdir -p "$data"
xd_start_x
xd_start_app "$program" "$data"
xdotool windowfocus --sync "$XD_WIN"
sleep 0.3

# How many pixels of the chart band, above the controls, differ between two screenshots.
band_changes() {
  "$CONVERT" "$1" "$2" -crop 605x278+$XD_LEFT+$XD_TOP +repage -compose difference -composite \
    -threshold 0 -format '%[fx:int(mean*w*h)]' info:
}

# 1. The directory list has the focus; three Tabs on is the name box.
xd_key Tab Tab Tab
xd_type "K.DAT"

# 2. 生成数据文件 is the next control: Enter presses it, Enter accepts the count asked for.
xd_key Tab Return
xd_wait_window "设定" >/dev/null || xd_fail "Enter on 生成数据文件 did not ask for the count"
xd_key Return
for _ in $(seq 1 40); do [ -s "$data/K.DAT" ] && break; sleep 0.05; done
[ "$(head -n 1 "$data/K.DAT" 2>/dev/null)" = $'50\r' ] || xd_fail "generating did not write K.DAT with 50 values"
echo "generated: K.DAT, 50 values"
# The dialog gone, a window manager gives the window the focus back; there is none here.
xdotool windowfocus --sync "$XD_WIN"
sleep 0.2

# 3. 读取数据文件, then three Tabs on (直方图, 退出) the text box: its text, copied with the keys.
xd_key Tab Return
xd_key Tab Tab Tab
printf '%s' "<nothing copied>" | xclip -selection clipboard -i >/dev/null 2>&1
xd_key ctrl+a ctrl+c
expected=$(tr -d '\r' < "$data/K.DAT" | paste -sd, -)
shown=$(xclip -o -selection clipboard 2>/dev/null)
[ "$shown" = "$expected" ] || xd_fail "the text box shows '${shown:0:60}', not the file '${expected:0:60}'"
echo "read: ${shown:0:40}..."

# 4. Back to 数据文件作直方图 and draw.
xd_key shift+Tab shift+Tab Return
sleep 0.3
drawn=$(xd_screenshot drawn)
[ "$(xd_count_colour "$drawn" 0 0 605 278 "$GROUND")" -gt 1000 ] || xd_fail "no histogram after Enter ($drawn)"
echo "drawn: the histogram ($drawn)"

# 5. The drawing takes the focus after the last control (退出): a frame in the focus colour along
# its edge, on top of the drawing.
xd_key Tab Tab Tab Tab Tab Tab Tab Tab Tab
focused=$(xd_screenshot drawing_focused)
edge=$(xd_count_colour "$focused" 0 0 605 2 "$FOCUS")
[ "$edge" -gt 1000 ] || xd_fail "the focused drawing shows no frame: $edge pixels of the focus colour on its top edge ($focused)"
echo "focus: the drawing is framed"

# 6. → marks the first bar over the drawing; Esc takes the mark away again.
xd_key Right
sleep 0.3
walked=$(xd_screenshot walked)
mark=$(xd_count_colour "$walked" 2 2 601 274 "$FOCUS")
[ "$mark" -gt 20 ] || xd_fail "→ marked nothing: $mark pixels of the focus colour inside the frame ($walked)"
[ "$(band_changes "$focused" "$walked")" -gt 100 ] || xd_fail "→ changed nothing on the drawing ($walked)"
xd_key Right End Left Home
echo "walk: the bar marked ($mark pixels of the mark's colour)"

# 7. Ctrl+C with a value marked copies the drawing without the mark.
xd_key ctrl+c
xclip -selection clipboard -t image/png -o > "$XD_WORK/copied.png" 2>/dev/null
identify "$XD_WORK/copied.png" >/dev/null 2>&1 || xd_fail "Ctrl+C on the drawing put no picture on the clipboard"
copied_bars=$("$CONVERT" "$XD_WORK/copied.png" -depth 8 txt:- | grep -c "srgb($BARS)" || true)
copied_mark=$("$CONVERT" "$XD_WORK/copied.png" -depth 8 txt:- | grep -c "srgb($FOCUS)" || true)
[ "$copied_bars" -gt 100 ] || xd_fail "the copied picture holds no bars ($XD_WORK/copied.png)"
[ "$copied_mark" -eq 0 ] || xd_fail "the copied picture holds the mark: $copied_mark pixels ($XD_WORK/copied.png)"
echo "copy: the picture has the bars and no mark"

xd_key Escape
sleep 0.6 # the tooltip fades
unmarked=$(xd_screenshot unmarked)
[ "$(band_changes "$focused" "$unmarked")" -eq 0 ] || xd_fail "Esc left something over the drawing ($unmarked)"

# 8. Delete clears the drawing, as a double click does.
xd_key Delete
sleep 0.2
cleared=$(xd_screenshot cleared)
[ "$(xd_count_colour "$cleared" 0 0 605 278 "$GROUND")" -eq 0 ] || xd_fail "Delete left the chart ($cleared)"
echo "delete: the drawing is clear"

# 9. Shift+Tab to 退出 and Enter ends the program.
xd_key shift+Tab Return
for _ in $(seq 1 40); do kill -0 "$XD_APP" 2>/dev/null || break; sleep 0.05; done
kill -0 "$XD_APP" 2>/dev/null && xd_fail "Enter on 退出 did not end the program"
wait "$XD_APP"; status=$?
[ "$status" -eq 0 ] || xd_fail "the program exited with status $status"
echo "keyboard window: every step done with keys alone"
rm -rf "$XD_WORK"
