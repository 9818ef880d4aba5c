#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a build tree with CPack and checks it without installing it:
# its control fields and the files it holds with their modes (every source file of the program
# among them), lintian, the AppStream metadata, the desktop entry and the manual pages, the steps
# of 逐步演示 against the packaged source; then the program from the unpacked package, started
# the way the desktop menu starts it, shows its source, and draws a chart into a PNG.
#
# Usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/xdriver.sh"
trap xd_cleanup EXIT

APP_ID=org.quorvane.Quorvane
ICON_SIZES="16 24 32 48 64 128 256"

# --- The package --------------------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$XD_WORK/cpack" >"$XD_WORK/cpack.log" 2>&1 \
  || xd_fail "cpack failed: $(tail -n 5 "$XD_WORK/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$XD_WORK/cpack/quorvane_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || xd_fail "cpack made no $(basename "$deb"): $(ls "$XD_WORK/cpack")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quorvane ] || xd_fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || xd_fail "Version is '$(field Version)', the project's is $version"
depends=$(field Depends)
# The libraries come from dpkg-shlibdeps, the font alternatives are named by hand.
for needed in 'libc6 (' 'libqt6core6 (' 'libqt6gui6 (' 'libqt6widgets6 (' 'libqt6printsupport6 (' \
              'fonts-wqy-microhei | fonts-noto-cjk'; do
  [[ "$depends" == *"$needed"* ]] || xd_fail "Depends lacks '$needed': $depends"
done
[ "$(field Recommends)" = qt6-translations-l10n ] \
  || xd_fail "Recommends is '$(field Recommends)', not qt6-translations-l10n"
echo "depends: $depends"

# Every entry as "mode path"; all of them belong to root, every directory is 0755.
dpkg-deb --contents "$deb" >"$XD_WORK/contents" || xd_fail "dpkg-deb cannot list the package"
awk '$2 != "root/root" { print "owned by " $2 ": " $6 }
     $1 ~ /^d/ && $1 != "drwxr-xr-x" { print "directory " $6 " is " $1 }' "$XD_WORK/contents" \
  >"$XD_WORK/bad-entries"
[ -s "$XD_WORK/bad-entries" ] && xd_fail "$(cat "$XD_WORK/bad-entries")"
awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $1, $6 }' "$XD_WORK/contents" | sort \
  >"$XD_WORK/files"

{
  echo "-rwxr-xr-x usr/bin/quorvane"
  # The source files the viewer shows, those that lie beside the build's program, are the
  # program's data.
  for source in "$build"/*.cpp "$build"/*.h; do
    [ -f "$source" ] && echo "-rw-r--r-- usr/share/quorvane/source/$(basename "$source")"
  done
  echo "-rw-r--r-- usr/share/applications/$APP_ID.desktop"
  echo "-rw-r--r-- usr/share/metainfo/$APP_ID.metainfo.xml"
  echo "-rw-r--r-- usr/share/icons/hicolor/scalable/apps/quorvane.svg"
  for size in $ICON_SIZES; do
    echo "-rw-r--r-- usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png"
  done
  echo "-rw-r--r-- usr/share/man/man1/quorvane.1.gz"
  echo "-rw-r--r-- usr/share/man/zh_CN/man1/quorvane.1.gz"
  echo "-rw-r--r-- usr/share/doc/quorvane/copyright"
  echo "-rw-r--r-- usr/share/doc/quorvane/changelog.gz"
} | sort >"$XD_WORK/expected"
grep -q ' usr/share/quorvane/source/Velstrand.cpp$' "$XD_WORK/expected" || xd_fail "the build has no Velstrand.cpp beside quorvane to install"
# Those are every .h and .cpp of the program's four folders, and nothing else.
tree=$(cd "$(dirname "$0")/.." && pwd)
source_files=$(cd "$tree" && ls main_window/*.h main_window/*.cpp data_files/*.h data_files/*.cpp charts/*.h charts/*.cpp \
                                 platform/*.h platform/*.cpp | xargs -n 1 basename | sort)
packaged=$(sed -n 's|.* usr/share/quorvane/source/||p' "$XD_WORK/expected" | sort)
[ "$packaged" = "$source_files" ] || xd_fail "the source files to package are not every source file of the program:
$(diff <(echo "$source_files") <(echo "$packaged"))"
diff -u "$XD_WORK/expected" "$XD_WORK/files" >"$XD_WORK/files.diff" \
  || xd_fail "the package's files differ from the expected ones (- expected, + in the package):
$(tail -n +3 "$XD_WORK/files.diff")"
echo "files: $(wc -l <"$XD_WORK/files") with the expected modes, $(wc -l <<<"$source_files") of them source files"

root=$XD_WORK/root
dpkg-deb --extract "$deb" "$root" || xd_fail "dpkg-deb cannot unpack the package"

for size in $ICON_SIZES; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png
  [ "$(identify -format '%m %wx%h' "$png")" = "PNG ${size}x${size}" ] \
    || xd_fail "the ${size}x${size} icon is $(identify -format '%m %wx%h' "$png")"
done

zcat "$root/usr/share/doc/quorvane/changelog.gz" >"$XD_WORK/changelog"
changelog_version=$(dpkg-parsechangelog -l "$XD_WORK/changelog" -S Version)
[ "$changelog_version" = "$version" ] \
  || xd_fail "the changelog's latest entry is $changelog_version, the package is $version"

# --- Debian's and the desktops' own checks --------------------------------------------------
lintian --fail-on error,warning "$deb" >"$XD_WORK/lintian.log" 2>&1 \
  || xd_fail "lintian: $(grep -v 'not recommended' "$XD_WORK/lintian.log")"
echo "lintian: no error, no warning"

metainfo=$root/usr/share/metainfo/$APP_ID.metainfo.xml
desktop=$root/usr/share/applications/$APP_ID.desktop
appstreamcli validate --no-net "$metainfo" >"$XD_WORK/appstream.log" 2>&1 \
  || xd_fail "appstreamcli validate: $(cat "$XD_WORK/appstream.log")"
grep -q "<id>$APP_ID</id>" "$metainfo" || xd_fail "the metainfo's id is not $APP_ID"
# The tree as software centres read it: the metainfo's launchable is the package's desktop entry.
appstreamcli validate-tree --no-net "$root" >"$XD_WORK/appstream-tree.log" 2>&1 \
  || xd_fail "appstreamcli validate-tree: $(cat "$XD_WORK/appstream-tree.log")"
grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo" \
  || xd_fail "the metainfo does not launch $APP_ID.desktop"
desktop-file-validate "$desktop" || xd_fail "the desktop entry does not validate"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] \
  || xd_fail "the desktop entry's icon '$icon' is not in the package"
echo "appstream metadata and desktop entry: valid, id $APP_ID"

# The manual pages format without a warning, as lintian and man -l format them, mandb finds
# their NAME line, and they document the whole command line and every refusal.
for page in "$root/usr/share/man/man1/quorvane.1.gz" "$root/usr/share/man/zh_CN/man1/quorvane.1.gz"; do
  name=${page#"$root"/}
  warnings=$( { zcat "$page" | groff -ww -z -man -k -Tutf8; } 2>&1 )
  [ -z "$warnings" ] || xd_fail "groff -ww warns about $name: $warnings"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || xd_fail "man --warnings warns about $name: $warnings"
  lexgrog "$page" >/dev/null || xd_fail "mandb finds no NAME line in $name"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
  for term in --chart histogram curve pie --size --scale --help --version 605x446 \
              .png .svg .pdf 的文件没找到 的文件无法打开 的文件数据有误 数据个数太多 \
              数据个数太少，无法作图 数据全部相同，无法作图 数据之和为零，无法作饼图 窗口太小，无法作饼图 \
              图形尺寸太小，无法作图; do
    grep -qF -- "$term" <<<"$text" || xd_fail "$name does not mention $term"
  done
done
# man finds them where the package puts them: `man quorvane`, and the Chinese one for zh_CN.
[ "$(MANPATH=$root/usr/share/man man -w quorvane)" = "$root/usr/share/man/man1/quorvane.1.gz" ] \
  || xd_fail "man quorvane does not find the English page"
[ "$(MANPATH=$root/usr/share/man man -L zh_CN -w quorvane)" = "$root/usr/share/man/zh_CN/man1/quorvane.1.gz" ] \
  || xd_fail "man -L zh_CN quorvane does not find the Chinese page"
echo "manual pages: English and zh_CN format cleanly, document the command line, man finds them"

# Every step of 逐步演示 stands on the step() call of the packaged Velstrand.cpp.
QT_QPA_PLATFORM=offscreen QUORVANE_SOURCE_DIR=$root/usr/share/quorvane/source "$build/tests/test_lesson" \
  every_step_marks_a_line_holding_its_step_call >"$XD_WORK/lesson.log" 2>&1 \
  || xd_fail "the steps do not match the packaged sources: $(grep -A3 FAIL "$XD_WORK/lesson.log")"
echo "packaged Velstrand.cpp: every step of every handler stands on its step() call"

# --- The unpacked program -----------------------------------------------------------------
program=$root/usr/bin/quorvane
data=$XD_WORK/data
mkdir -p "$data"
printf '5\r\n3\r\n-7\r\n12\r\n0\r\n5\r\n' >"$data/A.DAT"

# A chart drawn from the command line, with no display at all.
chart_from_the_command_line() {
  (cd "$data" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
     "$program" --chart histogram A.DAT A.png) >"$XD_WORK/chart.log" 2>&1 \
    || xd_fail "quorvane --chart histogram failed: $(cat "$XD_WORK/chart.log")"
  # A figure: the chart cut from the 605x446 drawing with its labels, lower than it.
  local format width height
  read -r format width height < <(identify -format '%m %w %h' "$data/A.png")
  [ "$format" = PNG ] && [ "${width:-0}" -gt 300 ] && [ "${height:-0}" -gt 200 ] && [ "$height" -lt 446 ] \
    || xd_fail "quorvane --chart wrote $(identify -format '%m %wx%h' "$data/A.png" 2>&1)"
  echo "command line: --chart histogram wrote a ${width}x${height} PNG figure"
}
# Until the command line is in, a program without it opens its window on --help: hence the
# offscreen platform and the time limit of this guard, which goes with them.
chart_from_the_command_line

# Started as the desktop menu starts it: the Exec line's command found on the PATH. Its source
# viewer reads the package's own copy in usr/share/quorvane/source.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
command=${exec_line%% *}
xd_start_x
xd_start_app "$command" "$data" PATH="$root/usr/bin:$PATH"
xd_click_twips $COMMAND7 # 读源程序
shown=$(xd_text2)
expected=$(tr -d '\r' <"$root/usr/share/quorvane/source/Velstrand.cpp")
[ "$shown" = "$expected" ] || xd_fail "the unpacked program's source viewer does not show usr/share/quorvane/source/Velstrand.cpp"
echo "unpacked program, started by its menu entry's command, shows its source: $(wc -l <<<"$shown") lines"
rm -rf "$XD_WORK"
