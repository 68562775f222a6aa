#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Workbooks written and read by independent libraries, for the import and export tests.

write OUT.xls|OUT.xlsx JSON   rows from JSON: [[cell, ...], ...]; a cell is a string, a number,
                              {"date": "YYYY-MM-DD"} or null; a row may be null (blank row)
read FILE.xls|FILE.xlsx       the first sheet's cells as JSON rows of strings
book OUT.xls|OUT.xlsx JSON [1904]
                              several sheets: [{"name": NAME, "rows": ROWS}, ...]; besides the
                              cells of "write", {"number": N, "format": CODE} is a number shown
                              through a number format; 1904: days counted from 1904-01-01
hostile OUT.xlsx              a workbook whose cell and row references are out of all range
bomb OUT.xlsx MB              a workbook whose one sheet inflates to MB megabytes of empty
                              elements before its one cell (姓名 at A1)
scattered OUT.xlsx ROWS       one cell in the last column (XFD) of each of ROWS rows
"""
import datetime
import json
import sys


def cell_value(cell):
    if isinstance(cell, dict) and "date" in cell:
        return datetime.datetime.strptime(cell["date"], "%Y-%m-%d")
    if isinstance(cell, dict):
        return cell["number"]
    return cell


def cell_format(cell, date_format):
    if isinstance(cell, dict):
        return cell.get("format", date_format)
    return None


def write(path, rows):
    book_write(path, [{"name": "名单", "rows": rows}])


def book_write(path, sheets, date1904=False):
    if path.endswith(".xlsx"):
        import openpyxl
        import openpyxl.utils.datetime
        book = openpyxl.Workbook()
        book.remove(book.active)
        if date1904:
            book.epoch = openpyxl.utils.datetime.CALENDAR_MAC_1904
        for described in sheets:
            sheet = book.create_sheet(described["name"])
            for r, row in enumerate(described["rows"], start=1):
                for c, cell in enumerate(row or [], start=1):
                    if cell is None:
                        continue
                    target = sheet.cell(row=r, column=c, value=cell_value(cell))
                    if isinstance(cell, dict):
                        target.number_format = cell_format(cell, "yyyy/m/d")
        book.save(path)
    else:
        import xlwt
        book = xlwt.Workbook(encoding="utf-8")
        book.dates_1904 = date1904
        styles = {}
        for described in sheets:
            sheet = book.add_sheet(described["name"])
            for r, row in enumerate(described["rows"]):
                for c, cell in enumerate(row or []):
                    if cell is None:
                        continue
                    if isinstance(cell, dict):
                        code = cell_format(cell, "yyyy-mm-dd")
                        if code not in styles:
                            styles[code] = xlwt.easyxf(num_format_str=code)
                        sheet.write(r, c, cell_value(cell), styles[code])
                    else:
                        sheet.write(r, c, cell)
        book.save(path)


def read(path):
    if path.endswith(".xlsx"):
        import openpyxl
        sheet = openpyxl.load_workbook(path).active
        return [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    return [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]


def hostile(path):
    import zipfile
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
             '<row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c></row>'
             '<row r="2"><c r="A2" t="inlineStr"><is><t>张三</t></is></c>'
             '<c r="ZZZZZZZZZZZZZZ2" t="inlineStr"><is><t>far right</t></is></c>'
             '<c r="中文3" t="inlineStr"><is><t>odd name</t></is></c></row>'
             '<row r="99999999999"><c r="A99999999999" t="inlineStr"><is><t>far down</t></is></c></row>'
             '<row r="4000000"><c r="A4000000" t="inlineStr"><is><t>below the last row</t></is></c></row>'
             '</sheetData></worksheet>')
    workbook = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                '<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
            'relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        z.writestr("xl/worksheets/sheet1.xml", sheet)


def package(path, sheet_parts):
    """A workbook of the given sheet XML parts (bytes, or iterables of bytes written in turn)."""
    import zipfile
    sheets = "".join('<sheet name="S%d" sheetId="%d" r:id="rId%d"/>' % (i, i, i)
                     for i in range(1, len(sheet_parts) + 1))
    workbook = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                '<sheets>' + sheets + '</sheets></workbook>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
            "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/'
                    'officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%d.xml"/>'
                    % (i, i) for i in range(1, len(sheet_parts) + 1)) + '</Relationships>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("xl/workbook.xml", workbook)
        z.writestr("xl/_rels/workbook.xml.rels", rels)
        for i, part in enumerate(sheet_parts, start=1):
            with z.open("xl/worksheets/sheet%d.xml" % i, "w", force_zip64=True) as sheet:
                for piece in ([part] if isinstance(part, bytes) else part):
                    sheet.write(piece)


SHEET_START = b'<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
SHEET_END = b'</sheetData></worksheet>'


def bomb(path, megabytes):
    """One sheet of MB megabytes of empty elements, then a cell 姓名 at A1."""
    def pieces():
        yield SHEET_START
        chunk = b"<x/>" * (1 << 18)
        for _ in range(megabytes):
            yield chunk
        yield '<row r="1"><c r="A1" t="inlineStr"><is><t>姓名</t></is></c></row>'.encode()
        yield SHEET_END
    package(path, [pieces()])


def scattered(path, rows):
    """One cell in the last column (XFD) of each of ROWS rows."""
    cells = b"".join(b'<row r="%d"><c r="XFD%d" t="inlineStr"><is><t>x</t></is></c></row>' % (r, r)
                     for r in range(1, rows + 1))
    package(path, [SHEET_START + cells + SHEET_END])


if __name__ == "__main__":
    if sys.argv[1] == "hostile":
        hostile(sys.argv[2])
    elif sys.argv[1] == "bomb":
        bomb(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "scattered":
        scattered(sys.argv[2], int(sys.argv[3]))
    elif sys.argv[1] == "book":
        book_write(sys.argv[2], json.loads(sys.argv[3]), sys.argv[4:] == ["1904"])
    elif sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        json.dump(read(sys.argv[2]), sys.stdout, ensure_ascii=False)
