"""The enemy ships: a vector three-master for the big pictures, and pixel ships
drawn on a grid for the nine sprites (far, middle, near)."""

from svgkit import B, C, M, G, R, P, E, Grid


def vector_ship(W, H, damage):
    """SVG elements of a three-master W x H pixels, sailing leftwards; damage 0-2."""
    s = lambda v: int(round(v))
    out = []
    hullTop = s(H * 0.70)
    mastX = [s(W * 0.30), s(W * 0.52), s(W * 0.74)]
    mastTop = [s(H * 0.10), s(H * 0.02), s(H * 0.16)]
    mastW = 1 if W < 60 else 2
    sailHalf = [s(W * 0.11), s(W * 0.13), s(W * 0.09)]
    # jib from the bowsprit to the foremast
    out.append('  <!-- jib -->')
    out.append(P([(s(W * 0.03), hullTop - 1), (mastX[0] - 1, mastTop[0] + 2), (mastX[0] - 1, hullTop - 2)], G))
    out.append(R(0, hullTop - 1, s(W * 0.12), 1, M))  # bowsprit
    for i in range(3):
        if damage == 2 and i == 1:
            top = s(H * 0.38)  # the mainmast shot away
        else:
            top = mastTop[i]
        out.append('  <!-- mast %d -->' % (i + 1))
        out.append(R(mastX[i], top, mastW, hullTop - top, M))
        # two square sails a mast, billowing: lit side grey, lee side cyan
        tiers = [(top + 2, s((hullTop - top) * 0.42)), (top + 3 + s((hullTop - top) * 0.42), s((hullTop - top) * 0.40))]
        for t, (y, hgt) in enumerate(tiers):
            if damage == 2 and i == 1 and t == 0:
                continue
            half = sailHalf[i] - (1 if t == 0 else 0)
            x0 = mastX[i] - half
            out.append(R(x0, y, 2 * half + mastW, hgt, G))
            out.append(R(x0 + 2 * half + mastW - max(1, half // 3), y + 1, max(1, half // 3), hgt - 1, C))
            out.append(R(x0, y, 2 * half + mastW, 1, M))  # yard
            if damage >= 1 and (i + t) % 2 == 0:
                # shot holes and tears
                out.append(R(x0 + half // 2, y + hgt // 3, max(1, half // 3), max(1, hgt // 4), C))
    # flag on the mainmast, flying astern (to the right)
    if damage < 2:
        fy = mastTop[1]
        out.append(P([(mastX[1] + mastW, fy), (mastX[1] + mastW + s(W * 0.12), fy + max(1, s(H * 0.05))),
                      (mastX[1] + mastW, fy + max(2, s(H * 0.10)))], M))
    # hull: sheer line rising to a high stern
    out.append('  <!-- hull -->')
    bow = s(W * 0.06)
    stern = W - 1
    out.append(P([(bow, hullTop), (stern - s(W * 0.14), hullTop), (stern - s(W * 0.12), hullTop - s(H * 0.08)),
                  (stern + 1, hullTop - s(H * 0.08)), (stern + 1, H - s(H * 0.14)), (stern - s(W * 0.06), H),
                  (bow + s(W * 0.10), H), (bow - 1, hullTop)], M))
    out.append(R(bow, hullTop, stern - bow - s(W * 0.14), 1, G))  # rail
    out.append(R(stern - s(W * 0.12), hullTop - s(H * 0.08), s(W * 0.12) + 1, 1, G))
    portY = hullTop + max(2, s(H * 0.10))
    step = max(3, s(W * 0.08))
    for x in range(bow + step, stern - 2, step):
        out.append(R(x, portY, max(1, s(W * 0.03)), max(1, s(H * 0.05)), B))
    out.append(R(bow + s(W * 0.08), H - max(1, s(H * 0.06)), stern - bow - s(W * 0.14), max(1, s(H * 0.06)), B))
    if damage >= 1:
        # a hole in the side
        out.append(E(s(W * 0.44), portY + 1, max(1.5, W * 0.04), max(1, H * 0.05), B))
        out.append('  <!-- smoke -->')
        out.append(E(s(W * 0.62), hullTop - s(H * 0.22), max(2, W * 0.06), max(1.5, H * 0.08), C))
        out.append(E(s(W * 0.68), hullTop - s(H * 0.32), max(1.5, W * 0.04), max(1, H * 0.06), C))
    if damage == 2:
        out.append('  <!-- fire on deck -->')
        fx = s(W * 0.50)
        out.append(P([(fx - s(W * 0.10), hullTop), (fx - s(W * 0.05), hullTop - s(H * 0.20)), (fx, hullTop - s(H * 0.08)),
                      (fx + s(W * 0.04), hullTop - s(H * 0.28)), (fx + s(W * 0.09), hullTop - s(H * 0.06)),
                      (fx + s(W * 0.12), hullTop)], M))
        out.append(P([(fx - s(W * 0.05), hullTop), (fx, hullTop - s(H * 0.10)), (fx + s(W * 0.05), hullTop)], G))
        out.append(E(s(W * 0.56), s(H * 0.30), max(2, W * 0.08), max(1.5, H * 0.10), G))
        out.append(E(s(W * 0.62), s(H * 0.18), max(1.5, W * 0.06), max(1, H * 0.07), C))
        # broken spar hanging
        out.append(P([(mastX[1], s(H * 0.38)), (mastX[1] + s(W * 0.14), s(H * 0.52)), (mastX[1] + s(W * 0.14) - 1, s(H * 0.54))], M))
    return out


def sail(g, x0, x1, y0, y1, belly=1):
    """A square sail hanging from a yard at y0 - 1, billowing: grey, lee edge cyan."""
    g.hline(x0 - 1, x1 + 1, y0 - 1, 2)  # yard
    for y in range(y0, y1 + 1):
        inset = 1 if (y == y1 and belly) else 0
        g.hline(x0 + inset, x1 - inset, y, 3)
        g.set(x1 - inset, y, 1)
        if x1 - x0 > 10:
            g.set(x1 - inset - 1, y, 1)
    # a seam of shadow across the belly
    if y1 - y0 >= 4:
        g.hline(x0 + 1, x1 - 2, y0 + (y1 - y0) * 2 // 3, 1)

def pixel_ship(design, damage):
    """A Grid of the ship of this design (FAR, MIDDLE, NEAR), sailing leftwards; damage 0-2."""
    s = design
    g = Grid(s['w'], s['h'])
    W, H = s['w'], s['h']
    masts = s['masts']      # (x, top)
    deck = s['deck']        # row of the rail
    mw = s['mastWidth']
    # stays and masts
    # a hit shoots the fore topmast away, the second the mainmast
    tops = [t for (_, t) in masts]
    if damage >= 1:
        tops[0] = s['foreCut']
    if damage == 2:
        tops[1] = s['brokenAt']
    g.line(0, deck - 1, masts[0][0], tops[0], 2)
    for i, (x, _) in enumerate(masts):
        g.rect(x, tops[i], x + mw - 1, deck, 2)
    # sails
    for (i, x0, x1, y0, y1) in s['sails']:
        if y0 < tops[i] + 1:
            continue
        sail(g, x0, x1, y0, y1)
    # jib before the foremast
    jx0, jy0, jx1, jy1 = s['jib']
    g.poly([(jx0, jy1), (jx1, jy0), (jx1, jy1)], 3)
    g.line(jx1 - 1, jy0 + 1, jx1 - 1, jy1 - 1, 1)
    # pennant at the mainmast head, streaming astern
    if damage < 2:
        fx, fy = masts[1][0] + mw, masts[1][1]
        fl = s['flag']
        g.poly([(fx, fy), (fx + fl, fy + 1), (fx, fy + 2)], 2)
    # hull
    g.poly(s['hull'], 2)
    for (x0, x1, y) in s['rails']:
        g.hline(x0, x1, y, 3)
    wx0, wx1, wy = s['wale']
    g.hline(wx0, wx1, wy, 3)
    px0, px1, py, pstep, pw = s['ports']
    for x in range(px0, px1, pstep):
        g.rect(x, py, x + pw - 1, py + s['portH'] - 1, 0)
    for (x0, x1, y) in s['waterline']:
        g.hline(x0, x1, y, 0)
    for (x, y) in s['sternWindows']:
        g.set(x, y, 3)
    if damage >= 1:
        for (x, y, r) in s['holes']:
            g.rect(x, y, x + r - 1, y + max(1, r - 1) - 1, 0)
            g.set(x - 1, y - 1, 3)
            g.set(x + r, y + r - 1, 3)
        # Torn canvas: the sky shows through ragged holes.
        for (x, y) in s['sailHoles']:
            for (dx, dy) in ((0, 0), (1, 0), (0, 1), (1, 1), (-1, 1)):
                if g.p[y + dy][x + dx] in (1, 3) if 0 <= y + dy < H and 0 <= x + dx < W else False:
                    g.set(x + dx, y + dy, None)
            g.set(x, y + 2, 1)
        # the fore topmast's jagged stump
        fx, cut = masts[0][0], s['foreCut']
        g.set(fx + mw, cut, 2)
        g.set(fx - 1, cut + 1, 3)
        # Dark smoke from the hole: blue billows with grey edges, plain against
        # the bright low sky.
        cx, cy, rx, ry = s['smoke']
        smoke(g, cx, cy, rx, ry)
    if damage == 2:
        # the broken mainmast's jagged stump and fallen yard
        x, top = masts[1][0], s['brokenAt']
        g.set(x + mw, top, 2)
        g.set(x - 1, top + 1, 2)
        bx0, by0, bx1, by1 = s['fallen']
        g.line(bx0, by0, bx1, by1, 2)
        g.line(bx0 + 1, by0, bx1 + 1, by1, 3)
        # fire on deck and a column of black smoke
        for (cx, cy, rx, ry) in s['plume']:
            smoke(g, cx, cy, rx, ry)
        fx0, fx1, fy = s['fire']
        h = s['fireH']
        g.poly([(fx0, fy), (fx0 + (fx1 - fx0) * 0.2, fy - h * 0.7), (fx0 + (fx1 - fx0) * 0.4, fy - h * 0.35),
                (fx0 + (fx1 - fx0) * 0.55, fy - h), (fx0 + (fx1 - fx0) * 0.75, fy - h * 0.4),
                (fx0 + (fx1 - fx0) * 0.9, fy - h * 0.75), (fx1, fy)], 2)
        g.poly([(fx0 + (fx1 - fx0) * 0.3, fy), (fx0 + (fx1 - fx0) * 0.55, fy - h * 0.55),
                (fx0 + (fx1 - fx0) * 0.75, fy)], 3)
        # flames licking out of the gunports
        px0, px1, py, pstep, pw = s['ports']
        for x in range(px0 + pstep, px1, pstep * 2):
            g.rect(x, py, x + pw - 1, py + s['portH'] - 1, 3)
            if pw > 1:
                g.set(x + pw // 2, py, 2)
    # Settling: down by the bow, more with each hit; the sea closes over what
    # sinks below the waterline, and foam breaks where the bow goes under.
    sink = s['settle'][damage]
    if sink:
        g = settle(g, sink)
        for x in range(0, W):
            d = round(sink * (1 - x / (W - 1)))
            if d >= 1 and g.p[H - 1][x] is not None:
                g.set(x, H - 1, 3 if x % 2 == 0 or d >= 2 else 1)
    return g


def smoke(g, cx, cy, rx, ry):
    """A billow of dark smoke: blue, ringed with a grey-dithered edge."""
    g.ellipse(cx, cy, rx, ry, 0)
    for y in range(g.h):
        for x in range(g.w):
            r = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
            if 0.55 <= r <= 1 and (x + y) % 2 == 0 and y + 0.5 < cy:
                g.p[y][x] = 3


def settle(g, sink):
    """The ship sheared down towards the bow (x = 0) by up to sink rows."""
    out = Grid(g.w, g.h)
    for x in range(g.w):
        d = round(sink * (1 - x / (g.w - 1)))
        for y in range(g.h - 1 - d, -1, -1):
            out.p[y + d][x] = g.p[y][x]
    return out

NEAR = dict(w=72, h=36, deck=24, mastWidth=2, brokenAt=15, flag=9,
            masts=[(20, 4), (36, 1), (52, 7)],
            sails=[(0, 14, 27, 6, 11), (0, 12, 29, 14, 21),
                   (1, 32, 41, 3, 6), (1, 29, 44, 9, 14), (1, 27, 46, 17, 23),
                   (2, 47, 58, 10, 14), (2, 45, 60, 17, 22)],
            jib=(2, 8, 11, 22),
            hull=[(1, 21), (6, 22), (9, 24), (57, 24), (58, 19), (71, 19), (71, 31), (68, 34), (64, 36), (16, 36),
                  (10, 33), (6, 28), (3, 24)],
            rails=[(6, 57, 24), (58, 70, 19)], wale=(8, 69, 30), ports=(11, 60, 27, 6, 3), portH=2,
            waterline=[(13, 66, 34), (16, 64, 35)], sternWindows=[(61, 21), (64, 21), (67, 21)],
            holes=[(40, 27, 3)], sailHoles=[(18, 8), (33, 11), (50, 19)], smoke=(56, 13, 5, 3.5),
            fallen=(37, 15, 48, 24), fire=(28, 44, 24), fireH=9, plume=[(40, 12, 6, 4), (46, 6, 6, 3.5), (52, 2, 5, 2.5)],
            foreCut=13, settle=(0, 0, 5))

MIDDLE = dict(w=48, h=26, deck=17, mastWidth=1, brokenAt=11, flag=6,
              masts=[(13, 3), (24, 1), (35, 5)],
              sails=[(0, 9, 18, 5, 8), (0, 8, 19, 10, 15),
                     (1, 20, 28, 3, 7), (1, 19, 29, 10, 16),
                     (2, 31, 39, 7, 10), (2, 30, 40, 12, 15)],
              jib=(1, 6, 7, 16),
              hull=[(1, 15), (4, 16), (6, 17), (38, 17), (39, 14), (47, 14), (47, 22), (45, 24), (42, 26), (11, 26),
                    (7, 24), (4, 20), (2, 17)],
              rails=[(5, 38, 17), (39, 46, 14)], wale=(6, 46, 22), ports=(8, 41, 19, 4, 2), portH=1,
              waterline=[(9, 44, 24), (11, 42, 25)], sternWindows=[(41, 16), (44, 16)],
              holes=[(26, 19, 2)], sailHoles=[(12, 6), (22, 12), (33, 13)], smoke=(37, 9, 3.5, 2.5),
              fallen=(25, 11, 32, 17), fire=(18, 30, 17), fireH=6, plume=[(27, 8, 4.5, 3), (31, 3, 4, 2.5)],
              foreCut=9, settle=(0, 0, 4))

FAR = dict(w=32, h=18, deck=12, mastWidth=1, brokenAt=8, flag=4,
           masts=[(9, 2), (16, 0), (23, 3)],
           sails=[(0, 6, 12, 3, 5), (0, 5, 13, 7, 10),
                  (1, 13, 19, 2, 5), (1, 12, 20, 7, 11),
                  (2, 20, 26, 5, 7), (2, 20, 27, 9, 11)],
           jib=(1, 4, 4, 11),
           hull=[(1, 11), (3, 11), (5, 12), (25, 12), (26, 10), (31, 10), (31, 15), (29, 17), (27, 18), (8, 18),
                 (5, 16), (3, 13)],
           rails=[(4, 25, 12), (26, 30, 10)], wale=(5, 30, 15), ports=(7, 27, 13, 3, 1), portH=1,
           waterline=[(7, 29, 17)], sternWindows=[(28, 11)],
           holes=[(17, 14, 1)], sailHoles=[(8, 4), (15, 9)], smoke=(25, 6, 2.5, 2),
           fallen=(17, 8, 21, 12), fire=(12, 20, 12), fireH=4, plume=[(18, 5, 3.5, 2.5), (21, 1.5, 3, 1.8)],
           foreCut=6, settle=(0, 0, 3))
