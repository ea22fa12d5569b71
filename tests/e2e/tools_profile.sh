#!/bin/bash
# demotool profile: every pass of the frame rule of the scene at the beat, in
# the order the scene's pass list runs them, the three precalculation passes,
# and per-pass figures that add up to the frame total (to the rounding of the
# nine printed digits). A beat outside the show is refused with one line.
# --every: one line per sampled beat and a table per scene whose ratios are
# each scene's worst frame over the worst of its world's reference scene.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
TOOL=$E2E_LINUX_BUILD/demotool
[ -x "$TOOL" ] || e2e_fail "no demotool at $TOOL"
cd "$E2E_TMP" || exit 1

if "$TOOL" profile --beat 560 >refused.out 2>refused.err; then e2e_fail "profile accepted beat 560"; fi
[ "$(wc -l <refused.err)" -eq 1 ] || e2e_fail "beat 560: $(cat refused.err)"

# The frame passes of each kind of scene: the scene, the lens (or the copy),
# four bloom levels of downsample and four blurs, composite, grade, window.
bloom="5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27"
declare -A expected=([ring]="3 4 $bloom" [tunnel]="28 29 $bloom" [city]="30 4 $bloom")

for beat in 10 70 300; do
  timeout 600 "$TOOL" profile --beat $beat --size 64x36 --repeat 1 >profile.out 2>profile.err ||
    e2e_fail "profile --beat $beat failed: $(cat profile.err)"
  kind=$(sed -n 's/^scene: [0-9]* (\([a-z]*\))$/\1/p' profile.out)
  [ -n "${expected[$kind]:-}" ] || e2e_fail "beat $beat: no scene kind in $(head -n 3 profile.out)"
  frame=$(sed -n '/^frame /,$p' profile.out)
  passes=$(awk '$1 == "pass" { printf "%s%s", sep, $2; sep = " " }' <<<"$frame")
  [ "$passes" = "${expected[$kind]}" ] || e2e_fail "beat $beat ($kind): frame passes $passes"
  precalc=$(sed -n '/^precalculation /,/^frame /p' profile.out | awk '$1 == "pass" { printf "%s ", $2 }')
  [ "${precalc:0:6}" = "0 1 2 " ] || e2e_fail "beat $beat: precalculation passes $precalc"
  # Sum of the printed pass times against the printed total: each figure is
  # rounded to 9 significant digits.
  awk '$1 == "pass" { for (i = 1; i <= NF; i++) if ($i == "ms") { sum += $(i - 1); n++ } }
       /frame total:/ { total = $3 }
       END { if (n != 25 || total <= 0) exit 1;
             d = sum - total; if (d < 0) d = -d;
             exit !(d <= total * 1e-7 * n) }' <<<"$frame" ||
    e2e_fail "beat $beat: the passes do not add up to the total: $(grep -E 'sum of|total' <<<"$frame")"
  e2e_log "beat $beat ($kind): 25 passes, $(grep 'frame total' <<<"$frame" | sed 's/^ *//')"
done
# The sweep: beats 0, 148, 296 and 444 hold scenes 0 (ring reference), 6, 14
# (city reference) and 22. Bad combinations are refused with one line.
for bad in "--every 4 --beat 10" "--every 0" "--every 4 --from 100 --to 100" "--beat 10 --from 4"; do
  # shellcheck disable=SC2086
  if "$TOOL" profile $bad >refused.out 2>refused.err; then e2e_fail "profile accepted $bad"; fi
  [ "$(wc -l <refused.err)" -eq 1 ] || e2e_fail "$bad: $(cat refused.err)"
done
timeout 900 "$TOOL" profile --every 148 --size 64x36 --repeat 1 >sweep.out 2>sweep.err ||
  e2e_fail "profile --every 148 failed: $(cat sweep.err)"
beats=$(awk '/^beat /{on=1; next} /^$/{on=0} on {printf "%s:%s:%s ", $1, $2, $3}' sweep.out)
[ "$beats" = "0:0:ring 148:6:city 296:14:city 444:22:city " ] || e2e_fail "sweep beats: $beats"
# Table rows: scene world samples worst-beat worst-ms ratio (scene R) | cpu...
awk '/^scene  world/ {on=1; next}
     on && NF > 0 { ms[$1] = $5; ratio[$1] = $6; ref[$1] = $8; n++ }
     END {
       if (n != 4) exit 1;
       if (ref[0] != "0)" || ref[6] != "14)" || ref[14] != "14)" || ref[22] != "14)") exit 2;
       if (ratio[0] != "1.00" || ratio[14] != "1.00") exit 3;
       for (s in ms) if (s != 0) { d = ratio[s] - ms[s] / ms[14]; if (d < 0) d = -d; if (d > 0.006) exit 4 }
     }' sweep.out || e2e_fail "sweep table ($?): $(sed -n '/^scene  world/,$p' sweep.out)"
e2e_log "sweep: $(sed -n '/^scene  world/,$p' sweep.out | tr -s ' ' | tr '\n' ';')"
e2e_log "PASS"
