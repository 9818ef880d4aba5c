#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# 逐步演示 in a real window, driven as a student drives it: generate step by step, answer the
# count, step into the values, click 退出 on the main window (it takes no input while the run
# waits), close the source window with Esc (the handler finishes and the file is whole); then
# the histogram step by step, the ground alone before the grid, Esc again, and the same pixels as
# a plain click; the program ends cleanly with 退出.
#
# Usage: lesson_window.sh PATH/TO/quorvane
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xdriver.sh"
trap xd_cleanup EXIT

SOURCE_TITLE="源程序 — Velstrand.cpp"

data=$XD_WORK/data
mkdir -p "$data"
xd_start_x
xd_start_app "$program" "$data"

# 逐步演示 is the second item of a button's context menu.
step_by_step() {
  local x y
  read -r x y < <(xd_centre_of "$@")
  xdotool mousemove --sync "$x" "$y" click 3
  sleep 0.3
  xd_key Down Down Return
  source_window=$(xd_wait_window "$SOURCE_TITLE") || xd_fail "逐步演示 opened no window '$SOURCE_TITLE'"
  xdotool windowfocus --sync "$source_window" 2>/dev/null
  sleep 0.3
}
# The next step: Space in the source window.
next_step() {
  xdotool windowfocus --sync "$source_window" 2>/dev/null
  xd_key space
  sleep 0.2
}
band_count() { xd_count_colour "$1" 0 30 605 250 "$2"; }

# 1. Generate step by step: the question comes at the first step, then the values one by one.
xd_click_twips $TEXT1
xd_type "G.DAT"
step_by_step $COMMAND1
next_step
xd_wait_window "设定" >/dev/null || xd_fail "the count dialog did not come after the first step"
xd_key ctrl+a
xd_type "5"
xd_key Return
sleep 0.3
next_step # the count written
next_step # the first value
next_step # the second value
[ -e "$data/G.DAT" ] && xd_fail "G.DAT exists before the file was closed"
echo "generate, step by step: asked, waiting in the values; G.DAT not there yet"

# 2. While it waits, the main window takes no input: 退出 ends nothing, now or after the run.
xd_click_twips $COMMAND4

# 3. Esc closes the source window: the handler finishes without waiting, the file is whole.
xdotool windowfocus --sync "$source_window" 2>/dev/null
xd_key Escape
for _ in $(seq 1 40); do [ -s "$data/G.DAT" ] && break; sleep 0.05; done
[ "$(wc -l <"$data/G.DAT")" -eq 6 ] && [ "$(head -n 1 "$data/G.DAT")" = $'5\r' ] \
  || xd_fail "after Esc G.DAT is not the count 5 and five values: $(head -c 60 "$data/G.DAT" | tr '\r\n' '  ')"
[ -z "$(xdotool search --onlyvisible --name "^$SOURCE_TITLE\$" 2>/dev/null)" ] || xd_fail "Esc left the source window open"
echo "Esc: source window closed, G.DAT written whole ($(wc -l <"$data/G.DAT") lines)"
sleep 0.3
kill -0 "$XD_APP" 2>/dev/null && xdotool search --onlyvisible --name '^Quorvane$' >/dev/null \
  || xd_fail "a click on 退出 while the run waited ended the program"
echo "waiting: a click on 退出 ended nothing"

# 4. The histogram step by step: before the grid the window shows the ground alone.
xd_click_twips $TEXT1
xd_key ctrl+a
xd_type "G.DAT"
step_by_step $COMMAND3
next_step # loaded
next_step # the ground drawn; waiting before the grid
shot=$(xd_screenshot before_the_grid)
[ "$(band_count "$shot" "0,128,64")" -gt 1000 ] || xd_fail "no ground before the grid ($shot)"
for colour in "0,100,100" "255,255,200"; do
  [ "$(band_count "$shot" "$colour")" -eq 0 ] || xd_fail "($colour) is drawn before the grid ($shot)"
done
echo "histogram, step by step: the ground alone before the grid ($shot)"
xdotool windowfocus --sync "$source_window" 2>/dev/null
xd_key Escape
sleep 0.3
stepped=$(xd_screenshot stepped)
xd_click_twips $COMMAND3
sleep 0.3
plain=$(xd_screenshot plain)
crop() { "$CONVERT" "$1" -crop "605x280+${XD_LEFT}+${XD_TOP}" +repage "$2"; }
crop "$stepped" "$XD_WORK/stepped_band.png"
crop "$plain" "$XD_WORK/plain_band.png"
differing=$(compare -metric AE "$XD_WORK/stepped_band.png" "$XD_WORK/plain_band.png" null: 2>&1)
[ "$differing" = 0 ] || xd_fail "the histogram run step by step differs from a plain click in $differing pixels"
[ "$(band_count "$plain" "255,255,200")" -gt 20 ] || xd_fail "the plain histogram shows no bars ($plain)"
echo "histogram: finished after Esc, pixel for pixel as a plain click"

# 5. The program ends cleanly.
xd_click_twips $COMMAND9
for _ in $(seq 1 40); do kill -0 "$XD_APP" 2>/dev/null || break; sleep 0.05; done
kill -0 "$XD_APP" 2>/dev/null && xd_fail "the program is still running after 退出"
wait "$XD_APP"; status=$?
[ "$status" -eq 0 ] || xd_fail "the program exited with status $status"
echo "退出: the program ended with status 0"
echo "lesson window: every step did what it should"
[ -n "${KEEP_SHOTS:-}" ] && cp "$XD_WORK"/*.png "$KEEP_SHOTS"/ ; rm -rf "$XD_WORK"
