#!/usr/bin/env python3
# Writes the spreadsheet templates built into the program, in the three types of the users'
# spreadsheet preference (xls, ods, txt): plain sheets that name the columns of an export's layout,
# one row for a level that awards a title and one for a level without, to be replaced by a site's
# own variant beside the program. Run from the source folder:
#   python3 tools/make_sheet_templates.py resources/templates
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

SEMESTRES = ["S 1", "S 2", "...", "S 2L"]

# The diploma jury's export: 1 the display layout, 2 the deliberation layout.
MODELES = {
    "Feuille_Titre_1": [
        ["Etudiant", "", "Resultat Titre", "Resultat", "Mention"],
        ["Etudiant", "", "Resultat", "Mention"],
    ],
    "Feuille_Titre_2": [
        ["Etudiant", "", "Resultat Titre", "Resultat", "Mention", "Moyenne", ""] + SEMESTRES,
        ["Etudiant", "", "Resultat", "Mention", "Moyenne", ""] + SEMESTRES,
    ],
    # The C2I competence grid: 1 a part's grid, 2 the final level's with its result column.
    "Feuille_OC2IIC_1": [
        ["No INE", "No Externe", "No Etudiant", "Identite", "Type", "Composante", ""],
    ],
    "Feuille_OC2IIC_2": [
        ["No INE", "No Externe", "No Etudiant", "Identite", "Type", "Composante", "", "Resultat"],
    ],
}

# Fixed times, so that the files only change when their content does.
ZIP_TIME = (2026, 1, 1, 0, 0, 0)


def txt(rows):
    return "".join("\t".join(r) + "\n" for r in rows).encode("latin-1")


def ods_content(rows):
    def cell(v):
        if not v:
            return "<table:table-cell/>"
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(v)

    body = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in r) for r in rows)
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2">'
        '<office:body><office:spreadsheet><table:table table:name="Feuille1">'
        '<table:table-column table:number-columns-repeated="%d"/>%s'
        "</table:table></office:spreadsheet></office:body></office:document-content>\n" % (max(len(r) for r in rows), body)
    ).encode("utf-8")


MANIFEST = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
    '<manifest:file-entry manifest:full-path="/" manifest:version="1.2" '
    'manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>'
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
    "</manifest:manifest>\n"
).encode("utf-8")


def ods(path, rows):
    with zipfile.ZipFile(path, "w") as z:
        # The type first and uncompressed, as the format asks.
        z.writestr(zipfile.ZipInfo("mimetype", ZIP_TIME), b"application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr(zipfile.ZipInfo("META-INF/manifest.xml", ZIP_TIME), MANIFEST, zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo("content.xml", ZIP_TIME), ods_content(rows), zipfile.ZIP_DEFLATED)


def xls(rows):
    # The spreadsheet XML that Excel and LibreOffice both open under the type "xls".
    def cell(v):
        return '<Cell><Data ss:Type="String">%s</Data></Cell>' % escape(v) if v else "<Cell/>"

    body = "".join("<Row>%s</Row>" % "".join(cell(v) for v in r) for r in rows)
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<?mso-application progid="Excel.Sheet"?>\n'
        '<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" '
        'xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">'
        '<Worksheet ss:Name="Feuille1"><Table>%s</Table></Worksheet></Workbook>\n' % body
    ).encode("utf-8")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "resources/templates")
    for name, rows in MODELES.items():
        (folder / (name + ".txt")).write_bytes(txt(rows))
        (folder / (name + ".xls")).write_bytes(xls(rows))
        ods(folder / (name + ".ods"), rows)


if __name__ == "__main__":
    main()
