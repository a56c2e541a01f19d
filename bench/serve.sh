#!/usr/bin/env bash
# The campaign server's benchmark (quorvel-sky serve), all on 127.0.0.1:
#   - 200 concurrent submitters, each on its own kept-alive connection, send
#     20,000 timings of the 2004 transit (bench/serve_load):
#       * as fast as the server answers (a closed loop): the most it takes
#         per second. Each submitter waits for its answer before sending
#         again, so the latency there is the queue's (200 / throughput);
#       * due at 1,000 and at 2,000 per second in all (an open loop: five
#         and ten a second from each submitter, far more than a class types),
#         each latency counted from when the timing was due: a submission's
#         own time, p50/p99;
#     and zero lost: the campaign's rows counted afterwards;
#   - the floor, in the same run: the same closed load refused by a wrong
#     join code (the request parsed and answered, nothing written), which is
#     what HTTP and JSON cost without the database;
#   - the result of a campaign of 10^4 timings: first (the reduction) and
#     again (the same timings: kept, not recomputed), with quorvel-sky
#     timings on the exported log as the peer;
#   - the plan page's answer for Honolulu, and the page itself.
# Goals: p99 <= 10 ms per submission at 200 concurrent; the result of 10^4
# timings <= 0.5 s; the plan <= 100 ms. Not part of the test command.
# Environment: QUORVEL_BENCH_SKIP_BUILD=1 to measure the build already there.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/sky-common.sh
source bench/sky-common.sh
sky_bench_setup bench quorvel-sky quorvel-sky-serve serve_load
load=$PWD/build/bench/bench/serve_load

echo "== log"
campaign_log_2004 "$work/log.csv"
echo "$(($(wc -l <"$work/log.csv") - 1)) timings in the log"

echo "== server"
cd "$work"
"$sky" serve --port 0 --rate 0 --data "$work/bench.sqlite" >"$work/server.out" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  grep -q 'http://' "$work/server.out" 2>/dev/null && break
  sleep 0.05
done
port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/server.out")
base=http://127.0.0.1:$port
token=$(cat "$work/quorvel-organiser.token")
campaign() {
  curl -sf -H "Authorization: Bearer $token" -H 'Content-Type: application/json' \
    -d "{\"name\": \"$1\", \"transit\": \"2004-06-08\"}" "$base/api/campaigns"
}
field() { python3 -c "import json, sys; print(json.load(sys.stdin)['$1'])"; }
a=$(campaign load)
a_id=$(echo "$a" | field id)
a_join=$(echo "$a" | field joinCode)

echo "== floor: 20,000 refused (wrong join code), 200 submitters"
"$load" "$port" "/api/campaigns/$a_id/timings" WRONGJOINCODE0000 "$work/log.csv" 200 20000 |
  grep -v '^created'

echo "== 20,000 timings, 200 submitters, as fast as they are answered"
"$load" "$port" "/api/campaigns/$a_id/timings" "$a_join" "$work/log.csv" 200 20000 |
  tee "$work/load.out" | grep -v '^created'
created=$(sed -n 's/^created //p' "$work/load.out")

for rate in 1000 2000; do
  echo "== 20,000 timings, 200 submitters, due at $rate per second"
  "$load" "$port" "/api/campaigns/$a_id/timings" "$a_join" "$work/log.csv" 200 20000 "$rate" |
    tee "$work/load.out" | grep -v '^created'
  created=$((created + $(sed -n 's/^created //p' "$work/load.out")))
done
stored=$(curl -sf -H "Authorization: Bearer $token" "$base/api/campaigns/$a_id" | field timings)
echo "acknowledged $created, stored $stored: $((created - stored)) lost"

echo "== the result of 10^4 timings"
b=$(campaign result)
b_id=$(echo "$b" | field id)
b_join=$(echo "$b" | field joinCode)
"$load" "$port" "/api/campaigns/$b_id/timings" "$b_join" "$work/log.csv" 50 10000 | grep -v '^created'
for run in first again; do
  curl -sf -o "$work/result.json" -w "result ($run): %{time_total} s\n" \
    -H "X-Join-Code: $b_join" "$base/api/campaigns/$b_id/result"
done
curl -sf -H "X-Join-Code: $b_join" "$base/api/campaigns/$b_id/timings.csv" >"$work/b.csv"
start=$(date +%s.%N)
"$sky" timings --json "$work/b.csv" >"$work/cli.json"
echo "peer: quorvel-sky timings --json on the exported log: $(python3 -c "print(round($(date +%s.%N) - $start, 3))") s"
cmp -s "$work/result.json" "$work/cli.json" && echo "the result is timings --json's, byte for byte"

echo "== the plan"
for run in 1 2 3; do
  curl -sf -o /dev/null -w "plan for Honolulu ($run): %{time_total} s\n" \
    "$base/api/plan?date=2012-06-05&site=Honolulu"
done
curl -sf -o /dev/null -w "the plan page: %{time_total} s\n" "$base/"
