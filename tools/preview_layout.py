#!/usr/bin/python3
"""Composes mock screenshots of Quizzaro's screens from the PNGs in assets/.

Each image is placed as the game places it (design units 1136 x 640, origin
bottom left, positions are centres) and the texts the game draws are drawn
with the game's fonts at their sizes and boxes, shrunk to fit like the
game's labels. Use it to check that art and text fit together.

Usage: preview_layout.py [ASSETS_DIR] [OUT_DIR]
(defaults: the repo's assets/ and build/preview/ in the repo)
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "assets")
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "build", "preview")
W, H = 1136, 640

WHITE = (255, 255, 255)
YELLOW = (255, 255, 0)
QUESTION = (255, 255, 102)
TOMATO = (255, 99, 71)
GREEN = (0, 255, 0)
PEACH = (255, 228, 181)
KHAKI = (240, 230, 140)

PRIZES = ["1,000", "2,000", "3,000", "5,000", "10,000", "20,000", "40,000", "80,000",
          "1,60,000", "3,20,000", "6,40,000", "12,50,000", "25,00,000", "50,00,000",
          "1,00,00,000", "7,00,00,000"]


def stored_as():
    """The asset folder's catalogue: the file each listed name is stored as."""
    table = {}
    path = os.path.join(ASSETS, "catalogue.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                words = line.split()
                if len(words) == 2 and not words[0].startswith("#"):
                    table.setdefault(words[0], words[1])
    return table


STORED_AS = stored_as()


def img(name):
    return Image.open(os.path.join(ASSETS, STORED_AS.get(name, name))).convert("RGBA")


def font(size, name="commonfont.ttf"):
    return ImageFont.truetype(os.path.join(ASSETS, name), size)


class Screen:
    def __init__(self):
        self.c = Image.new("RGBA", (W, H), (0, 0, 0, 255))

    def sprite(self, name, x, y, scale=1.0, sx=None, sy=None, opacity=255, flip=False,
               anchor=(0.5, 0.5)):
        im = img(name)
        if flip:
            im = im.transpose(Image.FLIP_LEFT_RIGHT)
        sx = scale if sx is None else sx
        sy = scale if sy is None else sy
        w, h = max(1, round(im.width * sx)), max(1, round(im.height * sy))
        if (w, h) != im.size:
            im = im.resize((w, h), Image.LANCZOS)
        if opacity < 255:
            a = im.getchannel("A").point(lambda v: v * opacity // 255)
            im.putalpha(a)
        left = round(x - anchor[0] * w)
        top = round(H - y - (1 - anchor[1]) * h)
        layer = Image.new("RGBA", (W, H), (0, 0, 0, 0))
        layer.paste(im, (left, top))
        self.c.alpha_composite(layer)
        return (left, H - top - h, w, h)  # bottom-left in design units, size

    def text(self, s, x, y, size, colour, box=None, align="center", fontname="commonfont.ttf",
             anchor_x=0.5, outline=0):
        """A label centred at (x, y); with a box, shrunk until it fits."""
        f = font(size, fontname)
        if box:
            bw, bh = box
            sz = size
            while sz > 6:
                f = font(sz, fontname)
                asc, desc = f.getmetrics()
                if f.getlength(s) <= bw and asc + desc <= bh * 1.25:
                    break
                sz -= 1
        d = ImageDraw.Draw(self.c)
        py = H - y
        if box and align == "left":
            px = x - box[0] / 2
            anc = "lm"
        elif anchor_x == 0:
            px, anc = x, "lm"
        else:
            px, anc = x, "mm"
        if outline:
            d.text((px, py), s, font=f, fill=colour + (255,), anchor=anc,
                   stroke_width=outline, stroke_fill=(0, 0, 0, 255))
        else:
            d.text((px, py), s, font=f, fill=colour + (255,), anchor=anc)

    def save(self, name):
        os.makedirs(OUT, exist_ok=True)
        self.c.convert("RGB").save(os.path.join(OUT, name))


def menu(frame=1, lit=True, sound=True):
    s = Screen()
    s.sprite("PA_Bg.png", 568, 320)
    s.sprite("MS_Title.png", 400, 353)
    s.sprite("MS_titleBackAni_%d.png" % frame, 400, 353)
    s.sprite("MS_Live1.png", 402, 263)
    if lit:
        s.sprite("MS_Live2.png", 402, 263)
    s.sprite("MS_play.png", 940, 355)
    s.sprite("MS_SoundOn.png" if sound else "MS_SoundOff.png", 1076, 580)
    s.text("Upcoming In Hindi Version", 921, 132, 45, YELLOW, box=(400, 65))
    return s


def loading(frame=2):
    s = Screen()
    s.sprite("PA_Bg.png", 568, 320)
    s.sprite("MS_Title.png", 568, 443, scale=0.6)
    s.sprite("MS_titleBackAni_%d.png" % frame, 568, 443, scale=0.6)
    s.sprite("MS_Live1.png", 568, 353, scale=0.6)
    s.sprite("MS_Live2.png", 568, 353, scale=0.6)
    s.text("Loading...", 568, 182, 52, YELLOW, box=(400, 65), outline=1)
    return s


QUESTIONS = [
    ("Which planet is known as the \u2018Red Planet\u2019?",
     ["Venus", "Mars", "Jupiter", "Mercury"]),
    ("In which year did the first man walk on the Moon \u2014 as part of the Apollo 11 mission?",
     ["1965", "1969", "1972 \u2013 \u201cmaybe\u201d", "The Indian Ocean is the third largest\u2026"]),
]


def play(states=("Blue", "Blue", "Blue", "Blue"), q=0, current=5, used=(), video=(), time="60"):
    s = Screen()
    s.sprite("PA_Bg.png", 568, 320)
    s.sprite("PA_Quit.png", 93, 588)
    bx, by, bw, bh = s.sprite("PA_Timer.png", 104, 451)
    s.text(time, bx + 113, by + 40, 43, TOMATO)
    s.sprite("PA_QuesBox.png", 568, 354)
    pos = [(281, 241), (855, 241), (281, 154), (855, 154)]
    qtext, opts = QUESTIONS[q]
    for i, (x, y) in enumerate(pos):
        bx, by, bw, bh = s.sprite("PA_AnsBox_%s.png" % states[i], x, y)
        s.text("ABCD"[i] + ":", bx + 50, by + 30, 43, WHITE)
        s.text(opts[i], bx + 295, by + bh / 2, 44, WHITE, box=(411, 44), align="left")
    for i in range(4):
        op = 0 if i == 3 else (160 if i in used else 255)
        if op:
            s.sprite("PA_LifeLine_%d.png" % (i + 1), 438 + 100 * i, 451, opacity=op)
            if i in video:
                s.sprite("WatchVideo.png", 438 + 100 * i, 451)
    s.sprite("PA_AnsBOXRound.png", 568, 241)
    s.sprite("PA_AnsBOXRound.png", 568, 154)
    s.sprite("PA_CurrentRupeeShow.png", 1001, 591)
    s.text(PRIZES[current - 1], 1001, 591, 50, GREEN, box=(221, 52))
    s.sprite("PA_RupeeListBtn.png", 1079, 457)
    s.text(qtext, 568, 354, 50, QUESTION, box=(1015, 65))
    return s


def prize_list(current=5):
    s = play(current=current)
    s.sprite("PrizeList.png", 1136, 320, flip=True, anchor=(1.0, 0.5))
    for i, p in enumerate(PRIZES):
        y = 120 + 33 * i
        s.text("%d" % (i + 1), 926, y, 26, PEACH, fontname="PaytoneOne-Regular.ttf")
        col = KHAKI if i in (0, 4, 9, 15) else WHITE
        if i == current - 1:
            col = GREEN
        s.text(p, 956, y, 26, col, fontname="PaytoneOne-Regular.ttf", anchor_x=0)
    return s


def end_popup(variant):
    s = play(states=("Red", "Green", "Blue", "Blue"))
    s.sprite("BGBlack.png", 568, 320)
    s.sprite("EP_Panel.png", 568, 370)
    if variant == "wrong":
        s.text("Oops! It was Wrong Ans. Better luck next time.", 568, 452, 43, WHITE, box=(643, 33))
        s.text("Right answer is : Mars", 568, 377, 43, WHITE, box=(643, 33))
        s.text("You Won(INR) : 10,000", 568, 302, 54, YELLOW, box=(643, 40))
    elif variant == "quit":
        s.text("Right answer is : The Indian Ocean", 568, 438, 55, WHITE, box=(643, 50))
        s.text("You Won(INR) : 3,20,000", 568, 324, 63, YELLOW, box=(643, 60))
    elif variant == "all":
        s.text("You Won(INR) : 7,00,00,000", 568, 384, 65, YELLOW, box=(643, 65))
    s.sprite("PA_Home.png", 568, 196)
    return s


def quit_popup():
    s = play()
    s.sprite("BGBlack.png", 568, 320)
    s.sprite("EP_Panel.png", 568, 370)
    s.text("Are you sure you want to quit the game.", 566, 387, 43, WHITE, box=(660, 160))
    s.sprite("EP_Yes.png", 383, 196)
    s.sprite("EP_No.png", 750, 196)
    return s


def audience(shares=(20, 10, 60, 5)):
    s = play(used=(0,))
    s.sprite("BGBlack.png", 568, 320)
    s.sprite("MS_play.png", 568, 160, scale=0.5)
    s.sprite("AudiencePoll_panel.png", 568, 402)
    for j in range(4):
        x = 350 + 145 * j
        if shares[j] > 0:
            s.sprite("ProgressBar.png", x, 264, sy=shares[j] / 100.0, sx=1.0, anchor=(0.5, 0))
        s.text("ABCD"[j], x, 220, 43, WHITE)
    return s


def phone(letter="C", blink=True):
    s = play(used=(1,))
    s.sprite("BGBlack.png", 568, 320)
    s.sprite("MS_play.png", 568, 339, scale=0.5)
    s.sprite("PA_call.png", 568, 452, sx=1.0, sy=1.2)
    s.sprite("PA_call1.png", 568, 452)
    if blink:
        s.sprite("PA_call2.png", 568, 452)
    s.text(letter, 673, 452, 43, YELLOW)
    return s


def main():
    menu().save("menu.png")
    menu(frame=3, lit=False, sound=False).save("menu_b.png")
    loading().save("loading.png")
    play().save("play.png")
    play(states=("Yellow", "Blue", "Green", "Red"), q=1, current=16, used=(0, 2), video=(0,),
         time="7").save("play_states.png")
    prize_list().save("prize_list.png")
    end_popup("wrong").save("end_wrong.png")
    end_popup("quit").save("end_quit.png")
    end_popup("all").save("end_all.png")
    quit_popup().save("quit_popup.png")
    audience().save("audience.png")
    audience((100, 95, 50, 5)).save("audience_full.png")
    phone().save("phone.png")
    phone(blink=False).save("phone_b.png")


if __name__ == "__main__":
    main()
