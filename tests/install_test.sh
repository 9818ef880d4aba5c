#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the program into a temporary prefix and checks what lands there: the executable
# alone in bin/, every source file of the program in share/quorvane/source, a valid desktop entry
# and the icon. Every step of 逐步演示 stands on a line of the installed Velstrand.cpp that holds
# its step() call. Then it starts the installed program in a private X server, shows its source
# with 读源程序, and walks the source window's list: the program finds every file.
#
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/xdriver.sh"
trap xd_cleanup EXIT

prefix=$XD_WORK/prefix
cmake --install "$build" --prefix "$prefix" >"$XD_WORK/install.log" 2>&1 \
  || xd_fail "cmake --install failed: $(tail -n 5 "$XD_WORK/install.log")"

for file in bin/quorvane share/quorvane/source/Velstrand.cpp share/applications/org.quorvane.Quorvane.desktop \
            share/icons/hicolor/scalable/apps/quorvane.svg; do
  [ -f "$prefix/$file" ] || xd_fail "the installation lacks $file"
done
[ -x "$prefix/bin/quorvane" ] || xd_fail "bin/quorvane is not executable"
desktop-file-validate "$prefix/share/applications/org.quorvane.Quorvane.desktop" \
  || xd_fail "the desktop entry does not validate"
grep -q '^Name\[zh_CN\]=' "$prefix/share/applications/org.quorvane.Quorvane.desktop" \
  || xd_fail "the desktop entry has no Chinese name"
grep -q '^Exec=quorvane %f$' "$prefix/share/applications/org.quorvane.Quorvane.desktop" \
  || xd_fail "the desktop entry does not pass the file it opens (Exec=quorvane %f)"
# bin/ holds the program alone: the source files are its data.
[ "$(ls "$prefix/bin")" = quorvane ] || xd_fail "bin/ holds more than the program: $(ls "$prefix/bin" | tr '\n' ' ')"
echo "installed: bin/quorvane, share/quorvane/source/Velstrand.cpp, desktop entry, icon"

# Every .h and .cpp of the program's four folders is installed, and nothing else.
tree=$(cd "$(dirname "$0")/.." && pwd)
sources=$prefix/share/quorvane/source
source_files=$(cd "$tree" && ls main_window/*.h main_window/*.cpp data_files/*.h data_files/*.cpp charts/*.h charts/*.cpp \
                                 platform/*.h platform/*.cpp | xargs -n 1 basename | sort)
installed=$(ls "$sources" | sort)
[ "$installed" = "$source_files" ] || xd_fail "share/quorvane/source is not every source file of the program:
$(diff <(echo "$source_files") <(echo "$installed"))"
echo "installed sources: $(wc -l <<<"$installed") files, every .h and .cpp of the program"

# The steps of 逐步演示 and the source window, checked against the installed copies.
QT_QPA_PLATFORM=offscreen QUORVANE_SOURCE_DIR=$sources "$build/tests/test_lesson" \
  every_step_marks_a_line_holding_its_step_call every_source_file_opens_in_the_source_window \
  >"$XD_WORK/lesson.log" 2>&1 || xd_fail "the steps do not match the installed sources: $(grep -A3 FAIL "$XD_WORK/lesson.log")"
echo "installed Velstrand.cpp: every step of every handler stands on its step() call"

# The installed command line draws a chart without any window.
printf '3\r\n5\r\n-2\r\n7\r\n' >"$XD_WORK/A.DAT"
env -u DISPLAY "$prefix/bin/quorvane" --chart histogram "$XD_WORK/A.DAT" "$XD_WORK/A.png" \
  || xd_fail "the installed quorvane --chart failed"
# A figure: the chart cut from the 605x446 drawing with its labels, narrower and lower than it.
read -r width height < <(identify -format '%w %h' "$XD_WORK/A.png")
[ "${width:-0}" -gt 300 ] && [ "$width" -lt 700 ] && [ "${height:-0}" -gt 200 ] && [ "$height" -lt 446 ] \
  || xd_fail "the installed command line drew no figure: $(identify "$XD_WORK/A.png" 2>&1)"
echo "installed command line: A.png drawn, ${width}x${height}"

# Started in a folder that holds a file named like one of its libraries, the program (built or
# installed) loads the system's library, never the one in the folder: it has no run path, whose
# empty entries the loader would read as the current folder.
planted=$XD_WORK/planted
mkdir -p "$planted"
for library in $(ldd "$build/quorvane" | awk '$1 ~ /^libQt6/ { print $1 }'); do
  printf 'not a library\n' >"$planted/$library"
done
for program in "$build/quorvane" "$prefix/bin/quorvane"; do
  readelf -d "$program" | grep -qE 'RPATH|RUNPATH' && xd_fail "$program has a run path: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
  (cd "$planted" && "$program" --version >/dev/null 2>"$XD_WORK/planted.log") \
    || xd_fail "$program started in a folder of planted libraries failed: $(cat "$XD_WORK/planted.log")"
done
echo "no run path: the built and the installed program ignore libraries planted in the current folder"

# The installed program, started from elsewhere, finds its own source in share/quorvane/source.
xd_start_x
xd_start_app "$prefix/bin/quorvane" "$XD_WORK"
xd_click_twips $COMMAND7 # 读源程序
shown=$(xd_text2)
expected=$(tr -d '\r' < "$prefix/share/quorvane/source/Velstrand.cpp")
[ "$shown" = "$expected" ] || xd_fail "the installed program's source viewer does not show share/quorvane/source/Velstrand.cpp"
echo "installed program shows its source: $(wc -l <<<"$shown") lines"

# The source window from Text2's menu (its last item); its list walked with the arrow keys, each
# file's name in the window's title, none of them missing.
read -r x y < <(xd_centre_of 5400 4200 2655 2295)
xdotool mousemove --sync "$x" "$y" click 3
sleep 0.3
xd_key Up Return
window=$(xd_wait_window "源程序 — Velstrand.cpp") || xd_fail "在源程序窗口中阅读 opened no source window"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + 40)) $((Y + 52)) click 1 # the list's first file
sleep 0.2
titles=$(xdotool getwindowname "$window")
for _ in $(seq 2 "$(wc -l <<<"$source_files")"); do
  xd_key Down
  titles+=$'\n'$(xdotool getwindowname "$window")
done
[ "$(sed 's/^源程序 — //' <<<"$titles" | sort)" = "$source_files" ] \
  || xd_fail "the installed program's source window does not find every file:
$(diff <(echo "$source_files") <(sed 's/^源程序 — //' <<<"$titles" | sort))"
echo "installed program's source window: finds all $(wc -l <<<"$titles") files"
rm -rf "$XD_WORK"
