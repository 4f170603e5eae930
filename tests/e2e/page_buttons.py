#!/usr/bin/env python3
# Every button answers: PRIVACY and TERMS open their page or, where that cannot
# be done (headless here: no display), say so in a toast and in the log; the
# buttons that can never do anything on the desktop (No Ads, RATE, SHARE) are
# not shown, so a tap on their place lands on what lies behind them.
from pairlink_driver import Game, run

TOAST = "无法打开网页"


def body(binary):
    g = Game(binary)
    g.lobby()
    hit = g.tap_blocked("MainUI/NoadBtn")
    g.check(not hit.startswith("MainUI/NoadBtn"), "No Ads is shown: %s" % hit)
    g.tap("MainUI/SetBtn")
    g.wait_for("SettingUI")
    g.wait(0.5)
    # RATE and SHARE are hidden, and PRIVACY and TERMS stand in their row.
    for path in ("SettingUI/ScoreBtn", "SettingUI/ShareBtn"):
        where = g.send({"cmd": "locate", "path": path})
        g.check(where.get("ok") and not where["active"], "%s is shown: %s" % (path, where))
    g.check(g.state()["toast"] is None, "a toast before any page")

    for button, page in (("PrivacyBtn", "privacy.html"), ("TermsBtn", "terms.html")):
        g.tap("SettingUI/" + button)
        g.step(2)
        s = g.state()
        g.check(s["toast"] == TOAST, "%s: toast %r" % (button, s["toast"]))
        why = [l["text"] for l in s["log"] if l["level"] == "warning" and page in l["text"]]
        g.check(why and "could not be opened" in why[0], "%s: log %s" % (button, s["log"]))
        g.wait(2.5)
        g.check(g.state()["toast"] is None, "the toast stays")
    # The toast never kept a tap from the form.
    g.tap("SettingUI/CloseBtn")
    g.step(2)
    g.check("SettingUI" not in g.showing(), "the settings stay open")
    g.check(g.quit() == 0, "exit code")


run(body)
