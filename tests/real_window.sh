#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole program in a real window, driven as a person drives it: type a name, generate 50
# numbers, read them, edit one, write back with Enter, read again, draw the three charts,
# save the pie through the drawing's context menu, show the source, clear the window with a
# double click, edit the data again and leave with the exit button: asked whether to write the
# edit back, cancel once, then write it back on the way out.
#
# Usage: real_window.sh PATH/TO/quorvane
set -uo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xdriver.sh"
trap xd_cleanup EXIT

data=$XD_WORK/data
mkdir -p "$data"
xd_start_x
xd_start_app "$program" "$data"
[ "$XD_WIDTH" -eq 605 ] && [ "$XD_HEIGHT" -eq 446 ] \
  || xd_fail "client area is ${XD_WIDTH}x${XD_HEIGHT}, not 605x446"
echo "window: ${XD_WIDTH}x${XD_HEIGHT} at $XD_LEFT,$XD_TOP"

# 1. Name a new file and generate 50 numbers, accepting the dialog's default answer.
xd_click_twips $TEXT1
xd_type "G.DAT"
xd_click_twips $COMMAND1
dialog=$(xd_wait_window "设定") || xd_fail "the count dialog 设定 did not appear"
xd_key Return
for _ in $(seq 1 40); do [ -s "$data/G.DAT" ] && break; sleep 0.05; done
[ -s "$data/G.DAT" ] || xd_fail "generating did not write $data/G.DAT"
lines=$(wc -l < "$data/G.DAT")
first=$(head -n 1 "$data/G.DAT")
[ "$lines" -eq 51 ] && [ "$first" = $'50\r' ] || xd_fail "G.DAT holds $lines lines starting with '$first'"
grep -qv $'\r$' "$data/G.DAT" && xd_fail "a line of G.DAT lacks CR LF"
echo "generated: 50 and 50 values, CR LF after each"

# 2. Read it into the text view: one line, the count then every value.
expected=$(tr -d '\r' < "$data/G.DAT" | paste -sd, -)
xd_click_twips $COMMAND2
shown=$(xd_text2)
[ "$shown" = "$expected" ] || xd_fail "text view shows '${shown:0:60}...', expected '${expected:0:60}...'"
echo "read: ${shown:0:40}..."

# 3. Change the last value and write back with Enter.
last=${expected##*,}
edited="${expected%,*},1234"
xd_key ctrl+End
for _ in $(seq 1 ${#last}); do xd_key BackSpace; done
xd_type "1234"
xd_key Return
sleep 1.5 # "文件已刷新" stays a second, then the view empties
printf '%s\r\n' "$edited" | cmp -s - "$data/G.DAT" \
  || xd_fail "after Enter the file is not the edited line and CR LF: $(head -c 80 "$data/G.DAT")"
[ -z "$(xd_text2)" ] || xd_fail "the text view is not empty after Enter"
echo "written back: ...,$last became ...,1234"

# 4. Reading again shows the edited line.
xd_click_twips $COMMAND2
[ "$(xd_text2)" = "$edited" ] || xd_fail "reading again does not show the edited line"

# 5. The three charts, each checked by the colours a person sees in the chart band.
check_chart() {
  local name=$1 button=$2; shift 2
  xd_click_twips $button
  sleep 0.3
  local shot colour count
  shot=$(xd_screenshot "$name")
  for colour in "$@"; do
    count=$(xd_count_colour "$shot" 0 0 605 280 "$colour")
    [ "$count" -gt 20 ] || xd_fail "$name: only $count pixels of ($colour) in the chart band ($shot)"
  done
  echo "$name: colours $* present ($shot)"
}
check_chart histogram "$COMMAND3" "0,128,64" "255,255,200" "0,100,100"
check_chart curve "$COMMAND5" "0,40,40" "200,255,255" "0,100,100"
check_chart pie "$COMMAND6" "64,128,128" "255,255,128"

# 6. Right-click on the pie, 保存图形… (the first item), accept the name the dialog proposes.
xd_right_click_client 300 150
xd_key Down Return
xd_wait_window "保存图形" >/dev/null || xd_fail "the save dialog 保存图形 did not appear after a right click"
sleep 0.3
xd_key Return
saved="$data/G_饼图.png"
for _ in $(seq 1 40); do [ -s "$saved" ] && break; sleep 0.05; done
[ -s "$saved" ] || xd_fail "saving did not write $saved"
size=$(identify -format '%wx%h' "$saved")
[ "${size%x*}" -lt 605 ] || xd_fail "the saved figure is $size, not cut to the pie"
pie=$("$CONVERT" "$saved" -depth 8 txt:- | grep -c "srgb(64,128,128)" || true)
[ "$pie" -gt 1000 ] || xd_fail "the saved picture holds only $pie pixels of the pie's ground"
echo "saved: $saved, $size, the pie on it"

# 6b. 打印… (the last item) asks for a printer; Escape cancels.
xd_right_click_client 300 150
xd_key Up Return
xd_wait_window "打印图形" >/dev/null || xd_fail "the print dialog 打印图形 did not appear after 打印…"
xd_key Escape
for _ in $(seq 1 40); do
  [ -z "$(xdotool search --onlyvisible --name '^打印图形$' 2>/dev/null)" ] && break
  sleep 0.05
done
[ -z "$(xdotool search --onlyvisible --name '^打印图形$' 2>/dev/null)" ] || xd_fail "the print dialog stayed open after Escape"
echo "print: the dialog came and went"

# 7. The program's own source in the text view.
xd_click_twips $COMMAND7
source_text=$(xd_text2)
grep -q "Form1::Command1_Click" <<<"$source_text" || xd_fail "the source viewer does not show the main window's source"
echo "source: $(wc -l <<<"$source_text") lines"

# 8. A double click on the bare window clears the chart.
xd_double_click_client 300 150
shot=$(xd_screenshot cleared)
left=$(xd_count_colour "$shot" 0 30 605 250 "64,128,128")
[ "$left" -eq 0 ] || xd_fail "the pie is still there after a double click on the window ($shot)"
echo "double click: window cleared"

# 9. An edit not written back: 退出 asks first. Escape (取消) stays; Return (写回, the default)
# writes the edit back and ends the program.
question_shown() {
  local i
  for i in $(seq 1 100); do
    xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | grep -vqx "$XD_WIN" && return 0
    sleep 0.05
  done
  return 1
}
xd_click_twips $COMMAND2
xd_click_twips $TEXT2
xd_key ctrl+End
xd_type "7"
xd_click_twips $COMMAND9
question_shown || xd_fail "退出 with an edit not written back asked nothing"
xd_screenshot quit_question >/dev/null
xd_key Escape
sleep 0.3
kill -0 "$XD_APP" 2>/dev/null || xd_fail "取消 ended the program"
printf '%s\r\n' "$edited" | cmp -s - "$data/G.DAT" || xd_fail "取消 changed G.DAT"
echo "exit, 取消: still running, G.DAT as it was"

xd_click_twips $COMMAND9
question_shown || xd_fail "退出 asked nothing the second time"
xd_key Return
for _ in $(seq 1 40); do kill -0 "$XD_APP" 2>/dev/null || break; sleep 0.05; done
kill -0 "$XD_APP" 2>/dev/null && xd_fail "the program is still running after 退出 and 写回"
wait "$XD_APP"; status=$?
[ "$status" -eq 0 ] || xd_fail "the program exited with status $status"
printf '%s7\r\n' "$edited" | cmp -s - "$data/G.DAT" \
  || xd_fail "写回 on the way out did not write the edit: $(tail -c 40 "$data/G.DAT")"
echo "exit, 写回: the edit written back, program ended"
echo "real window: every step did what it should"
rm -rf "$XD_WORK"
