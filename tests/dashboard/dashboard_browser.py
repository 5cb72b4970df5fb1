#!/usr/bin/env python3
"""The office's page in Debian's chromium, headless, through chromium-driver.

Started by tst_dashboard_browser with the page's address, the two cutting
station processes, a standing station's name and the start folder Varmet
--report reads. Checks that the cards show with the cutting stations'
progress moving, that the standing station's card is amber with its idle
time as text, that hostile names stay text, that a stopped station turns
stale, and that the totals and the chart agree with Varmet --report once the
cutting stations have stopped, that a piece booked broken counts on its
station's card and the line, and that its piece view shows the piece, its
label row and its breakage as text. Exits non-zero with the
reason on the first check that fails.
"""
import argparse
import csv
import io
import os
import signal
import subprocess
import sys
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By


def fail(reason):
    print("dashboard_browser: " + reason, file=sys.stderr)
    sys.exit(1)


def wait_for(what, check, seconds, shown=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            value = check()
        except WebDriverException:
            value = None
        if value:
            return value
        time.sleep(0.5)
    fail("timed out waiting for " + what + (": page shows %r" % (shown(),) if shown else ""))


def cards(driver):
    """Each card as (name, progress, stale), in page order."""
    found = []
    for card in driver.find_elements(By.CSS_SELECTOR, "#cards .card"):
        found.append((card.find_element(By.CSS_SELECTOR, ".card-name").text,
                      card.find_element(By.CSS_SELECTOR, ".card-progress").text,
                      "stale" in card.get_attribute("class").split()))
    return found


def card_named(driver, name):
    for card in cards(driver):
        if card[0] == name:
            return card
    return None


def report_total_cut(varmet, start_dir, day_from, day_to):
    """The "Порезано" of the orders' total line of Varmet --report's CSV over the
    page's days (without dates the report covers every day, and a cut of
    yesterday counts there but not on the page of today)."""
    csv_path = os.path.join(start_dir, "report-check.csv")
    subprocess.run([varmet, "--report", "--dir", start_dir, "--from", day_from, "--to", day_to,
                    "--csv", csv_path], check=True, stdout=subprocess.DEVNULL)
    with open(csv_path, encoding="utf-8-sig") as file:
        rows = list(csv.reader(io.StringIO(file.read()), delimiter=";"))
    # The orders' total ends the orders' table; a breakage table may follow
    # after an empty line.
    orders = rows[:rows.index([])] if [] in rows else rows
    return int(orders[-1][2])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--url", required=True)
    parser.add_argument("--varmet", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--stations", nargs=2, type=int, required=True)
    parser.add_argument("--hostile-station", required=True)
    parser.add_argument("--hostile-order", required=True)
    parser.add_argument("--idle-station", required=True)
    parser.add_argument("--piece", required=True)
    parser.add_argument("--piece-position", required=True)
    parser.add_argument("--reason", required=True)
    parser.add_argument("--screenshot", default="")
    args = parser.parse_args()

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                 "--window-size=1280,1100", "--lang=ru"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.get(args.url)
        wait_for("three station cards", lambda: len(cards(driver)) == 3, 60)
        names = [card[0] for card in cards(driver)]
        if args.hostile_station not in names:
            fail("the hostile station name is not shown as text: %r" % names)
        first = {card[0]: card[1] for card in cards(driver) if card[0] != args.idle_station}

        # The standing station: amber, with how long it has stood, as text.
        def idle_note():
            for card in driver.find_elements(By.CSS_SELECTOR, "#cards .card"):
                if card.find_element(By.CSS_SELECTOR, ".card-name").text != args.idle_station:
                    continue
                notes = card.find_elements(By.CSS_SELECTOR, ".card-note")
                if "idle" in card.get_attribute("class").split() and notes and \
                        notes[0].text.startswith("Простой ") and notes[0].text.endswith(" мин") and \
                        not notes[0].find_elements(By.XPATH, "./*"):
                    return notes[0].text
            return None
        idle = wait_for("the standing station's amber card", idle_note, 30,
                        lambda: [c.text for c in driver.find_elements(By.CSS_SELECTOR, "#cards .card")])
        print("dashboard_browser: standing station shows %r" % idle)

        # Markup in names is text: no element made from it, no script run.
        if driver.find_elements(By.CSS_SELECTOR, "img"):
            fail("an <img> element was made from a name")
        try:
            driver.switch_to.alert
            fail("a name ran a script")
        except NoAlertPresentException:
            pass
        order_names = wait_for("the order table", lambda: [
            row.find_element(By.CSS_SELECTOR, "td").text
            for row in driver.find_elements(By.CSS_SELECTOR, "#orders tbody tr")], 30)
        if args.hostile_order not in order_names:
            fail("the hostile order name is not shown as text: %r" % order_names)

        # The broken piece counts to the station that cut it and to the line,
        # its reason as text.
        def broken_shown():
            line = driver.find_element(By.ID, "line-broken-pieces").text
            notes = [card.find_element(By.CSS_SELECTOR, ".card-broken").text
                     for card in driver.find_elements(By.CSS_SELECTOR, "#cards .card")
                     if card.find_element(By.CSS_SELECTOR, ".card-name").text == "Line"
                     and card.find_elements(By.CSS_SELECTOR, ".card-broken")]
            return line == "1" and notes and args.reason in notes[0] and notes[0]
        broken_note = wait_for("the broken piece on the line and its station's card", broken_shown, 30,
                               lambda: driver.find_element(By.ID, "line-broken-pieces").text)
        print("dashboard_browser: broken piece shows %r" % broken_note)

        # Both stations cut: each card's "Порезано N из M" moves on.
        wait_for("both cards' progress to move", lambda: all(
            card_named(driver, name) and card_named(driver, name)[1] != progress
            for name, progress in first.items()), 180,
            lambda: (first, [c.text for c in driver.find_elements(By.CSS_SELECTOR, "#cards .card")]))
        print("dashboard_browser: progress moved: %r -> %r" % (first, {c[0]: c[1] for c in cards(driver)}))
        if args.screenshot:
            driver.save_screenshot(args.screenshot)

        # A station that stops reporting turns stale within the heartbeat and
        # the page's thirty seconds; the other one stays live.
        os.kill(args.stations[1], signal.SIGKILL)
        stale = wait_for("the stopped station to turn stale",
                         lambda: card_named(driver, args.hostile_station)[2] or None, 90)
        if any(card[2] for card in cards(driver) if card[0] != args.hostile_station):
            fail("a running station shows as stale")

        # Both cutting stations stopped: the page's total (the stations'
        # sum), its chart and its order table agree with Varmet --report.
        os.kill(args.stations[0], signal.SIGKILL)
        time.sleep(2)
        report_cut = report_total_cut(args.varmet, args.dir,
                                      driver.find_element(By.ID, "from").get_attribute("value"),
                                      driver.find_element(By.ID, "to").get_attribute("value"))

        def page_figures():
            pieces = int(driver.find_element(By.ID, "line-pieces").text)
            chart = sum(int(bar.get_attribute("data-count"))
                        for bar in driver.find_elements(By.CSS_SELECTOR, "#chart .bar"))
            table = int(driver.find_elements(By.CSS_SELECTOR, "#orders tfoot td")[2].text)
            return (pieces, chart, table)

        figures = wait_for("the page's totals to match the report's %d" % report_cut,
                           lambda: page_figures() == (report_cut,) * 3 and page_figures(), 30,
                           lambda: (page_figures(), [c.text for c in driver.find_elements(By.CSS_SELECTOR, "#cards .card")]))
        print("dashboard_browser: report %d, page total/chart/table %r, stale %r" % (report_cut, figures, stale))

        # The piece view of the sticker's code: the piece, the label row of
        # its loaded job and its breakage, every outside text as text.
        driver.get(args.url + "piece/" + args.piece)
        shown = {name: driver.find_element(By.ID, name).text
                 for name in ("piece-code", "piece-order", "piece-position", "piece-station", "piece-state")}
        expected = {"piece-code": args.piece, "piece-order": "250101", "piece-position": args.piece_position,
                    "piece-station": "Line", "piece-state": "Бой: " + args.reason}
        if shown != expected:
            fail("the piece view shows %r, not %r" % (shown, expected))
        fields = [cell.text for cell in driver.find_elements(By.CSS_SELECTOR, "#sticker td")]
        if "250101" not in fields:
            fail("the piece view shows no label row of the loaded job: %r" % fields)
        history = [item.text for item in driver.find_elements(By.CSS_SELECTOR, "#history li")]
        broken_items = [item.text for item in driver.find_elements(By.CSS_SELECTOR, "#history .broken")]
        if not any("Порезана на станции «Line»" in item for item in history) or \
                not any(args.reason in item for item in broken_items):
            fail("the piece view's history lacks the cut or the breakage: %r" % history)
        if driver.find_elements(By.CSS_SELECTOR, "img"):
            fail("an <img> element was made from the reason")
        try:
            driver.switch_to.alert
            fail("the reason ran a script")
        except NoAlertPresentException:
            pass
        print("dashboard_browser: piece view shows %r, label %r, history %r" % (shown, fields, history))

        # A code that is not this plant's: a page that says so, the code as text.
        driver.get(args.url + "piece/" + args.piece[:-3] + "<b>x")
        missing = driver.find_element(By.ID, "missing").text
        asked = driver.find_element(By.ID, "asked-code").text
        if not missing.startswith("Это не код штуки") or asked != args.piece[:-3] + "<b>x":
            fail("a damaged code shows %r for %r" % (missing, asked))
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
