"""A quorvel-sky serve on 127.0.0.1, on a free port, for the tests: started
in a fresh folder, its address read from its first line, stopped (or killed)
in every path. Standard library only."""

import json
import os
import signal
import subprocess
import time
import urllib.error
import urllib.request


class Server:
    def __init__(self, program, folder, rate=0, data="campaigns.sqlite"):
        self.program = program
        self.folder = folder
        self.rate = rate
        self.data = os.path.join(folder, data)
        self.process = None
        self.base = None

    def start(self):
        self.process = subprocess.Popen(
            [self.program, "serve", "--port", "0", "--data", self.data, "--rate", str(self.rate)],
            cwd=self.folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if "http://127.0.0.1:" not in line:
            self.process.kill()
            raise RuntimeError("the server did not start: " + line + self.process.stderr.read())
        self.base = line.split("http://", 1)[1].split("/", 1)[0]
        self.base = "http://" + self.base
        self.process.stdout.readline()  # where the token is
        return self

    def token(self):
        with open(os.path.join(self.folder, "quorvel-organiser.token")) as f:
            return f.read().strip()

    def stop(self, sig=signal.SIGTERM, timeout=10):
        """Stops the server; its exit status."""
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        self.process = None
        return status

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop(signal.SIGKILL)

    def call(self, method, path, body=None, headers=None, raw=None, timeout=20):
        """(status, parsed JSON or None, text)."""
        data = raw if raw is not None else (None if body is None else json.dumps(body).encode())
        request = urllib.request.Request(self.base + path, data=data, method=method)
        if body is not None and raw is None:
            request.add_header("Content-Type", "application/json")
        for k, v in (headers or {}).items():
            request.add_header(k, v)
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                status, text = response.status, response.read().decode()
        except urllib.error.HTTPError as e:
            status, text = e.code, e.read().decode()
        try:
            parsed = json.loads(text)
        except ValueError:
            parsed = None
        return status, parsed, text

    def organiser(self):
        return {"Authorization": "Bearer " + self.token()}

    def campaign(self, name="Class 5B", transit="2012-06-05"):
        status, answer, text = self.call("POST", "/api/campaigns", {"name": name, "transit": transit},
                                         self.organiser())
        assert status == 201, text
        return answer["id"], answer["joinCode"]


def deadline(seconds):
    end = time.monotonic() + seconds
    return lambda: time.monotonic() < end
