"""Drawing helpers for the battle's art: SVG elements for vector pictures, a pixel
grid written as SVG for pixel art, and the sprite description writer.

Colours are the battle's four: palette 1 on blue (0 #0000AA, 1 #00AAAA,
2 #AA00AA, 3 #AAAAAA)."""

B, C, M, G = '#0000AA', '#00AAAA', '#AA00AA', '#AAAAAA'


def R(x, y, w, h, fill):
    return '  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, max(1, w), max(1, h), fill)
def P(points, fill):
    return '  <polygon points="%s" fill="%s"/>' % (' '.join('%g,%g' % p for p in points), fill)
def E(cx, cy, rx, ry, fill):
    return '  <ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (cx, cy, rx, ry, fill)

def svg(name, w, h, comment, parts):
    open(name, 'w').write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
                          'shape-rendering="crispEdges">\n  <!-- %s -->\n%s\n</svg>\n' % (w, h, w, h, comment, '\n'.join(parts)))

def desc(name, w, h, comment, kind='masked', saveunder=1, origin=None):
    lines = ['# ' + c for c in comment.split('\n')] + [
        'output     pak/%s.spr' % name, 'source     %s.svg' % name, 'palette    1', 'background 1',
        'width      %d' % w, 'height     %d' % h, 'kind       %s' % kind, 'saveunder  %d' % saveunder]
    if origin: lines.append('origin     %d %d' % origin)
    open(name + '.spr.txt', 'w').write('\n'.join(lines) + '\n')

# --- Ships: sailing leftwards (bow on the left), three masts. ------------------


COL = {0: '#0000AA', 1: '#00AAAA', 2: '#AA00AA', 3: '#AAAAAA'}

class Grid:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.p = [[None] * w for _ in range(h)]
    def set(self, x, y, v):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = v
    def rect(self, x0, y0, x1, y1, v):  # inclusive
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, v)
    def hline(self, x0, x1, y, v): self.rect(x0, y, x1, y, v)
    def vline(self, x, y0, y1, v): self.rect(x, y0, x, y1, v)
    def line(self, x0, y0, x1, y1, v):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), v)
    def poly(self, pts, v):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                for x in range(int(round(xs[k])), int(round(xs[k + 1]))):
                    self.set(x, y, v)
    def ellipse(self, cx, cy, rx, ry, v):
        for y in range(self.h):
            for x in range(self.w):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1:
                    self.p[y][x] = v
    def dither(self, x0, y0, x1, y1, v, phase=0):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if (x + y + phase) % 2 == 0:
                    self.set(x, y, v)
    def mirror(self):
        g = Grid(self.w, self.h)
        g.p = [list(reversed(r)) for r in self.p]
        return g

def svg_of_grid(g, comment):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" shape-rendering="crispEdges">'
           % (g.w, g.h, g.w, g.h), '  <!-- %s -->' % comment,
           '  <!-- Pixel art: one rect a run of equal pixels, row by row; empty is transparent. -->']
    for v in (0, 1, 2, 3):
        runs = []
        for y in range(g.h):
            x = 0
            while x < g.w:
                if g.p[y][x] == v:
                    x0 = x
                    while x < g.w and g.p[y][x] == v:
                        x += 1
                    runs.append('<rect x="%d" y="%d" width="%d" height="1"/>' % (x0, y, x - x0))
                else:
                    x += 1
        if runs:
            out.append('  <g fill="%s">' % COL[v])
            for i in range(0, len(runs), 6):
                out.append('    ' + ''.join(runs[i:i + 6]))
            out.append('  </g>')
    out.append('</svg>')
    return '\n'.join(out) + '\n'
