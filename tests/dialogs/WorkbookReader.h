/*
 * Loads an .xlsx package into plain structs so that tests can compare values, formats and fonts.
 * All the work happens in the constructor: shared strings, styles and the sheet list come first
 * because cells hold just indexes into them, then the sheets follow in workbook order. A file that
 * cannot be opened leaves Sheets empty, and a missing entry parses as an empty document whose
 * loops find nothing.
 */
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <map>
#include <minizip/unzip.h>
#include <pugixml.hpp>
#include <string>

namespace tessaro::test {

/// One cell as a spreadsheet program shows it: the value, whether it is a number, the number format
/// and the font.
struct TCell {
    QString Value;
    // True for a cell that has a value and no type attribute.
    bool Number = false;
    QString Format;
    QString Font;
    bool Bold = false;
    QString Colour; // ARGB as written, empty for the default
};

struct TColumn {
    double Width = 0;
    QString Format;
};

struct TSheet {
    QString Name;
    // Sorted by row, then column, which lastRow() relies on.
    std::map<std::pair<int, int>, TCell> Cells; // (row, column), 1-based
    std::map<int, TColumn> Columns;
    // Returns a copy; a cell not in the file comes back as a default one, with empty texts and
    // both flags false.
    TCell cell(int ARow, int ACol) const {
        const auto found = Cells.find({ARow, ACol});
        return found == Cells.end() ? TCell{} : found->second;
    }
    // The last key has the highest row; 0 means a sheet without cells.
    int lastRow() const { return Cells.empty() ? 0 : Cells.rbegin()->first.first; }
};

/// Reads back the sheets of an .xlsx file: the zip entries and their XML.
class TWorkbookReader {
public:
    explicit TWorkbookReader(const QString& AFileName) {
        unzFile zip = unzOpen(AFileName.toLocal8Bit().constData());
        if (!zip)
            return;
        // Unpacks one entry into memory, or gives an empty string when it is missing. It works on
        // the open zip handle, so every call must come before unzClose.
        const auto entry = [zip](const char* AName) {
            std::string text;
            if (unzLocateFile(zip, AName, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
                return text;
            char buffer[8192];
            int read = 0;
            // Zero marks the end of the entry and a negative result an error; both end the loop,
            // keeping what was read so far.
            while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
                text.append(buffer, static_cast<std::size_t>(read));
            unzCloseCurrentFile(zip);
            return text;
        };
        pugi::xml_document strings, styles, book;
        strings.load_string(entry("xl/sharedStrings.xml").c_str());
        styles.load_string(entry("xl/styles.xml").c_str());
        book.load_string(entry("xl/workbook.xml").c_str());
        QStringList shared;
        // Cells refer to these by position, so an item without a direct t child still adds an
        // empty string and later indexes stay right.
        for (pugi::xml_node si : strings.child("sst").children("si"))
            shared << QString::fromUtf8(si.child("t").text().get());
        // Built-in format ids are not written to numFmts, so those needed are seeded here; the
        // file's own formats are then added or replace them.
        QMap<int, QString> formats{{0, "General"}, {10, "0.00%"}, {14, "m/d/yyyy"}, {49, "@"}};
        for (pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
            formats[f.attribute("numFmtId").as_int()] = QString::fromUtf8(f.attribute("formatCode").value());
        // The nodes are light handles into the styles document, which must stay alive while they
        // are used.
        std::vector<pugi::xml_node> fonts, xfs;
        for (pugi::xml_node f : styles.child("styleSheet").child("fonts").children("font"))
            fonts.push_back(f);
        for (pugi::xml_node x : styles.child("styleSheet").child("cellXfs").children("xf"))
            xfs.push_back(x);
        // An index outside the list leaves the cell as it was. A font id beyond the font list
        // throws from at().
        const auto style = [&](int AIndex, TCell& ACell) {
            if (AIndex < 0 || AIndex >= static_cast<int>(xfs.size()))
                return;
            ACell.Format = formats.value(xfs[AIndex].attribute("numFmtId").as_int());
            const pugi::xml_node font = fonts.at(xfs[AIndex].attribute("fontId").as_uint());
            ACell.Font = QString::fromUtf8(font.child("name").attribute("val").value());
            ACell.Bold = bool(font.child("b"));
            ACell.Colour = QString::fromUtf8(font.child("color").attribute("rgb").value());
        };
        // Sheets are paired with their XML by position: the second name in the workbook gets
        // sheet2.xml. This holds while the writer numbers its sheets in that order.
        int index = 1;
        for (pugi::xml_node s : book.child("workbook").child("sheets").children("sheet")) {
            TSheet sheet;
            sheet.Name = QString::fromUtf8(s.attribute("name").value());
            pugi::xml_document xml;
            xml.load_string(
                entry(("xl/worksheets/sheet" + std::to_string(index++) + ".xml").c_str()).c_str());
            const pugi::xml_node ws = xml.child("worksheet");
            for (pugi::xml_node c : ws.child("cols").children("col")) {
                TColumn column;
                column.Width = c.attribute("width").as_double();
                TCell probe;
                // A column without a style gets -1 and so no format, whereas a cell without one
                // falls back to style 0 below.
                style(c.attribute("style").as_int(-1), probe);
                column.Format = probe.Format;
                // One col element may span several columns: min 2 and max 4 fill 2, 3 and 4 alike.
                for (int n = c.attribute("min").as_int(); n <= c.attribute("max").as_int(); ++n)
                    sheet.Columns[n] = column;
            }
            for (pugi::xml_node row : ws.child("sheetData").children("row"))
                for (pugi::xml_node c : row.children("c")) {
                    const std::string ref = c.attribute("r").value();
                    int col = 0;
                    std::size_t i = 0;
                    // Reads the letters as a base-26 number and stops at the first digit. For
                    // AB12, A gives 1, B gives 1 * 26 + 2 = 28, and i is left at the row text 12.
                    for (; i < ref.size() && ref[i] >= 'A'; ++i)
                        col = col * 26 + (ref[i] - 'A' + 1);
                    TCell cell;
                    const std::string type = c.attribute("t").value();
                    const QString value = QString::fromUtf8(c.child("v").text().get());
                    cell.Number = type.empty() && !value.isEmpty();
                    // Type s holds an index into the shared strings; other types hold the value
                    // itself.
                    cell.Value = type == "s" ? shared.value(value.toInt()) : value;
                    style(c.attribute("s").as_int(0), cell);
                    sheet.Cells[{std::stoi(ref.substr(i)), col}] = cell;
                }
            Sheets.push_back(sheet);
        }
        unzClose(zip);
    }
    std::vector<TSheet> Sheets;
};

} // namespace tessaro::test
