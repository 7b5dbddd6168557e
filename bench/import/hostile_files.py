#!/usr/bin/env python3
"""Writes the import files built to eat memory, for catalogue_import_bench --file:
   python3 bench/import/hostile_files.py <folder>
xfc.xlsx        one cell per row in column XFC, 5,000 rows (a few KB packed)
texts.xlsx      a table of 30 million one-letter texts (about 2 MB packed) and no rows
rows.csv        1 GB of well-formed catalogue rows
one-field.csv   1 GB of one quoted field that never ends"""
import os
import sys
import zipfile

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)

RELS = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'officeDocument" Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = ('<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
            '<sheet name="Catalogue" sheetId="1" r:id="s1"/></sheets></workbook>')
WORKBOOK_RELS = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/'
                 'relationships"><Relationship Id="s1" Type="http://schemas.openxmlformats.org/officeDocument/'
                 '2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="t1" '
                 'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
                 'Target="sharedStrings.xml"/></Relationships>')
SHEET = '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>{}</sheetData></worksheet>'
SST_OPEN = '<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'


def workbook(name, rows, texts_writer):
    with zipfile.ZipFile(os.path.join(folder, name), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("_rels/.rels", RELS)
        z.writestr("xl/workbook.xml", WORKBOOK)
        z.writestr("xl/_rels/workbook.xml.rels", WORKBOOK_RELS)
        z.writestr("xl/worksheets/sheet1.xml", SHEET.format(rows))
        with z.open("xl/sharedStrings.xml", "w", force_zip64=True) as part:
            part.write(SST_OPEN.encode())
            texts_writer(part)
            part.write(b"</sst>")


workbook("xfc.xlsx", "".join(f'<row r="{r}"><c r="XFC{r}"><v>1</v></c></row>' for r in range(1, 5001)),
         lambda part: None)
workbook("texts.xlsx", "", lambda part: [part.write(b"<si><t>x</t></si>" * 1_000_000) for _ in range(30)])

GB = 1 << 30
with open(os.path.join(folder, "rows.csv"), "wb") as f:
    f.write(b"Name,Category,Batch Number,Buying Price,Selling Price,Quantity,Expiry Date,Supplier\n")
    block = b"".join(b"Paracetamol %d,Analgesics,B-%d,100,150,10,2030-01-01,Acme\n" % (i, i) for i in range(20000))
    while f.tell() < GB:
        f.write(block)
with open(os.path.join(folder, "one-field.csv"), "wb") as f:
    f.write(b'Name\n"')
    block = b"x" * (1 << 20)
    while f.tell() < GB:
        f.write(block)
