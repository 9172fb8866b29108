#!/bin/bash
# changes.html read back as a browser reads it: through an HTML parser, in the
# character set the page declares. Names of a UTF-8 page, of a windows-1251
# page and internationalised ("xn--") names all read right; the rows'
# addresses keep the names' bytes; the numbers come before the tables, and an
# empty section says so.
set -euo pipefail

BUILD=$(dirname "${1:?usage: $0 path/to/brindlemark}")
BIN=$BUILD/brindlemark-batch
WORK=$(mktemp -d /tmp/brindlemark-readable-e2e.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v python3 > /dev/null || fail "python3 is needed"

mkdir -p "$WORK/settings" "$WORK/data"
printf 'counter_image_url = https://counter.example/img/{host}.png\n' > "$WORK/settings/brindlemark.conf"
batch() { "$BIN" --settings "$WORK/settings" --data-dir "$WORK/data" "$@"; }

# The first run: one name that stays. The second: a UTF-8 name, a
# windows-1251 name (bytes of a page saved in that encoding), an IDN name
# and a plain one.
printf 'http://stays.ru\n' > "$WORK/page.htm"
batch -q count "$WORK/page.htm"
printf '%s\n' 'http://stays.ru http://новый-сайт.рф/ http://xn--e1afmkfd.xn--p1ai/ http://plain.example/' \
  $'http://\xea\xee\xf2.\xf0\xf4/' > "$WORK/page.htm"
batch -q count "$WORK/page.htm"
batch changes "$WORK/page.htm" > /dev/null 2>&1 || fail "changes: exit $?"

python3 - "$WORK/data/changes.html" <<'PY' || fail "changes.html does not read right"
import re, sys
from html.parser import HTMLParser

raw = open(sys.argv[1], 'rb').read()
m = re.search(rb'charset=([A-Za-z0-9_-]+)', raw[:300])
assert m, 'no character set declared'
charset = m.group(1).decode()
# As a browser reads it: a byte that is not of the set becomes U+FFFD. Only
# the addresses of a windows-1251 name hold such bytes (the name's own).
text = raw.decode(charset, errors='replace')

class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells, self.links, self.images, self.headings, self.paragraphs = [], [], [], [], []
        self.tag = None
    def handle_starttag(self, tag, attrs):
        self.tag = tag
        a = dict(attrs)
        if tag == 'a': self.links.append(a['href'])
        if tag == 'img': self.images.append(a['src'])
        if tag == 'td': self.cells.append('')
        if tag == 'h3': self.headings.append('')
        if tag == 'p': self.paragraphs.append('')
    def handle_data(self, data):
        if self.tag == 'center' and self.cells: self.cells[-1] += data
        if self.tag == 'td': self.cells[-1] += data
        if self.tag == 'h3': self.headings[-1] += data
        if self.tag in ('p', 'br') and self.paragraphs: self.paragraphs[-1] += data

p = Page()
p.feed(text)
names = [c.strip() for c in p.cells if c.strip()]
assert all('\ufffd' not in n for n in names), names
expected = ['новый-сайт.рф', 'xn--e1afmkfd.xn--p1ai (пример.рф)', 'plain.example', 'кот.рф']
assert names == expected, names
# The addresses hold the names' bytes, as out.html's rows do: a UTF-8 name's
# bytes are its characters; a windows-1251 name's bytes are not UTF-8, so the
# parser reads them as the replacement character, as a browser does.
assert 'http://www.yandex.ru/cy?base=0&host=новый-сайт.рф' in p.links, p.links
assert 'https://counter.example/img/xn--e1afmkfd.xn--p1ai.png' in p.images, p.images
assert b'host=\xea\xee\xf2.\xf0\xf4"' in raw
# The numbers first, then the sections; the empty one says "none".
pos_numbers = text.find('New names: 4<br>')
pos_table = text.find('<table')
assert 0 <= pos_numbers < pos_table, (pos_numbers, pos_table)
assert 'Names gone: 0' in [h.strip() for h in p.headings], p.headings
assert any(x.strip() == 'none' for x in p.paragraphs), p.paragraphs
PY
echo "PASS"
