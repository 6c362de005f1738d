#!/usr/bin/env python3
"""Writes the seeds of the gltf fuzz target into fuzz/corpus/gltf/ (small on purpose: every seed
also runs in tests/app/fuzz_corpus_test.cpp). The entry puts a good external buffer, tri.bin
(three float positions and indices 0, 1, 2, 0), beside each input. Rerunning rewrites the same
files and leaves others alone."""
import base64
import json
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "gltf")
FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125


class Doc:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0"}, "bufferViews": [], "accessors": []}
        self.bin = b""

    def accessor(self, data, ctype, atype, count, normalized=False, stride=0):
        while len(self.bin) % 4:
            self.bin += b"\0"
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if stride:
            view["byteStride"] = stride
        self.bin += data
        self.doc["bufferViews"].append(view)
        a = {"bufferView": len(self.doc["bufferViews"]) - 1, "componentType": ctype,
             "count": count, "type": atype}
        if normalized:
            a["normalized"] = True
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def text(self, uri=None):
        d = dict(self.doc)
        d["buffers"] = [{"byteLength": len(self.bin), "uri": uri or
                         "data:application/octet-stream;base64," + base64.b64encode(self.bin).decode()}]
        return json.dumps(d, separators=(",", ":")).encode()

    def glb(self):
        d = dict(self.doc)
        d["buffers"] = [{"byteLength": len(self.bin)}]
        js = json.dumps(d, separators=(",", ":")).encode()
        js += b" " * (-len(js) % 4)
        b = self.bin + b"\0" * (-len(self.bin) % 4)
        total = 12 + 8 + len(js) + 8 + len(b)
        return (b"glTF" + struct.pack("<II", 2, total) + struct.pack("<I", len(js)) + b"JSON" + js +
                struct.pack("<I", len(b)) + b"BIN\0" + b)


def floats(*v):
    return struct.pack("<%df" % len(v), *v)


def triangle(index_type=USHORT, colors=None):
    g = Doc()
    pos = g.accessor(floats(0, 0, 0, 1, 0, 0, 0, 1, 0), FLOAT, "VEC3", 3)
    attrs = {"POSITION": pos}
    if colors == "ubyte":
        attrs["COLOR_0"] = g.accessor(bytes([255, 0, 0, 255] * 3), UBYTE, "VEC4", 3, True)
    elif colors == "ushort":
        attrs["COLOR_0"] = g.accessor(struct.pack("<9H", *([65535, 0, 0] * 3)), USHORT, "VEC3", 3, True)
    elif colors == "float":
        attrs["COLOR_0"] = g.accessor(floats(*([0, 1, 0, 1] * 3)), FLOAT, "VEC4", 3)
    prim = {"attributes": attrs, "material": 0}
    if index_type is not None:
        fmt = {UBYTE: "<3B", USHORT: "<3H", UINT: "<3I"}[index_type]
        prim["indices"] = g.accessor(struct.pack(fmt, 0, 1, 2), index_type, "SCALAR", 3)
    g.doc["meshes"] = [{"name": "Tri", "primitives": [prim]}]
    g.doc["materials"] = [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.2, 1]},
                           "emissiveFactor": [0, 0.1, 0]}]
    g.doc["nodes"] = [{"name": "Body", "translation": [0, 1, 0], "rotation": [0, 0.7071, 0, 0.7071],
                       "children": [1]},
                      {"name": "Head", "scale": [2, 2, 2], "mesh": 0}]
    g.doc["scenes"] = [{"nodes": [0]}]
    g.doc["scene"] = 0
    return g


def put(name, data):
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def main():
    put("tri_text.gltf", triangle(colors="float").text())
    put("tri_binary.glb", triangle(colors="ubyte").glb())
    put("tri_uint8_ushort_colours.glb", triangle(UBYTE, "ushort").glb())
    put("tri_uint32.gltf", triangle(UINT).text())
    put("tri_not_indexed.glb", triangle(None).glb())
    m = triangle()
    m.doc["nodes"][1] = {"name": "Head", "mesh": 0,
                         "matrix": [0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 3, 4, 5, 1]}
    put("node_matrix.gltf", m.text())
    # The external buffer the entry writes beside the input, and one outside the folder.
    ext = Doc()
    ext.bin = floats(0, 0, 0, 1, 0, 0, 0, 1, 0) + struct.pack("<4H", 0, 1, 2, 0)
    ext.doc["bufferViews"] = [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                              {"buffer": 0, "byteOffset": 36, "byteLength": 6}]
    ext.doc["accessors"] = [{"bufferView": 0, "componentType": FLOAT, "count": 3, "type": "VEC3"},
                            {"bufferView": 1, "componentType": USHORT, "count": 3, "type": "SCALAR"}]
    ext.doc["meshes"] = [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]
    ext.doc["nodes"] = [{"mesh": 0}]
    put("external_buffer.gltf", ext.text("tri.bin"))
    put("external_dotdot.gltf", ext.text("../tri.bin"))
    bad = triangle()
    bad.doc["accessors"][0]["count"] = 300
    put("accessor_past_end.gltf", bad.text())
    put("truncated.glb", triangle().glb()[:-10])


if __name__ == "__main__":
    main()
