#!/usr/bin/env bash
# The page with a real screen reader: Orca, the desktop's screen reader,
# reading Chromium's accessibility tree on a desktop of its own (Xvfb, a
# session bus, openbox), keys typed as on a keyboard (xdotool), and what Orca
# says taken from speech-dispatcher, whose output module writes it to a file
# instead of a sound card. orca.test.mjs then plays against that record.
# Everything it starts lives in a temporary folder and ends with it.
#
#   bash tests/web/orca/run.sh     (the page built in build/web, or QUIZZARO_WEB_DIR)
#
# QUIZZARO_ORCA_KEEP=1 keeps the folder (Orca's debug log, the speech record).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for c in Xvfb dbus-launch openbox speech-dispatcher orca xdotool node; do
  command -v "$c" >/dev/null || { echo "orca test: $c is missing (bash tools/deps.sh web installs it)" >&2; exit 1; }
done

tmp="$(mktemp -d /tmp/quizzaro-orca.XXXXXX)"
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; --i)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; --i)); do
    for _ in $(seq 50); do kill -0 "${pids[i]}" 2>/dev/null || break; sleep 0.1; done
    kill -9 "${pids[i]}" 2>/dev/null || true
  done
  if [ "${QUIZZARO_ORCA_KEEP:-0}" = 1 ]; then echo "orca test: kept $tmp"; else rm -rf "$tmp"; fi
}
trap cleanup EXIT
# Waits up to $1 seconds for the command after it to succeed.
within() {
  local seconds="$1"; shift
  local end=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

# A desktop session of its own: nothing of the machine's user is read.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" XDG_CACHE_HOME="$tmp/cache"
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY

display=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "orca test: no free X display between :90 and :140" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
within 20 test -e "/tmp/.X11-unix/X$display" || { echo "orca test: Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
openbox >"$tmp/openbox.log" 2>&1 &
pids+=($!)

# speech-dispatcher on no sound card: its output module appends each text
# it is given to the speech record, one line each.
speech="$tmp/speech.txt"
: >"$speech"
conf="$XDG_CONFIG_HOME/speech-dispatcher"
mkdir -p "$conf/modules"
cat >"$conf/speechd.conf" <<CONF
AudioOutputMethod "alsa"
AudioALSADevice "null"
LogDir "$tmp"
LogLevel 3
AddModule "record" "sd_generic" "record.conf"
DefaultModule record
DefaultLanguage "en"
CONF
cat >"$conf/modules/record.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $speech"
AddVoice "en" "MALE1" "record"
DefaultVoice "record"
GenericLanguage "en" "en" "utf-8"
CONF
speech-dispatcher -s -t 0 -C "$conf" >"$tmp/speechd.log" 2>&1 &
pids+=($!)

orca --debug-file="$tmp/orca-debug.txt" >"$tmp/orca.log" 2>&1 &
pids+=($!)
within 60 grep -q "Screen reader on" "$speech" || {
  echo "orca test: Orca did not say it was on within 60 s; its output:" >&2
  tail -20 "$tmp/orca.log" "$tmp/speechd.log" >&2
  exit 1
}

ORCA_SPEECH="$speech" ORCA_TMP="$tmp" node --test --test-timeout=600000 "$here/orca.test.mjs"
