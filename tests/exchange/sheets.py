#!/usr/bin/python3
"""Workbooks written and read by independent libraries, for the import and export tests.

write OUT.xls|OUT.xlsx JSON   rows from JSON: [[cell, ...], ...]; a cell is a string, a number,
                              {"date": "YYYY-MM-DD"} or null; a row may be null (blank row)
read FILE.xls|FILE.xlsx       the first sheet's cells as JSON rows of strings
"""
import datetime
import json
import sys


def cell_value(cell):
    if isinstance(cell, dict) and "date" in cell:
        return datetime.datetime.strptime(cell["date"], "%Y-%m-%d")
    return cell


def write(path, rows):
    if path.endswith(".xlsx"):
        import openpyxl
        book = openpyxl.Workbook()
        sheet = book.active
        for r, row in enumerate(rows, start=1):
            for c, cell in enumerate(row or [], start=1):
                if cell is None:
                    continue
                target = sheet.cell(row=r, column=c, value=cell_value(cell))
                if isinstance(cell, dict):
                    target.number_format = "yyyy/m/d"
        book.save(path)
    else:
        import xlwt
        book = xlwt.Workbook(encoding="utf-8")
        sheet = book.add_sheet("名单")
        date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
        for r, row in enumerate(rows):
            for c, cell in enumerate(row or []):
                if cell is None:
                    continue
                if isinstance(cell, dict):
                    sheet.write(r, c, cell_value(cell), date_style)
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


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], json.loads(sys.argv[3]))
    else:
        json.dump(read(sys.argv[2]), sys.stdout, ensure_ascii=False)
