#!/usr/bin/env python3
# The gallery from the lobby: paying exactly the price unlocks a set, one gold
# short opens the gold shop and changes nothing, a watched video unlocks an
# "ad" set, and the sets in use never drop below the minimum of three.
from pairlink_driver import Game, run

def body(binary):
    g = Game(binary, record={"name": "e2e", "level": 1, "guide": True, "gold": 799})
    g.lobby()
    g.tap("MainUI/GalleryBtn")
    g.wait_for("GalleryUI")
    g.wait(0.5)
    p = g.state()["player"]
    g.check(p["galleryIds"] == [1, 2, 3] and p["currentGalleryIds"] == [1, 2, 3], "start: %s" % p)

    g.tap("GalleryUI/GalleryItem4/ButtonGroup/PayBtn")  # 300 gold
    p = g.state()["player"]
    g.check(p["gold"] == 499 and 4 in p["galleryIds"] and 4 in p["currentGalleryIds"],
            "paying 300 of 799: %s" % p)

    g.tap("GalleryUI/GalleryItem6/ButtonGroup/PayBtn")  # 500 gold, one short
    s = g.state()
    g.check("GoldNotEnoughUI" in g.showing(s), "one gold short: %s" % g.showing(s))
    g.check(s["player"]["gold"] == 499 and 6 not in s["player"]["galleryIds"], "one short changed: %s" % s["player"])
    g.wait(0.5)
    g.tap("GoldNotEnoughUI/CloseBtn")
    g.wait(0.5)

    g.tap("GalleryUI/GalleryItem5/ButtonGroup/AdBtn")
    s = g.state()
    g.check(s["native"][-1] == "showRewardedVideo", "no video for an ad set: %s" % s["native"])
    g.check(5 not in s["player"]["galleryIds"], "unlocked before the video was watched")
    g.native("OnJavaBack")
    p = g.state()["player"]
    g.check(5 in p["galleryIds"] and 5 in p["currentGalleryIds"], "the video did not unlock: %s" % p)

    # In use: 1 2 3 4 5. Releasing down to three works; the third refuses with a hint.
    for card in (1, 2):
        g.tap("GalleryUI/GalleryItem%d" % card)
    p = g.state()["player"]
    g.check(sorted(p["currentGalleryIds"]) == [3, 4, 5], "after releasing 1 and 2: %s" % p)
    g.tap("GalleryUI/GalleryItem3")
    s = g.state()
    g.check(sorted(s["player"]["currentGalleryIds"]) == [3, 4, 5], "released below three")
    g.check("HintUI" in g.showing(s), "no hint: %s" % g.showing(s))
    g.wait(2.5)
    g.check("HintUI" not in g.showing(), "the hint stays after 2 s")
    g.tap("GalleryUI/GalleryItem1")
    g.check(1 in g.state()["player"]["currentGalleryIds"], "set 1 did not come back into use")
    g.check(g.quit() == 0, "exit code")

run(body)
