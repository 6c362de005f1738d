#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ (all but the JPEG seeds, see README.md).

Seeds are small on purpose: the fuzzer mutates them, and every seed is also run by
tests/app/fuzz_corpus_test.cpp. Running this again rewrites the same files; files it does not
know (inputs the fuzzer found and someone kept) are left alone.
"""
import json
import os
import sqlite3
import struct
import sys
import tempfile
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- text formats -------------------------------------------------------------------------------

def settings():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "config", "settings.json"), "rb") as f:
        put("settings", "shipped.json", f.read())
    put("settings", "nested.json", '{"a":{"b":{"c":1}},"s":"text","n":null,"f":0.7,"t":true}')
    put("settings", "array.json", '{"list":[1,"two",{"three":3}],"empty":{}}')
    put("settings", "unicode.json", '{"name":"caf\\u00e9 \u2603","esc":"a\\"b\\\\c\\n"}')
    put("settings", "twice.json", '{"a.b":1,"a":{"b":2}}')
    put("settings", "empty_key.json", '{"a":{"":1}}')
    put("settings", "not_object.json", '[1,2,3]')
    put("settings", "bad_json.json", '{"a":1,')


def input_script():
    put("input_script", "every_action.jsonl", "\n".join([
        "# one of each",
        '{"t":0.0,"tap":[360,200]}',
        '{"t":0.5,"tap":[10,20],"hold":0.2,"finger":1}',
        '{"t":1.0,"swipe":[[300,600],[500,600]],"dur":0.3}',
        '{"t":1.5,"swipe":[[0,0],[1,1]],"finger":3}',
        '{"t":2.0,"key":"Space","hold":0.1}',
        '{"t":2.5,"keydown":"LeftArrow"}',
        '{"t":2.7,"keyup":"LeftArrow"}',
        "",
        '{"t":3.0,"down":[1,2],"finger":2}',
        '{"t":3.1,"move":[5,6],"finger":2}',
        '{"t":3.2,"up":[5,6],"finger":2}',
        '{"t":4.0,"text":"abc"}',
    ]) + "\n")
    put("input_script", "crlf_out_of_order.jsonl",
        '{"t":2,"key":"A"}\r\n{"t":1,"key":"D"}\r\n  # indented comment\r\n{"t":0,"text":""}')
    put("input_script", "same_time.jsonl",
        '{"t":1,"down":[1,1]}\n{"t":1,"up":[1,1]}\n{"t":1,"keydown":"W"}\n{"t":1,"keyup":"W"}\n')
    put("input_script", "bad_line.jsonl", '{"t":1,"tap":[1,2]}\n{"t":1,"tap":[1,2],"key":"A"}\n')
    put("input_script", "bad_finger.jsonl", '{"t":1,"tap":[1,2],"finger":12}\n')


def remote_config():
    saved = {"version": 1, "saved_at": 1700000000,
             "active": {"level_count": "25", "ads_enabled": "true", "name": "x"}}
    put("remote_config_file", "saved.json", json.dumps(saved, indent=1) + "\n")
    put("remote_config_file", "empty_active.json", '{"version":1,"active":{}}')
    put("remote_config_file", "number_value.json", '{"version":1,"active":{"a":1}}')
    put("remote_config_file", "no_active.json", '{"version":1}')
    put("remote_config_file", "not_json.json", '{"active":')

    put("remote_config_fetch", "values.json",
        '{"level_count":25,"ratio":0.5,"ads_enabled":true,"name":"text","big":12345678901234}')
    put("remote_config_fetch", "empty.json", "{}")
    put("remote_config_fetch", "nested.json", '{"a":{"b":1}}')
    put("remote_config_fetch", "null_value.json", '{"a":null}')
    put("remote_config_fetch", "array.json", '["a","b"]')
    put("remote_config_fetch", "html.txt", "<html>502 Bad Gateway</html>")


def event_vault():
    put("event_vault", "names.json",
        json.dumps(["first_open", "first_battle_start", "battle_complete_1", "battle_complete_2"]))
    put("event_vault", "empty.json", "[]")
    put("event_vault", "duplicates.json", '["first_open","first_open","\\u00e9"]')
    put("event_vault", "number.json", '["first_open",1]')
    put("event_vault", "object.json", '{"first_open":true}')
    put("event_vault", "truncated.json", '["first_open","batt')


# --- prefs.db -----------------------------------------------------------------------------------

CREATE = "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value)"


def prefs_db(name, create=CREATE, version=1, rows=(), extra=()):
    """A database file with the prefs layout (or a variant of it), 512-byte pages."""
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "prefs.db")
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size = 512")
        db.execute(create)
        db.execute("PRAGMA user_version = %d" % version)
        if rows:
            db.executemany("INSERT INTO prefs(key, type, value) VALUES(?, ?, ?)", rows)
        for sql in extra:
            db.execute(sql)
        db.commit()
        db.close()
        with open(path, "rb") as f:
            put("prefs_db", name, f.read())


def prefs():
    good = [("coins", "i", 120), ("volume", "f", 0.5), ("name", "s", "dino"),
            ("nan", "f", None), ("blob", "s", b"\x00\xff")]
    prefs_db("good.db", rows=good)
    prefs_db("empty_table.db")
    prefs_db("odd_rows.db", rows=[("big", "i", 1 << 40), ("t", "x", 1), ("f", "f", "text"),
                                  ("i", "i", 1.5), ("s", "s", 3)])
    prefs_db("wrong_version.db", version=7, rows=good[:1])
    prefs_db("extra_table.db", rows=good[:1], extra=["CREATE TABLE other(x)"])
    prefs_db("other_columns.db", create="CREATE TABLE prefs(key TEXT PRIMARY KEY, value)")
    # Same columns as ours, but a constraint that refuses every string value.
    prefs_db("crash-check-constraint.db", rows=good[:1],
             create="CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK(type <> 's'), value)")
    put("prefs_db", "zero_bytes.db", b"")
    put("prefs_db", "not_sqlite.db", b"this is not a database file at all\n" * 20)


# --- audio --------------------------------------------------------------------------------------

def chunk(tag, body):
    pad = b"\x00" if len(body) & 1 else b""
    return tag + struct.pack("<I", len(body)) + body + pad


def fmt(code, channels, rate, bits, extensible=False):
    block = channels * bits // 8
    body = struct.pack("<HHIIHH", 0xFFFE if extensible else code, channels, rate,
                       rate * block, block, bits)
    if extensible:
        guid_tail = b"\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71"
        body += struct.pack("<HHI", 22, bits, 0) + struct.pack("<H", code) + guid_tail
    return chunk(b"fmt ", body)


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wav():
    put("wav", "pcm8_mono.wav", riff(fmt(1, 1, 8000, 8), chunk(b"data", bytes([0, 128, 255, 64]))))
    put("wav", "pcm16_stereo.wav",
        riff(fmt(1, 2, 44100, 16), chunk(b"data", struct.pack("<4h", 0, -32768, 32767, 100))))
    put("wav", "pcm24.wav", riff(fmt(1, 1, 22050, 24), chunk(b"data", b"\x00\x00\x80\xff\xff\x7f")))
    put("wav", "pcm32.wav", riff(fmt(1, 1, 48000, 32), chunk(b"data", struct.pack("<2i", -1, 1 << 30))))
    put("wav", "float32.wav",
        riff(fmt(3, 1, 48000, 32), chunk(b"data", struct.pack("<3f", 0.5, -2.0, float("nan")))))
    put("wav", "float64.wav", riff(fmt(3, 2, 96000, 64), chunk(b"data", struct.pack("<2d", 1.0, -0.25))))
    put("wav", "extensible.wav", riff(fmt(1, 2, 44100, 16, True), chunk(b"data", b"\x01\x00\x02\x00")))
    put("wav", "list_then_data_first.wav",
        riff(chunk(b"LIST", b"INFOabc"), chunk(b"data", b"\x10\x00\x20\x00"), fmt(1, 1, 8000, 16)))
    # A streaming writer's header: the data chunk claims 0xFFFFFFFF bytes.
    streaming = riff(fmt(1, 1, 8000, 16)) + b"data" + b"\xff\xff\xff\xff" + b"\x01\x00\x02\x00\x03"
    put("wav", "streaming.wav", streaming)
    put("wav", "adpcm.wav", riff(fmt(2, 1, 8000, 4), chunk(b"data", b"\x00" * 4)))
    put("wav", "no_data.wav", riff(fmt(1, 1, 8000, 16)))


# --- images -------------------------------------------------------------------------------------

def png(width, height, color_type, depth, rows, palette=None, interlace=0, trns=None):
    def pchunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF))
    out = b"\x89PNG\r\n\x1a\n"
    out += pchunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace))
    if palette:
        out += pchunk(b"PLTE", palette)
    if trns:
        out += pchunk(b"tRNS", trns)
    out += pchunk(b"IDAT", zlib.compress(b"".join(b"\x00" + r for r in rows)))
    return out + pchunk(b"IEND", b"")


def images():
    put("image", "rgba_2x2.png", png(2, 2, 6, 8, [b"\xff\x00\x00\xff\x00\xff\x00\x80"] * 2))
    put("image", "rgb_3x1.png", png(3, 1, 2, 8, [b"\x01\x02\x03\x04\x05\x06\x07\x08\x09"]))
    put("image", "gray_1bit_8x2.png", png(8, 2, 0, 1, [b"\xa5", b"\x5a"]))
    put("image", "gray16_alpha.png", png(1, 1, 4, 16, [b"\x12\x34\xff\xff"]))
    put("image", "palette_trns.png",
        png(2, 1, 3, 8, [b"\x00\x01"], palette=b"\xff\x00\x00\x00\x00\xff", trns=b"\x80"))
    put("image", "interlaced.png", png(1, 1, 2, 8, [b"\x10\x20\x30"], interlace=1))
    put("image", "not_an_image.png", b"GIF89a not really")


# --- video descriptors --------------------------------------------------------------------------

def video():
    put("video", "frames.json", '{"length":1.0,"frameRate":2,"frames":["f0.png","f1.png"]}')
    put("video", "frames_only.json", '{"frames":["f0.png","f1.png","f2.png"],"width":2,"height":2}')
    put("video", "length_only.json", '{"length":2.5,"frameRate":24}')
    put("video", "missing_frame.json", '{"frames":["f0.png","f9.png"]}')
    put("video", "unsafe_frame.json", '{"frames":["../f0.png"]}')
    put("video", "bad_rate.json", '{"length":1,"frameRate":0}')
    put("video", "neither.json", '{"frameRate":30}')


# --- level files and the shop catalogue ---------------------------------------------------------

def level_files():
    here = os.path.dirname(os.path.abspath(__file__))
    levels = os.path.join(here, "..", "assets", "levels")
    # Anchors only (101), Bezier points (102), a gun gate (107), the carried-boss end (110).
    for name in ("101.json", "102.json", "107.json", "110.json"):
        with open(os.path.join(levels, name), "rb") as f:
            put("level_file", "shipped_" + name, f.read())
    with open(os.path.join(levels, "101.json")) as f:
        base = json.load(f)
    variants = {
        "wrong_id.json": dict(base, id="102"),
        "closed_track.json": dict(base, track=dict(base["track"], closed=True)),
        "unknown_kind.json": dict(base, objects=base["objects"][:3] + [{"kind": "gatee", "distance": 5}]),
        "no_finish.json": dict(base, objects=[o for o in base["objects"] if o["kind"] != "finish"]),
        "narrow_road.json": dict(base, track=dict(base["track"], width=1)),
        "one_anchor.json": dict(base, track=dict(base["track"], anchors=[[0, 0, 0]])),
    }
    for name, level in variants.items():
        put("level_file", name, json.dumps(level))
    put("level_file", "not_object.json", "[]")


def shop_catalogue():
    for i, record in enumerate(["1001,500,1", "1007,4000,1", "0,0,0", "-1,2,3", "+1,2,3", " 1,2,3",
                                "2147483647,1,1", "2147483648,1,1", "1,2", "1,2,3,4", "a,b,c",
                                "1,,3", ""]):
        put("shop_catalogue", "record_%02d.txt" % i, record)


def main():
    settings()
    input_script()
    remote_config()
    event_vault()
    prefs()
    wav()
    images()
    video()
    level_files()
    shop_catalogue()
    return 0


if __name__ == "__main__":
    sys.exit(main())
