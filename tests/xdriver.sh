# SPDX-License-Identifier: MIT
# Drives the real program in a private X server as a person would: mouse clicks at the
# controls' places, typing, the clipboard and screenshots. Sourced by the real-window test and
# by tools/screenshot.
#
# Needs: Xvfb, xdotool, xclip, ImageMagick (import, convert).

CONVERT=/usr/bin/convert            # /usr/local/bin may hold a stand-in of the same name
[ -x "$CONVERT" ] || CONVERT=convert

XD_PIDS=()
XD_WORK=$(mktemp -d)

xd_cleanup() {
  local pid
  for pid in "${XD_PIDS[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${XD_PIDS[@]}"; do
    wait "$pid" 2>/dev/null
  done
  XD_PIDS=()
}

xd_fail() {
  local shot="$XD_WORK/failure.png"
  echo "FAIL: $*" >&2
  # A failure before the X server is up has no screen to show.
  if [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$shot" 2>/dev/null; then
    echo "      screenshot of the screen at that moment: $shot" >&2
  fi
  xd_cleanup
  exit 1
}

# Starts Xvfb on a free display: 1024x768x24 at 96 dpi, no window manager.
xd_start_x() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >"$XD_WORK/xvfb.log" 2>&1 &
    XD_PIDS+=($!)
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
      xdotool getmouselocation >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    xd_fail "Xvfb did not start on :$n (see $XD_WORK/xvfb.log)"
  done
  xd_fail "no free X display number"
}

# Starts the program in directory $2 and waits for its window; sets XD_WIN, XD_LEFT, XD_TOP
# (the client area's place on the screen). A fresh Xvfb now and then turns away the very first
# client of the program's kind although it answered xdotool; a program that died without a
# window is started again, twice at most.
xd_start_app() {
  local program=$1 dir=$2 attempt i
  XD_WIN=
  for attempt in 1 2 3; do
    (cd "$dir" && exec env -u QT_QPA_PLATFORM "${@:3}" "$program") >"$XD_WORK/app.log" 2>&1 &
    XD_APP=$!
    XD_PIDS+=("$XD_APP")
    for i in $(seq 1 200); do
      XD_WIN=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
      [ -n "$XD_WIN" ] && break 2
      kill -0 "$XD_APP" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$XD_APP" 2>/dev/null && break
    echo "xdriver: the program ended without a window (attempt $attempt): $(head -n 1 "$XD_WORK/app.log")" >&2
    sleep 0.5
  done
  [ -n "$XD_WIN" ] || xd_fail "no window named Quorvane appeared (see $XD_WORK/app.log)"
  eval "$(xdotool getwindowgeometry --shell "$XD_WIN")"
  XD_LEFT=$X XD_TOP=$Y XD_WIDTH=$WIDTH XD_HEIGHT=$HEIGHT
  sleep 0.3 # first paint
}

# The controls' places in twips (left, top, width, height), as the window lays them out.
TEXT1="1080 4200 1815 270"
TEXT2="5400 4200 2655 2295"
COMMAND1="3600 4200 735 495"
COMMAND2="4560 4200 735 495"
COMMAND3="3600 4800 1695 495"
COMMAND4="3000 4200 495 255"
COMMAND5="3600 5400 1695 495"
COMMAND6="3600 6000 1695 495"
COMMAND7="8160 5280 735 615"
COMMAND9="8160 6000 735 495"

# Client-area pixel coordinates of a control's centre, from its place in twips.
xd_centre_of() {
  local left=$1 top=$2 width=$3 height=$4
  echo $(( XD_LEFT + (left + width / 2) / 15 )) $(( XD_TOP + (top + height / 2) / 15 ))
}

# Moves the pointer to a screen point and waits until it is there. xdotool's --sync, asked to
# move the pointer where it already is, waits 15 s for a move that never comes.
xd_move() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" = "$1" ] && [ "$Y" = "$2" ] && return 0
  xdotool mousemove --sync "$1" "$2"
}

xd_click_twips() {
  local x y
  read -r x y < <(xd_centre_of "$@")
  xd_move "$x" "$y"
  xdotool click 1
  sleep 0.15
}

xd_double_click_client() {
  xd_move $(( XD_LEFT + $1 )) $(( XD_TOP + $2 ))
  xdotool click --repeat 2 --delay 80 1
  sleep 0.2
}

xd_right_click_client() {
  xd_move $(( XD_LEFT + $1 )) $(( XD_TOP + $2 ))
  xdotool click 3
  sleep 0.2
}

xd_type() {
  xdotool type --delay 20 -- "$1"
  sleep 0.1
}

xd_key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.15
}

# Waits for a window with this exact name; prints its id.
xd_wait_window() {
  local name=$1 id i
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# A screenshot of the screen, named after what it shows; prints its path.
xd_screenshot() {
  local shot="$XD_WORK/$1.png"
  import -display "$DISPLAY" -window root "$shot"
  echo "$shot"
}

# The colour of one client-area pixel, as "r,g,b".
xd_pixel() {
  local shot=$1 x=$(( XD_LEFT + $2 )) y=$(( XD_TOP + $3 ))
  "$CONVERT" "$shot" -format '%[fx:int(255*p{'"$x,$y"'}.r)],%[fx:int(255*p{'"$x,$y"'}.g)],%[fx:int(255*p{'"$x,$y"'}.b)]' info:
}

# How many pixels of a client-area rectangle have exactly the colour "r,g,b".
xd_count_colour() {
  local shot=$1 x=$(( XD_LEFT + $2 )) y=$(( XD_TOP + $3 )) w=$4 h=$5 colour=$6
  "$CONVERT" "$shot" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- \
    | grep -c "srgb($colour)" || true
}

# The text of the text view, through the clipboard as a person would copy it. An empty view
# copies nothing, so the clipboard first gets a marker that stands for "nothing copied".
xd_text2() {
  local marker="<nothing copied>" text
  # xclip stays behind to serve the marker until someone else owns the clipboard; it must not
  # hold the caller's output open.
  printf '%s' "$marker" | xclip -selection clipboard -i >/dev/null 2>&1
  xd_click_twips $TEXT2
  xd_key ctrl+a
  xd_key ctrl+c
  text=$(xclip -o -selection clipboard 2>/dev/null)
  [ "$text" = "$marker" ] || printf '%s' "$text"
}
