#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the facts of the reference pages against sources that are not ours: every area code
against the Chinese area-code geography of python3-phonenumbers, Jamaica's calling codes
against its metadata, and every postcode against its province's postal zone.

    check_reference_facts.py TOOLS_DIR DATA_DIR
"""
import glob
import os
import re
import sys
import tempfile
import unittest

import phonenumbers
from phonenumbers import geocoder

TOOLS, DATA = sys.argv[1], sys.argv[2]
sys.path.insert(0, TOOLS)
import make_reference_pages as maker  # noqa: E402

ROW = re.compile(r'<tr(?: bgcolor="[^"]*")?><td>((?:&nbsp;)*)(?:<b>)?([^<]*)(?:</b>)?</td>'
                 r'<td>(?:<b>)?([^<]*)(?:</b>)?</td><td>(?:<b>)?([^<]*)(?:</b>)?</td></tr>')


def pages():
    out = tempfile.mkdtemp()
    sys.argv = ["make_reference_pages.py", DATA, os.path.join(out, "pages.cpp"), out]
    maker.main()
    return {os.path.basename(f): open(f, encoding="gbk").read()
            for f in glob.glob(os.path.join(out, "*.htm"))}


PAGES = pages()


def read_province_rows():
    """(province, is county, name, postcode, area code) of every province page row."""
    rows = []
    for short in maker.PROVINCES:
        full = maker.FULL_NAMES.get(short, short + "省")
        for indent, name, postcode, area in ROW.findall(PAGES[short + ".htm"]):
            rows.append((full, bool(indent), name, postcode, area))
    return rows


ROWS = read_province_rows()


def province_rows():
    return ROWS


def geography(area_code):
    """phonenumbers' place for a fixed line with this area code, or None when not a code."""
    for local in ("2123456", "21234567", "6123456", "61234567"):
        number = phonenumbers.parse("+86" + area_code[1:] + local)
        if phonenumbers.is_valid_number(number):
            return geocoder.description_for_number(number, "zh")
    return None


class AreaCodes(unittest.TestCase):
    def test_every_area_code_is_one_of_its_province(self):
        wrong = []
        for province, _, name, _, area in province_rows():
            if not area:
                continue
            place = geography(area)
            short = province[:2] if province != "黑龙江省" and province != "内蒙古自治区" \
                else province[:3]
            if not place or short not in place:
                wrong.append("%s %s %s → %s" % (province, name, area, place))
        self.assertEqual(wrong, [])

    def test_known_codes(self):
        rows = {(p, n): a for p, _, n, _, a in province_rows()}
        self.assertEqual(rows[("安徽省", "亳州市")], "0558")
        self.assertEqual(rows[("安徽省", "蒙城县")], "0558")
        self.assertEqual(rows[("安徽省", "巢湖市")], "0551")
        self.assertEqual(rows[("河南省", "济源市")], "0391")
        self.assertEqual(rows[("新疆维吾尔自治区", "北屯市")], "0906")

    def test_jamaica_has_both_codes(self):
        for code in ("876", "658"):
            number = phonenumbers.parse("+1" + code + "5551234")
            self.assertEqual(phonenumbers.region_code_for_number(number), "JM")
        self.assertIn("<td>牙买加</td><td>001-876、001-658</td>", PAGES["国际区号.htm"])


class Postcodes(unittest.TestCase):
    def test_every_postcode_lies_in_its_province_zone(self):
        wrong = [r for r in province_rows() if r[3] and not (
            len(r[3]) == 6 and r[3].isdigit() and
            (r[3][:2] in maker.POSTCODE_ZONES[r[0]].split() or
             any(r[3].startswith(p) for k, v in maker.POSTCODE_BORDER.items()
                 if k[0] == r[0] for p in v.split())))]
        self.assertEqual(wrong, [])

    def test_reported_misfits_are_gone_and_renamed_counties_found(self):
        rows = {}
        for p, _, n, code, _ in province_rows():
            rows.setdefault((p, n), set()).add(code)
        for place in [("安徽省", "镜湖区"), ("湖南省", "衡南县"), ("山东省", "黄岛区"),
                      ("湖南省", "桃源县"), ("重庆市", "酉阳土家族苗族自治县"), ("河南省", "焦作市"),
                      ("河南省", "济源市"), ("宁夏回族自治区", "永宁县"), ("青海省", "大通回族土族自治县")]:
            self.assertNotIn("340202", rows[place])
            for code in rows[place]:
                self.assertTrue(code == "" or code[:2] in maker.POSTCODE_ZONES[place[0]], place)
        self.assertNotIn("454150", rows[("河南省", "焦作市")])
        for place, code in [(("北京市", "密云区"), "101500"), (("北京市", "延庆区"), "102100"),
                            (("上海市", "崇明区"), "202150"), (("广东省", "从化区"), "510900")]:
            self.assertEqual(rows[place], {code})


class Layout(unittest.TestCase):
    def test_no_prefecture_repeats_itself(self):
        headings = {(p, n) for p, county, n, _, _ in province_rows() if not county}
        repeated = [n for p, county, n, _, _ in province_rows() if county and (p, n) in headings]
        self.assertEqual(repeated, [])

    def test_islands_of_saint_helena_in_africa_and_header_per_group(self):
        capitals = PAGES["各国首都.htm"]
        africa = capitals.index("<b>非州</b>")
        for island in ("阿森松岛", "特里斯坦-达库尼亚群岛", "英属印度洋领地"):
            self.assertGreater(capitals.index(island), africa, island)
        self.assertEqual(capitals.count("<th>"), 2 * capitals.count("colspan=\"2\""))
        dialing = PAGES["国际区号.htm"]
        self.assertGreater(dialing.index("英属印度洋领地"), dialing.index("非 洲"))

    def test_abbreviations(self):
        text = PAGES["省巿简称.htm"]
        self.assertIn("<td>贵州省</td><td>黔、贵</td>", text)
        self.assertIn("<td>云南省</td><td>滇、云</td>", text)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
