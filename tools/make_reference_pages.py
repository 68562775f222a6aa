#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the tools page's reference pages (GBK HTML) from the tables in data/reference, as a
C++ source that carries their bytes.

    make_reference_pages.py DATA_DIR OUT.cpp [PAGES_DIR]

PAGES_DIR, when given, also receives the pages as files (to look at them).
"""
import csv
import html
import os
import sys

PROVINCES = ["北京", "天津", "上海", "重庆", "安徽", "福建", "甘肃", "广东", "广西", "贵州", "海南",
             "河北", "河南", "黑龙江", "湖北", "湖南", "吉林", "江苏", "江西", "辽宁", "内蒙古",
             "宁夏", "青海", "山东", "山西", "陕西", "四川", "西藏", "新疆", "云南", "浙江"]
FULL_NAMES = {"北京": "北京市", "天津": "天津市", "上海": "上海市", "重庆": "重庆市",
              "广西": "广西壮族自治区", "内蒙古": "内蒙古自治区", "宁夏": "宁夏回族自治区",
              "西藏": "西藏自治区", "新疆": "新疆维吾尔自治区"}
# Regions of China are not listed among the countries' capitals.
NOT_COUNTRIES = {"HK", "MO", "TW"}
REGION_NAMES = {"HK": "中国香港", "MO": "中国澳门", "TW": "中国台湾"}

# The first two digits of the postcodes of each province (China Post's zones), and the places
# whose postcodes lie in a neighbour's zone.
POSTCODE_ZONES = {
    "北京市": "10", "天津市": "30", "上海市": "20", "重庆市": "40", "河北省": "05 06 07",
    "山西省": "03 04", "内蒙古自治区": "01 02", "辽宁省": "11 12", "吉林省": "13",
    "黑龙江省": "15 16", "江苏省": "21 22", "浙江省": "31 32", "安徽省": "23 24",
    "福建省": "35 36", "江西省": "33 34", "山东省": "25 26 27", "河南省": "45 46 47",
    "湖北省": "43 44", "湖南省": "41 42", "广东省": "51 52", "广西壮族自治区": "53 54",
    "海南省": "57", "四川省": "61 62 63 64", "贵州省": "55 56", "云南省": "65 66 67",
    "西藏自治区": "85", "陕西省": "71 72", "甘肃省": "73 74", "青海省": "81",
    "宁夏回族自治区": "75", "新疆维吾尔自治区": "83 84",
}
POSTCODE_BORDER = {
    ("内蒙古自治区", "呼伦贝尔市"): "16 13", ("内蒙古自治区", "兴安盟"): "13 16",
    ("内蒙古自治区", "通辽市"): "13", ("内蒙古自治区", "阿拉善盟"): "75 73",
    ("浙江省", "嵊泗县"): "202450", ("河北省", "故城县"): "253800", ("西藏自治区", "林芝市"): "860",
}
# Postcodes the source gives to two places at once (454150 for both 焦作市 and 济源市): left
# out rather than guessed.
POSTCODE_DOUBTFUL = {("河南省", "焦作市"), ("河南省", "济源市")}


def postcode_fits(province, prefecture, name, code):
    """A six-digit code in its province's zones, or in a known border exception."""
    if len(code) != 6 or not code.isdigit():
        return False
    if code[:2] in POSTCODE_ZONES.get(province, "").split():
        return True
    for place in (prefecture, name):
        if any(code.startswith(p) for p in POSTCODE_BORDER.get((province, place), "").split()):
            return True
    return False


HEAD_COLOUR = "#3f6e9e"
GROUP_COLOUR = "#dbe6f1"
ODD_COLOUR = "#f5f8fb"


def table_rows(path, delimiter="\t"):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter=delimiter))


def e(text):
    return html.escape(text, quote=False)


def page(title, body):
    return ("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
            "<title>%s</title></head><body>\n<h2 align=\"center\">%s</h2>\n%s</body></html>\n"
            % (e(title), e(title), body))


def table(header, rows, groups=None, width="100%"):
    """header: list of column titles; rows: list of lists, or ("group", text) tuples."""
    out = ["<table width=\"%s\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\" "
           "style=\"border-collapse: collapse; border-color: #b8c7d6\">" % width]
    head = "<tr bgcolor=\"%s\">%s</tr>" % (HEAD_COLOUR, "".join(
        "<th><font color=\"#ffffff\">%s</font></th>" % e(h) for h in header))
    if not groups:
        out.append(head)
    shade = False
    for row in rows:
        if isinstance(row, tuple):
            out.append("<tr bgcolor=\"%s\"><td colspan=\"%d\"><b>%s</b></td></tr>"
                       % (GROUP_COLOUR, len(header), e(row[1])))
            # Each group has its own header row, so a group read alone says what its columns are.
            out.append(head)
            shade = False
            continue
        colour = " bgcolor=\"%s\"" % ODD_COLOUR if shade else ""
        out.append("<tr%s>%s</tr>" % (colour, "".join("<td>%s</td>" % e(c) for c in row)))
        shade = not shade
    out.append("</table>\n")
    return "\n".join(out)


def capitals(data):
    checked = {r["iso2"]: r for r in table_rows(os.path.join(data, "capitals_checked.tsv"))}
    groups = [("亚洲和大洋洲", "亚州&大洋州"), ("欧洲", "欧洲"), ("前苏联", "前苏联"),
              ("中东", "中东"), ("非洲", "非州"), ("美洲", "美州")]
    source = table_rows(os.path.join(data, "a_capitals.tsv"))
    rows = []
    for region, title in groups:
        rows.append(("group", title))
        for r in source:
            if r["region"] != region or r["iso2"] in NOT_COUNTRIES:
                continue
            zh, en = r["capital_zh"], r["capital_en"]
            fix = checked.get(r["iso2"])
            if fix:
                zh = fix["capital_zh"]
                en = fix["capital_en"] or en
            elif any(mark in r["capital_zh_source"] for mark in ("REVIEW", "CHECK", "MISSING")):
                raise SystemExit("unchecked capital: " + r["iso2"])
            rows.append(["%s %s" % (zh, en), "%s %s" % (r["country_zh"], r["country_en"])])
    return page("各国首都名称", table(["首都名称", "相应国家"], rows, groups=True))


def paired_rows(entries):
    """(name, value) entries two to a row: name, value, name, value."""
    rows = []
    for i in range(0, len(entries), 2):
        pair = entries[i:i + 2] + [("", "")] * (2 - len(entries[i:i + 2]))
        rows.append([pair[0][0], pair[0][1], pair[1][0], pair[1][1]])
    return rows


def dialing(data):
    continents = [("亚洲", "亚 洲"), ("欧洲", "欧 洲"), ("非洲", "非 洲"), ("北美洲", "北 美 洲"),
                  ("南美洲", "南 美 洲"), ("大洋洲", "大 洋 洲")]
    source = table_rows(os.path.join(data, "b_dialing_codes.tsv"))
    body = []
    for key, title in continents:
        # A country with several codes (Jamaica: 1-876 and 1-658) lists them all.
        entries = [(REGION_NAMES.get(r["iso2"], r["name_zh"]),
                    "、".join("00" + c for c in r["calling_code"].split()))
                   for r in source if r["continent"] == key]
        body.append("<h3>%s</h3>\n" % e(title))
        # A little under the full width: at 100% the tables' borders came one pixel wider than
        # the browser at 1024 × 768, and a horizontal scroll bar appeared.
        body.append(table(["国家或地区", "区号", "国家或地区", "区号"], paired_rows(entries),
                          width="99%"))
    return page("国际长途区号", "".join(body))


def abbreviations(data):
    rows = []
    for r in table_rows(os.path.join(data, "c_provinces.tsv")):
        abbr = r["abbr"] + ("、" + r["abbr_alt"] if r["abbr_alt"] else "")
        rows.append([r["name"], abbr, r["capital"]])
    return page("国内省巿简称", table(["省巿名", "简称", "首府"], rows, width="70%")
                .replace("<table", "<table align=\"center\"", 1)
                .replace("<tr bgcolor=\"%s\">" % HEAD_COLOUR,
                         "<tr><td colspan=\"3\" align=\"center\"><b>省巿简称及首府</b></td></tr>"
                         "<tr bgcolor=\"%s\">" % HEAD_COLOUR, 1))


def service_numbers(data):
    source = table_rows(os.path.join(data, "d_service_numbers.tsv"))
    urgent = [(r["name_zh"], r["number"]) for r in source if r["number"] in
              ("110", "119", "120", "122", "12110", "12119", "12395")]
    other = [(r["name_zh"], r["number"]) for r in source if (r["name_zh"], r["number"]) not in urgent]
    body = []
    for title, entries in (("紧急求助", urgent), ("公共服务", other)):
        body.append("<h3>%s</h3>\n" % e(title))
        body.append(table(["服务", "号码", "服务", "号码"], paired_rows(entries)))
    return page("国内求助电话列表(来源于网络)", "".join(body))


def province_pages(data):
    counties = table_rows(os.path.join(data, "e_counties.tsv"))
    postcodes = table_rows(os.path.join(data, "county_postcodes.csv"), delimiter=",")
    by_place = {}
    by_county = {}
    for p in postcodes:
        by_place[(p["province"], p["city"], p["county"])] = p["zipCode"]
        by_county.setdefault((p["province"], p["county"]), set()).add(p["zipCode"])

    def by_name(province, prefecture, name):
        # The same place in the same prefecture, else a name that is unique in the province.
        code = by_place.get((province, prefecture, name))
        if code:
            return code
        found = by_county.get((province, name), set())
        return next(iter(found)) if len(found) == 1 else ""

    def postcode(province, prefecture, name):
        # By name, else by the old name of a county turned into a district (密云县 → 密云区,
        # 从化市 → 从化区). A code outside the province's zones is left out. No match, no code.
        if (province, name) in POSTCODE_DOUBTFUL:
            return ""
        names = [name]
        if name.endswith("区") and len(name) > 2:
            names += [name[:-1] + "县", name[:-1] + "市"]
        for candidate in names:
            code = by_name(province, prefecture, candidate)
            if code:
                return code if postcode_fits(province, prefecture, name, code) else ""
        return ""

    pages = []
    for short in PROVINCES:
        full = FULL_NAMES.get(short, short + "省")
        rows = [r for r in counties if r["province"] == full]
        if not rows:
            raise SystemExit("no counties for " + full)
        out = []
        prefectures = []
        for r in rows:
            if r["prefecture"] not in prefectures:
                prefectures.append(r["prefecture"])
        for prefecture in prefectures:
            members = [r for r in rows if r["prefecture"] == prefecture]
            head = [r for r in members if r["level"] == "地级"]
            codes = sorted({r["area_code"] for r in members if r["area_code"]})
            area = head[0]["area_code"] if head else (codes[0] if len(codes) == 1 else "")
            out.append(["%s" % prefecture, postcode(full, prefecture, prefecture), area])
            for r in members:
                # A prefecture without counties (东莞市) is its heading only.
                if r["level"] == "地级" or (head and r["name"] == prefecture):
                    continue
                out.append(["　" + r["name"], postcode(full, prefecture, r["name"]), r["area_code"]])
        html_rows = []
        shade = False
        for row in out:
            if not row[0].startswith("　"):
                html_rows.append("<tr bgcolor=\"%s\"><td><b>%s</b></td><td><b>%s</b></td>"
                                 "<td><b>%s</b></td></tr>" % (GROUP_COLOUR, e(row[0]), e(row[1]),
                                                              e(row[2])))
                shade = False
                continue
            colour = " bgcolor=\"%s\"" % ODD_COLOUR if shade else ""
            # The indent as non-breaking spaces: a browser drops leading ideographic spaces.
            name = "&nbsp;" * 4 + e(row[0][1:])
            html_rows.append("<tr%s><td>%s</td><td>%s</td><td>%s</td></tr>"
                             % (colour, name, e(row[1]), e(row[2])))
            shade = not shade
        body = ("<table width=\"100%%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">"
                "<tr bgcolor=\"%s\"><th><font color=\"#ffffff\">县巿名</font></th>"
                "<th><font color=\"#ffffff\">邮编</font></th><th><font color=\"#ffffff\">区号"
                "</font></th></tr>\n%s\n</table>\n" % (HEAD_COLOUR, "\n".join(html_rows)))
        pages.append((short + ".htm", page(full + "邮编区号", body)))
    return pages


def main():
    data, out = sys.argv[1], sys.argv[2]
    files = [("各国首都.htm", capitals(data)), ("国际区号.htm", dialing(data)),
             ("省巿简称.htm", abbreviations(data)), ("求助电话.htm", service_numbers(data))]
    files += province_pages(data)
    encoded = [(name, text.encode("gbk", errors="xmlcharrefreplace")) for name, text in files]
    if len(sys.argv) > 3:
        os.makedirs(sys.argv[3], exist_ok=True)
        for name, data_bytes in encoded:
            with open(os.path.join(sys.argv[3], name), "wb") as f:
                f.write(data_bytes)
    lines = ["// Generated by tools/make_reference_pages.py from data/reference; do not edit.",
             "#include \"reference/ReferencePages.h\"", "", "namespace referencepages {", "",
             "namespace {", ""]
    for i, (name, data_bytes) in enumerate(encoded):
        lines.append("const unsigned char page%d[] = {" % i)
        for k in range(0, len(data_bytes), 24):
            lines.append("    " + ", ".join(str(b) for b in data_bytes[k:k + 24]) + ",")
        lines.append("};")
    lines += ["", "} // namespace", "", "const std::vector<RawPage>& rawPages() {",
              "    static const std::vector<RawPage> all{"]
    for i, (name, data_bytes) in enumerate(encoded):
        lines.append("        {u\"%s\", page%d, sizeof page%d}," % (name, i, i))
    lines += ["    };", "    return all;", "}", "", "} // namespace referencepages", ""]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
