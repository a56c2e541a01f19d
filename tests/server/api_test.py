"""The campaign server's API over a real socket on 127.0.0.1:
   api_test.py QUORVEL_SKY_PROGRAM
Plan and result against the command line's own JSON, the refusals, the
limits, the organiser's rights, a clean stop on SIGTERM."""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from running_server import Server  # noqa: E402

PROGRAM = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "quorvel-sky"

# Three groups' timings of 2012 (the program's own predictions, moved by a
# few seconds, as a class would read them).
TIMINGS = [
    {"observer": "Honolulu A", "place": "Honolulu", "contact": "II", "time": "2012-06-05T22:27:50", "sigma": 5},
    {"observer": "Honolulu A", "place": "Honolulu", "contact": "III", "time": "2012-06-06T04:32:40", "sigma": 5},
    {"observer": "Sydney B", "lat": -33.866667, "lon": 151.216667, "height": 20, "contact": "II",
     "time": "2012-06-05T22:34:12", "sigma": 5},
    {"observer": "Sydney B", "lat": "-33.866667", "lon": "151.216667", "contact": "III",
     "time": "2012-06-06T04:26:15", "sigma": "5", "clock": "utc"},
    {"observer": "Anchorage, \"C\"", "place": "Anchorage", "contact": "II", "time": "2012-06-05T22:24:40", "sigma": 8},
]


class Api(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.server = Server(PROGRAM, cls.folder.name).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop(signal.SIGKILL)
        cls.folder.cleanup()

    def test_plan_is_plan_json(self):
        status, _, text = self.server.call("GET", "/api/plan?date=2012-06-05&site=Honolulu&site=Sydney")
        self.assertEqual(status, 200, text)
        cli = subprocess.run([PROGRAM, "plan", "2012-06-05", "--site", "Honolulu", "--site", "Sydney",
                              "--json"], capture_output=True, text=True, check=True).stdout
        self.assertEqual(text, cli)

    def test_refusals_are_one_line(self):
        organiser = self.server.organiser()
        cid, join = self.server.campaign()
        good = dict(TIMINGS[0], joinCode=join)
        cases = [
            # method, path, body, headers, status, words of the line
            ("GET", "/api/plan?date=2012-13-05&site=Honolulu", None, {}, 400, "not a date"),
            ("GET", "/api/plan?date=2013-06-05&site=Honolulu", None, {}, 404, "no transit"),
            ("GET", "/api/plan?date=2012-06-05&site=Nowhereville", None, {}, 400, "neither coordinates"),
            ("GET", "/api/plan?date=2012-06-05", None, {}, 400, "site: required"),
            ("GET", "/api/plan?date=2012-06-05&site=Honolulu&x=1", None, {}, 400, "unknown parameter"),
            ("GET", "/api/nothing", None, {}, 404, "no such"),
            ("POST", "/api/campaigns", {"name": "x", "transit": "2012-06-05"}, {}, 401, "token"),
            ("POST", "/api/campaigns", {"name": "x", "transit": "2012-06-05"},
             {"Authorization": "Bearer " + "0" * 64}, 401, "token"),
            ("POST", "/api/campaigns", {"name": "x", "transit": "2013-06-05"}, organiser, 400, "no transit"),
            ("POST", "/api/campaigns", {"name": "x"}, organiser, 400, "transit: required"),
            ("POST", "/api/campaigns", {"name": "x", "transit": "2012-06-05", "extra": 1}, organiser, 400,
             "unknown field"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, joinCode="WRONG"), {}, 403, "joinCode"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, contact="V"), {}, 400,
             "column contact: 'V' is not a contact"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, time="2012-06-05T25:00:00"), {}, 400,
             "column time"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, time="2004-06-08T05:20:00"), {}, 400,
             "from the transit of 2012-06-05"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, sigma=0), {}, 400, "column sigma"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, observer="a\nb"), {}, 400, "one line"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, place="Nowhereville"), {}, 400, "place:"),
            ("POST", f"/api/campaigns/{cid}/timings", dict(good, lat=10), {}, 400, "not both"),
            ("POST", f"/api/campaigns/{cid}/timings", [1, 2], {}, 400, "JSON object"),
            ("POST", "/api/campaigns/999/timings", good, {}, 404, "no such campaign"),
            ("GET", f"/api/campaigns/{cid}", None, {}, 403, "join code"),
            ("GET", f"/api/campaigns/{cid}/result", None, {"X-Join-Code": "WRONG"}, 403, "join code"),
            ("GET", f"/api/campaigns/{cid}/audit", None, {"X-Join-Code": join}, 403, "organiser"),
            ("DELETE", f"/api/campaigns/{cid}/timings/1", None, {"X-Join-Code": join}, 403, "organiser"),
            ("GET", f"/api/campaigns/{cid}/result?method=euler", None, {"X-Join-Code": join}, 400, "method"),
        ]
        for method, path, body, headers, status, words in cases:
            with self.subTest(path=path, body=body):
                got, answer, text = self.server.call(method, path, body, headers)
                self.assertEqual(got, status, text)
                self.assertEqual(text.count("\n"), 1, text)
                self.assertIn(words, answer["error"])

    def test_bodies_only_as_json(self):
        cid, join = self.server.campaign()
        cases = [
            ("text/plain", b'{"name": "x", "transit": "2012-06-05"}', 415),
            ("application/x-www-form-urlencoded", b"name=x&transit=2012-06-05", 415),
            ("application/json", b"{not json", 400),
            ("application/json", b"\xff\xfe", 400),
            ("application/json", b'{"name": "x", "name": "y", "transit": "2012-06-05"}', 400),
            ("application/json", b"x" * (64 * 1024 + 1), 413),
        ]
        for kind, raw, status in cases:
            with self.subTest(kind=kind, raw=raw[:20]):
                got, _, text = self.server.call("POST", "/api/campaigns", raw=raw,
                                                headers=dict(self.server.organiser(), **{"Content-Type": kind}))
                self.assertEqual(got, status, text)

    def test_requests_it_cannot_parse(self):
        host, port = self.server.base[len("http://"):].split(":")
        for raw in [b"GARBAGE\r\n\r\n", b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\n\r\n",
                    b"POST /api/campaigns HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
                    b"GET /api/sites?q=%zz HTTP/1.1\r\nHost: x\r\n\r\n"]:
            with self.subTest(raw=raw[:30]):
                with socket.create_connection((host, int(port)), timeout=10) as s:
                    s.sendall(raw)
                    s.shutdown(socket.SHUT_WR)
                    answer = b""
                    while True:
                        chunk = s.recv(65536)
                        if not chunk:
                            break
                        answer += chunk
                # A 4xx with one line, or (where the HTTP library cannot read the
                # request line or headers at all) the connection closed.
                # (The HTTP library reads %zz as it stands: an answer, not a crash.)
                if answer:
                    status = int(answer.split(b" ", 2)[1])
                    self.assertTrue(status == 200 or 400 <= status < 500, answer[:200])
        self.assertEqual(self.server.call("GET", "/api/sites?q=Honolulu")[0], 200)  # still serving

    def test_campaign_result_is_timings_json_on_its_log(self):
        cid, join = self.server.campaign()
        rows = []
        for timing in TIMINGS:
            status, answer, text = self.server.call("POST", f"/api/campaigns/{cid}/timings",
                                                    dict(timing, joinCode=join))
            self.assertEqual(status, 201, text)
            rows.append(answer["row"])
        member = {"X-Join-Code": join}
        status, info, _ = self.server.call("GET", f"/api/campaigns/{cid}", headers=member)
        self.assertEqual((info["timings"], info["observers"]), (5, 3))
        self.assertNotIn("joinCode", info)
        status, _, log = self.server.call("GET", f"/api/campaigns/{cid}/timings.csv", headers=member)
        self.assertEqual(status, 200)
        path = os.path.join(self.folder.name, f"campaign-{cid}.csv")
        with open(path, "w") as f:
            f.write(log)
        for query, options in [("", []), ("?method=halley", ["--method", "halley"]),
                               ("?contactOffsets=1&keepAll=1", ["--contact-offsets", "--keep-all"]),
                               ("?sigma=7&clock=utc", ["--sigma", "7", "--clock", "utc"])]:
            with self.subTest(query=query):
                status, _, text = self.server.call("GET", f"/api/campaigns/{cid}/result{query}", headers=member)
                cli = subprocess.run([PROGRAM, "timings", "--json", *options, path],
                                     capture_output=True, text=True)
                if cli.returncode == 0:
                    self.assertEqual(status, 200, text)
                    self.assertEqual(text, cli.stdout)
                else:
                    self.assertEqual(status, 422, text)
        status, _, svg = self.server.call("GET", f"/api/campaigns/{cid}/figure.svg?join={join}")
        cli = subprocess.run([PROGRAM, "plot", "--timings", path], capture_output=True, text=True, check=True)
        self.assertEqual(svg, cli.stdout)
        # The organiser removes a row: gone from the log and the result, kept in the audit.
        status, _, _ = self.server.call("DELETE", f"/api/campaigns/{cid}/timings/{rows[4]}",
                                        headers=self.server.organiser())
        self.assertEqual(status, 200)
        status, _, _ = self.server.call("DELETE", f"/api/campaigns/{cid}/timings/{rows[4]}",
                                        headers=self.server.organiser())
        self.assertEqual(status, 404)
        status, result, _ = self.server.call("GET", f"/api/campaigns/{cid}/result", headers=member)
        self.assertEqual(result["timings"], 4)
        status, audit, _ = self.server.call("GET", f"/api/campaigns/{cid}/audit", headers=self.server.organiser())
        self.assertEqual([e["action"] for e in audit], ["create campaign"] + ["add timing"] * 5 + ["remove timing"])
        self.assertEqual(audit[-1]["row"], rows[4])
        self.assertTrue(audit[1]["who"].startswith("join code "))
        # One campaign's join code opens no other.
        other, _ = self.server.campaign("Other class")
        self.assertEqual(self.server.call("GET", f"/api/campaigns/{other}/result", headers=member)[0], 403)

    def test_sites_suggestions(self):
        status, places, _ = self.server.call("GET", "/api/sites?q=Honol")
        self.assertEqual(status, 200)
        self.assertIn("Honolulu", [p["name"] for p in places])
        # The world's towns as sites lists them, after the time zones' cities.
        status, places, _ = self.server.call("GET", "/api/sites?q=Manchester")
        self.assertEqual(status, 200)
        names = [p["name"] for p in places]
        self.assertIn("Manchester, England, United Kingdom", names)
        self.assertIn("Manchester, New Hampshire, United States of America", names)

    def test_pages_with_their_policy(self):
        for path in ["/", "/campaign.html", "/organiser.html", "/style.css", "/common.js", "/plan.js"]:
            with self.subTest(path=path):
                import urllib.request
                with urllib.request.urlopen(self.server.base + path, timeout=10) as r:
                    self.assertEqual(r.status, 200)
                    policy = r.headers["Content-Security-Policy"]
                    self.assertIn("script-src 'self'", policy)
                    self.assertNotIn("unsafe-inline", policy)
                    body = r.read().decode()
                    self.assertNotIn("<script>", body)
                    self.assertNotIn("http://", body.replace("http://www.w3.org", ""))
                    self.assertNotIn("https://", body)


class Limits(unittest.TestCase):
    def test_rate_limit_and_clean_stop(self):
        with tempfile.TemporaryDirectory() as folder:
            server = Server(PROGRAM, folder, rate=2).start()
            try:
                statuses = [server.call("GET", "/api/sites?q=Oslo")[0] for _ in range(20)]
                self.assertIn(429, statuses)
                self.assertEqual(statuses[0], 200)
            finally:
                self.assertEqual(server.stop(signal.SIGTERM), 0)
            mode = os.stat(os.path.join(folder, "quorvel-organiser.token")).st_mode & 0o777
            self.assertEqual(mode, 0o600)
            with open(os.path.join(folder, "quorvel-organiser.token")) as f:
                token = f.read()
            self.assertGreaterEqual(len(token.strip()), 32)
            # Started again: the same token, never written over.
            server = Server(PROGRAM, folder).start()
            try:
                self.assertEqual(server.token() + "\n", token)
            finally:
                self.assertEqual(server.stop(signal.SIGINT), 0)


if __name__ == "__main__":
    unittest.main(verbosity=1)
