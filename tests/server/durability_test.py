"""Nothing acknowledged is lost:
   durability_test.py QUORVEL_SKY_PROGRAM
Many submitters at once, the server killed with SIGKILL in the middle,
started again on the same data file: every timing answered 201 is there,
whole, and every row there is one a submitter sent, whole."""

import http.client
import json
import os
import signal
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from running_server import Server, deadline  # noqa: E402

PROGRAM = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "quorvel-sky"
SUBMITTERS = 32
MOST_EACH = 400  # timings a submitter sends at most


def body(join, submitter, i):
    return {"joinCode": join, "observer": f"s{submitter}-{i}", "lat": 21.306944 + submitter * 0.01,
            "lon": -157.858333, "height": i % 50, "contact": "II",
            "time": f"2012-06-05T22:{27 + i % 3:02d}:{i % 60:02d}", "sigma": 5}


class Durability(unittest.TestCase):
    def test_killed_mid_load(self):
        with tempfile.TemporaryDirectory() as folder:
            server = Server(PROGRAM, folder).start()
            try:
                cid, join = server.campaign()
                host, port = server.base[len("http://"):].split(":")
                acknowledged = {}  # observer -> row
                lock = threading.Lock()
                running = deadline(20)

                def submit(k):
                    connection = http.client.HTTPConnection(host, int(port), timeout=5)
                    for i in range(MOST_EACH):
                        if not running():
                            break
                        b = body(join, k, i)
                        try:
                            connection.request("POST", f"/api/campaigns/{cid}/timings", json.dumps(b),
                                               {"Content-Type": "application/json"})
                            response = connection.getresponse()
                            answer = response.read()
                        except (OSError, http.client.HTTPException):
                            break  # the server is gone
                        if response.status == 201:
                            with lock:
                                acknowledged[b["observer"]] = json.loads(answer)["row"]

                threads = [threading.Thread(target=submit, args=(k,)) for k in range(SUBMITTERS)]
                for t in threads:
                    t.start()
                # Killed once a good many are in, with the others still sending.
                wait = deadline(10)
                while wait():
                    with lock:
                        if len(acknowledged) >= 300:
                            break
                    time.sleep(0.01)
                server.process.send_signal(signal.SIGKILL)
                for t in threads:
                    t.join(30)
                server.stop()
                self.assertGreater(len(acknowledged), 0)

                server = Server(PROGRAM, folder).start()
                status, rows, text = server.call("GET", f"/api/campaigns/{cid}/timings",
                                                 headers=server.organiser())
                self.assertEqual(status, 200, text)
                stored = {r["observer"]: r for r in rows}
                self.assertEqual(len(stored), len(rows))
                missing = [o for o in acknowledged if o not in stored]
                self.assertEqual(missing, [], f"{len(missing)} acknowledged timings lost")
                for observer, row in acknowledged.items():
                    self.assertEqual(stored[observer]["row"], row)
                # Every row whole: as its submitter sent it.
                for r in rows:
                    k, i = (int(x) for x in r["observer"][1:].split("-"))
                    sent = body(join, k, i)
                    for field in ["lat", "lon", "height", "contact", "time", "sigma"]:
                        self.assertEqual(r[field], json.dumps(sent[field]).strip('"'), r)
                print(f"{len(acknowledged)} acknowledged, {len(rows)} stored", file=sys.stderr)
            finally:
                server.stop(signal.SIGKILL)


if __name__ == "__main__":
    unittest.main(verbosity=1)
