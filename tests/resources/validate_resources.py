#!/usr/bin/env python3
"""Validates the committed resources: the municipality table, the outlines, the world map
and the images.

Usage: validate_resources.py RESOURCES_DIR
"""

import json
import math
import os
import re
import struct
import sys
import unittest

RESOURCES = None

COLUMNS = [
    "luogo", "provincia", "regione", "kwh_1kw_annui", "kwh_2kw_annui", "kwh_3kw_annui",
    "latitude", "longitude", "centralina", "codice_istat", "altitudine_m",
    "stazione_riferimento", "distanza_stazione_km", "vento_10m_ms",
]

OFFICIAL_REGIONS = {
    "Piemonte", "Valle d'Aosta/Vallée d'Aoste", "Lombardia", "Trentino-Alto Adige/Südtirol",
    "Veneto", "Friuli-Venezia Giulia", "Liguria", "Emilia-Romagna", "Toscana", "Umbria",
    "Marche", "Lazio", "Abruzzo", "Molise", "Campania", "Puglia", "Basilicata", "Calabria",
    "Sicilia", "Sardegna",
}

OUTLINES = {
    # file: (property keys every feature carries, country of the table rows it serves)
    "regioni.json": (("regione",), "Italia"),
    "province.json": (("provincia", "sigla"), "Italia"),
    "san_marino_regioni.json": (("regione",), "San Marino"),
    "san_marino_province.json": (("provincia", "sigla"), "San Marino"),
    "vatican_regioni.json": (("regione",), "Vaticano"),
    "vatican_province.json": (("provincia", "sigla"), "Vaticano"),
}
MAX_OUTLINE_BYTES = 1_500_000
MAX_WORLD_BYTES = 2_000_000

# The yield method: v15 = v10 * 1.5^(1/7); kWh = 2800 + (3.6 v15 - 8) * 3100 / 12. The CRU CL 2.0
# 10 m winds of the Italian stations lie between about 0.9 and 5.6 m/s.
MIN_V10 = 0.5
MAX_V10 = 6.0
# Below this yield the estimator's mean wind would be negative.
MIN_MEANINGFUL_KWH = 2800 - 8 * 3100 / 12

# The loader's number rule: what strtod reads, nothing around it (decimal comma allowed).
NUMBER = re.compile(r"^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$")


def yield_1kw(v10):
    v = v10 * 1.5 ** (1.0 / 7.0)
    return 2800.0 + (3.6 * v - 8.0) * 3100.0 / 12.0


def read(name):
    with open(os.path.join(RESOURCES, name), "rb") as f:
        return f.read()


def load_table():
    text = read("comuni_italia.csv").decode("utf-8")
    lines = text.split("\n")
    return lines[0].split(";"), [line.split(";") for line in lines[1:] if line]


def country_of(row):
    region = row[COLUMNS.index("regione")]
    return region if region in ("San Marino", "Vaticano") else "Italia"


def positions(node):
    """Every [lon, lat] position of a coordinate tree."""
    if node and isinstance(node[0], (int, float)):
        yield node
        return
    for child in node:
        yield from positions(child)


def rings(geometry):
    polygons = [geometry["coordinates"]] if geometry["type"] == "Polygon" else geometry["coordinates"]
    for polygon in polygons:
        yield from polygon


def map_bounds(features):
    """The map's bounds: positions with a longitude or latitude of 1.0 or less do not count."""
    points = [p for f in features for p in positions(f["geometry"]["coordinates"]) if p[0] > 1.0 and p[1] > 1.0]
    return (min(p[0] for p in points), max(p[0] for p in points),
            min(p[1] for p in points), max(p[1] for p in points))


def point_in_ring(x, y, ring):
    inside = False
    for (ax, ay), (bx, by) in zip(ring, ring[1:]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


class MunicipalityTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.header, cls.rows = load_table()
        cls.col = {name: COLUMNS.index(name) for name in COLUMNS}

    def field(self, row, name):
        return row[self.col[name]]

    def test_form(self):
        raw = read("comuni_italia.csv")
        self.assertFalse(raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark")
        self.assertNotIn(b"\r", raw)
        self.assertTrue(raw.endswith(b"\n"))
        self.assertEqual(self.header, COLUMNS)
        for row in self.rows:
            self.assertEqual(len(row), len(COLUMNS), row)
            for value in row:
                self.assertEqual(value, value.strip(), row)

    def test_row_counts(self):
        countries = [country_of(r) for r in self.rows]
        self.assertGreaterEqual(countries.count("Italia"), 7890)
        self.assertEqual(countries.count("San Marino"), 9)
        self.assertEqual(countries.count("Vaticano"), 1)
        for row in self.rows:
            if country_of(row) == "San Marino":
                self.assertEqual(self.field(row, "provincia"), "RSM")
        vatican = [r for r in self.rows if country_of(r) == "Vaticano"][0]
        self.assertEqual(self.field(vatican, "luogo"), "Città del Vaticano")
        self.assertEqual(self.field(vatican, "provincia"), "SCV")

    def test_labels_unique_and_names_clean(self):
        labels = ["%s (%s)" % (self.field(r, "luogo"), self.field(r, "provincia")) for r in self.rows]
        self.assertEqual(len(labels), len(set(labels)))
        for row in self.rows:
            name = self.field(row, "luogo")
            self.assertTrue(name)
            damaged = [c for c in name if ord(c) < 32 or 0x7F <= ord(c) < 0xA0 or c in "?\ufffd"]
            self.assertEqual(damaged, [], name)
        names = {self.field(r, "codice_istat"): self.field(r, "luogo") for r in self.rows}
        self.assertEqual(names["032001"], "Duino Aurisina-Devin Nabrežina")
        self.assertEqual(names["031019"], "San Floriano del Collio-Števerjan")
        self.assertEqual(names["031022"], "Savogna d'Isonzo-Sovodnje ob Soči")

    def test_regions_and_provinces(self):
        italian = [r for r in self.rows if country_of(r) == "Italia"]
        self.assertEqual({self.field(r, "regione") for r in italian}, OFFICIAL_REGIONS)
        for row in italian:
            self.assertRegex(self.field(row, "provincia"), r"^[A-Z]{2}$")
            self.assertRegex(self.field(row, "codice_istat"), r"^\d{6}$")
        codes = [self.field(r, "codice_istat") for r in italian]
        self.assertEqual(len(codes), len(set(codes)))

    def test_numbers_read_by_the_loader(self):
        for row in self.rows:
            for name in ("kwh_1kw_annui", "kwh_2kw_annui", "kwh_3kw_annui", "latitude", "longitude"):
                self.assertRegex(self.field(row, name), NUMBER, row)
            self.assertEqual(self.field(row, "centralina"), "", "the yields are not station measurements")

    def test_yields_follow_the_method(self):
        for row in self.rows:
            kwh1 = int(self.field(row, "kwh_1kw_annui"))
            self.assertEqual(int(self.field(row, "kwh_2kw_annui")), 2 * kwh1, row)
            self.assertEqual(int(self.field(row, "kwh_3kw_annui")), 3 * kwh1, row)
            v10 = float(self.field(row, "vento_10m_ms"))
            self.assertGreaterEqual(v10, MIN_V10, row)
            self.assertLessEqual(v10, MAX_V10, row)
            # vento_10m_ms has three decimals: 0.0005 m/s moves the yield by less than 0.5 kWh.
            self.assertLessEqual(abs(kwh1 - yield_1kw(v10)), 1.0, row)
            self.assertGreater(kwh1, MIN_MEANINGFUL_KWH)
            self.assertGreaterEqual(kwh1, math.floor(yield_1kw(MIN_V10)))
            self.assertLessEqual(kwh1, math.ceil(yield_1kw(MAX_V10)))
            self.assertRegex(self.field(row, "stazione_riferimento"), r"\(\d{6}-\d{5}\)$")
            self.assertGreaterEqual(float(self.field(row, "distanza_stazione_km")), 0.0)

    def test_positions_inside_the_country_outline(self):
        outlines = {}
        for name in ("regioni.json", "san_marino_regioni.json", "vatican_regioni.json"):
            features = json.loads(read(name))["features"]
            outlines[OUTLINES[name][1]] = (map_bounds(features), features)
        for row in self.rows:
            lat = float(self.field(row, "latitude"))
            lon = float(self.field(row, "longitude"))
            (min_lon, max_lon, min_lat, max_lat), features = outlines[country_of(row)]
            self.assertTrue(min_lon <= lon <= max_lon and min_lat <= lat <= max_lat, row)
            if country_of(row) != "Italia":
                ring = features[0]["geometry"]["coordinates"][0]
                self.assertTrue(point_in_ring(lon, lat, ring), row)

    def test_every_province_code_has_an_outline(self):
        siglas = {}
        for name in ("province.json", "san_marino_province.json", "vatican_province.json"):
            for feature in json.loads(read(name))["features"]:
                siglas.setdefault(feature["properties"]["sigla"].upper(), set()).add(name)
        codes = {self.field(r, "provincia").upper() for r in self.rows}
        self.assertEqual(sorted(codes - set(siglas)), [])
        self.assertEqual(sorted(set(siglas) - codes), [], "every outline has places")


class Outlines(unittest.TestCase):
    def check_document(self, name):
        raw = read(name)
        document = json.loads(raw.decode("utf-8"))
        self.assertEqual(document["type"], "FeatureCollection")
        self.assertTrue(document["features"])
        for feature in document["features"]:
            self.assertIsInstance(feature["properties"], dict)
            for value in feature["properties"].values():
                self.assertIsInstance(value, str)
            geometry = feature["geometry"]
            self.assertIn(geometry["type"], ("Polygon", "MultiPolygon"))
            for ring in rings(geometry):
                self.assertGreaterEqual(len(ring), 4)
                self.assertEqual(ring[0], ring[-1], "closed ring")
                for position in ring:
                    self.assertEqual(len(position), 2)
                    self.assertTrue(all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in position))
                    self.assertTrue(-180.0 <= position[0] <= 180.0 and -90.0 <= position[1] <= 90.0)
        return len(raw), document["features"]

    def test_country_outlines(self):
        for name, (keys, _) in OUTLINES.items():
            with self.subTest(file=name):
                size, features = self.check_document(name)
                self.assertLessEqual(size, MAX_OUTLINE_BYTES)
                for feature in features:
                    for key in keys:
                        self.assertTrue(feature["properties"].get(key), (name, key))
                    # Longitude first, and no position that the map would skip.
                    for lon, lat in positions(feature["geometry"]["coordinates"]):
                        self.assertTrue(6.0 < lon < 19.0 and 35.0 < lat < 48.0, (name, lon, lat))

    def test_italian_outlines(self):
        regions = json.loads(read("regioni.json"))["features"]
        self.assertEqual(sorted(f["properties"]["regione"] for f in regions), sorted(OFFICIAL_REGIONS))
        provinces = json.loads(read("province.json"))["features"]
        siglas = [f["properties"]["sigla"] for f in provinces]
        self.assertEqual(len(siglas), len(set(siglas)))
        for sigla in siglas:
            self.assertRegex(sigla, r"^[A-Z]{2}$")
        self.assertEqual(json.loads(read("vatican_regioni.json"))["features"][0]["properties"]["regione"], "Vaticano")
        self.assertEqual(json.loads(read("san_marino_regioni.json"))["features"][0]["properties"]["regione"],
                         "San Marino")

    def test_micro_state_outlines_lie_where_the_table_puts_them(self):
        # The Vatican is about 1 km across and San Marino about 9 km: outlines of a wrong size or
        # place (such as Natural Earth's) fail here.
        for name, lon_range, lat_range in (("vatican_regioni.json", (12.44, 12.46), (41.89, 41.91)),
                                           ("san_marino_regioni.json", (12.40, 12.52), (43.89, 43.995))):
            bounds = map_bounds(json.loads(read(name))["features"])
            self.assertTrue(lon_range[0] <= bounds[0] < bounds[1] <= lon_range[1], (name, bounds))
            self.assertTrue(lat_range[0] <= bounds[2] < bounds[3] <= lat_range[1], (name, bounds))

    def test_world_countries(self):
        size, features = self.check_document("world_countries.json")
        self.assertLessEqual(size, MAX_WORLD_BYTES)
        self.assertGreater(len(features), 150)
        self.assertIn("Italy", [f["properties"].get("name") for f in features])


class Images(unittest.TestCase):
    def size(self, name):
        size = png_size(read(name))
        self.assertIsNotNone(size, name + " is a PNG")
        return size

    def test_flags(self):
        for name, ratio in (("flag_it", 3 / 2), ("flag_sm", 4 / 3), ("flag_vc", 1.0)):
            with self.subTest(flag=name):
                width, height = self.size(name + ".png")
                width2, height2 = self.size(name + "@2x.png")
                self.assertEqual(height, 16)
                self.assertEqual(height2, 2 * height)
                self.assertLessEqual(abs(width / height - ratio), 0.1)
                self.assertLessEqual(abs(width2 / height2 - ratio), 0.05)

    def test_logo_and_icon(self):
        width, height = self.size("logo.png")
        self.assertEqual(width, height)
        self.assertGreaterEqual(width, 88, "sharp in a 44-point frame at 2x")
        self.assertEqual(self.size("logo_rounded.png"), (512, 512))
        self.assertEqual(self.size("logo_rounded_256.png"), (256, 256))
        self.assertTrue(os.path.isfile(os.path.join(RESOURCES, "src", "logo.svg")))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    RESOURCES = sys.argv.pop(1)
    unittest.main(verbosity=2)
