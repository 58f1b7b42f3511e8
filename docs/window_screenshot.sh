#!/bin/sh
# The README's screenshot: the demo in its window on a 1024x768 X screen
# (Xvfb), where the window takes the factor the desktop allows (2), grabbed
# after a few seconds of scripted play.
#   docs/window_screenshot.sh BUILD_DIR OUTPUT.png
set -e
build=$(cd "$1" && pwd)
out=$2
src=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/grab.sh" <<END
cd "$build/examples"
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy QORVANE_SPLASH_MS=0 QORVANE_QUIET=1 \
  QORVANE_EVENTS="$src/examples/demo_events.txt" ../qorvane demo.qor > /dev/null &
game=\$!
sleep 6
xwd -silent -name Qorvane -out "$tmp/window.xwd"
kill \$game
wait \$game || true
END
xvfb-run -a -s "-screen 0 1024x768x24" sh "$tmp/grab.sh"
convert "$tmp/window.xwd" "$out"
