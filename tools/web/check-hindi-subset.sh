#!/usr/bin/env bash
# The page's cut-down Hindi font draws Hindi exactly as the full one does:
# renders sample text with both (hb-view, libharfbuzz-bin) and compares the
# pictures. The samples: the shaping table's lines (tests/shaping/lines.txt),
# every character the cut keeps, each consonant with every vowel sign, with
# nukta, reph and anusvara, and each consonant joined by a virama to every
# consonant (half forms, conjuncts, ligatures). Exit status 1 on a difference,
# naming the first sample that differs.
#
# usage: tools/web/check-hindi-subset.sh FULL.ttf SUBSET.ttf
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
full="$1"
subset="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
/usr/bin/python3 - "$root/tests/shaping/lines.txt" "$tmp" <<'PY'
import pathlib, sys
lines = [l.replace("\t", "") for l in pathlib.Path(sys.argv[1]).read_text(encoding="utf-8").splitlines()
         if l and not l.startswith("#")]
kept = [c for lo, hi in ((0x21, 0x7E), (0xA1, 0xFF), (0x900, 0x97F), (0x2010, 0x205E), (0x20B9, 0x20B9))
        for c in range(lo, hi + 1)]
lines += [" ".join(chr(c) for c in kept[i:i + 24]) for i in range(0, len(kept), 24)]
consonants = [chr(c) for c in range(0x915, 0x93A)]
signs = [chr(c) for c in list(range(0x93E, 0x94D)) + [0x962, 0x963]]
for k in consonants:
    lines.append(" ".join([k + s for s in signs] + [k + "\u093c", "र\u094d" + k, k + "\u0902", k + "\u0901",
                                                    k + "\u094d", k + "\u094d\u200d", "र\u094d" + k + "ि"]))
    lines.append(" ".join(k + "\u094d" + j for j in consonants))
out = pathlib.Path(sys.argv[2])
for i in range(0, len(lines), 40):  # pictures of at most 40 lines
    (out / f"{i // 40:03d}.txt").write_text("\n".join(lines[i:i + 40]) + "\n", encoding="utf-8")
PY
status=0
for t in "$tmp"/*.txt; do
  hb-view --font-file="$full" --font-size=40 --text-file="$t" -o "${t%.txt}.full.png"
  hb-view --font-file="$subset" --font-size=40 --text-file="$t" -o "${t%.txt}.subset.png"
  if ! cmp -s "${t%.txt}.full.png" "${t%.txt}.subset.png"; then
    while IFS= read -r line; do
      a="$(hb-view --font-file="$full" --font-size=40 -o - -O svg -- "$line" | md5sum)"
      b="$(hb-view --font-file="$subset" --font-size=40 -o - -O svg -- "$line" | md5sum)"
      [ "$a" = "$b" ] || { echo "the cut-down font draws \"$line\" otherwise than the full font" >&2; break; }
    done <"$t"
    status=1
  fi
done
[ "$status" = 0 ] && echo "the cut-down Hindi font draws $(cat "$tmp"/*.txt | wc -l) sample lines as the full font does"
exit "$status"
