#!/usr/bin/env python3
"""Writes the SVG sources of the battle's art in assets/battle/: the sea, the gun
deck (intact and destroyed), the nine enemy ships, the cannonballs, the muzzle
flame, and the pictures of the last fight, his sinking and ours, with the
descriptions of the sprites (.spr.txt). The .pic descriptions are written by hand.

The build does not run this: the SVGs are the sources it converts. Change the
drawing here and run it again (python3 tools/battleart/make_battle_art.py), or
edit the SVGs themselves. Every run writes the same files."""

import os
import random
import re
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svgkit import B, C, M, G, R, P, E, svg, desc, Grid, svg_of_grid  # noqa: E402
from ships import vector_ship, pixel_ship, FAR, MIDDLE, NEAR  # noqa: E402


def write_sea():
    """sea.svg: the sky, the horizon at line 55 and the sea down to line 109."""
    random.seed(5)
    waves = []
    # Wave crests: rows get further apart and crests longer towards the viewer;
    # the nearer ones catch the light on their tops (grey) over a cyan face.
    y, gap, length = 66, 3, 4
    while y < 108:
        x = random.randrange(0, 30)
        while x < 320:
            n = max(3, length + random.randrange(-length // 2, length // 2 + 1))
            waves.append('    <rect x="%d" y="%d" width="%d" height="1" fill="#00AAAA"/>' % (x, y, n))
            if length >= 8 and random.randrange(3):
                k = max(2, n // 3)
                waves.append('    <rect x="%d" y="%d" width="%d" height="1" fill="#AAAAAA"/>'
                             % (x + random.randrange(1, n - k + 1), y - 1, k))
            x += n + random.randrange(gap * 4, gap * 10)
        y += gap
        gap = min(gap + 1, 6)
        length = min(length + 2, 20)
    open('sea.svg', 'w').write(SEA % '\n'.join(waves))


SEA = """<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200" viewBox="0 0 320 200" shape-rendering="crispEdges">
  <!-- The battle's backdrop: sky, horizon at line 55, sea down to line 109.
       Palette 1 on blue: 0 #0000AA, 1 #00AAAA, 2 #AA00AA, 3 #AAAAAA.
       Lines 110-165 are covered by the deck, 168-199 by the status panel. -->
  <defs>
    <!-- One-pixel dithers on the pixel grid, from deep blue to cyan. -->
    <pattern id="blueEighthCyan" width="4" height="4" patternUnits="userSpaceOnUse">
      <rect width="4" height="4" fill="#0000AA"/>
      <rect width="1" height="1" fill="#00AAAA"/><rect x="2" y="2" width="1" height="1" fill="#00AAAA"/>
    </pattern>
    <pattern id="blueQuarterCyan" width="4" height="2" patternUnits="userSpaceOnUse">
      <rect width="4" height="2" fill="#0000AA"/>
      <rect width="1" height="1" fill="#00AAAA"/><rect x="2" y="1" width="1" height="1" fill="#00AAAA"/>
    </pattern>
    <pattern id="blueHalfCyan" width="2" height="2" patternUnits="userSpaceOnUse">
      <rect width="2" height="2" fill="#0000AA"/>
      <rect width="1" height="1" fill="#00AAAA"/><rect x="1" y="1" width="1" height="1" fill="#00AAAA"/>
    </pattern>
    <pattern id="cyanQuarterBlue" width="4" height="2" patternUnits="userSpaceOnUse">
      <rect width="4" height="2" fill="#00AAAA"/>
      <rect width="1" height="1" fill="#0000AA"/><rect x="2" y="1" width="1" height="1" fill="#0000AA"/>
    </pattern>
    <pattern id="cyanEighthBlue" width="4" height="4" patternUnits="userSpaceOnUse">
      <rect width="4" height="4" fill="#00AAAA"/>
      <rect width="1" height="1" fill="#0000AA"/><rect x="2" y="2" width="1" height="1" fill="#0000AA"/>
    </pattern>
    <pattern id="cyanEighthGrey" width="4" height="4" patternUnits="userSpaceOnUse">
      <rect width="4" height="4" fill="#00AAAA"/>
      <rect width="1" height="1" fill="#AAAAAA"/><rect x="2" y="2" width="1" height="1" fill="#AAAAAA"/>
    </pattern>
    <pattern id="cyanHalfGrey" width="2" height="2" patternUnits="userSpaceOnUse">
      <rect width="2" height="2" fill="#00AAAA"/>
      <rect width="1" height="1" fill="#AAAAAA"/><rect x="1" y="1" width="1" height="1" fill="#AAAAAA"/>
    </pattern>
  </defs>

  <!-- Sky: deep overhead, bright and hazy at the horizon, where the ships stand. -->
  <rect x="0" y="0" width="320" height="8" fill="url(#blueEighthCyan)"/>
  <rect x="0" y="8" width="320" height="8" fill="url(#blueQuarterCyan)"/>
  <rect x="0" y="16" width="320" height="10" fill="url(#blueHalfCyan)"/>
  <rect x="0" y="26" width="320" height="10" fill="url(#cyanQuarterBlue)"/>
  <rect x="0" y="36" width="320" height="8" fill="url(#cyanEighthBlue)"/>
  <rect x="0" y="44" width="320" height="8" fill="#00AAAA"/>
  <rect x="0" y="52" width="320" height="3" fill="url(#cyanEighthGrey)"/>

  <!-- Clouds: lit grey tops, dithered undersides, thin streaks low down. -->
  <g fill="#AAAAAA">
    <ellipse cx="52" cy="27" rx="26" ry="5"/>
    <ellipse cx="40" cy="24" rx="12" ry="5"/>
    <ellipse cx="62" cy="23" rx="10" ry="4"/>
    <ellipse cx="238" cy="17" rx="30" ry="5"/>
    <ellipse cx="252" cy="13" rx="13" ry="5"/>
    <ellipse cx="226" cy="14" rx="9" ry="4"/>
    <ellipse cx="150" cy="40" rx="16" ry="3"/>
    <ellipse cx="300" cy="44" rx="14" ry="2"/>
  </g>
  <g fill="url(#cyanHalfGrey)">
    <rect x="28" y="30" width="50" height="2"/>
    <rect x="210" y="20" width="56" height="2"/>
    <rect x="138" y="42" width="24" height="1"/>
    <rect x="290" y="46" width="22" height="1"/>
    <rect x="96" y="48" width="40" height="1"/>
    <rect x="188" y="50" width="30" height="1"/>
  </g>

  <!-- Sea: a bright horizon, then water that darkens towards the ship, with
       wave crests that grow on the way. -->
  <rect x="0" y="55" width="320" height="55" fill="#0000AA"/>
  <rect x="0" y="55" width="320" height="1" fill="url(#cyanHalfGrey)"/>
  <rect x="0" y="56" width="320" height="3" fill="url(#blueHalfCyan)"/>
  <rect x="0" y="59" width="320" height="6" fill="url(#blueQuarterCyan)"/>
  <rect x="0" y="65" width="320" height="10" fill="url(#blueEighthCyan)"/>
  <g>
%s
  </g>

  <!-- Under the deck and the panel: plain background (the game draws over it). -->
  <rect x="0" y="110" width="320" height="90" fill="#0000AA"/>
</svg>
"""


# --- The gun deck ------------------------------------------------------------
# Pixel values on the grid.
PB, PC, PM, PG = 0, 1, 2, 3

def side(g):
    # Bulwark: planks with seams, frames every 40 px (the image repeats every
    # 320 px, so neighbouring guns join).
    g.rect(0, 4, 319, 27, PM)
    for y in range(5, 28):
        if y % 6 == 4:
            continue
        for x in range(320):
            if (x * 7 + y * 13) % 37 < 3 and y % 2:
                g.set(x, y, PB)  # grain
    for y in (4, 10, 16, 22):
        g.hline(0, 319, y, PB)
    for x0 in range(0, 320, 40):
        x = x0 + 16
        g.rect(x, 4, x + 7, 27, PM)
        g.vline(x, 4, 27, PG)
        g.vline(x + 7, 4, 27, PB)
        g.rect(x + 3, 8, x + 4, 8, PG)   # bolt heads
        g.rect(x + 3, 20, x + 4, 20, PG)
    g.hline(0, 319, 0, PG)          # cap rail
    g.rect(0, 1, 319, 2, PM)
    g.hline(0, 319, 3, PB)
    g.hline(0, 319, 28, PG)         # waterway
    g.hline(0, 319, 29, PB)
    # Deck planks, wider towards the viewer, with staggered butt joints.
    g.rect(0, 30, 319, 55, PM)
    seams = [30, 34, 39, 45, 52]
    for i, y in enumerate(seams):
        g.hline(0, 319, y, PB)
        if y + 1 < 56:
            g.hline(0, 319, y + 1, PG if i % 2 else PM)
        top, bottom = y + 1, (seams[i + 1] - 1 if i + 1 < len(seams) else 55)
        for x in range((i * 29) % 64, 320, 64):
            g.vline(x, top, bottom, PB)
    for y in range(31, 56):
        for x in range(320):
            if (x * 3 + y * 5) % 23 == 0 and g.p[y][x] == PM:
                g.set(x, y, PB)  # grain

def ball(g, x, y):
    g.ellipse(x + 5, y + 4, 5, 4, PB)
    g.ellipse(x + 3.5, y + 2.5, 2, 1.4, PG)
    g.set(x + 7, y + 6, PC)

def stations(g):
    # Station C: the rammer hanging on two pegs.
    for x in (72, 106):
        g.rect(x, 21, x + 2, 24, PG)
        g.set(x + 2, 24, PB)
    g.rect(58, 19, 117, 20, PM)
    g.hline(58, 117, 19, PG)
    g.hline(58, 117, 21, PB)
    g.ellipse(54, 20, 6, 4.2, PG)          # rammer head
    g.vline(48, 18, 22, PB)
    g.rect(55, 17, 57, 23, PC)
    g.ellipse(120, 20, 4, 3.6, PC)         # sponge end
    g.dither(117, 18, 123, 22, PG)
    # Station B: a pyramid of shot on its rack.
    for row, (n, y) in enumerate([(4, 46), (3, 40), (2, 34), (1, 28)]):
        for k in range(n):
            ball(g, 48 + row * 5 + 11 * k, y)
    g.rect(46, 54, 93, 55, PM)
    g.hline(46, 93, 54, PG)
    # Station A: the powder keg.
    g.poly([(214, 13), (233, 13), (236, 17), (236, 28), (233, 32), (214, 32), (211, 28), (211, 17)], PG)
    g.dither(211, 13, 236, 32, PM)
    for x in (218, 223, 228):
        g.vline(x, 14, 31, PM)
    g.vline(211, 17, 28, PB)
    g.vline(236, 17, 28, PB)
    g.hline(214, 233, 32, PB)
    for y in (15, 22, 29):
        g.hline(212, 235, y, PG)
    g.ellipse(223.5, 13, 9, 1.6, PG)
    g.rect(221, 11, 225, 12, PC)           # bung and its fuse
    g.set(226, 10, PG)
    # Drill start: the sponge bucket, in front of the keg.
    g.poly([(192, 28), (215, 28), (212, 47), (195, 47)], PG)
    g.ellipse(203.5, 28.5, 11.5, 2, PC)
    g.hline(193, 214, 33, PB)
    g.hline(194, 213, 41, PB)
    g.vline(194, 29, 46, PC)
    g.vline(212, 29, 46, PB)
    g.hline(195, 212, 47, PB)
    g.line(199, 28, 188, 11, PM)           # the sponge staff, leaning out
    g.line(200, 28, 189, 11, PM)
    g.ellipse(188, 9, 4, 3.2, PC)
    g.dither(185, 7, 191, 11, PG, 1)

def gun(g):
    # Port in the side: the sea outside, its sill and lining.
    g.rect(140, 4, 176, 25, PC)
    for (x0, x1, y) in ((142, 150, 9), (160, 174, 12), (144, 158, 16), (164, 175, 19), (141, 149, 22), (152, 166, 24)):
        g.hline(x0, x1, y, PB)
    g.dither(140, 4, 176, 6, PB)
    g.vline(139, 4, 26, PG)
    g.vline(177, 4, 26, PB)
    g.rect(138, 26, 178, 27, PG)
    g.hline(138, 178, 28, PM)
    # Carriage cheeks, stepped.
    for x0 in (134, 171):
        g.poly([(x0, 48), (x0, 34), (x0 + 3, 34), (x0 + 3, 29), (x0 + 7, 29), (x0 + 7, 26), (x0 + 11, 26), (x0 + 11, 48)], PM)
        g.hline(x0, x0 + 3, 34, PG)
        g.hline(x0 + 3, x0 + 7, 29, PG)
        g.hline(x0 + 7, x0 + 11, 26, PG)
        g.vline(x0 + 11 if x0 < 150 else x0, 26, 48, PB)
    # Barrel: iron, narrowing away from us to the muzzle in the port.
    g.poly([(150, 19), (166, 19), (172, 41), (144, 41)], PB)
    g.line(149, 20, 144, 40, PG)
    g.line(150, 20, 145, 40, PC)
    for y, (x0, x1) in ((27, (147, 169)), (34, (145, 171))):
        g.hline(x0, x1, y, PG)
    g.ellipse(158, 19, 9, 3.2, PG)         # muzzle, where the flame bursts out
    g.ellipse(158, 19, 5, 1.8, PB)
    g.ellipse(158, 43, 7, 3.4, PB)         # breech and cascabel
    g.ellipse(158, 47, 3, 2.5, PG)
    g.set(157, 46, PC)
    # Axle and trucks.
    g.rect(132, 45, 184, 47, PM)
    g.hline(132, 184, 45, PG)
    for cx in (138, 178):
        g.ellipse(cx, 50, 6.5, 5.5, PB)
        g.ellipse(cx, 50, 4, 3.2, PM)
        g.ellipse(cx, 50, 1.5, 1.3, PG)
    g.hline(130, 186, 55, PB)

def wreck(g):
    # The side stove in around the port, splinters standing out.
    g.poly([(126, 0), (190, 0), (186, 8), (196, 15), (184, 22), (190, 28), (160, 25), (128, 28), (134, 20), (122, 12), (130, 6)], PC)
    for (x0, x1, y) in ((130, 150, 6), (160, 182, 10), (134, 152, 16), (166, 186, 18), (140, 156, 23)):
        g.hline(x0, x1, y, PB)
    g.dither(126, 0, 190, 2, PB)
    for (x, y, dx, dy) in ((126, 0, 6, 6), (122, 12, 8, -3), (134, 20, -6, 4), (190, 0, -5, 6), (196, 15, -7, -3),
                           (184, 22, 6, 4), (128, 28, 5, -5), (190, 28, -4, -4)):
        g.line(x, y, x + dx, y + dy, PG)
    # Soot on the deck.
    for y in range(30, 56):
        for x in range(108, 214):
            if (x + y) % 2 == 0 and ((x - 160) / 56) ** 2 + ((y - 44) / 16) ** 2 < 1:
                g.set(x, y, PB)
    # The carriage smashed, the barrel thrown across it, a truck rolled away.
    g.poly([(134, 48), (136, 37), (146, 33), (150, 40), (144, 48)], PM)
    g.line(136, 37, 146, 33, PG)
    g.poly([(172, 48), (175, 40), (184, 42), (182, 48)], PM)
    g.line(175, 40, 184, 42, PG)
    g.poly([(140, 44), (146, 36), (178, 28), (181, 34), (150, 47)], PB)
    g.line(146, 36, 178, 28, PG)
    g.line(150, 46, 180, 34, PC)
    g.ellipse(181, 31, 3.5, 3.5, PG)       # muzzle, pointing up and away
    g.ellipse(181, 31, 1.8, 1.8, PB)
    g.ellipse(141, 46, 4, 3, PB)
    g.ellipse(124, 49, 6.5, 5.5, PB)       # the loose truck
    g.ellipse(124, 49, 4, 3.2, PM)
    g.ellipse(124, 49, 1.5, 1.3, PG)
    g.rect(160, 47, 168, 49, PM)           # a piece of the axle
    g.hline(160, 168, 47, PG)
    for (x, y, w) in ((150, 31, 9), (186, 44, 7), (112, 38, 6), (194, 50, 5), (164, 52, 8), (130, 33, 5)):
        g.hline(x, x + w - 1, y, PG)
        g.hline(x + 1, x + w - 2, y + 1, PM)



def write_decks():
    good = Grid(320, 56)
    side(good)
    gun(good)
    stations(good)
    bad = Grid(320, 56)
    side(bad)
    wreck(bad)
    stations(bad)
    note = 'Palette 1 on blue: 0 #0000AA, 1 #00AAAA, 2 #AA00AA, 3 #AAAAAA. Screen lines 110-165.'
    open('goodeck.svg', 'w').write(svg_of_grid(good, 'The gun deck at the selected gun, intact. ' + note))
    open('badeck.svg', 'w').write(svg_of_grid(bad, 'The gun deck at a destroyed gun. ' + note))


# --- Sprites: ships, cannonballs, the muzzle flame ------------------------------
def write_sprites():
    sizes = [(FAR, 'far'), (MIDDLE, 'middle'), (NEAR, 'near')]
    states = ['intact', 'damaged once', 'damaged twice, about to sink']
    for i, (design, what) in enumerate(sizes):
        for j in range(3):
            name = 'ship%d%d' % (i, j)
            open(name + '.svg', 'w').write(svg_of_grid(pixel_ship(design, j),
                'Enemy ship, %s, %s; sailing leftwards (the game mirrors it for the other way). Palette 1 on blue.' % (what, states[j])))
            desc(name, design['w'] // 4, design['h'], 'Enemy ship at %s range, %s. As stored it sails leftwards.\nIts bottom is the waterline: the game stands it on the horizon where balls of its distance land.' % (what, states[j]))

    for k, (h, d) in enumerate([(4, 4), (6, 6), (8, 8), (10, 10)]):
        rx, ry = d / 2, d / 2 / 1.2
        parts = [E(6, h / 2, rx, ry, G)]
        if d >= 6:
            parts.append(E(6 + d * 0.18, h / 2 + ry * 0.3, rx * 0.7, ry * 0.7, B))
            parts.append(E(6 - d * 0.15, h / 2 - ry * 0.35, max(1, rx * 0.3), max(0.8, ry * 0.3), G))
        svg('ball%d.svg' % k, 12, h, 'Cannonball, size %d of 0-3, iron with a grey glint.' % k, parts)
        desc('ball%d' % k, 3, h, 'Cannonball in flight, size %d (0 smallest, drawn far away).' % k)

    FLAME = ["..........m..m..........",
             "...m......mmmm.....m....",
             "....mm...mmggmm...mm....",
             ".....mmmmmggggmmmmm.....",
             "..c..mmmgggggggmmm..c...",
             ".cc.mmgggggggggggmm.cc..",
             "ccmmmggggggggggggggmmmcc",
             ".cmmgggggggggggggggmmmc.",
             "..mmmggggggggggggggmm...",
             ".ccmmmgggggggggggmmmcc..",
             "cccc.mmmgggggggmmm.cccc.",
             ".cc..mm.mmgggmm.mm..cc..",
             "....mm...mmmmm...mm.....",
             "...m.....m..m.....m.....",
             ".........c..c...........",
             "........................"]
    fg = Grid(24, 16)
    for y, row in enumerate(FLAME):
        for x, ch in enumerate(row):
            fg.set(x, y, {'.': None, 'c': 1, 'm': 2, 'g': 3}[ch])
    open('flame.svg', 'w').write(svg_of_grid(fg, 'Muzzle flame: white-hot core, magenta tongues, cyan smoke. Palette 1 on blue.'))
    desc('flame', 6, 16, 'The muzzle flame of a shot, drawn over the gun\'s mouth at (38,126), then\n(36,128), (36,130), (36,132) as it drifts; it flickers.', origin=(38, 126))


# --- Pictures: the last fight, his ship sinking, ours ----------------------------
def write_pictures():
    sea = open('sea.svg').read()
    defs = sea[sea.index('<defs>'):sea.index('</defs>') + 7]
    body = sea[sea.index('</defs>') + 7:sea.rindex('</svg>')]

    def picture(name, comment, defs, parts):
        open(name, 'w').write('<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200" viewBox="0 0 320 200" '
                              'shape-rendering="crispEdges">\n  <!-- %s -->\n  %s\n%s\n</svg>\n' % (comment, defs, '\n'.join(parts)))

    # --- BLDFITE: RADIRARODUD's ship broadside on, close. A ball of arc row 5 lands
    # on its hull at column 34 (lines 60-64), one of row 0 in the water before it
    # (lines 74-78), one of row 9 passes over it.
    big = vector_ship(150, 66, 0)
    flag = [R(140, 0, 22, 14, B), E(151, 6, 4, 3.5, G), R(148, 6, 2, 2, B), R(153, 6, 2, 2, B),
            P([(142, 11), (160, 3), (161, 4), (143, 12)], G), P([(142, 3), (160, 11), (159, 12), (141, 4)], G)]
    picture('BLDFITE.svg', "The last fight: RADIRARODUD's ship lies broadside on, close. Palette 1 on blue.", defs,
            [body, '  <g transform="translate(70,8)">'] + big + ['  </g>', '  <!-- his flag -->'] + flag +
            ['  <!-- spray where his ship meets the sea -->', R(74, 74, 152, 1, '#00AAAA')])

    # --- BLDSUNK: his ship goes down by the bow, its stern and flag
    # high. Shown alone for three seconds, then dialog 12 covers lines 48-127: the
    # masts and flag above, the foam and wreckage below tell the story meanwhile.
    def crests(y0, colour, seed, x0=0, x1=320):
        random.seed(seed)
        out, y, gap = [], y0, 3
        while y < 200:
            x = x0 + random.randrange(0, 20)
            while x < x1:
                n = random.randrange(6, 22)
                out.append(R(x, y, n, 1, colour))
                x += n + random.randrange(16, 44)
            y += gap
            gap = min(gap + 1, 8)
        return out

    sunk = vector_ship(230, 104, 2)
    skull = [R(0, 0, 26, 16, B), E(13, 7, 5, 4.5, G), R(10, 6, 2, 2, B), R(15, 6, 2, 2, B), R(12, 10, 3, 1, B),
             P([(2, 13), (24, 2), (25, 3), (3, 14)], G), P([(2, 3), (24, 13), (23, 14), (1, 4)], G)]
    picture('BLDSUNK.svg', "RADIRARODUD's ship goes down by the bow, stern and flag raised. Palette 1 on blue.", defs,
            [body.split('<!-- Sea:')[0],
             '  <!-- a lower horizon: more sky behind the sinking ship -->', R(0, 55, 320, 81, '#00AAAA'),
             '  <g transform="translate(178,118) rotate(-28) translate(-115,-84)">'] + sunk +
            ['    <g transform="translate(150,-16)">'] + skull + ['    </g>', '  </g>',
             '  <!-- the sea, churned white where the bow went under -->', R(0, 136, 320, 64, B),
             R(0, 136, 320, 1, 'url(#blueHalfCyan)')] + crests(139, C, 9) +
            [E(120, 142, 70, 7, G), E(120, 142, 56, 4.5, 'url(#cyanHalfGrey)'), E(78, 148, 18, 3, C), E(168, 149, 20, 3, C),
             E(120, 138, 40, 3, G),
             '  <!-- wreckage: spars, a cask, a hatch with a survivor -->',
             R(40, 170, 34, 3, M), R(40, 170, 34, 1, G), P([(210, 160), (246, 166), (245, 169), (209, 163)], M),
             E(102, 184, 7, 6, M), R(95, 181, 15, 1, G), R(95, 187, 15, 1, G),
             R(250, 182, 30, 6, M), R(250, 182, 30, 1, G), E(262, 179, 3, 3, G), R(260, 181, 5, 4, '#AAAAAA'),
             P([(140, 190), (160, 186), (161, 189), (141, 193)], M), E(300, 162, 4, 3, G)])

    # --- KESTDOWN: our own ship burns and goes down by the bow, at night. Palette 0
    # intensified on black (0 black, 1 light green, 2 light red, 3 yellow); dialog 28
    # covers lines 48-127 after five seconds alone.
    K0, K1, K2, K3 = '#000000', '#55FF55', '#FF5555', '#FFFF55'
    night = {B: K0, C: K0, M: K2, G: K3}
    def recolour(parts):
        return [re.sub('#[0-9A-F]{6}', lambda m: night.get(m.group(0), m.group(0)), p) for p in parts]
    ours = recolour(vector_ship(220, 100, 2))
    stars = [R(x, y, 1, 1, K3) for x, y in [(12, 8), (40, 30), (77, 14), (120, 6), (30, 20), (201, 12), (100, 38),
                                              (240, 28), (288, 9), (305, 40), (20, 44), (264, 44), (180, 4)]]
    moon = [E(276, 22, 13, 11, K3), E(282, 19, 11, 9, K0)]
    def flame(x, y, w, h):
        return [P([(x, y), (x + w * 0.15, y - h * 0.6), (x + w * 0.3, y - h * 0.3), (x + w * 0.45, y - h),
                   (x + w * 0.6, y - h * 0.35), (x + w * 0.8, y - h * 0.75), (x + w, y)], K2),
                P([(x + w * 0.25, y), (x + w * 0.45, y - h * 0.55), (x + w * 0.7, y)], K3)]
    fires = flame(150, 48, 40, 40) + flame(196, 40, 30, 34) + flame(110, 60, 26, 30)
    smoke = [E(190, 12, 30, 8, 'url(#smoke)'), E(150, 26, 24, 7, 'url(#smoke)'), E(230, 30, 20, 6, 'url(#smoke)')]
    kdefs = """<defs>
        <pattern id="smoke" width="2" height="2" patternUnits="userSpaceOnUse">
          <rect width="2" height="2" fill="#000000"/><rect width="1" height="1" fill="#FF5555"/>
        </pattern>
        <pattern id="glow" width="2" height="2" patternUnits="userSpaceOnUse">
          <rect width="2" height="2" fill="#000000"/><rect width="1" height="1" fill="#FFFF55"/>
          <rect x="1" y="1" width="1" height="1" fill="#FF5555"/>
        </pattern>
      </defs>"""
    picture('KESTDOWN.svg', 'Our ship burns and goes down by the bow, at night. Palette 0 intensified on black.', kdefs,
            [R(0, 0, 320, 200, K0)] + stars + moon + smoke +
            ['  <g transform="translate(176,112) rotate(-24) translate(-110,-80)">'] + ours + ['  </g>'] + fires +
            ['  <!-- the night sea, lit by the fire -->', R(0, 134, 320, 66, K0)] + crests(137, K1, 3) +
            [E(130, 138, 90, 5, 'url(#glow)'), E(130, 137, 60, 3, K2), E(130, 136, 30, 1.5, K3),
             R(56, 170, 30, 2, K2), R(56, 170, 30, 1, K3), E(208, 182, 8, 5, K2), R(200, 180, 16, 1, K3),
             P([(120, 160), (150, 156), (151, 159), (121, 163)], K2), E(126, 156, 3, 3, K3), R(124, 158, 5, 4, K3),
             E(262, 166, 5, 3, K2)])


if __name__ == '__main__':
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'assets', 'battle'))
    write_sea()
    write_decks()
    write_sprites()
    write_pictures()
