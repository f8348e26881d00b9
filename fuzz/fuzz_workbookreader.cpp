// libFuzzer target: the workbook reader fed arbitrary bytes as an .xlsx file (a user's workbook is
// outside input). Every accepted workbook is also walked and written again.
#include "workbook.h"
#include "workbookreader.h"
#include "workbookwriter.h"

#include <QBuffer>

#include <quazip.h>
#include <quazipfile.h>

#include <cstddef>
#include <cstdint>

namespace {

// Mutating compressed bytes rarely reaches the XML parsers, so inputs that start with 'X' are taken
// as the sheet, shared-string and style parts (separated by NUL bytes) of an otherwise valid package.
QByteArray packageFromParts(const QByteArray& text)
{
    // value() gives an empty array for a missing part, so an input with no NUL fills only
    // sheet1.xml and leaves the shared-string and style parts empty.
    const QList<QByteArray> parts = text.split('\0');
    // The fixed parts name one sheet "S" and point the workbook at sheet1.xml, sharedStrings.xml
    // and styles.xml, so a reader following these relationships reaches all three fuzzed parts.
    const QList<QPair<const char*, QByteArray>> entries{
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
         "name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
         "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
         "Target=\"styles.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", parts.value(0)},
        {"xl/sharedStrings.xml", parts.value(1)},
        {"xl/styles.xml", parts.value(2)},
    };
    QBuffer buffer;
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdCreate))
        return QByteArray();
    for (const auto& entry : entries) {
        QuaZipFile file(&zip);
        // Method 0 and level 0 store each part uncompressed, so the fuzzed XML sits in the archive
        // byte for byte; the null password means no encryption.
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(entry.first)), nullptr, 0, 0, 0))
            return QByteArray();
        file.write(entry.second);
        file.close();
    }
    // Closing writes the zip's central directory; the buffer holds a readable archive only after
    // this.
    zip.close();
    return buffer.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs over 4 MiB are skipped.
    if (size > 4 * 1024 * 1024)
        return 0;
    // fromRawData wraps the fuzzer's bytes without copying them, which stay valid for this call;
    // an 'X' input is then replaced by the owned package built from the rest.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    if (bytes.startsWith('X'))
        bytes = packageFromParts(bytes.mid(1));
    QBuffer input(&bytes);
    Workbook book;
    WorkbookReader reader;
    // Only workbooks that the reader accepts go on to the checks.
    if (!reader.read(&input, book))
        return 0;
    for (int i = 0; i < book.sheetCount(); ++i) {
        const Worksheet* sheet = book.sheet(i);
        // A sheet name that the reader took must also pass the workbook's own name rule.
        if (!Workbook::isValidSheetName(sheet->name()))
            __builtin_trap();
        // Each stored cell, keyed by row and then column, must fall inside the sheet's used range.
        const CellRange used = sheet->usedRange();
        for (const auto& row : sheet->rows()) {
            for (const auto& cell : row.second) {
                if (!used.contains(row.first, cell.first))
                    __builtin_trap();
            }
        }
    }
    QBuffer output;
    // Writing any accepted workbook back must succeed; the written bytes are not inspected.
    if (!WorkbookWriter::write(book, &output))
        __builtin_trap();
    return 0;
}
