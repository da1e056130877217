#!/bin/bash
# Regenerates every file of Quizzaro's assets/ folder from the sources here:
# images (draw_assets.py, drawn as SVG and rendered by rsvg-convert), particle
# files (particles.py), sounds (synthesised below with sox, encoded by lame)
# and the fonts (copied from their Debian package with their licence; the
# Hindi face merged from two Noto faces by hindifont.py).
# Same output on every run: fixed seeds, sox in repeatable mode, no time stamps.
#
# Debian 12 packages used (installed when missing):
#   python3 python3-pil librsvg2-bin sox libsox-fmt-mp3 lame fonts-lato
#   fonts-noto-core python3-fonttools
#
# Usage: assets/source/make-assets.sh   (from anywhere)

set -euo pipefail

PACKAGES="python3 python3-pil librsvg2-bin sox libsox-fmt-mp3 lame fonts-lato fonts-noto-core python3-fonttools"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "installing:$missing"
    SUDO=""
    [ "$(id -u)" = 0 ] || SUDO="sudo"
    $SUDO apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi

SRC="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
OUT="$(dirname "$SRC")"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

export LC_ALL=C.UTF-8
export PYTHONDONTWRITEBYTECODE=1

# ------------------------------------------------------------------ images
echo "images"
/usr/bin/python3 "$SRC/draw_assets.py" "$OUT"

# the web page's icons, from the app icon drawn above
/usr/bin/python3 "$SRC/web_icons.py" "$OUT"

# ------------------------------------------------------------------ particles
echo "particles"
/usr/bin/python3 "$SRC/particles.py" "$OUT"

# ------------------------------------------------------------------ fonts
# commonfont.ttf: all game text; PaytoneOne-Regular.ttf: the prize ladder rungs.
# Only the file names are the game's; the faces are Lato (SIL Open Font Licence).
echo "fonts"
LATO=/usr/share/fonts/truetype/lato
cp "$LATO/Lato-Bold.ttf" "$OUT/commonfont.ttf"
cp "$LATO/Lato-Black.ttf" "$OUT/PaytoneOne-Regular.ttf"
cp /usr/share/doc/fonts-lato/copyright "$OUT/commonfont.LICENSE.txt"
cp /usr/share/doc/fonts-lato/copyright "$OUT/PaytoneOne-Regular.LICENSE.txt"
# hindifont.ttf: every Hindi text; Noto Sans Devanagari Bold with the Latin of
# Noto Sans Bold merged in (SIL Open Font Licence).
/usr/bin/python3 "$SRC/hindifont.py" "$OUT"
chmod 644 "$OUT/commonfont.ttf" "$OUT/PaytoneOne-Regular.ttf" "$OUT/hindifont.ttf" \
    "$OUT/commonfont.LICENSE.txt" "$OUT/PaytoneOne-Regular.LICENSE.txt" "$OUT/hindifont.LICENSE.txt"

# ------------------------------------------------------------------ sounds
# Every layer is rendered as 32-bit float mono at 44.1 kHz, the layers are
# mixed, then each sound is trimmed, faded in and out over a few ms (no
# clicks), normalised to -3 dBFS peak and encoded to MP3.
echo "sounds"
cd "$TMP"
R="-r 44100 -c 1"
F="-e floating-point -b 32"

# finish MIX.wav LENGTH OUT.mp3
finish() {
    sox -R -V1 "$1" $F "$1.cut.wav" pad 0 "$2" trim 0 "$2" fade h 0.003 "$2" 0.02
    sox -R -V1 -D "$1.cut.wav" -b 16 "$1.16.wav" gain -n -3
    lame --quiet --noreplaygain -m m -b 160 "$1.16.wav" "$OUT/$3"
}

# Mixes use weights that add up to at most 1, so nothing clips before the
# final normalisation. Chords are synthesised one note per channel and mixed
# down with "remix -" (which scales by 1/n).
M6="-r 44100 -c 6 -n $F -c 1"
M4="-r 44100 -c 4 -n $F -c 1"
M2="-r 44100 -c 2 -n $F -c 1"

# TapSound.mp3: a soft pop for buttons (80 ms)
sox -R -V1 -n $R $F tap_a.wav synth 0.08 sine 1500/420 fade l 0.001 0.08 0.075
sox -R -V1 -n $R $F tap_b.wav synth 0.08 sine 260/160 fade l 0.002 0.08 0.07
sox -R -V1 -n $R $F tap_c.wav synth 0.012 pinknoise gain -6 highpass 2000 fade h 0.001 0.012 0.01
sox -R -V1 -m -v 0.55 tap_a.wav -v 0.3 tap_b.wav -v 0.15 tap_c.wav $F tap.wav
finish tap.wav 0.08 TapSound.mp3

# StartSOund.MP3: the "let's play" sting (2 s): a rising swell into a bright
# A major chord with a low boom and a trembling shimmer on top
sox -R -V1 $M2 st_rise.wav synth 1.05 sawtooth A2/A3 sawtooth E3/E4 remix - lowpass 1600 fade t 0.8 1.05 0.03
sox -R -V1 -n $R $F st_air.wav synth 1.05 pinknoise gain -6 highpass 1200 fade t 1.0 1.05 0.03
sox -R -V1 $M6 st_chord.wav synth 1.0 sawtooth A2 sawtooth A3 sawtooth C#4 sawtooth E4 sawtooth A4 \
    sawtooth %0.1 remix - lowpass 2600 fade l 0.008 1.0 0.9 pad 1.0 0
sox -R -V1 $M4 st_shimmer.wav synth 1.0 sine A5 sine C#6 sine E6 sine A6 remix - \
    tremolo 13 70 fade t 0.04 1.0 0.8 pad 1.0 0
sox -R -V1 -n $R $F st_boom.wav synth 0.6 sine 90/42 fade l 0.004 0.6 0.55 pad 1.0 0
sox -R -V1 -m -v 0.2 st_rise.wav -v 0.06 st_air.wav -v 0.4 st_chord.wav -v 0.14 st_shimmer.wav \
    -v 0.2 st_boom.wav $F st_mix.wav
sox -R -V1 st_mix.wav $F st.wav pad 0 0.3 gain -3 reverb 45 50 70 100 10 0 trim 0 2.0
finish st.wav 2.0 StartSOund.MP3

# RightQues.mp3: a bright triumphant arpeggio landing on a full chord (1.2 s)
parts=""
i=0
for step in "0 C5" "0.075 E5" "0.15 G5" "0.225 C6"; do
    set -- $step
    sox -R -V1 -n $R $F "rq_$i.wav" synth 0.6 triangle "$2" fade l 0.004 0.6 0.55 pad "$1" 0
    parts="$parts -v 0.14 rq_$i.wav"
    i=$((i + 1))
done
sox -R -V1 $M4 rq_chord.wav synth 0.9 sawtooth C4 sawtooth G4 sawtooth C5 sawtooth E5 remix - \
    lowpass 3200 fade t 0.02 0.9 0.75 pad 0.3 0
sox -R -V1 $M2 rq_bell.wav synth 0.8 sine C7 sine G7 remix - fade l 0.002 0.8 0.75 pad 0.3 0
# shellcheck disable=SC2086
sox -R -V1 -m $parts -v 0.34 rq_chord.wav -v 0.1 rq_bell.wav $F rq_mix.wav
sox -R -V1 rq_mix.wav $F rq.wav pad 0 0.3 gain -3 reverb 35 50 60 100 5 0 trim 0 1.2
finish rq.wav 1.2 RightQues.mp3

# FailQuest.mp3: a low descending "wrong" buzz in two steps (1.2 s)
sox -R -V1 $M2 fq_a.wav synth 0.38 sawtooth 233 square 231 remix - lowpass 900 fade h 0.01 0.38 0.06
sox -R -V1 $M2 fq_b.wav synth 0.8 sawtooth 175:110 square 173:109 remix - lowpass 800 \
    tremolo 7 45 fade h 0.01 0.8 0.35 pad 0.4 0
sox -R -V1 -m -v 0.5 fq_a.wav -v 0.5 fq_b.wav $F fq_mix.wav
sox -R -V1 fq_mix.wav $F fq.wav pad 0 0.3 gain -3 reverb 20 50 40 100 0 0 trim 0 1.2
finish fq.wav 1.2 FailQuest.mp3

# ClockSound.mp3: one tick of the last ten seconds (150 ms)
sox -R -V1 -n $R $F ck_a.wav synth 0.006 whitenoise gain -6 highpass 2500 fade h 0.0005 0.006 0.005
sox -R -V1 -n $R $F ck_b.wav synth 0.05 sine 2300 fade l 0.001 0.05 0.048
sox -R -V1 -n $R $F ck_c.wav synth 0.07 sine 900/700 fade l 0.001 0.07 0.068
sox -R -V1 -m -v 0.35 ck_a.wav -v 0.25 ck_b.wav -v 0.4 ck_c.wav $F ck_mix.wav
sox -R -V1 ck_mix.wav $F ck.wav pad 0 0.2 gain -3 reverb 10 50 20 100 0 0 trim 0 0.15
finish ck.wav 0.15 ClockSound.mp3

# LIFELINE.mp3: a whoosh with a sparkle on top (0.8 s)
sox -R -V1 -n $R $F ll_air.wav synth 0.8 pinknoise gain -6 bandpass 1400 1.2q fade q 0.35 0.8 0.45 flanger 0 3 0 70 0.6
sox -R -V1 -n $R $F ll_sweep.wav synth 0.8 sine 300/1500 fade q 0.3 0.8 0.5
parts=""
i=0
for step in "0.28 E6" "0.34 G#6" "0.40 B6" "0.46 E7"; do
    set -- $step
    sox -R -V1 -n $R $F "ll_$i.wav" synth 0.25 sine "$2" fade l 0.002 0.25 0.23 pad "$1" 0
    parts="$parts -v 0.09 ll_$i.wav"
    i=$((i + 1))
done
# shellcheck disable=SC2086
sox -R -V1 -m -v 0.5 ll_air.wav -v 0.14 ll_sweep.wav $parts $F ll_mix.wav
sox -R -V1 ll_mix.wav $F ll.wav pad 0 0.3 gain -3 reverb 40 50 60 100 0 0 trim 0 0.8
finish ll.wav 0.8 LIFELINE.mp3

# particle.mp3: a burst of little glittering pings (0.6 s)
parts=""
i=0
for step in "0.00 C7" "0.03 G6" "0.05 E7" "0.08 A6" "0.11 D7" "0.13 B6" "0.17 G7" "0.20 E6" "0.24 C7" "0.29 A7"; do
    set -- $step
    sox -R -V1 -n $R $F "pt_$i.wav" synth 0.18 sine "$2" fade l 0.004 0.18 0.17 pad "$1" 0
    parts="$parts -v 0.09 pt_$i.wav"
    i=$((i + 1))
done
sox -R -V1 -n $R $F pt_air.wav synth 0.12 whitenoise gain -6 highpass 6000 fade l 0.005 0.12 0.11
# shellcheck disable=SC2086
sox -R -V1 -m $parts -v 0.025 pt_air.wav $F pt_mix.wav
sox -R -V1 pt_mix.wav $F pt.wav pad 0 0.3 gain -3 reverb 50 50 80 100 10 0 trim 0 0.6
finish pt.wav 0.6 particle.mp3

echo "done: $OUT"
