"""The pages in a real browser (Debian's chromium, headless, driven by
Selenium through chromedriver):
   browser_test.py QUORVEL_SKY_PROGRAM SCREENSHOT_FOLDER
Plan 2012 for Honolulu by name and see contact I at 12:10 HST; on a
campaign's page send three timings (one refused, with its message) and
see the result change; the organiser removes one. Each page's screenshot is
written to the folder. Everything on 127.0.0.1; server and browser are
stopped in every path."""

import os
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from running_server import Server  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service as DriverService  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support import expected_conditions  # noqa: E402
from selenium.webdriver.support.ui import Select, WebDriverWait  # noqa: E402

PROGRAM = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "quorvel-sky"
SHOTS = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "."

SEEDED = [
    {"observer": "Sydney B", "place": "Sydney", "contact": "II", "time": "2012-06-05T22:34:12", "sigma": 5},
    {"observer": "Sydney B", "place": "Sydney", "contact": "III", "time": "2012-06-06T04:26:15", "sigma": 5},
    {"observer": "Anchorage C", "place": "Anchorage", "contact": "II", "time": "2012-06-05T22:24:40", "sigma": 8},
]


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=412,1400", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-extensions", "--disable-default-apps"]:
        options.add_argument(flag)
    return webdriver.Chrome(service=DriverService("/usr/bin/chromedriver"), options=options)


class Pages(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.server = Server(PROGRAM, self.folder.name).start()
        self.driver = None
        try:
            self.driver = browser()
        except Exception:
            self.server.stop(signal.SIGKILL)
            self.folder.cleanup()
            raise
        self.driver.set_page_load_timeout(10)
        self.wait = WebDriverWait(self.driver, 10)

    def tearDown(self):
        try:
            self.driver.quit()
        finally:
            self.server.stop(signal.SIGKILL)
            self.folder.cleanup()

    def shot(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        # The whole page's height, for the picture.
        height = self.driver.execute_script("return document.documentElement.scrollHeight")
        self.driver.set_window_size(412, min(max(height, 800), 4000))
        self.driver.save_screenshot(os.path.join(SHOTS, name))
        self.driver.set_window_size(412, 1400)

    def text(self, element_id):
        # Read in the page, at once: the pages replace their elements as they refresh.
        return self.driver.execute_script(
            "const e = document.getElementById(arguments[0]); return e ? e.innerText : ''", element_id)

    def test_plan_campaign_organiser(self):
        d = self.driver
        base = self.server.base
        # The plan, the town typed by name with suggestions.
        d.get(base + "/")
        site = d.find_element(By.ID, "site")
        site.send_keys("Honol")
        self.wait.until(lambda _: "Honolulu" in [o.get_attribute("value") for o in
                                                 d.find_elements(By.CSS_SELECTOR, "#site-list option")])
        site.send_keys("ulu")
        d.find_element(By.ID, "plan-button").click()
        table = self.wait.until(expected_conditions.presence_of_element_located((By.ID, "contacts-table")))
        first = table.find_elements(By.CSS_SELECTOR, "tr")[1].text
        self.assertIn("contact I", first)
        self.assertIn("12:10 HST", first)
        self.wait.until(lambda _: d.execute_script(
            "const i = document.querySelector('img.figure'); return i && i.complete && i.naturalWidth > 0"))
        self.shot("plan.png")

        # The organiser makes the campaign; three timings are in already.
        d.get(base + "/organiser.html")
        d.find_element(By.ID, "token").send_keys(self.server.token())
        d.find_element(By.ID, "open").click()
        self.wait.until(lambda _: d.find_element(By.ID, "organiser").is_displayed())
        d.find_element(By.ID, "name").send_keys("Class 5B <b>&</b>")
        d.find_element(By.ID, "create").click()
        link = self.wait.until(lambda _: self.text("link") or None)
        cid = int(link.split("id=")[1].split("&")[0])
        join = link.split("join=")[1]
        for timing in SEEDED:
            status, _, text = self.server.call("POST", f"/api/campaigns/{cid}/timings",
                                               dict(timing, joinCode=join))
            self.assertEqual(status, 201, text)

        # A group's page: the result so far, then three timings from the form.
        d.get(link)
        self.wait.until(lambda _: "Parallax" in self.text("result") or "parallax" in self.text("result"))
        self.assertEqual(self.text("title"), "Class 5B <b>&</b>")  # shown as text, not markup
        before = self.text("parallax")
        entries = [
            ("Honolulu A", "Honolulu", "II", "2012-06-05T22:27:50", None),
            ("Honolulu A", "Honolulu", "III", "2012-06-06T25:32:40", "column time"),
            ("Honolulu A", "Honolulu", "III", "2012-06-06T04:32:40", None),
        ]
        for observer, place, contact, when, refused in entries:
            for field, value in [("observer", observer), ("place", place), ("time", when)]:
                box = d.find_element(By.ID, field)
                box.clear()
                box.send_keys(value)
            Select(d.find_element(By.ID, "contact")).select_by_visible_text(contact)
            d.execute_script("document.getElementById('send-message').textContent = ''")
            d.find_element(By.ID, "send").click()
            message = self.wait.until(lambda _: self.text("send-message") or None)
            if refused:
                self.assertIn(refused, message)
                self.assertEqual(d.find_element(By.ID, "send-message").get_attribute("class"), "error")
                self.shot("campaign-refused.png")
            else:
                self.assertIn("Stored as row", message)
            self.wait.until(lambda _: d.execute_script("return !document.getElementById('send').disabled"))
        self.wait.until(lambda _: self.text("parallax") != before)
        self.wait.until(lambda _: d.execute_script(
            "const i = document.querySelector('#result img'); return i && i.complete && i.naturalWidth > 0"))
        # The table of timings refreshes with the result, perhaps a moment after the parallax.
        self.wait.until(lambda _: len(d.find_elements(By.CSS_SELECTOR, "#timings tr")) == 1 + 5)
        self.shot("campaign.png")

        # The organiser removes one.
        d.get(base + "/organiser.html")
        self.wait.until(lambda _: d.find_element(By.ID, "organiser").is_displayed())
        self.wait.until(lambda _: d.find_elements(By.CSS_SELECTOR, "#campaigns button"))
        d.find_element(By.CSS_SELECTOR, "#campaigns button").click()
        self.wait.until(lambda _: len(d.find_elements(By.CSS_SELECTOR, "#rows tr")) == 6)
        d.find_element(By.CSS_SELECTOR, "#rows button").click()
        self.wait.until(expected_conditions.alert_is_present())
        d.switch_to.alert.accept()
        self.wait.until(lambda _: len(d.find_elements(By.CSS_SELECTOR, "#rows tr")) == 5)
        self.wait.until(lambda _: "remove timing" in self.text("audit"))
        self.shot("organiser.png")
        status, rows, _ = self.server.call("GET", f"/api/campaigns/{cid}/timings", headers={"X-Join-Code": join})
        self.assertEqual(len(rows), 4)


if __name__ == "__main__":
    start = time.monotonic()
    result = unittest.main(verbosity=1, exit=False).result
    print(f"browser test: {time.monotonic() - start:.1f} s", file=sys.stderr)
    sys.exit(0 if result.wasSuccessful() else 1)
