"""The history window's end-to-end fixture and check.

  history.py make <record file> <expected.json>   writes a record file of runs with values
      drawn at random (code page 936, as the program writes it), in two locales' date
      forms, with an "about" count, an Alexa rank with a comma, a gap, a failed run and a
      line whose time cannot be read; the rows a CSV export must hold go to expected.json.
  history.py check <exported.csv> <expected.json>  reads the export with a strict CSV parser
      and compares it with the expected rows.
"""
import csv
import io
import json
import random
import sys

ENGINES = ["百度", "谷歌", "雅虎", "搜狗", "搜搜", "有道", "必应"]
RANKS = ["PageRank", "SogouRank", "AlexaRank", "ChinaRank"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def header():
    row = ["查询时间", "查询时间（原文）"]
    for engine in ENGINES:
        row += [engine + "收录", engine + "反链"]
    return row + RANKS


def make(record_path, expected_path):
    rng = random.Random()
    lines, rows = [], []
    for run in range(8):
        day = 3 + run
        hour, minute, second = rng.randrange(1, 24), rng.randrange(60), rng.randrange(60)
        counts = [rng.randrange(1, 5_000_000) for _ in range(14)]
        texts = [str(c) for c in counts]
        values = [str(c) for c in counts]
        ranks = [str(rng.randrange(11)), str(rng.randrange(101)), "", str(rng.randrange(1, 99999))]
        alexa = rng.randrange(1000, 999999)
        ranks[2] = f"{alexa:,}"
        rank_values = [ranks[0], ranks[1], str(alexa), ranks[3]]
        iso = f"2026-12-{day:02d}T{hour:02d}:{minute:02d}:{second:02d}"
        if run % 2 == 0:
            when = f"2026/12/{day} {hour:02d}:{minute:02d}:{second:02d}"
        else:
            when = f"{day} {MONTHS[11]} 2026 {hour:02d}:{minute:02d}:{second:02d}"
        if run == 1:
            texts[0] = "约" + texts[0]
        if run == 3:
            texts[6] = values[6] = ""
            ranks[2], rank_values[2] = "暂无", "暂无"
        if run == 5:
            texts = values = ["0"] * 14
            ranks = rank_values = ["0"] * 4
            when, iso = f"2026/12/{day}", f"2026-12-{day:02d}T00:00:00"
        if run == 6:
            when, iso = "不明", ""
        pairs = [texts[2 * e] + "/" + texts[2 * e + 1] for e in range(7)]
        lines.append(",".join(pairs + ranks + [when]))
        rows.append([iso, when] + values + rank_values)
    with open(record_path, "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("gbk"))
    with open(expected_path, "w", encoding="utf-8") as out:
        json.dump(rows, out, ensure_ascii=False)


def check(csv_path, expected_path):
    data = open(csv_path, "rb").read()
    if not data.startswith(b"\xef\xbb\xbf"):
        sys.exit("FAIL: the export has no UTF-8 byte-order mark")
    if b"\r\n" not in data or b"\n" in data.replace(b"\r\n", b""):
        sys.exit("FAIL: the export's rows do not end with CR LF")
    rows = list(csv.reader(io.StringIO(data[3:].decode("utf-8"), newline=""), strict=True))
    expected = json.load(open(expected_path, encoding="utf-8"))
    if rows[0] != header():
        sys.exit(f"FAIL: header {rows[0]}")
    if rows[1:] != expected:
        for got, want in zip(rows[1:], expected):
            if got != want:
                sys.exit(f"FAIL: row\n  {got}\nexpected\n  {want}")
        sys.exit(f"FAIL: {len(rows) - 1} rows, expected {len(expected)}")
    print(f"the export holds the {len(expected)} runs with their values and dates")


if __name__ == "__main__":
    {"make": make, "check": check}[sys.argv[1]](*sys.argv[2:])
